#include "core/picture.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace kvr {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
char lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string_view trim(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

std::string quoted(std::string_view t) {
  return "\"" + std::string(t) + "\"";
}

// The separator character a picture names after its number.
char separatorOf(char c) {
  switch (c) {
    case '.':
      return '.';
    case '-':
      return '-';
    case '_':
      return ' ';
    case '\'':
      return ',';
    default:
      return 0;
  }
}

// Date picture forms.
enum class Order { MDY, DMY, YMD, MY, YM };
struct DateForm {
  Order order;
  bool twoDigitYear;
  int month;  // 0 digits, 3 abbreviation, 9 full name
  bool separators;
};
DateForm dateForm(int n) {
  switch (n) {
    case 1:
      return {Order::MDY, true, 0, true};
    case 2:
      return {Order::MDY, false, 0, true};
    case 3:
      return {Order::MDY, false, 3, true};
    case 4:
    case 18:
      return {Order::MDY, false, 9, true};
    case 5:
      return {Order::DMY, true, 0, true};
    case 6:
    case 17:
      return {Order::DMY, false, 0, true};
    case 7:
      return {Order::DMY, true, 3, true};
    case 8:
      return {Order::DMY, false, 3, true};
    case 9:
      return {Order::YMD, true, 0, true};
    case 10:
      return {Order::YMD, false, 0, true};
    case 11:
      return {Order::YMD, true, 0, false};
    case 12:
      return {Order::YMD, false, 0, false};
    case 13:
      return {Order::MY, true, 0, true};
    case 14:
      return {Order::MY, false, 0, true};
    case 15:
      return {Order::YM, true, 0, true};
    default:
      return {Order::YM, false, 0, true};  // 16
  }
}

std::string twoDigits(int v, char pad) {
  std::string s = std::to_string(v);
  if (s.size() < 2) s.insert(0, 1, pad);
  return s;
}

std::string fourDigits(int v) {
  std::string s = std::to_string(v);
  while (s.size() < 4) s.insert(0, 1, '0');
  return s;
}

// A two-digit year placed in the window from 80 years before to 19 years
// after the current year.
int expandYear(int yy) {
  const int now = yearOf(today());
  const int base = now > 0 ? now : 2000;
  int y = base - base % 100 + yy;
  if (y > base + 19)
    y -= 100;
  else if (y < base - 80)
    y += 100;
  return y;
}

struct Token {
  std::string text;
  bool alpha;
};

std::vector<Token> tokenize(std::string_view in) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < in.size()) {
    const char c = in[i];
    if (isDigit(c)) {
      std::size_t j = i;
      while (j < in.size() && isDigit(in[j])) ++j;
      out.push_back({std::string(in.substr(i, j - i)), false});
      i = j;
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      std::size_t j = i;
      while (j < in.size() && std::isalpha(static_cast<unsigned char>(in[j]))) ++j;
      out.push_back({std::string(in.substr(i, j - i)), true});
      i = j;
    } else {
      ++i;
    }
  }
  return out;
}

bool allowedDateSeparator(char c) {
  return c == '/' || c == '.' || c == '-' || c == ',' || c == ' ' || c == '\t';
}

}  // namespace

// ---------------------------------------------------------------------------
// Reading the picture

Picture::Picture() = default;

