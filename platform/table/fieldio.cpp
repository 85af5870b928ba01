#include "table/fieldio.h"

#include "table/connection.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/decimal.h"
#include "core/text.h"

namespace kvr::fieldio {

namespace {

template <class T>
T load(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class T>
void store(void* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

std::string_view textView(const FieldDef& f, const void* p) {
  const char* c = static_cast<const char*>(p);
  if (f.type == FieldType::String) return rtrimView(std::string_view(c, f.length));
  std::size_t n = strnlen(c, f.length);
  return rtrimView(std::string_view(c, n));
}

void setText(const FieldDef& f, void* p, std::string_view v) {
  char* c = static_cast<char*>(p);
  if (f.type == FieldType::String) {
    std::size_t n = std::min<std::size_t>(v.size(), f.length);
    std::memcpy(c, v.data(), n);
    std::memset(c + n, ' ', f.length - n);
  } else {
    std::size_t n = std::min<std::size_t>(v.size(), f.length - 1u);
    std::memcpy(c, v.data(), n);
    std::memset(c + n, 0, f.length - n);
  }
}

}  // namespace

std::size_t textCapacity(const FieldDef& f) {
  return f.type == FieldType::String ? f.length : f.length - 1u;
}

std::int64_t pow10(int n) {
  std::int64_t r = 1;
  while (n-- > 0) r *= 10;
  return r;
}

std::int64_t decimalMax(const FieldDef& f) {
  int digits = 2 * f.length - 1;
  if (digits > 18) digits = 18;
  return pow10(digits) - 1;
}

Range intRange(FieldType t) {
  switch (t) {
    case FieldType::Byte:
      return {0, 255};
    case FieldType::Short:
      return {-32768, 32767};
    case FieldType::UShort:
      return {0, 65535};
    case FieldType::Long:
      return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    case FieldType::ULong:
      return {0, std::numeric_limits<std::uint32_t>::max()};
    case FieldType::Date:
    case FieldType::Time:
      return {0, std::numeric_limits<std::int32_t>::max()};
    default:
      return {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
  }
}

bool isText(const FieldDef& f) {
  return f.type == FieldType::String || f.type == FieldType::CString || f.type == FieldType::PString;
}
bool isReal(const FieldDef& f) {
  return f.type == FieldType::SReal || f.type == FieldType::Real;
}

void clearField(const FieldDef& f, void* buf, int elem) {
  void* p = at(f, buf, elem);
  if (f.type == FieldType::String)
    std::memset(p, ' ', f.length);
  else
    std::memset(p, 0, f.elemSize);
}

void clear(const TableDef& t, void* buf) {
  for (int i = 0; i < t.fieldCount; ++i)
    for (int e = 0; e < t.fields[i].elements; ++e) clearField(t.fields[i], buf, e);
}

std::int64_t toInteger(const FieldDef& f, const void* buf, int elem) {
  const void* p = at(f, buf, elem);
  switch (f.type) {
    case FieldType::Byte:
      return load<std::uint8_t>(p);
    case FieldType::Short:
      return load<std::int16_t>(p);
    case FieldType::UShort:
      return load<std::uint16_t>(p);
    case FieldType::Long:
    case FieldType::Date:
    case FieldType::Time:
      return load<std::int32_t>(p);
    case FieldType::ULong:
      return load<std::uint32_t>(p);
    case FieldType::SReal:
      return static_cast<std::int64_t>(load<float>(p));
    case FieldType::Real:
      return static_cast<std::int64_t>(load<double>(p));
    case FieldType::Decimal:
      return load<std::int64_t>(p) / pow10(f.decimals);
    default: {
      std::int64_t v = 0;
      auto s = textView(f, p);
      std::from_chars(s.data(), s.data() + s.size(), v);
      return v;
    }
  }
}

double toNumber(const FieldDef& f, const void* buf, int elem) {
  const void* p = at(f, buf, elem);
  switch (f.type) {
    case FieldType::SReal:
      return load<float>(p);
    case FieldType::Real:
      return load<double>(p);
    case FieldType::Decimal:
      return static_cast<double>(load<std::int64_t>(p)) / static_cast<double>(pow10(f.decimals));
    case FieldType::String:
    case FieldType::CString:
    case FieldType::PString: {
      auto s = std::string(textView(f, p));
      char* end = nullptr;
      double d = std::strtod(s.c_str(), &end);
      return end && *end == '\0' ? d : 0.0;
    }
    default:
      return static_cast<double>(toInteger(f, buf, elem));
  }
}

std::string toText(const FieldDef& f, const void* buf, int elem) {
  const void* p = at(f, buf, elem);
  switch (f.type) {
    case FieldType::String:
    case FieldType::CString:
    case FieldType::PString:
      return std::string(textView(f, p));
    case FieldType::Decimal:
      return Dec::fromRaw(load<std::int64_t>(p), f.decimals).normalized().toString();
    case FieldType::SReal:
    case FieldType::Real: {
      char b[64];
      double d = toNumber(f, buf, elem);
      auto r = f.type == FieldType::SReal ? std::to_chars(b, b + sizeof b, static_cast<float>(d))
                                          : std::to_chars(b, b + sizeof b, d);
      return std::string(b, r.ptr);
    }
    default:
      return std::to_string(toInteger(f, buf, elem));
  }
}

bool fromInteger(const FieldDef& f, void* buf, int elem, std::int64_t v) {
  void* p = at(f, buf, elem);
  if (isText(f)) {
    std::string s = std::to_string(v);
    if (s.size() > textCapacity(f)) return false;
    setText(f, p, s);
    return true;
  }
  if (f.type == FieldType::Decimal) {
    if (v > decimalMax(f) / pow10(f.decimals) || v < -(decimalMax(f) / pow10(f.decimals))) return false;
    store<std::int64_t>(p, v * pow10(f.decimals));
    return true;
  }
  if (f.type == FieldType::SReal) {
    store<float>(p, static_cast<float>(v));
    return true;
  }
  if (f.type == FieldType::Real) {
    store<double>(p, static_cast<double>(v));
    return true;
  }
  Range r = intRange(f.type);
  if (v < r.lo || v > r.hi) return false;
  switch (f.type) {
    case FieldType::Byte:
      store<std::uint8_t>(p, static_cast<std::uint8_t>(v));
      break;
    case FieldType::Short:
      store<std::int16_t>(p, static_cast<std::int16_t>(v));
      break;
    case FieldType::UShort:
      store<std::uint16_t>(p, static_cast<std::uint16_t>(v));
      break;
    case FieldType::ULong:
      store<std::uint32_t>(p, static_cast<std::uint32_t>(v));
      break;
    default:
      store<std::int32_t>(p, static_cast<std::int32_t>(v));
      break;
  }
  return true;
}

bool fromText(const FieldDef& f, void* buf, int elem, std::string_view text, std::string* problem) {
  auto fail = [&](std::string why) {
    if (problem) *problem = std::move(why);
    return false;
  };
  void* p = at(f, buf, elem);
  if (isText(f)) {
    std::string_view v = rtrimView(text);
    if (v.size() > textCapacity(f)) return fail("is longer than " + std::to_string(textCapacity(f)) + " characters");
    setText(f, p, v);
    return true;
  }
  std::string_view t = text;
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  t = rtrimView(t);
  if (t.empty()) {
    clearField(f, buf, elem);
    return true;
  }
  if (f.type == FieldType::Decimal) {
    auto d = Dec::parse(t);
    if (!d) return fail("is not a number");
    Dec r;
    try {
      r = d->round(f.decimals).rescaled(f.decimals);
    } catch (const std::exception&) {
      return fail("is too large");
    }
    if (r.raw() > decimalMax(f) || r.raw() < -decimalMax(f))
      return fail("does not fit " + std::to_string(2 * f.length - 1) + " digits with " + std::to_string(f.decimals) +
                  " decimals");
    store<std::int64_t>(p, r.raw());
    return true;
  }
  if (isReal(f)) {
    std::string s(t);
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    if (!end || *end != '\0' || !std::isfinite(d)) return fail("is not a number");
    if (f.type == FieldType::SReal)
      store<float>(p, static_cast<float>(d));
    else
      store<double>(p, d);
    return true;
  }
  std::int64_t v = 0;
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return fail("is not a whole number");
  if (!fromInteger(f, buf, elem, v)) return fail("is out of range");
  return true;
}

bool fits(const FieldDef& f, const void* buf, int elem) {
  if (f.type != FieldType::Decimal) return true;
  std::int64_t raw = load<std::int64_t>(at(f, buf, elem));
  return raw <= decimalMax(f) && raw >= -decimalMax(f);
}

void bind(Statement& st, int index, const FieldDef& f, const void* buf, int elem) {
  const void* p = at(f, buf, elem);
  switch (f.type) {
    case FieldType::String:
    case FieldType::CString:
    case FieldType::PString: {
      std::string_view v = textView(f, p);
      bool ascii = true;
      for (unsigned char c : v)
        if (c >= 0x80) {
          ascii = false;
          break;
        }
      if (ascii)
        st.bindText(index, v);
      else {
        std::string u = cp1252ToUtf8(v);
        st.bindText(index, u);
      }
      break;
    }
    case FieldType::SReal:
      st.bindReal(index, load<float>(p));
      break;
    case FieldType::Real:
      st.bindReal(index, load<double>(p));
      break;
    case FieldType::Decimal:
      st.bindInt(index, load<std::int64_t>(p));
      break;
    default:
      st.bindInt(index, toInteger(f, buf, elem));
      break;
  }
}

void read(Statement& st, int column, const FieldDef& f, void* buf, int elem) {
  void* p = at(f, buf, elem);
  switch (f.type) {
    case FieldType::String:
    case FieldType::CString:
    case FieldType::PString: {
      std::string_view v = st.columnText(column);
      bool ascii = true;
      for (unsigned char c : v)
        if (c >= 0x80) {
          ascii = false;
          break;
        }
      if (ascii)
        setText(f, p, v);
      else
        setText(f, p, utf8ToCp1252(v));
      break;
    }
    case FieldType::SReal:
      store<float>(p, static_cast<float>(st.columnReal(column)));
      break;
    case FieldType::Real:
      store<double>(p, st.columnReal(column));
      break;
    case FieldType::Decimal:
      store<std::int64_t>(p, st.columnInt(column));
      break;
    default:
      fromInteger(f, buf, elem, st.columnInt(column));
      break;
  }
}

bool same(const FieldDef& f, const void* a, const void* b, int elem) {
  if (isText(f)) return textView(f, at(f, a, elem)) == textView(f, at(f, b, elem));
  return std::memcmp(at(f, a, elem), at(f, b, elem), f.elemSize) == 0;
}

void copy(const FieldDef& from, const void* src, const FieldDef& to, void* dst) {
  if (from.type == to.type && from.length == to.length && from.decimals == to.decimals) {
    std::memcpy(at(to, dst), at(from, src), to.elemSize);
    return;
  }
  if (isText(to)) {
    setText(to, at(to, dst), toText(from, src));
    return;
  }
  if (isText(from)) {
    if (!fromText(to, dst, 0, toText(from, src), nullptr)) clearField(to, dst);
    return;
  }
  if (to.type == FieldType::Decimal || isReal(to) || isReal(from) || from.type == FieldType::Decimal) {
    if (!fromText(to, dst, 0, toText(from, src), nullptr)) clearField(to, dst);
    return;
  }
  if (!fromInteger(to, dst, 0, toInteger(from, src))) clearField(to, dst);
}

}  // namespace kvr::fieldio
