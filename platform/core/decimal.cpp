#include "core/decimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace kvr {

namespace {

using i128 = __int128;

constexpr i128 kMax = INT64_MAX;

i128 p10(int n) {
  i128 r = 1;
  for (int i = 0; i < n; ++i) r *= 10;
  return r;
}

i128 absv(i128 v) {
  return v < 0 ? -v : v;
}

// num / den rounded half away from zero (den != 0).
i128 divRound(i128 num, i128 den) {
  i128 q = num / den;
  const i128 r = num % den;
  if (2 * absv(r) >= absv(den)) q += ((num < 0) != (den < 0)) ? -1 : 1;
  return q;
}

bool fits(i128 v) {
  return v >= -kMax && v <= kMax;
}

[[noreturn]] void overflow(const char* what) {
  throw DecimalOverflow(std::string("decimal overflow: ") + what);
}

void checkScale(int scale, int lo = 0) {
  if (scale < lo || scale > Dec::maxScale)
    throw std::invalid_argument("decimal scale " + std::to_string(scale) + " outside " + std::to_string(lo) + "..18");
}

// Prints |v| with `decimals` decimals, "-" in front when negative and not 0.
std::string printScaled(i128 v, int decimals) {
  const bool neg = v < 0;
  i128 a = absv(v);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(a % 10)));
    a /= 10;
  } while (a != 0);
  if (decimals > 0) {
    if (digits.size() <= static_cast<std::size_t>(decimals))
      digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
  }
  if (neg) digits.insert(0, 1, '-');
  return digits;
}

// round(|a| * 10^e / |b|) with the sign of a/b, or nothing when it does not
// fit in 64 bits. b != 0; e in -36..36.
std::optional<std::int64_t> scaledQuotient(std::int64_t a, std::int64_t b, int e) {
  const bool neg = (a < 0) != (b < 0);
  i128 num = absv(a), den = absv(b);
  i128 q;
  if (e < 0) {
    den *= p10(-e);
    q = num / den;
    if (2 * (num % den) >= den) ++q;
  } else {
    q = num / den;
    i128 r = num % den;
    for (int k = 0; k < e; ++k) {
      if (q > kMax) return std::nullopt;
      r *= 10;
      q = q * 10 + r / den;
      r %= den;
    }
    if (2 * r >= den) ++q;
  }
  if (q > kMax) return std::nullopt;
  return static_cast<std::int64_t>(neg ? -q : q);
}

}  // namespace

Dec Dec::fromRaw(std::int64_t raw, int scale) {
  checkScale(scale);
  if (raw == INT64_MIN) overflow("raw value out of range");
  Dec d;
  d.raw_ = raw;
  d.scale_ = scale;
  return d;
}

namespace {

// Digits of an integer part and a fraction part as a raw value at the scale of
// the fraction's length; nothing when it does not fit.
std::optional<i128> accumulate(std::string_view ip, std::string_view fp) {
  if (fp.size() > static_cast<std::size_t>(Dec::maxScale)) return std::nullopt;
  i128 v = 0;
  for (std::string_view part : {ip, fp})
    for (char c : part) {
      if (c == ',') continue;
      v = v * 10 + (c - '0');
      if (v > kMax) return std::nullopt;
    }
  return v;
}

}  // namespace

std::optional<Dec> Dec::parse(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  text = text.substr(b, e - b);
  bool neg = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    neg = text[0] == '-';
    text.remove_prefix(1);
  }
  const std::size_t dot = text.find('.');
  const std::string_view ip = text.substr(0, dot);
  std::string_view fp = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  if (ip.empty() && fp.empty()) return std::nullopt;
  // Grouping commas: only between groups of exactly three digits.
  if (const std::size_t first = ip.find(','); first != std::string_view::npos) {
    if (first == 0 || first > 3) return std::nullopt;
    for (std::size_t i = first; i < ip.size(); i += 4)
      if (ip[i] != ',' || i + 4 > ip.size()) return std::nullopt;
  }
  for (char c : ip)
    if ((c < '0' || c > '9') && c != ',') return std::nullopt;
  for (char c : fp)
    if (c < '0' || c > '9') return std::nullopt;
  auto v = accumulate(ip, fp);
  if (!v) {
    // Too many digits as written: try without the trailing zero decimals.
    while (!fp.empty() && fp.back() == '0') fp.remove_suffix(1);
    v = accumulate(ip, fp);
    if (!v) return std::nullopt;
  }
  Dec d;
  d.raw_ = static_cast<std::int64_t>(neg ? -*v : *v);
  d.scale_ = static_cast<int>(fp.size());
  return d;
}