Picture::Picture(std::string_view picture) : text_(picture) {
  std::string_view p = trim(picture);
  if (p.empty()) {
    kind_ = Kind::Text;
    return;
  }
  if (p.size() < 2 || p[0] != '@') {
    fail("A picture begins with \"@\" and a letter: " + quoted(picture));
    return;
  }
  const char letter = lower(p[1]);
  std::string_view body = p.substr(2);
  auto takeNumber = [&](int& out) {
    std::size_t i = 0;
    int v = 0;
    while (i < body.size() && isDigit(body[i]) && i < 6) {
      v = v * 10 + (body[i] - '0');
      ++i;
    }
    body.remove_prefix(i);
    out = v;
    return i > 0;
  };
  auto takeBlank = [&]() {
    if (!body.empty() && lower(body[0]) == 'b') {
      blank_ = true;
      body.remove_prefix(1);
    }
  };
  switch (letter) {
    case 'n':
      kind_ = Kind::Number;
      parseNumberPicture(body);
      return;
    case 'd':
    case 't': {
      kind_ = letter == 'd' ? Kind::Date : Kind::Time;
      if (!body.empty() && body[0] == '0' && body.size() > 1 && isDigit(body[1])) {
        zeroPad_ = true;
        body.remove_prefix(1);
      }
      if (!takeNumber(form_)) {
        fail("The picture " + quoted(picture) + " needs a form number after \"@" + std::string(1, p[1]) + "\"");
        return;
      }
      const int maxForm = letter == 'd' ? 18 : 8;
      if (form_ < 1 || form_ > maxForm) {
        fail("The picture " + quoted(picture) + " names form " + std::to_string(form_) + "; forms run from 1 to " +
             std::to_string(maxForm));
        return;
      }
      if (!body.empty() && separatorOf(body[0])) {
        sep_ = separatorOf(body[0]);
        body.remove_prefix(1);
      }
      takeBlank();
      break;
    }
    case 's':
      kind_ = Kind::Text;
      takeNumber(size_);
      break;
    case 'p': {
      kind_ = Kind::Pattern;
      if (body.empty() || lower(body.back()) != 'p') {
        fail("The pattern picture " + quoted(picture) + " must end with \"" + std::string(1, p[1]) + "\"");
        return;
      }
      pattern_ = std::string(body.substr(0, body.size() - 1));
      if (pattern_.find_first_of("#<") == std::string::npos) {
        fail("The pattern picture " + quoted(picture) + " holds no digit position (\"#\" or \"<\")");
        return;
      }
      body = {};
      break;
    }
    default:
      fail("Unknown picture " + quoted(picture) + ": it must begin with @n, @d, @t, @s or @p");
      return;
  }
  if (!body.empty()) fail("The picture " + quoted(picture) + " has unexpected characters " + quoted(body));
}

void Picture::fail(std::string message) {
  kind_ = Kind::Invalid;
  error_ = std::move(message);
}

void Picture::parseNumberPicture(std::string_view b) {
  NumberForm& n = num_;
  auto currency = [&](std::string& out) {
    if (b.empty()) return true;
    if (b[0] == '$') {
      out = "$";
      b.remove_prefix(1);
    } else if (b[0] == '~') {
      const std::size_t end = b.find('~', 1);
      if (end == std::string_view::npos) return false;
      out = std::string(b.substr(1, end - 1));
      b.remove_prefix(end + 1);
    }
    return true;
  };
  // The currency and the leading sign, in either order.
  for (int k = 0; k < 2; ++k) {
    if (n.currencyPrefix.empty() && !currency(n.currencyPrefix)) {
      fail("The picture " + quoted(text_) + " has a currency text without its closing \"~\"");
      return;
    }
    if (!n.leadSign && !b.empty() && (b[0] == '-' || b[0] == '(')) {
      n.leadSign = b[0];
      n.signFirst = n.currencyPrefix.empty();
      b.remove_prefix(1);
    }
  }
  if (!b.empty() && (b[0] == '0' || b[0] == '_' || b[0] == '*')) {
    n.fill = b[0];
    b.remove_prefix(1);
  }
  int size = 0;
  std::size_t i = 0;
  while (i < b.size() && isDigit(b[i]) && i < 4) size = size * 10 + (b[i++] - '0');
  if (i < b.size() && isDigit(b[i])) {
    fail("The picture " + quoted(text_) + " is too wide");
    return;
  }
  b.remove_prefix(i);
  n.size = size;
  auto isPlaces = [&](std::size_t at) {
    return at + 1 < b.size() && (b[at] == '.' || b[at] == '`' || lower(b[at]) == 'v') && isDigit(b[at + 1]);
  };
  // A grouping character stands right before the places.
  bool explicitGroup = false;
  if (!b.empty() && (b[0] == '.' || b[0] == '-' || b[0] == '_') && isPlaces(1)) {
    n.group = b[0] == '_' ? ' ' : b[0];
    explicitGroup = true;
    b.remove_prefix(1);
  }
  if (isPlaces(0)) {
    n.point = b[0] == '.' ? '.' : b[0] == '`' ? ',' : 0;
    b.remove_prefix(1);
    int places = 0;
    std::size_t k = 0;
    while (k < b.size() && isDigit(b[k]) && k < 3) places = places * 10 + (b[k++] - '0');
    b.remove_prefix(k);
    if (places > 18) {
      fail("The picture " + quoted(text_) + " asks for more than 18 decimals");
      return;
    }
    n.places = places;
  }
  if (n.point == ',' && !explicitGroup) n.group = '.';  // a decimal comma groups with periods
  if (n.fill || (n.places > 0 && !n.point)) n.group = 0;
  if (n.group && n.group == n.point) {
    fail("The picture " + quoted(text_) + " uses the same character for grouping and the decimal point");
    return;
  }
  if (!b.empty() && (b[0] == '-' || b[0] == ')')) {
    n.trailSign = b[0];
    b.remove_prefix(1);
  }
  if (n.leadSign == '(' && !n.trailSign) n.trailSign = ')';
  if (n.trailSign == ')' && !n.leadSign) n.leadSign = '(';
  if ((n.leadSign == '(') != (n.trailSign == ')')) {
    fail("The picture " + quoted(text_) + " mixes a parenthesis with a minus sign");
    return;
  }
  if (!currency(n.currencySuffix)) {
    fail("The picture " + quoted(text_) + " has a currency text without its closing \"~\"");
    return;
  }
  if (!b.empty() && lower(b[0]) == 'b') {
    blank_ = true;
    b.remove_prefix(1);
  }
  if (!b.empty()) fail("The picture " + quoted(text_) + " has unexpected characters " + quoted(b));
}

