// The rules of a test-day result, without the test-day form's window: the
// milkings of the test day from the daily yields and the milking interval
// they give, the 24-hour butterfat and the protein/butterfat ratio, the
// measuring date against the calving and the dry-off, and the checks before
// a test day is saved.
#pragma once

#include <array>
#include <cstdint>

#include "core/datetime.h"
#include "core/decimal.h"
#include "table/table.h"
#include "tables/ADPRD04A.h"

namespace kvr::animals::production {

inline constexpr const char* kTestDayForm = "UpdTestDayResults";

// Minutes of a day: the interval of one milking a day, and the modulus of
// every interval.
inline constexpr int kMinutesPerDay = 1440;
// The highest somatic cell count (thousands) a test day may hold.
inline constexpr std::uint16_t kMaxSomaticCells = 18000;

inline constexpr const char* kMeasuredInFuture = "The Measuring Date Cannot be a Date in the Future";
inline constexpr const char* kMeasuredBeforeCalving = "The Measuring Date Cannot be before the Calf Date";
inline constexpr const char* kMeasuredAfterDryOff = "The Measuring Date Cannot be After the Dry Date (";
inline constexpr const char* kTooManyCells =
    "The Highest Somatic Cell Count that can be recorded is 18 Million (18,000)";
inline constexpr const char* kNotAfterLastTestDay =
    "There is already a Test-Day result on\ror after this result's Measuring Date";

// The milkings of one day of a cow: up to four, each with its time and
// yield; `count` is the number of the last milking found (a day with
// milkings 1 and 2 has count 2).
struct DayMilkings {
  int count = 0;
  std::array<kvr::Time, 4> times{};
  std::array<kvr::Decimal<3, 1>, 4> yields{};
};

// Reads the daily yields of the animal on the measuring date. Rows numbered
// outside 1..4 are left out.
DayMilkings loadDayMilkings(kvr::Context& ctx, std::uint32_t animal, kvr::Date measDate);

// The milking interval in minutes the day's milkings give: a whole day for
// one milking; for two to four, the time from the last milking of the day to
// the first one, taken round the clock (modulo a day, never negative) and cut
// to whole minutes; `previous` when no milking was loaded.
std::uint16_t milkingInterval(const DayMilkings& day, std::uint16_t previous);

// Fills milk yields 1st to 4th from the day's milkings when the four yields
// of the record add up to zero; answers whether it did.
bool fillMilkYields(kvr::db::ADPRD04A::Record& testDay, const DayMilkings& day);

// The 24-hour butterfat % of a raw laboratory result (kind "L") with raw
// butterfat, protein and milk yield 1st all given, from the milking interval;
// answers whether it was worked out. Other kinds are left as they are.
bool computeDayButterfat(kvr::db::ADPRD04A::Record& testDay, std::uint16_t interval);

// The protein/butterfat ratio, rounded to two decimals, when both are given;
// answers whether it was worked out.
bool computeProteinRatio(kvr::db::ADPRD04A::Record& testDay);

// Checks the measuring date against today, the calving and the dry-off date
// (0: none) and tells the operator the first that fails; when it passes, the
// days in milk are set. A zero measuring date passes unchecked.
bool checkMeasuringDate(kvr::db::ADPRD04A::Record& testDay, kvr::Date dryDate);

// Where the checks before a save put the focus.
enum class TestDayFocus { None, SomaticCells, MeasuringDate };

// The checks before a test day is saved: the cell-count limit and, for a new
// test day, that it comes after the last test day of its lactation. Tells
// the operator why it is refused.
TestDayFocus checkTestDayBeforeSave(kvr::Context& ctx, const kvr::db::ADPRD04A::Record& testDay, bool insert);

}  // namespace kvr::animals::production
