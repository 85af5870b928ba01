// Fixed-width text fields of record buffers (Windows-1252, one byte a
// character) and the conversions between Windows-1252 and UTF-8.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace kvr {

// Windows-1252 bytes to UTF-8. The five bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same
// code, so every byte string converts and converts back unchanged.
std::string cp1252ToUtf8(std::string_view cp1252);

// UTF-8 to Windows-1252. A character without a Windows-1252 form, and every
// byte that is not valid UTF-8, becomes '?' and sets *lossless to false
// (*lossless is set to true first when given).
std::string utf8ToCp1252(std::string_view utf8, bool* lossless = nullptr);

// The text without trailing blanks.
std::string rtrim(std::string_view text);
constexpr std::string_view rtrimView(std::string_view text) noexcept {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return text.substr(0, n);
}

// Byte order (unsigned) of two texts, trailing blanks ignored.
constexpr std::strong_ordering compareTrimmed(std::string_view a, std::string_view b) noexcept {
  a = rtrimView(a);
  b = rtrimView(b);
  const int c = a.compare(b);  // char_traits<char> compares as unsigned char
  return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

template <std::size_t N>
struct CString;

// STRING(n): exactly N bytes of Windows-1252 text, padded with blanks on the
// right. Trivially copyable, standard layout, `data` is its only member.
template <std::size_t N>
struct String {
  static_assert(N > 0, "STRING needs at least one character");
  char data[N];

  String() noexcept { clear(); }
  String(std::string_view cp1252) noexcept { set(cp1252); }
  String(const char* cp1252) noexcept { set(cp1252 ? std::string_view(cp1252) : std::string_view()); }
  template <std::size_t M>
  explicit String(const String<M>& o) noexcept {
    set(o.view());
  }
  template <std::size_t M>
  explicit String(const CString<M>& o) noexcept {
    set(o.view());
  }

  static constexpr std::size_t size() noexcept { return N; }
  // Whether the text (without its trailing blanks) fits without being cut.
  static constexpr bool fits(std::string_view cp1252) noexcept { return rtrimView(cp1252).size() <= N; }

  // Stores the text, cut at N bytes, padded with blanks. Returns false when
  // it was cut.
  bool set(std::string_view cp1252) noexcept {
    const std::size_t n = std::min(cp1252.size(), N);
    if (n) std::memcpy(data, cp1252.data(), n);
    std::memset(data + n, ' ', N - n);
    return fits(cp1252);
  }
  // Stores UTF-8 text converted to Windows-1252. Returns false when it was
  // cut or a character had no Windows-1252 form.
  bool setUtf8(std::string_view utf8) {
    bool lossless = true;
    const bool whole = set(utf8ToCp1252(utf8, &lossless));
    return whole && lossless;
  }
  void clear() noexcept { std::memset(data, ' ', N); }

  // All N bytes, blanks included.
  std::string_view raw() const noexcept { return std::string_view(data, N); }
  // The text without trailing blanks.
  std::string_view view() const noexcept { return rtrimView(raw()); }
  std::string str() const { return std::string(view()); }
  std::string utf8() const { return cp1252ToUtf8(view()); }
  bool blank() const noexcept { return view().empty(); }

  String& operator=(std::string_view cp1252) noexcept {
    set(cp1252);
    return *this;
  }
  String& operator=(const char* cp1252) noexcept {
    set(cp1252 ? std::string_view(cp1252) : std::string_view());
    return *this;
  }
  template <std::size_t M>
  String& operator=(const String<M>& o) noexcept {
    set(o.view());
    return *this;
  }
  template <std::size_t M>
  String& operator=(const CString<M>& o) noexcept {
    set(o.view());
    return *this;
  }

  template <std::size_t M>
  bool operator==(const String<M>& o) const noexcept {
    return view() == o.view();
  }
  template <std::size_t M>
  bool operator==(const CString<M>& o) const noexcept {
    return view() == o.view();
  }
  bool operator==(std::string_view o) const noexcept { return view() == rtrimView(o); }
  bool operator==(const char* o) const noexcept { return *this == std::string_view(o ? o : ""); }
  template <std::size_t M>
  std::strong_ordering operator<=>(const String<M>& o) const noexcept {
    return compareTrimmed(view(), o.view());
  }
  template <std::size_t M>
  std::strong_ordering operator<=>(const CString<M>& o) const noexcept {
    return compareTrimmed(view(), o.view());
  }
  std::strong_ordering operator<=>(std::string_view o) const noexcept { return compareTrimmed(view(), o); }
  std::strong_ordering operator<=>(const char* o) const noexcept { return compareTrimmed(view(), o ? o : ""); }
};

// CSTRING(n): up to N-1 bytes of Windows-1252 text and a terminating NUL.
// Trivially copyable, standard layout, `data` is its only member.
template <std::size_t N>
struct CString {
  static_assert(N > 0, "CSTRING needs room for its NUL");
  char data[N];

  CString() noexcept { clear(); }
  CString(std::string_view cp1252) noexcept { set(cp1252); }
  CString(const char* cp1252) noexcept { set(cp1252 ? std::string_view(cp1252) : std::string_view()); }
  template <std::size_t M>
  explicit CString(const CString<M>& o) noexcept {
    set(o.view());
  }
  template <std::size_t M>
  explicit CString(const String<M>& o) noexcept {
    set(o.view());
  }

  // Bytes of storage, NUL included.
  static constexpr std::size_t size() noexcept { return N; }
  // Characters it holds at most.
  static constexpr std::size_t capacity() noexcept { return N - 1; }
  static constexpr bool fits(std::string_view cp1252) noexcept {
    return rtrimView(cp1252).size() <= N - 1 && rtrimView(cp1252).find('\0') == std::string_view::npos;
  }

  // Stores the text, cut at N-1 bytes (and at an embedded NUL), then a NUL;
  // the rest of the buffer is zero. Returns false when it was cut.
  bool set(std::string_view cp1252) noexcept {
    const bool whole = fits(cp1252);
    std::size_t n = std::min(cp1252.size(), N - 1);
    const std::size_t nul = cp1252.substr(0, n).find('\0');
    if (nul != std::string_view::npos) n = nul;
    if (n) std::memcpy(data, cp1252.data(), n);
    std::memset(data + n, 0, N - n);
    return whole;
  }
  bool setUtf8(std::string_view utf8) {
    bool lossless = true;
    const bool whole = set(utf8ToCp1252(utf8, &lossless));
    return whole && lossless;
  }
  void clear() noexcept { std::memset(data, 0, N); }

  // The text up to the NUL, as stored (trailing blanks kept).
  std::string_view raw() const noexcept {
    const void* z = std::memchr(data, 0, N);
    return std::string_view(data, z ? static_cast<const char*>(z) - data : N);
  }
  // The text up to the NUL without trailing blanks.
  std::string_view view() const noexcept { return rtrimView(raw()); }
  std::string str() const { return std::string(view()); }
  std::string utf8() const { return cp1252ToUtf8(view()); }
  bool blank() const noexcept { return view().empty(); }

  CString& operator=(std::string_view cp1252) noexcept {
    set(cp1252);
    return *this;
  }
  CString& operator=(const char* cp1252) noexcept {
    set(cp1252 ? std::string_view(cp1252) : std::string_view());
    return *this;
  }
  template <std::size_t M>
  CString& operator=(const CString<M>& o) noexcept {
    set(o.view());
    return *this;
  }
  template <std::size_t M>
  CString& operator=(const String<M>& o) noexcept {
    set(o.view());
    return *this;
  }

  template <std::size_t M>
  bool operator==(const CString<M>& o) const noexcept {
    return view() == o.view();
  }
  template <std::size_t M>
  bool operator==(const String<M>& o) const noexcept {
    return view() == o.view();
  }
  bool operator==(std::string_view o) const noexcept { return view() == rtrimView(o); }
  bool operator==(const char* o) const noexcept { return *this == std::string_view(o ? o : ""); }
  template <std::size_t M>
  std::strong_ordering operator<=>(const CString<M>& o) const noexcept {
    return compareTrimmed(view(), o.view());
  }
  template <std::size_t M>
  std::strong_ordering operator<=>(const String<M>& o) const noexcept {
    return compareTrimmed(view(), o.view());
  }
  std::strong_ordering operator<=>(std::string_view o) const noexcept { return compareTrimmed(view(), o); }
  std::strong_ordering operator<=>(const char* o) const noexcept { return compareTrimmed(view(), o ? o : ""); }
};

// Prints the UTF-8 form (for logs and test failures).
template <std::size_t N>
std::ostream& operator<<(std::ostream& os, const String<N>& s) {
  return os << '"' << s.utf8() << '"';
}
template <std::size_t N>
std::ostream& operator<<(std::ostream& os, const CString<N>& s) {
  return os << '"' << s.utf8() << '"';
}

}  // namespace kvr

// Hashes of the text without trailing blanks, consistent with ==.
template <std::size_t N>
struct std::hash<kvr::String<N>> {
  std::size_t operator()(const kvr::String<N>& s) const noexcept { return std::hash<std::string_view>{}(s.view()); }
};
template <std::size_t N>
struct std::hash<kvr::CString<N>> {
  std::size_t operator()(const kvr::CString<N>& s) const noexcept { return std::hash<std::string_view>{}(s.view()); }
};
