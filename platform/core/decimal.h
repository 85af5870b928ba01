// Exact decimal numbers: the runtime value `Dec` and the record field
// `Decimal<B, D>` (DECIMAL b,d: b bytes of packed decimal, d decimals,
// 2b-1 digits in all). Never a binary float; overflow is detected, never
// wrapped.
#pragma once

#include <compare>
#include <concepts>
#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kvr {

// Thrown when a decimal result does not fit.
class DecimalOverflow : public std::overflow_error {
 public:
  using std::overflow_error::overflow_error;
};

// An exact decimal: a signed 64-bit integer scaled by 10^-scale, scale 0..18.
// The value -2^63 is never held, so negation is always safe.
class Dec {
 public:
  static constexpr int maxScale = 18;

  constexpr Dec() noexcept = default;
  template <std::integral I>
  constexpr Dec(I integer) {
    if constexpr (std::is_unsigned_v<I> && sizeof(I) >= sizeof(std::int64_t)) {
      if (integer > static_cast<I>(INT64_MAX)) throw DecimalOverflow("decimal overflow: integer too large");
    } else if constexpr (std::is_signed_v<I> && sizeof(I) >= sizeof(std::int64_t)) {
      if (integer == INT64_MIN) throw DecimalOverflow("decimal overflow: integer too large");
    }
    raw_ = static_cast<std::int64_t>(integer);
  }
  template <std::floating_point F>
  Dec(F) = delete;  // use fromDouble(value, scale)

  // raw × 10^-scale. Throws std::invalid_argument for a scale outside 0..18
  // and DecimalOverflow for raw = INT64_MIN.
  static Dec fromRaw(std::int64_t raw, int scale);
  // Text such as "12", "-3.50", "+0.125", ".5", "1,234.5" (grouping commas
  // are accepted only between groups of three digits), surrounded by blanks.
  // Nothing when the text is not a number or does not fit (more than 18
  // decimals or beyond the 64-bit range).
  static std::optional<Dec> parse(std::string_view text);
  // The double rounded half away from zero to `scale` decimals, taken from
  // the shortest text that reads back as the same double (so 1.005 rounds to
  // 1.01). Throws DecimalOverflow when it does not fit or is not finite.
  static Dec fromDouble(double value, int scale);

  constexpr std::int64_t raw() const noexcept { return raw_; }
  constexpr int scale() const noexcept { return scale_; }
  constexpr bool isZero() const noexcept { return raw_ == 0; }
  constexpr bool negative() const noexcept { return raw_ < 0; }
  constexpr int sign() const noexcept { return (raw_ > 0) - (raw_ < 0); }

  // The value with exactly `decimals` decimals (0..18), rounded half away
  // from zero, "-" for negative values, no grouping: "1234.50".
  std::string toString(int decimals) const;
  // The value with its own scale: "1234.50" for scale 2.
  std::string toString() const;
  double toDouble() const noexcept;
  // The integer part (towards zero).
  std::int64_t truncated() const noexcept;

  // Rounded half away from zero to `decimals` decimals (-18..18; -1 rounds
  // to tens). The result's scale is max(0, decimals) when that is below the
  // current scale, otherwise the value is returned unchanged.
  Dec round(int decimals) const;
  // Cut towards zero to `decimals` decimals (0..18).
  Dec truncate(int decimals) const;
  // The nearest multiple of |step|, a half step rounded away from zero. A
  // zero step returns the value unchanged.
  Dec roundToStep(const Dec& step) const;
  // The same value at another scale; throws DecimalOverflow when it does not
  // fit and std::invalid_argument when the scale would drop digits.
  Dec rescaled(int scale) const;
  // The same value with trailing zero decimals removed.
  Dec normalized() const noexcept;
  Dec abs() const noexcept { return raw_ < 0 ? -*this : *this; }

  // Exact product / quotient rounded half away from zero to `scale` decimals.
  Dec multiply(const Dec& o, int scale) const;
  // Throws std::domain_error on division by zero.
  Dec divide(const Dec& o, int scale) const;

