#include <QTimer>

#include "common/utilities.h"
#include "fixture.h"

namespace kvr::common::testing {
namespace {

using kvr::dateFromYmd;
using kvr::timeFromHms;

class Utilities : public CommonTest {};

TEST_F(Utilities, CalcPeriodRoundsWholeHoursAcrossMidnightAndDays) {
  const kvr::Date d = dateFromYmd(2024, 5, 20);
  struct Case {
    kvr::Date fromDate;
    kvr::Time fromTime;
    kvr::Date toDate;
    kvr::Time toTime;
    std::uint32_t hours;
  } cases[] = {
      {d, timeFromHms(10, 0), d, timeFromHms(9, 0), 0},            // earlier time on the same day
      {d, timeFromHms(10, 0), d + 2, timeFromHms(9, 59, 30), 48},  // 47.99 hours
      {d, timeFromHms(10, 0), d, timeFromHms(10, 29), 0},          // 29 minutes
      {d, timeFromHms(10, 0), d, timeFromHms(10, 30), 1},          // 30 minutes: half upward
      {d, timeFromHms(23, 0), d + 1, timeFromHms(1, 0), 2},        // across midnight
      {d, timeFromHms(23, 30), d + 1, timeFromHms(0, 10), 1},      // 40 minutes across midnight
      {d, timeFromHms(22, 0), d + 1, timeFromHms(16, 0), 18},      // the 18-hour limit callers use
      {d, timeFromHms(10, 0), d - 1, timeFromHms(11, 0), 0},       // to date before from date
      {dateFromYmd(2021, 1, 1), timeFromHms(0, 0), dateFromYmd(2024, 1, 1), timeFromHms(0, 0), 26280},
      {d, timeFromHms(8, 0), d, timeFromHms(8, 0), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CALCPERIOD(c.fromDate, c.fromTime, c.toDate, c.toTime), c.hours)
        << kvr::isoDate(c.fromDate) << " " << c.fromTime << " -> " << kvr::isoDate(c.toDate) << " " << c.toTime;
}

TEST_F(Utilities, CalcAnimalsAge) {
  const auto b1 = dateFromYmd(2020, 3, 15), b2 = dateFromYmd(2020, 3, 10);
  const auto a1 = dateFromYmd(2024, 5, 20), a2 = dateFromYmd(2024, 3, 5);
  struct Case {
    std::uint8_t flag;
    kvr::Date birth, asAt;
    std::optional<std::uint8_t> decimals;
    const char* age;
  } cases[] = {
      {1, b1, a1, {}, "4:02  "}, {1, b2, a2, {}, "4:00  "},  // five days short of the birthday: 11.83 months round to a
                                                             // year
      {1, a1, a1, {}, "0:00  "}, {0, b2, a2, {}, "48    "},  // 1456 days
      {0, b2, a2, 0, "48    "},  {0, b2, a2, 1, "47.8  "},  {0, b2, a2, 2, "47.84 "},
      {0, b2, a2, 3, "      "},  {0, a1, b1, {}, "      "},  // born after the as-at date
      {1, a1, b1, {}, "      "}, {0, a1, b1, 2, "      "},  {1, 0, a1, {}, "      "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CALCANIMALSAGE(c.flag, c.birth, c.asAt, c.decimals).raw(), c.age)
        << int(c.flag) << " " << kvr::isoDate(c.birth) << " " << kvr::isoDate(c.asAt);
}

TEST_F(Utilities, DateTexts) {
  EXPECT_EQ(CONVERTDATES(dateFromYmd(2024, 5, 2)).raw(), "02052024");
  EXPECT_EQ(CONVERTDATES(0).raw(), "        ");
  struct Case {
    const char* text;
    int format;
  } cases[] = {{"2024/05/20", 2}, {"20/05/2024", 1}, {"  20/05/2024 ", 1},
               {"20-05-2024", 0}, {"2024/5/20", 0},  {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(GETDATEFORMAT(c.text), c.format) << c.text;
}

TEST_F(Utilities, CalendarHelpersAndTheirWarnings) {
  struct Case {
    int month, year, days;
  } cases[] = {{2, 2000, 29}, {2, 2024, 29}, {2, 1900, 28}, {2, 2023, 28}, {4, 2023, 30}, {12, 2023, 31}};
  for (const auto& c : cases)
    EXPECT_EQ(GetDaysInMonth(static_cast<std::uint8_t>(c.month), static_cast<std::uint16_t>(c.year)), c.days);
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(GetDaysInMonth(13, 2023), 0);
  EXPECT_EQ(GetDaysInMonth(2, 0), 0);
  EXPECT_EQ(IsLeapYear(10000), 0);
  ASSERT_EQ(shown().size(), 3u);
  EXPECT_EQ(shown()[0].title, "Warning...");
  EXPECT_EQ(shown()[0].text, "The Month Value (13) must be in the Range 1-12");
  EXPECT_EQ(shown()[1].text, "The Year Value (0) must be in the Range 1-9999");
  EXPECT_EQ(shown()[2].text, "The Year Value (10000) must be in the Range 1-9999");

  std::string full = "old";
  EXPECT_EQ(GetMonthAbbreviation(9, &full), "Sep");
  EXPECT_EQ(full, "September");
  EXPECT_EQ(GetMonthAbbreviation(13, &full).raw(), "   ");
  EXPECT_EQ(full, "");
  struct Name {
    const char* text;
    int month;
  } names[] = {{"may", 5}, {"MAY   ", 5}, {" MAY", 0}, {"MAYBE", 0}, {"dec", 12}, {"", 0}};
  for (const auto& n : names) EXPECT_EQ(GetMonthNumber(n.text), n.month) << n.text;
}

TEST_F(Utilities, CharacterClassChecks) {
  struct Case {
    std::uint8_t (*check)(std::string_view);
    const char* text;
    int result;
  } cases[] = {
      {CHECKNUMERICSTR, "12.5", 1},   {CHECKNUMERICSTR, "12 5", 0},   {CHECKNUMERICSTR, " 125", 0},
      {CHECKNUMERICSTR, "", 1},       {CHECKNUMERICSTR, "125   ", 1}, {CHECKALPHAUPPER, "AB C", 1},
      {CHECKALPHAUPPER, "ABc", 0},    {CHECKALPHALOWER, "ab c", 1},   {CHECKALPHALOWER, "aB", 0},
      {CHECKALPHACHARACTER, "Ab", 1}, {CHECKALPHACHARACTER, "A1", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.check(c.text), c.result) << c.text;
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(CHECKNUMERICSTR(std::string(257, '1')), 0);
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].text, "String Longer than 256 Characters cannot be Validated (Numeric)");
}

TEST_F(Utilities, PaddingAndStripping) {
  EXPECT_EQ(LEFTPADSTRING("  42 ", "0", 6), "000042");
  EXPECT_EQ(RIGHTPADSTRING("AB", ".", 5), "AB...");
  EXPECT_EQ(LEFTPADSTRING("1234567", "0", 4), "1234");
  EXPECT_EQ(RIGHTPADSTRING("1234567", "0", 4), "1234");
  EXPECT_EQ(LEFTPADSTRING("7", "ab", 6), "ababa7");
  EXPECT_EQ(STRIPSPECIALSTRING(" ", " 12 345 67 "), "1234567");
  EXPECT_EQ(STRIPSPECIALSTRING("-", "12 -34-5"), "12345");
  EXPECT_EQ(STRIPSPECIALSTRING("x", "abc"), "abc");
}

TEST_F(Utilities, StripMemoTextRemovesOrExtractsATaggedSection) {
  const std::string a = "\"/ Nominated Service Sire: BULL 12 \\\"";
  const std::string b = "\"/ Reason(s) for marking an Animal Barren: Cystic \\\"";
  const std::string memo = "Free text " + a + "\r\n" + b + "\r\n";
  EXPECT_EQ(STRIPMEMOTEXT(1, memo, "\"/ Reason(s) for marking an Animal Barren:"), "Free text " + a + "\r\n");
  EXPECT_EQ(STRIPMEMOTEXT(1, memo, "\"/ Nominated Service Sire:"), "Free text" + b + "\r\n");
  EXPECT_EQ(STRIPMEMOTEXT(0, memo, "\"/ Nominated Service Sire:"), "Nominated Service Sire: BULL 12");
  EXPECT_EQ(STRIPMEMOTEXT(1, "Only free text   ", "\"/ Nominated Service Sire:"), "Only free text");
  // A section without its closing runs to the end of the memo.
  EXPECT_EQ(STRIPMEMOTEXT(1, "Head \"/ Nominated Service Sire: X", "\"/ Nominated Service Sire:"), "Head");
  EXPECT_EQ(STRIPMEMOTEXT(0, "Head \"/ Nominated Service Sire: X", "\"/ Nominated Service Sire:"),
            "Head \"/ Nominated Service Sire: X");
}

TEST_F(Utilities, PauseKeepsTheEventsGoing) {
  ensureQtApp();
  bool handled = false;
  QTimer::singleShot(0, [&] { handled = true; });
  PAUSETHEPROGRAM(50);  // below one second: returns at once
  EXPECT_FALSE(handled);
  PAUSETHEPROGRAM(100);
  EXPECT_TRUE(handled);
}

TEST_F(Utilities, CreateNewFolderMakesTheWholePathOnce) {
  const auto path = root / "a" / "b" / "c";
  EXPECT_EQ(CREATENEWFOLDER(path.string() + "/"), 1);
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(CREATENEWFOLDER(path.string()), 0);  // exists already
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].title, "Error Creating Folder");
  EXPECT_EQ(shown()[0].text, "Unable to Create Folder: " + path.string());
}

}  // namespace
}  // namespace kvr::common::testing