int Picture::width() const noexcept {
  switch (kind_) {
    case Kind::Number:
      return num_.size;
    case Kind::Text:
      return size_;
    case Kind::Pattern:
      return static_cast<int>(pattern_.size());
    case Kind::Date: {
      const DateForm f = dateForm(form_);
      if (f.month == 9) return 0;
      const int y = f.twoDigitYear ? 2 : 4;
      if (f.month == 3) return form_ == 3 ? 12 : 5 + y + 2;  // "Mar 01, 2024" / "01 Mar 2024"
      const int parts = (f.order == Order::MY || f.order == Order::YM) ? 2 : 3;
      return y + 2 * (parts - 1) + (f.separators ? parts - 1 : 0);
    }
    case Kind::Time: {
      const int f = form_ == 7 ? 1 : form_ == 8 ? 4 : form_;
      switch (f) {
        case 1:
          return 5;
        case 2:
          return 4;
        case 3:
          return 7;
        case 4:
          return 8;
        case 5:
          return 6;
        default:
          return 10;
      }
    }
    case Kind::Invalid:
      return 0;
  }
  return 0;
}

std::string Picture::blanks() const {
  return std::string(static_cast<std::size_t>(width()), ' ');
}

// ---------------------------------------------------------------------------
// Formatting

std::string Picture::format(std::int64_t value) const {
  switch (kind_) {
    case Kind::Number:
      return formatNumber(Dec(value));
    case Kind::Date:
      return formatDate(value < INT32_MIN || value > INT32_MAX ? -1 : static_cast<Date>(value));
    case Kind::Time:
      return formatTime(value < INT32_MIN || value > INT32_MAX ? -1 : static_cast<Time>(value));
    case Kind::Pattern:
      if (value < 0) return std::string(pattern_.size(), '#');
      return formatPattern(std::to_string(value));
    case Kind::Text:
      return fitText(std::to_string(value));
    case Kind::Invalid:
      break;
  }
  return std::to_string(value);
}

std::string Picture::format(double value) const {
  switch (kind_) {
    case Kind::Number:
      try {
        return formatNumber(Dec::fromDouble(value, num_.places));
      } catch (const std::exception&) {
        return num_.size ? std::string(static_cast<std::size_t>(num_.size), '#') : std::string("#");
      }
    case Kind::Invalid: {
      try {
        return Dec::fromDouble(value, 6).normalized().toString();
      } catch (const std::exception&) {
        return "#";
      }
    }
    default:
      try {
        return format(Dec::fromDouble(value, 0).truncated());
      } catch (const std::exception&) {
        return blanks();
      }
  }
}

std::string Picture::format(const Dec& value) const {
  switch (kind_) {
    case Kind::Number:
      return formatNumber(value);
    case Kind::Text:
      return fitText(value.toString());
    case Kind::Invalid:
      return value.toString();
    default:
      return format(value.truncated());
  }
}