Dec Dec::fromDouble(double value, int scale) {
  checkScale(scale);
  if (!std::isfinite(value)) overflow("not a finite number");
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (res.ec != std::errc()) overflow("number too large");
  std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
  bool neg = false;
  if (!s.empty() && s[0] == '-') {
    neg = true;
    s.remove_prefix(1);
  }
  const std::size_t dot = s.find('.');
  const std::string_view ip = s.substr(0, dot);
  const std::string_view fp = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
  i128 v = 0;
  for (char c : ip) {
    v = v * 10 + (c - '0');
    if (v > kMax) overflow("number too large");
  }
  for (int i = 0; i < scale; ++i) {
    v = v * 10 + (static_cast<std::size_t>(i) < fp.size() ? fp[static_cast<std::size_t>(i)] - '0' : 0);
    if (v > kMax) overflow("number too large");
  }
  if (static_cast<std::size_t>(scale) < fp.size() && fp[static_cast<std::size_t>(scale)] >= '5') ++v;
  if (v > kMax) overflow("number too large");
  Dec d;
  d.raw_ = static_cast<std::int64_t>(neg ? -v : v);
  d.scale_ = scale;
  return d;
}

std::string Dec::toString(int decimals) const {
  checkScale(decimals);
  i128 v = raw_;
  if (decimals >= scale_)
    v *= p10(decimals - scale_);
  else
    v = divRound(v, p10(scale_ - decimals));
  return printScaled(v, decimals);
}

std::string Dec::toString() const {
  return printScaled(raw_, scale_);
}

double Dec::toDouble() const noexcept {
  // Through the decimal text, so the double is the one nearest the value.
  char buf[48];
  const bool neg = raw_ < 0;
  std::uint64_t a = neg ? static_cast<std::uint64_t>(-raw_) : static_cast<std::uint64_t>(raw_);
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + a % 10);
    a /= 10;
  } while (a != 0);
  while (n <= scale_) digits[n++] = '0';
  int k = 0;
  if (neg) buf[k++] = '-';
  for (int i = n - 1; i >= 0; --i) {
    buf[k++] = digits[i];
    if (i == scale_ && scale_ > 0) buf[k++] = '.';
  }
  buf[k] = 0;
  return std::strtod(buf, nullptr);
}

std::int64_t Dec::truncated() const noexcept {
  return raw_ / static_cast<std::int64_t>(p10(scale_));
}

Dec Dec::round(int decimals) const {
  checkScale(decimals < 0 ? -decimals : decimals);
  if (decimals >= scale_) return *this;
  if (decimals >= 0) return fromRaw(static_cast<std::int64_t>(divRound(raw_, p10(scale_ - decimals))), decimals);
  const i128 q = divRound(raw_, p10(scale_ - decimals)) * p10(-decimals);
  if (!fits(q)) overflow("rounded value too large");
  return fromRaw(static_cast<std::int64_t>(q), 0);
}

Dec Dec::truncate(int decimals) const {
  checkScale(decimals);
  if (decimals >= scale_) return *this;
  return fromRaw(raw_ / static_cast<std::int64_t>(p10(scale_ - decimals)), decimals);
}

Dec Dec::roundToStep(const Dec& step) const {
  if (step.raw_ == 0) return *this;
  const int s = std::max(scale_, step.scale_);
  const i128 a = static_cast<i128>(raw_) * p10(s - scale_);
  const i128 b = absv(static_cast<i128>(step.raw_) * p10(s - step.scale_));
  const i128 r = divRound(a, b) * b;
  if (!fits(r)) overflow("rounded value too large");
  return fromRaw(static_cast<std::int64_t>(r), s);
}