  Dec operator-() const noexcept {
    Dec r;
    r.raw_ = -raw_;
    r.scale_ = scale_;
    return r;
  }
  // Exact; the scale of the result is the larger of the two.
  friend Dec operator+(const Dec& a, const Dec& b);
  friend Dec operator-(const Dec& a, const Dec& b);
  // Exact when the product has at most 18 decimals and fits; otherwise
  // rounded to as many decimals as fit. Throws when the integer part does
  // not fit.
  friend Dec operator*(const Dec& a, const Dec& b);
  // The exact quotient when it ends within the decimals that fit, otherwise
  // rounded half away from zero to as many decimals as fit (at most 18);
  // trailing zeros removed. Throws std::domain_error on division by zero.
  friend Dec operator/(const Dec& a, const Dec& b);
  Dec& operator+=(const Dec& o) { return *this = *this + o; }
  Dec& operator-=(const Dec& o) { return *this = *this - o; }
  Dec& operator*=(const Dec& o) { return *this = *this * o; }
  Dec& operator/=(const Dec& o) { return *this = *this / o; }

  // Compared by value: 1.50 == 1.5.
  friend bool operator==(const Dec& a, const Dec& b) noexcept { return compare(a, b) == 0; }
  friend std::strong_ordering operator<=>(const Dec& a, const Dec& b) noexcept {
    const int c = compare(a, b);
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
  }

 private:
  static int compare(const Dec& a, const Dec& b) noexcept;
  std::int64_t raw_ = 0;
  int scale_ = 0;
};

std::ostream& operator<<(std::ostream& os, const Dec& d);

namespace detail {
constexpr std::int64_t pow10(int n) noexcept {
  std::int64_t r = 1;
  for (int i = 0; i < n; ++i) r *= 10;
  return r;
}
}  // namespace detail

// DECIMAL b,d record field: raw = value × 10^D, at most 2B-1 digits in all.
// Trivially copyable, standard layout, `raw` is its only member.
template <int B, int D>
struct Decimal {
  static_assert(B >= 1 && 2 * B - 1 <= 18, "DECIMAL of 1 to 9 bytes");
  static_assert(D >= 0 && D <= 2 * B - 1, "DECIMAL decimals within its digits");

  std::int64_t raw = 0;

  static constexpr int bytes = B;
  static constexpr int digits = 2 * B - 1;
  static constexpr int decimals = D;
  static constexpr std::int64_t maxRaw = detail::pow10(digits) - 1;

  Dec value() const { return Dec::fromRaw(raw, D); }
  double toDouble() const noexcept { return static_cast<double>(raw) / static_cast<double>(detail::pow10(D)); }
  std::string toString() const { return value().toString(D); }

  // Whether the value, rounded to D decimals, fits.
  static bool fits(const Dec& v) noexcept {
    try {
      const Dec r = v.round(D);
      const Dec s = r.scale() == D ? r : r.rescaled(D);
      return s.raw() >= -maxRaw && s.raw() <= maxRaw;
    } catch (const std::exception&) {
      return false;
    }
  }
  // Stores the value rounded half away from zero to D decimals. Returns
  // false and leaves the field unchanged when it does not fit.
  bool set(const Dec& v) noexcept {
    try {
      const Dec r = v.round(D);
      const Dec s = r.scale() == D ? r : r.rescaled(D);
      if (s.raw() < -maxRaw || s.raw() > maxRaw) return false;
      raw = s.raw();
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }
  // Stores the raw value as given. Throws DecimalOverflow beyond the digits.
  void setRaw(std::int64_t r) {
    if (r < -maxRaw || r > maxRaw)
      throw DecimalOverflow("decimal overflow: " + std::to_string(r) + " exceeds " + std::to_string(digits) +
                            " digits");
    raw = r;
  }
  void clear() noexcept { raw = 0; }
  bool isZero() const noexcept { return raw == 0; }

  template <int B2, int D2>
  bool operator==(const Decimal<B2, D2>& o) const {
    return value() == o.value();
  }
  template <int B2, int D2>
  std::strong_ordering operator<=>(const Decimal<B2, D2>& o) const {
    return value() <=> o.value();
  }
  bool operator==(const Dec& o) const { return value() == o; }
  std::strong_ordering operator<=>(const Dec& o) const { return value() <=> o; }
};

template <int B, int D>
std::ostream& operator<<(std::ostream& os, const Decimal<B, D>& d) {
  return os << d.toString();
}

}  // namespace kvr