std::string Picture::format(std::string_view text) const {
  switch (kind_) {
    case Kind::Text:
      return fitText(text);
    case Kind::Pattern: {
      std::string digits;
      for (char c : text)
        if (c != ' ') digits += c;
      return formatPattern(digits);
    }
    case Kind::Number: {
      const auto v = Dec::parse(text);
      if (v) return formatNumber(*v);
      if (trim(text).empty()) return formatNumber(Dec(0));
      return std::string(text);
    }
    case Kind::Date:
    case Kind::Time: {
      const auto v = Dec::parse(text);
      if (v) return format(v->truncated());
      if (trim(text).empty()) return blanks();
      return std::string(text);
    }
    case Kind::Invalid:
      break;
  }
  return std::string(text);
}

std::string Picture::fitText(std::string_view text) const {
  if (size_ == 0) return std::string(text);
  std::string out(text.substr(0, static_cast<std::size_t>(size_)));
  out.resize(static_cast<std::size_t>(size_), ' ');
  return out;
}

std::string Picture::formatNumber(const Dec& value) const {
  const NumberForm& n = num_;
  const std::size_t width = static_cast<std::size_t>(n.size);
  std::string digits;
  try {
    digits = value.toString(n.places);
  } catch (const std::exception&) {
    return std::string(width ? width : 1, '#');
  }
  bool neg = false;
  if (!digits.empty() && digits[0] == '-') {
    neg = true;
    digits.erase(0, 1);
  }
  const std::size_t dot = digits.find('.');
  std::string ip = digits.substr(0, dot);
  const std::string fp = dot == std::string::npos ? std::string() : digits.substr(dot + 1);
  const bool zero = ip.find_first_not_of('0') == std::string::npos && fp.find_first_not_of('0') == std::string::npos;
  if (zero) {
    neg = false;
    if (blank_) return std::string(width, ' ');
  }
  const std::string plainIp = ip;
  if (n.group && ip.size() > 3) {
    std::string g;
    const std::size_t lead = ip.size() % 3 == 0 ? 3 : ip.size() % 3;
    g = ip.substr(0, lead);
    for (std::size_t i = lead; i < ip.size(); i += 3) {
      g += n.group;
      g += ip.substr(i, 3);
    }
    ip = g;
  }
  std::string core = ip;
  if (n.places > 0) {
    if (n.point) core += n.point;
    core += fp;
  }
  std::string pre = n.currencyPrefix, post;
  if (neg) {
    if (n.leadSign == '(') {
      pre = n.signFirst ? "(" + pre : pre + "(";
      post = ")";
    } else if (n.trailSign == '-') {
      post = "-";
    } else {
      // A negative value is shown with its minus sign even when the
      // picture has none: hiding it would show a different number.
      pre = n.signFirst ? "-" + pre : pre + "-";
    }
  } else if (n.trailSign) {
    post = " ";  // keeps the digits of positive and negative values aligned
  }
  post += n.currencySuffix;
  std::size_t len = pre.size() + core.size() + post.size();
  if (width == 0) return pre + core + post;
  if (len > width && plainIp != ip) {
    // The digits fit without their group separators: show them so rather
    // than hide the value.
    core.replace(0, ip.size(), plainIp);
    len = pre.size() + core.size() + post.size();
  }
  if (len > width) return std::string(width, '#');
  const std::size_t pad = width - len;
  if (n.fill == '0' || n.fill == '*') return pre + std::string(pad, n.fill) + core + post;
  return std::string(pad, ' ') + pre + core + post;
}

std::string Picture::formatDate(Date value) const {
  if (value == 0) return blanks();
  const Ymd x = ymdFromDate(value);
  if (x.year == 0) {
    const int w = width();
    return std::string(static_cast<std::size_t>(w ? w : 10), '#');
  }
  const DateForm f = dateForm(form_);
  const char pad = zeroPad_ ? '0' : ' ';
  const std::string year = f.twoDigitYear ? twoDigits(x.year % 100, '0') : fourDigits(x.year);
  if (f.month == 9) {
    // Long form: "March 1, 2024"
    return std::string(monthName(x.month)) + " " + (zeroPad_ ? twoDigits(x.day, '0') : std::to_string(x.day)) + ", " +
           year;
  }
  if (f.month == 3) {
    const std::string mon(monthAbbreviation(x.month));
    if (f.order == Order::MDY) return mon + " " + twoDigits(x.day, pad) + ", " + year;
    return twoDigits(x.day, pad) + " " + mon + " " + year;
  }
  const std::string sep = f.separators ? std::string(1, sep_ ? sep_ : '/') : std::string();
  switch (f.order) {
    case Order::MDY:
      return twoDigits(x.month, pad) + sep + twoDigits(x.day, '0') + sep + year;
    case Order::DMY:
      return twoDigits(x.day, pad) + sep + twoDigits(x.month, '0') + sep + year;
    case Order::YMD:
      return year + sep + twoDigits(x.month, '0') + sep + twoDigits(x.day, '0');
    case Order::MY:
      return twoDigits(x.month, pad) + sep + year;
    case Order::YM:
      return year + sep + twoDigits(x.month, '0');
  }
  return {};
}