Dec Dec::rescaled(int scale) const {
  checkScale(scale);
  if (scale >= scale_) {
    const i128 v = static_cast<i128>(raw_) * p10(scale - scale_);
    if (!fits(v)) overflow("value too large for its decimals");
    return fromRaw(static_cast<std::int64_t>(v), scale);
  }
  const i128 d = p10(scale_ - scale);
  if (raw_ % d != 0)
    throw std::invalid_argument("rescaling " + toString() + " to " + std::to_string(scale) +
                                " decimals would drop digits");
  return fromRaw(static_cast<std::int64_t>(raw_ / d), scale);
}

Dec Dec::normalized() const noexcept {
  Dec d = *this;
  while (d.scale_ > 0 && d.raw_ % 10 == 0) {
    d.raw_ /= 10;
    --d.scale_;
  }
  if (d.raw_ == 0) d.scale_ = 0;
  return d;
}

Dec Dec::multiply(const Dec& o, int scale) const {
  checkScale(scale);
  const i128 p = static_cast<i128>(raw_) * o.raw_;
  const int ps = scale_ + o.scale_;
  i128 v;
  if (scale >= ps) {
    if (absv(p) > kMax) overflow("product too large");
    v = p * p10(scale - ps);
  } else {
    v = divRound(p, p10(ps - scale));
  }
  if (!fits(v)) overflow("product too large");
  return fromRaw(static_cast<std::int64_t>(v), scale);
}

Dec Dec::divide(const Dec& o, int scale) const {
  checkScale(scale);
  if (o.raw_ == 0) throw std::domain_error("decimal division by zero");
  const auto q = scaledQuotient(raw_, o.raw_, o.scale_ - scale_ + scale);
  if (!q) overflow("quotient too large");
  return fromRaw(*q, scale);
}

Dec operator+(const Dec& a, const Dec& b) {
  int s = std::max(a.scale_, b.scale_);
  i128 v = static_cast<i128>(a.raw_) * p10(s - a.scale_) + static_cast<i128>(b.raw_) * p10(s - b.scale_);
  while (!fits(v) && s > 0 && v % 10 == 0) {
    v /= 10;
    --s;
  }
  if (!fits(v)) overflow("sum too large");
  return Dec::fromRaw(static_cast<std::int64_t>(v), s);
}

Dec operator-(const Dec& a, const Dec& b) {
  return a + (-b);
}

Dec operator*(const Dec& a, const Dec& b) {
  const i128 p = static_cast<i128>(a.raw_) * b.raw_;
  const int ps = a.scale_ + b.scale_;
  for (int t = std::min(ps, Dec::maxScale); t >= 0; --t) {
    const i128 v = t == ps ? p : divRound(p, p10(ps - t));
    if (fits(v)) return Dec::fromRaw(static_cast<std::int64_t>(v), t);
  }
  overflow("product too large");
}

Dec operator/(const Dec& a, const Dec& b) {
  if (b.raw_ == 0) throw std::domain_error("decimal division by zero");
  for (int t = Dec::maxScale; t >= 0; --t) {
    const auto q = scaledQuotient(a.raw_, b.raw_, b.scale_ - a.scale_ + t);
    if (q) return Dec::fromRaw(*q, t).normalized();
  }
  overflow("quotient too large");
}

int Dec::compare(const Dec& a, const Dec& b) noexcept {
  const int s = std::max(a.scale_, b.scale_);
  const i128 x = static_cast<i128>(a.raw_) * p10(s - a.scale_);
  const i128 y = static_cast<i128>(b.raw_) * p10(s - b.scale_);
  return x < y ? -1 : x > y ? 1 : 0;
}

std::ostream& operator<<(std::ostream& os, const Dec& d) {
  return os << d.toString();
}

}  // namespace kvr
