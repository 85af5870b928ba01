// Small shared functions: ages and periods, calendar helpers, character-class
// checks, padding and stripping of texts, tagged sections of remarks memos, a
// pause and the creation of a folder path. None of them reads a table. Texts
// are Windows-1252; results of a fixed size are blank-padded kvr::String<n>.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/datetime.h"
#include "core/text.h"

namespace kvr::common {

// The age as "y:mm" (years and months, flag set) or as months with 0, 1 or 2
// decimals (flag clear); blank when the birth date lies after the as-at date,
// either date is missing, or the value does not fit six characters.
String<6> CALCANIMALSAGE(std::uint8_t yearsAndMonths, Date birth, Date asAt,
                         std::optional<std::uint8_t> decimals = std::nullopt);

// Whole hours (halves upward) from one moment to another; 0 when the second
// lies before the first.
std::uint32_t CALCPERIOD(Date fromDate, Time fromTime, Date toDate, Time toTime);

// "ddmmyyyy"; blanks for no date.
String<8> CONVERTDATES(Date date);

// 1 for dd/mm/yyyy, 2 for yyyy/mm/dd, 0 otherwise (only the places of the
// slashes in a ten-character text are examined).
std::uint8_t GETDATEFORMAT(std::string_view text);

// Days of the month; 0 with a warning for a month outside 1..12 or a year
// outside 1..9999.
std::uint8_t GetDaysInMonth(std::uint8_t month, std::uint16_t year);
std::uint8_t IsLeapYear(std::uint16_t year);

// "Jan".."Dec" (blanks for another number); the full name into *fullName.
String<3> GetMonthAbbreviation(std::int32_t month, std::string* fullName = nullptr);
// 1..12 for "JAN".."DEC" in any case (trailing blanks aside), else 0.
std::uint8_t GetMonthNumber(std::string_view month);

// 1 when every character (trailing blanks removed) is allowed; an empty text
// passes; a text longer than 256 characters gives 0 with a warning.
std::uint8_t CHECKALPHAUPPER(std::string_view text);
std::uint8_t CHECKALPHALOWER(std::string_view text);
std::uint8_t CHECKALPHACHARACTER(std::string_view text);
std::uint8_t CHECKNUMERICSTR(std::string_view text);

// The trimmed text filled to `width` with the pad repeated, on the left / on
// the right; cut to `width` (at most 255).
std::string LEFTPADSTRING(std::string_view text, std::string_view pad, std::uint16_t width);
std::string RIGHTPADSTRING(std::string_view text, std::string_view pad, std::uint16_t width);

// The trimmed text without every occurrence of `remove` (one character at the
// place of each occurrence, with the blanks just before it).
std::string STRIPSPECIALSTRING(std::string_view remove, std::string_view text);

// Mode 1: the memo without the tagged section that `marker` opens; any other
// mode: that section without its opening and closing, beginning with its
// title.
std::string STRIPMEMOTEXT(std::uint8_t mode, std::string_view memo, std::string_view marker);

// Waits the given hundredths of a second (at once below 100) on a monotonic
// clock; the windows' events go on being processed meanwhile.
void PAUSETHEPROGRAM(std::uint32_t hundredths);

// Creates the folder and every missing folder above it: 1 when the folder was
// created; 0 with the message "Unable to Create Folder: ..." when it could
// not be (also when it exists already).
std::uint8_t CREATENEWFOLDER(std::string_view path);

// The "Warning..." box of the shared functions (exclamation icon, OK).
void warn(std::string_view text);

// Text helpers used across the look-ups.
std::string trimText(std::string_view text);   // leading and trailing blanks removed
std::string ltrimText(std::string_view text);  // leading blanks removed
// 1-based position of `what` in `text` at or after `from` (1-based); 0 when
// absent or when `what` is empty.
std::size_t instring(std::string_view what, std::string_view text, std::size_t from = 1);
// Characters `first`..`last` (1-based, inclusive) of the text, as far as it
// reaches; empty when last < first.
std::string sub(std::string_view text, std::size_t first, std::size_t last);
// "dd/mm/yyyy"; empty for no date.
std::string dateText(Date date);

}  // namespace kvr::common