std::string Picture::formatTime(Time value) const {
  if (value == 0) return blanks();
  if (value < 0) return std::string(static_cast<std::size_t>(width()), '#');
  const Hms t = hmsFromTime(value);
  const int f = form_ == 7 ? 1 : form_ == 8 ? 4 : form_;
  const char pad = zeroPad_ ? '0' : ' ';
  const std::string sep = (f == 2 || f == 5) ? std::string() : std::string(1, sep_ ? sep_ : ':');
  int hour = t.hour;
  std::string suffix;
  if (f == 3 || f == 6) {
    suffix = hour % 24 < 12 ? "AM" : "PM";
    hour = hour % 12 == 0 ? 12 : hour % 12;
  }
  std::string out = twoDigits(hour, pad) + sep + twoDigits(t.minute, '0');
  if (f >= 4) out += sep + twoDigits(t.second, '0');
  return out + suffix;
}

std::string Picture::formatPattern(std::string_view digits) const {
  std::size_t positions = 0;
  for (char c : pattern_)
    if (c == '#' || c == '<') ++positions;
  if (digits.size() > positions) return std::string(pattern_.size(), '#');
  std::string filled(positions - digits.size(), '0');
  filled += digits;
  std::string out;
  std::size_t k = 0;
  bool leading = true;
  for (char c : pattern_) {
    if (c == '#' || c == '<') {
      const char d = filled[k++];
      if (d != '0') leading = false;
      out += (c == '<' && leading && d == '0') ? ' ' : d;
      if (c == '#') leading = false;
    } else {
      out += c;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Reading typed text

Parsed<Dec> Picture::parseNumber(std::string_view input) const {
  using R = Parsed<Dec>;
  std::string_view t = trim(input);
  if (kind_ == Kind::Pattern) {
    const auto s = parseText(input);
    if (!s) return R::fail(s.error);
    std::string digits;
    for (char c : *s) digits += c == ' ' ? '0' : c;
    const auto v = Dec::parse(digits.empty() ? "0" : digits);
    if (!v) return R::fail(quoted(t) + " is not a number");
    return R::ok(*v);
  }
  if (kind_ != Kind::Number) {
    const auto v = Dec::parse(t.empty() ? "0" : t);
    if (!v) return R::fail(quoted(t) + " is not a number");
    return R::ok(*v);
  }
  const NumberForm& n = num_;
  if (t.empty()) return R::ok(Dec::fromRaw(0, n.places));
  std::string s(t);
  auto stripText = [&](const std::string& cur, bool front) {
    if (cur.empty()) return;
    if (front && s.compare(0, cur.size(), cur) == 0)
      s.erase(0, cur.size());
    else if (!front && s.size() >= cur.size() && s.compare(s.size() - cur.size(), cur.size(), cur) == 0)
      s.erase(s.size() - cur.size());
  };
  bool neg = false, signed_ = false;
  auto trimS = [&]() { s = std::string(trim(s)); };
  for (int round = 0; round < 2; ++round) {
    stripText(n.currencyPrefix, true);
    stripText(n.currencySuffix, false);
    trimS();
    if (signed_) {
      // one sign only
    } else if (!s.empty() && s.front() == '(' && s.back() == ')' && s.size() >= 2) {
      neg = true;
      s = s.substr(1, s.size() - 2);
    } else if (!s.empty() && s.front() == '-') {
      neg = true;
      s.erase(0, 1);
    } else if (!s.empty() && s.back() == '-') {
      neg = true;
      s.pop_back();
    } else if (!s.empty() && s.front() == '+') {
      s.erase(0, 1);
    } else {
      continue;
    }
    signed_ = true;
    trimS();
  }
  if (n.fill == '*')
    s.erase(0, s.find_first_not_of('*') == std::string::npos ? s.size() - 1 : s.find_first_not_of('*'));
  // Bring the picture's grouping and decimal characters to "," and ".".
  // An implied decimal point may still be typed as ".".
  const char point = n.point ? n.point : '.';
  const char group = n.group ? n.group : (point == ',' ? '.' : ',');
  std::string norm;
  bool seenPoint = false;
  for (char c : s) {
    if (c == point && !seenPoint) {
      norm += '.';
      seenPoint = true;
    } else if (c == group && !seenPoint) {
      norm += ',';
    } else {
      norm += c;
    }
  }
  auto v = Dec::parse(norm);
  if (!v || norm.empty() || norm[0] == '-' || norm[0] == '+') return R::fail(quoted(t) + " is not a number");
  if (!n.point && n.places > 0 && !seenPoint) v = v->divide(Dec(detail::pow10(n.places)), n.places);
  const Dec value = neg ? -*v : *v;
  if (neg && !value.isZero() && !allowsNegative()) return R::fail("A negative value is not allowed here: " + quoted(t));
  const Dec rounded = value.round(n.places);
  if (rounded != value)
    return R::fail(n.places == 0 ? "Only whole numbers are allowed here: " + quoted(t)
                                 : "At most " + std::to_string(n.places) + " decimal" + (n.places == 1 ? "" : "s") +
                                       " are allowed here: " + quoted(t));
  Dec result;
  try {
    result = rounded.rescaled(n.places);
  } catch (const std::exception&) {
    return R::fail(quoted(t) + " is too large");
  }
  if (n.size > 0 && formatNumber(result).find('#') != std::string::npos)
    return R::fail(quoted(t) + " does not fit in " + std::to_string(n.size) + " characters");
  return R::ok(result);
}

Parsed<Date> Picture::parseDate(std::string_view input) const {
  using R = Parsed<Date>;
  const std::string_view t = trim(input);
  if (t.empty()) return R::ok(kNoDate);
  for (char c : t)
    if (!isDigit(c) && !std::isalpha(static_cast<unsigned char>(c)) && !allowedDateSeparator(c))
      return R::fail(quoted(t) + " is not a date");
  const DateForm f = kind_ == Kind::Date ? dateForm(form_) : dateForm(6);
  std::vector<Token> tok = tokenize(t);
  // Digits only: split by the form's widths.
  if (tok.size() == 1 && !tok[0].alpha) {
    const std::string d = tok[0].text;
    std::vector<std::string> parts;
    auto split = [&](std::initializer_list<int> widths) {
      std::size_t pos = 0;
      for (int w : widths) {
        parts.push_back(d.substr(pos, static_cast<std::size_t>(w)));
        pos += static_cast<std::size_t>(w);
      }
    };
    switch (f.order) {
      case Order::DMY:
      case Order::MDY:
        if (d.size() == 8)
          split({2, 2, 4});
        else if (d.size() == 6)
          split({2, 2, 2});
        else if (d.size() == 4)
          split({2, 2});
        break;
      case Order::YMD:
        if (d.size() == 8)
          split({4, 2, 2});
        else if (d.size() == 6)
          split({2, 2, 2});
        break;
      case Order::MY:
        if (d.size() == 6)
          split({2, 4});
        else if (d.size() == 4)
          split({2, 2});
        break;
      case Order::YM:
        if (d.size() == 6)
          split({4, 2});
        else if (d.size() == 4)
          split({2, 2});
        break;
    }
    if (parts.empty()) return R::fail(quoted(t) + " is not a date");
    tok.clear();
    for (auto& p : parts) tok.push_back({p, false});
  }
  int day = -1, month = -1, year = -1;
  bool shortYear = false;
  // A month name may stand anywhere; the numbers fill the other parts in
  // the picture's order.
  std::vector<std::string> nums;
  for (const Token& k : tok) {
    if (k.alpha) {
      const int m = monthFromName(k.text);
      if (m == 0 || month != -1) return R::fail(quoted(t) + " is not a date");
      month = m;
    } else {
      nums.push_back(k.text);
    }
  }
  std::vector<char> order;
  switch (f.order) {
    case Order::MDY:
      order = {'m', 'd', 'y'};
      break;
    case Order::DMY:
      order = {'d', 'm', 'y'};
      break;
    case Order::YMD:
      order = {'y', 'm', 'd'};
      break;
    case Order::MY:
      order = {'m', 'y'};
      break;
    case Order::YM:
      order = {'y', 'm'};
      break;
  }
  if (month != -1) order.erase(std::find(order.begin(), order.end(), 'm'));
  if (nums.size() > order.size() || nums.empty()) return R::fail(quoted(t) + " is not a date");
  // A missing year (day and month typed) is the current year.
  if (nums.size() + 1 == order.size() && order.back() == 'y')
    order.pop_back();
  else if (nums.size() != order.size())
    return R::fail(quoted(t) + " is not a date");
  for (std::size_t i = 0; i < nums.size(); ++i) {
    if (nums[i].size() > 4) return R::fail(quoted(t) + " is not a date");
    const int v = std::stoi(nums[i]);
    switch (order[i]) {
      case 'd':
        day = v;
        break;
      case 'm':
        month = v;
        break;
      case 'y':
        if (nums[i].size() == 2 || nums[i].size() == 1) {
          shortYear = true;
          year = v;
        } else if (nums[i].size() == 4) {
          year = v;
        } else {
          return R::fail(quoted(t) + " has a year of three digits");
        }
        break;
    }
  }
  if (year == -1)
    year = yearOf(today());
  else if (shortYear)
    year = expandYear(year);
  if (day == -1) day = 1;
  if (month < 1 || month > 12) return R::fail(quoted(t) + " is not a date: there is no month " + std::to_string(month));
  const Date d = dateFromYmd(year, month, day);
  if (d == kNoDate) {
    if (year < kMinYear || year > kMaxYear) return R::fail(quoted(t) + " is not a date between 1801 and 9999");
    return R::fail(quoted(t) + " is not a date: " + std::string(monthName(month)) + " " + std::to_string(year) +
                   " has " + std::to_string(daysInMonth(year, month)) + " days");
  }
  return R::ok(d);
}

Parsed<Time> Picture::parseTime(std::string_view input) const {
  using R = Parsed<Time>;
  std::string t(trim(input));
  if (t.empty()) return R::ok(kNoTime);
  const std::string shown = t;
  int ampm = 0;  // 1 AM, 2 PM
  {
    std::string lo;
    for (char c : t) lo += lower(c);
    auto ends = [&](std::string_view s) {
      return lo.size() >= s.size() && lo.compare(lo.size() - s.size(), s.size(), s) == 0;
    };
    if (ends("am") || ends("pm")) {
      ampm = ends("am") ? 1 : 2;
      t.resize(t.size() - 2);
    } else if (ends("a") || ends("p")) {
      ampm = ends("a") ? 1 : 2;
      t.resize(t.size() - 1);
    }
    t = std::string(trim(t));
  }
  std::vector<std::string> parts;
  std::string cur;
  for (char c : t) {
    if (isDigit(c)) {
      cur += c;
    } else if (c == ':' || c == '.' || c == ' ' || c == ',' || c == '-' || (sep_ && c == sep_)) {
      if (cur.empty()) return R::fail(quoted(shown) + " is not a time");
      parts.push_back(cur);
      cur.clear();
    } else {
      return R::fail(quoted(shown) + " is not a time");
    }
  }
  if (cur.empty()) return R::fail(quoted(shown) + " is not a time");
  parts.push_back(cur);
  int h = 0, m = 0, s = 0, cs = 0;
  if (parts.size() == 1) {
    const std::string& d = parts[0];
    if (d.size() <= 2) {
      h = std::stoi(d);
    } else if (d.size() <= 4) {
      h = std::stoi(d.substr(0, d.size() - 2));
      m = std::stoi(d.substr(d.size() - 2));
    } else if (d.size() <= 6) {
      h = std::stoi(d.substr(0, d.size() - 4));
      m = std::stoi(d.substr(d.size() - 4, 2));
      s = std::stoi(d.substr(d.size() - 2));
    } else {
      return R::fail(quoted(shown) + " is not a time");
    }
  } else {
    if (parts.size() > 4) return R::fail(quoted(shown) + " is not a time");
    for (std::size_t i = 0; i < parts.size(); ++i)
      if (parts[i].size() > 2) return R::fail(quoted(shown) + " is not a time");
    h = std::stoi(parts[0]);
    m = std::stoi(parts[1]);
    if (parts[1].size() != 2) return R::fail(quoted(shown) + " is not a time: minutes take two digits");
    if (parts.size() > 2) s = std::stoi(parts[2]);
    if (parts.size() > 3) cs = parts[3].size() == 1 ? std::stoi(parts[3]) * 10 : std::stoi(parts[3]);
  }
  if (ampm) {
    if (h < 1 || h > 12) return R::fail(quoted(shown) + " is not a time: the hour runs from 1 to 12 with AM or PM");
    h = h % 12 + (ampm == 2 ? 12 : 0);
  }
  const Time v = timeFromHms(h, m, s, cs);
  if (v == kNoTime) return R::fail(quoted(shown) + " is not a time of day");
  return R::ok(v);
}

Parsed<std::string> Picture::parseText(std::string_view input) const {
  using R = Parsed<std::string>;
  if (kind_ != Kind::Pattern) {
    const std::string_view t = rtrimView(input);
    if (kind_ == Kind::Text && size_ > 0 && t.size() > static_cast<std::size_t>(size_))
      return R::fail("The text is longer than " + std::to_string(size_) + " characters");
    return R::ok(std::string(t));
  }
  const std::string_view t = trim(input);
  // The pattern in groups of digit positions between its shown characters.
  struct Group {
    std::string positions;
    std::string literal;  // shown characters after the group
  };
  std::vector<Group> groups(1);
  std::string leadLiteral;
  for (char c : pattern_) {
    if (c == '#' || c == '<') {
      if (!groups.back().literal.empty()) groups.push_back({});
      groups.back().positions += c;
    } else if (groups.size() == 1 && groups[0].positions.empty()) {
      leadLiteral += c;
    } else {
      groups.back().literal += c;
    }
  }
  std::size_t positions = 0;
  for (const Group& g : groups) positions += g.positions.size();
  auto isShown = [&](char c) { return c != '#' && c != '<' && c != ' ' && pattern_.find(c) != std::string::npos; };
  // Fill each group right-aligned from the typed text.
  auto place = [&](const std::vector<std::string>& typed,
                   const std::vector<std::string>& posOf) -> std::optional<std::string> {
    std::string stored;
    for (std::size_t i = 0; i < typed.size(); ++i) {
      const std::string& d = typed[i];
      const std::string& pos = posOf[i];
      if (d.size() > pos.size()) return std::nullopt;
      std::string cell(pos.size() - d.size(), '0');
      cell += d;
      stored += cell;
    }
    return stored;
  };
  std::vector<std::string> typed;
  std::vector<std::string> posOf;
  bool hasShown = false;
  for (char c : t)
    if (isShown(c)) hasShown = true;
  std::string digitsOnly;
  if (hasShown) {
    std::string_view rest = t;
    if (!leadLiteral.empty()) {
      const std::string_view lead = trim(leadLiteral);
      if (rest.substr(0, lead.size()) == lead) rest.remove_prefix(lead.size());
    }
    for (std::size_t gi = 0; gi < groups.size(); ++gi) {
      const std::string lit(trim(groups[gi].literal));
      std::size_t end = lit.empty() ? rest.size() : rest.find(lit);
      if (end == std::string_view::npos) end = rest.size();
      std::string d;
      for (char c : rest.substr(0, end))
        if (c != ' ') d += c;
      typed.push_back(d);
      posOf.push_back(groups[gi].positions);
      rest.remove_prefix(std::min(rest.size(), end + lit.size()));
    }
    if (!trim(rest).empty()) return R::fail(quoted(t) + " does not fit the pattern " + quoted(pattern_));
  } else {
    for (char c : t)
      if (c != ' ') digitsOnly += c;
    std::string all;
    for (const Group& g : groups) all += g.positions;
    typed.push_back(digitsOnly);
    posOf.push_back(all);
  }
  auto stored = place(typed, posOf);
  if (!stored) return R::fail(quoted(t) + " has more digits than the pattern " + quoted(pattern_) + " holds");
  std::string all;
  for (const Group& g : groups) all += g.positions;
  bool leading = true;
  for (std::size_t i = 0; i < stored->size(); ++i) {
    char& c = (*stored)[i];
    if (!isDigit(c))
      return R::fail(quoted(t) + " holds " + quoted(std::string(1, c)) + " where the pattern " + quoted(pattern_) +
                     " needs a digit");
    if (c != '0') leading = false;
    if (all[i] == '<' && leading && c == '0') c = ' ';
    if (all[i] == '#') leading = false;
  }
  (void)positions;
  return R::ok(*stored);
}

std::string formatWith(std::string_view picture, const Dec& value) {
  return Picture(picture).format(value);
}
std::string formatWith(std::string_view picture, std::int64_t value) {
  return Picture(picture).format(value);
}
std::string formatWith(std::string_view picture, std::string_view text) {
  return Picture(picture).format(text);
}

}  // namespace kvr
