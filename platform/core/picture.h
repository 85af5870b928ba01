// Display pictures: how a value is shown in a window, a report or an export
// file, and how typed text is read back.
//
// Numbers   @n[$|~text~][-|(][0|_|*][size][grouping][.|`|v places][-|)][$|~text~][B]
//           (currency and leading sign in either order)
//           size is the whole width (sign, separators and decimals included);
//           without a fill indicator the integer part is grouped by threes
//           with "," (or the grouping character: "." period, "-" dash,
//           "_" blank); "0" fills with leading zeros, "_" with blanks, "*" with
//           asterisks, and any fill indicator turns grouping off. Places: "."
//           decimal point, "`" decimal comma, "v" implied (not shown, and
//           no grouping: a plain string of digits). "B"
//           shows a zero value as blanks. A value whose group separators do
//           not fit is shown without them; a value that does not fit even so
//           shows "#" in every position.
//             @n6  " 1,234" (and "123456")    @n_6  "  1234"   @n06 "001234"   @n-10.2 " -1,234.50"
//             @n10.2- "  1,234.50-"  @n(10.2)  @n$10.2 " $1,234.50"
// Dates     @d[0]n[sep][B], n = 1..18; "0" pads the leading day or month with
//           a zero instead of a blank; sep "." "-" "_"(blank) "'"(comma)
//           replaces "/". 1 mm/dd/yy, 2 mm/dd/yyyy, 3 mmm dd, yyyy,
//           4 mmmmmmmmm dd, yyyy, 5 dd/mm/yy, 6 dd/mm/yyyy, 7 dd mmm yy,
//           8 dd mmm yyyy, 9 yy/mm/dd, 10 yyyy/mm/dd, 11 yymmdd, 12 yyyymmdd,
//           13 mm/yy, 14 mm/yyyy, 15 yy/mm, 16 yyyy/mm, 17 as 6, 18 as 4.
// Times     @t[0]n[sep][B], n = 1..8; "0" pads the hour with a zero instead of
//           a blank; sep as for dates replaces ":". 1 hh:mm, 2 hhmm,
//           3 hh:mmXM, 4 hh:mm:ss, 5 hhmmss, 6 hh:mm:ssXM, 7 as 1, 8 as 4.
// Text      @s[size]: left-aligned, padded with blanks and cut to the size.
// Patterns  @p...p or @P...P: "#" a digit, "<" a digit shown blank while it is
//           a leading zero, every other character shown as written.
//
// Text is Windows-1252, one byte a character, so sizes count bytes.
// A date or time of 0 (none) always shows as blanks. A picture that cannot be
// read is invalid: valid() is false, error() says why, and format() gives the
// value's plain text.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/datetime.h"
#include "core/decimal.h"
#include "core/text.h"

namespace kvr {

// The result of reading typed text: a value, or a message saying what is
// wrong with the text.
template <class T>
struct Parsed {
  std::optional<T> value;
  std::string error;

  static Parsed ok(T v) { return Parsed{std::move(v), {}}; }
  static Parsed fail(std::string message) { return Parsed{std::nullopt, std::move(message)}; }
  bool ok() const noexcept { return value.has_value(); }
  explicit operator bool() const noexcept { return ok(); }
  const T& operator*() const { return *value; }
  const T* operator->() const { return &*value; }
};

class Picture {
 public:
  enum class Kind { Invalid, Number, Date, Time, Text, Pattern };

  // An empty picture: text shown as it is.
  Picture();
  explicit Picture(std::string_view picture);

  const std::string& text() const noexcept { return text_; }
  Kind kind() const noexcept { return kind_; }
  bool valid() const noexcept { return kind_ != Kind::Invalid; }
  const std::string& error() const noexcept { return error_; }

  // Characters of the formatted text; 0 when it takes what it needs (a
  // number or text picture without a size; the long date form).
  int width() const noexcept;
  // Decimals of a number picture (0 for the others).
  int decimals() const noexcept { return num_.places; }
  bool blankWhenZero() const noexcept { return blank_; }
  // Whether a number picture shows and accepts a minus sign.
  bool allowsNegative() const noexcept { return num_.leadSign || num_.trailSign; }

  // A number for a number picture; a day number for a date picture; a time
  // value for a time picture; digits for a pattern; the decimal text for a
  // text picture.
  std::string format(std::int64_t value) const;
  template <std::integral I>
  std::string format(I value) const {
    return format(static_cast<std::int64_t>(value));
  }
  // Rounded half away from zero to the picture's decimals.
  std::string format(double value) const;
  std::string format(const Dec& value) const;
  template <int B, int D>
  std::string format(const Decimal<B, D>& value) const {
    return format(value.value());
  }
  // Text for a text or pattern picture; for the other kinds the text is read
  // as a number (a day number, a time value) first and shown as it is when
  // it is not one.
  std::string format(std::string_view text) const;
  std::string format(const char* text) const { return format(std::string_view(text ? text : "")); }
  template <std::size_t N>
  std::string format(const String<N>& text) const {
    return format(text.view());
  }
  template <std::size_t N>
  std::string format(const CString<N>& text) const {
    return format(text.view());
  }

  // Typed text back into a value. Blank input is 0 (no date, no time).
  // Numbers: refused when not a number, negative without a sign in the
  // picture, with more decimals than the picture has, or too wide for it.
  Parsed<Dec> parseNumber(std::string_view input) const;
  // Dates in the picture's order of day, month and year, with any of
  // "/ . - , blank" between the parts, or as digits only (ddmmyyyy, ddmmyy
  // for the day-first pictures); month names in any case; a two-digit year
  // lies between 80 years before and 19 years after the current year; a
  // missing year is the current year.
  Parsed<Date> parseDate(std::string_view input) const;
  // Times as h:mm, h:mm:ss, h:mm:ss.hh (any of ": . blank" between the
  // parts) or as digits only (hmm, hhmm, hhmmss), with an optional AM/PM.
  Parsed<Time> parseTime(std::string_view input) const;
  // Text pictures: the text, refused when longer than the size. Patterns:
  // the stored text without the shown characters (" 530" for "5:30" with
  // @P<#:##P), refused when a digit position holds something else.
  Parsed<std::string> parseText(std::string_view input) const;

 private:
  struct NumberForm {
    std::string currencyPrefix, currencySuffix;
    char leadSign = 0;       // '-' or '('
    bool signFirst = false;  // the sign stands before the currency
    char trailSign = 0;      // '-' or ')'
    char fill = 0;           // 0, '0', '_' or '*'
    int size = 0;
    char group = ',';  // 0 when grouping is off
    char point = '.';  // 0 for an implied decimal point
    int places = 0;
  };

  std::string formatNumber(const Dec& value) const;
  std::string formatDate(Date value) const;
  std::string formatTime(Time value) const;
  std::string formatPattern(std::string_view digits) const;
  std::string fitText(std::string_view text) const;
  std::string blanks() const;
  void parseNumberPicture(std::string_view body);
  void fail(std::string message);

  std::string text_;
  Kind kind_ = Kind::Text;
  std::string error_;
  bool blank_ = false;
  bool zeroPad_ = false;
  int form_ = 0;  // date or time picture number
  char sep_ = 0;  // date or time separator override
  int size_ = 0;  // text picture size
  std::string pattern_;
  NumberForm num_;
};

// Formats with a picture given as text (for pictures read from data).
std::string formatWith(std::string_view picture, const Dec& value);
std::string formatWith(std::string_view picture, std::int64_t value);
std::string formatWith(std::string_view picture, std::string_view text);

}  // namespace kvr
