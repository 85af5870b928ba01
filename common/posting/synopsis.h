// The lactation synopsis strings: a lactation condensed into coded strings,
// one character per lactation week (average milk, butterfat, protein and
// lactose kilograms a day) or per test day (butterfat, protein and lactose
// percentages, urea, somatic cell count and days in milk).
//
// Stored format (binding for every reader): each character's code is
//   weekly milk           INT(kg/day × 2 + 32.5), blank (32) when 0 or less
//   weekly components     INT(kg/day × 10 + 32.5), blank when 0 or less
//   test-day percentages  INT((% × 100 − 150) / 3) + 33 for 1.50 < % ≤ 8.16, else 0
//   test-day urea         INT((urea × 100 − 500) / 12) + 33 for 5.00 < urea ≤ 31.64, else 0
//   somatic cell count    INT(ln(count) × 26 + 0.5) for 2 < count ≤ 18000 (thousands), else 0
//   days in milk          INT((days + 4) / 4), days = measuring date − calving date (0..1012)
// A weekly average too large for one character is stored as 255. The weekly
// strings end with one character of code 0 after the last week, the test-day
// strings with code 0 after the last test day. At most 254 weeks and 254 test
// days are coded, so the terminator always fits the 255 characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/datetime.h"
#include "core/decimal.h"
#include "table/table.h"

namespace kvr::common {

class DayYieldCurve;

namespace synopsis {

inline constexpr std::size_t kFieldLength = 255;
inline constexpr int kMaxWeeks = 254;
inline constexpr int kMaxTestDays = 254;
inline constexpr int kMaxDaysInMilk = 1012;

// The character codes (0..255).
int weeklyMilkCode(const Dec& averageKgPerDay);
int weeklyComponentCode(const Dec& averageKgPerDay);
int percentCode(const Dec& percent);
int ureaCode(const Dec& urea);
// `includeUpperLimit`: whether a count of exactly 18000 is coded (the stored
// lactation strings) or left as code 0 (the production synopsis).
int somaticCellCode(std::uint32_t thousands, bool includeUpperLimit = true);
int daysInMilkCode(int daysInMilk);

// The four weekly strings of a curve: W codes and the code-0 terminator.
struct Weekly {
  std::string milk, bfat, prot, lact;
  int weeks = 0;
};
Weekly weeklyStrings(const DayYieldCurve& curve);

// The six test-day strings of a lactation (T codes and the code-0 terminator,
// empty when no test day was coded) and the averages of the coded values.
struct TestDays {
  std::string bfat, prot, lact, urea, somcell, days;
  int tests = 0;
  int bfatCount = 0, protCount = 0, lactCount = 0, ureaCount = 0, citricCount = 0, somcellCount = 0;
  Dec bfatSum, protSum, lactSum, ureaSum, citricSum;
  std::uint64_t somcellSum = 0;
};
// Reads the test days of (animal, calving date) through `tests` (ADTDRS99) in
// measuring-date order, up to 1012 days after the calving date.
TestDays testDayStrings(FileManager& tests, std::uint32_t animal, Date calfDate, bool includeSccUpperLimit);

}  // namespace synopsis

// Rebuilds the eleven synopsis fields of the lactation held in the context's
// ADPRD02A record buffer (the lactation of animal and calving date, with
// LACTLENGTH set), and its test-day averages when the lactation has no daily
// yield. Writes no table: the caller writes the record when it wants them kept.
// `text` names the lactation in messages (callers pass the identity number).
void BuildGraphSynopsis(Context& ctx, std::uint32_t animal, Date calfDate, std::string_view text);

// The same strings for any lactation, returned instead of stored (the
// citric-acid field has none; a somatic cell count of exactly 18000 is left
// as code 0). Reads daily yields through ADMILK99 and test days through
// ADTDRS99; the callers' buffers of other tables are not touched.
void BuildProductionSynopsis(Context& ctx, std::uint32_t animal, Date calfDate, std::uint16_t days,
                             std::string& weekMilk, std::string& weekBFat, std::string& weekProt, std::string& weekLact,
                             std::string& testBFatPerc, std::string& testProtPerc, std::string& testLactPerc,
                             std::string& testUrea, std::string& testSomCell, std::string& testDays);

// The estimated 24-hour butterfat % of a test day from the raw laboratory
// butterfat % and protein % (2 decimals), the milk (kg, 1 decimal) and the
// milking interval in minutes (1440 for one milking a day); result gets the
// estimate rounded to 2 decimals.
void CALC24HOURBUTTERFAT(std::uint16_t interval, const Dec& rawBFatPerc, const Dec& protPerc, const Dec& milk,
                         Dec& result);

}  // namespace kvr::common
