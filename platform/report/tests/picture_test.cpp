#include "report/picture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using kvr::report::formatPicture;

namespace {

struct Case {
  const char* picture;
  QVariant value;
  const char* expected;
};

class ReportPictureCases : public ::testing::TestWithParam<Case> {};

TEST_P(ReportPictureCases, FormatsValue) {
  const Case& c = GetParam();
  EXPECT_EQ(formatPicture(QString::fromLatin1(c.picture), c.value), QString::fromLatin1(c.expected))
      << c.picture << " " << c.value.toString().toStdString();
}

// Day numbers: 4 = 1 January 1801, 72687 = 1 January 2000.
INSTANTIATE_TEST_SUITE_P(
    Pictures, ReportPictureCases,
    ::testing::Values(
        Case{"s14", QStringLiteral("ZA123456789012345"), "ZA123456789012"},
        Case{"@s8", QStringLiteral("HEIF    "), "HEIF"}, Case{"s3", QVariant(), ""}, Case{"n6", 1234, " 1,234"},
        Case{"n13", 1000, "        1,000"}, Case{"n3", 1, "  1"}, Case{"n6B", 0, ""}, Case{"n6", 0, "     0"},
        Case{"n-4", -12, " -12"}, Case{"n4", -12, " -12"},  // the sign is never dropped
        Case{"n-4B", 0, ""}, Case{"n07", 42, "0000042"}, Case{"n010", 1234567, "0001234567"},
        Case{"n_7", 1234567, "1234567"}, Case{"n_4", 12, "  12"},
        Case{"n3", 12345, "###"},      // too wide: the platform's overflow mark
        Case{"n5", 12345, "12345"},    // separators left out before that
        Case{"n5.1", 12.25, " 12.3"},  // half away from zero
        Case{"n5.1", QStringLiteral("12.25"), " 12.3"}, Case{"n5.1B", 0.0, ""}, Case{"n-9.2", -1234.5, "-1,234.50"},
        Case{"n-7.2", -1234.5, "#######"}, Case{"n6.2", 1.005, "  1.01"}, Case{"n5.1", -0.04, "  0.0"},
        Case{"n6", QStringLiteral("abc"), "abc"},  // not a number: shown as it is
        Case{"d05", 72687, "01/01/00"}, Case{"d06", 72687, "01/01/2000"}, Case{"@d06", QDate(2024, 3, 5), "05/03/2024"},
        Case{"@d6", QDate(2024, 3, 5), " 5/03/2024"},  // without 0: blank-padded day
        Case{"d12", QDate(2024, 3, 5), "20240305"}, Case{"d05B", 0, ""}, Case{"d06b", QDate(), ""},
        Case{"d06", 4, "01/01/1801"}, Case{"t01", 1 + (13 * 3600 + 5 * 60) * 100, "13:05"}, Case{"t01B", 0, ""},
        Case{"t01", QTime(7, 30), "07:30"}, Case{"pPage: <<<#p", 1, "Page: 1"}, Case{"pPage: <<<#p", 123, "Page: 123"},
        Case{"pPage: <<<#p", 12345, "Page: 12345"}, Case{"", QStringLiteral("plain"), "plain"},
        Case{"", QDate(2024, 12, 31), "31/12/2024"}));

TEST(ReportPicture, UnknownPictureIsRefusedByName) {
  try {
    formatPicture(QStringLiteral("x12"), 1);
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("\"x12\""), std::string::npos);
  }
  EXPECT_FALSE(kvr::report::isValidPicture(QStringLiteral("d19")));
  EXPECT_TRUE(kvr::report::isValidPicture(QStringLiteral("@d2")));  // the platform's other dates
  EXPECT_EQ(kvr::report::pictureWidth(QStringLiteral("@d2")), 10);
  EXPECT_EQ(kvr::report::formatPicture(QStringLiteral("@d2"), QDate(2024, 3, 5)), QStringLiteral(" 3/05/2024"));
  EXPECT_FALSE(kvr::report::isValidPicture(QStringLiteral("s14x")));
  EXPECT_TRUE(kvr::report::isValidPicture(QStringLiteral("@n-6.2B")));
}

TEST(ReportPicture, DayNumbersAndClockTimesRoundTrip) {
  using namespace kvr::report;
  EXPECT_EQ(dayNumberFromDate(QDate(2000, 1, 1)), 72687);
  EXPECT_EQ(dateFromDayNumber(72687), QDate(2000, 1, 1));
  EXPECT_FALSE(dateFromDayNumber(0).isValid());
  EXPECT_EQ(clockFromTime(QTime(0, 0)), 1);
  EXPECT_EQ(timeFromClock(clockFromTime(QTime(23, 59, 59))), QTime(23, 59, 59));
  EXPECT_FALSE(timeFromClock(0).isValid());
}

}  // namespace
