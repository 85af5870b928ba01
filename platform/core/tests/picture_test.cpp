#include "core/picture.h"

#include <gtest/gtest.h>

using namespace kvr;

namespace {

Dec D(std::string_view s) {
  auto d = Dec::parse(s);
  if (!d) throw std::runtime_error("bad decimal in test");
  return *d;
}

// Fixes today's date for the tests that read two-digit or missing years.
struct FixedToday : ::testing::Test {
  void SetUp() override { setFixedClock(dateFromYmd(2024, 6, 15), timeFromHms(12, 0)); }
  void TearDown() override { clearFixedClock(); }
};

const Date kMar1 = dateFromYmd(2024, 3, 1);

}  // namespace

TEST(PictureNumber, Formats) {
  struct Case {
    std::string_view pic, value, out;
  };
  const Case cases[] = {
      {"@n6", "1234", " 1,234"},
      {"@n6", "123456", "123456"},  // shown without its comma rather than hidden
      {"@n6", "1234567", "######"},
      {"@n_6", "123456", "123456"},
      {"@n06", "42", "000042"},
      {"@n03", "7", "007"},
      {"@n3", "1000", "###"},
      {"@n6", "0", "     0"},
      {"@n6B", "0", "      "},
      {"@n5.1B", "0.04", "     "},  // rounds to zero, so blank
      {"@n5.1B", "0.05", "  0.1"},
      {"@n6.2", "3.14159", "  3.14"},
      {"@n6.2", "0.5", "  0.50"},
      {"@n6.2", "2.345", "  2.35"},  // half away from zero
      {"@n-6.2", "-2.345", " -2.35"},
      {"@n-10.2", "-1234.5", " -1,234.50"},
      {"@n10.2", "-1234.5", " -1,234.50"},  // the minus is never hidden
      {"@n10.2-", "-1234.5", " 1,234.50-"},
      {"@n10.2-", "1234.5", " 1,234.50 "},
      {"@n(10.2)", "-1234.5", "(1,234.50)"},
      {"@n(10.2)", "1234.5", " 1,234.50 "},
      {"@n$10.2", "1234.5", " $1,234.50"},
      {"@n-$10.2", "-12.5", "   -$12.50"},
      {"@n$-10.2", "-12.5", "   $-12.50"},
      {"@n10.2~ EUR~", "12", " 12.00 EUR"},
      {"@n-_13.2", "-1234567.891", "  -1234567.89"},
      {"@n_10", "-1234567", "  -1234567"},
      {"@n017.4", "12345.6789", "000000012345.6789"},
      {"@n-06", "-42", "-00042"},
      {"@n*8.2", "12.5", "***12.50"},
      {"@n12`2", "1234.5", "    1.234,50"},
      {"@n12_.2", "1234567.5", "1 234 567.50"},
      {"@n8v2", "12.34", "    1234"},
      {"@n8v2", "12345.67", " 1234567"},
      {"@n", "-1234.5", "-1,235"},
      {"@n_", "1234567", "1234567"},
      {"@n-7", "-123456", "-123456"},
      {"@n-7", "-1234567", "#######"},
      {"@N3", "42", " 42"},
      {"@n9.5B", "1.5", "  1.50000"},
  };
  for (const auto& c : cases) {
    const Picture p(c.pic);
    ASSERT_TRUE(p.valid()) << c.pic << ": " << p.error();
    EXPECT_EQ(p.format(D(c.value)), c.out) << c.pic << " " << c.value;
  }
}

TEST(PictureNumber, FormatsIntegersDoublesAndFields) {
  EXPECT_EQ(Picture("@n6").format(1234), " 1,234");
  EXPECT_EQ(Picture("@n6").format(std::int64_t{-12}), "   -12");
  EXPECT_EQ(Picture("@n6.2").format(1.005), "  1.01");
  EXPECT_EQ(Picture("@n6.2").format(-0.001), "  0.00");
  Decimal<5, 2> price;
  ASSERT_TRUE(price.set(D("1234.5")));
  EXPECT_EQ(Picture("@n10.2").format(price), "  1,234.50");
  EXPECT_EQ(Picture("@n6").format("1234"), " 1,234");
  EXPECT_EQ(Picture("@n6").format(1e30), "######");
}

TEST(PictureNumber, ReadsTypedText) {
  struct Case {
    std::string_view pic, in, value;
  };
  const Case cases[] = {
      {"@n6", "1,234", "1234"},
      {"@n6", " 1234 ", "1234"},
      {"@n6", "", "0"},
      {"@n6B", "   ", "0"},
      {"@n03", "007", "7"},
      {"@n-10.2", "-1,234.5", "-1234.50"},
      {"@n-10.2", "(12)", "-12"},
      {"@n-10.2", "12-", "-12"},
      {"@n-10.2", "+3", "3"},
      {"@n10.2", "1.50000", "1.5"},  // trailing zero decimals are fine
      {"@n$10.2", "$12.50", "12.5"},
      {"@n-$10.2", "-$12.50", "-12.5"},
      {"@n12`2", "1.234,5", "1234.5"},
      {"@n8v2", "1234", "12.34"},
      {"@n8v2", "12.3", "12.3"},
      {"@n_6", "123456", "123456"},
      {"@n6", "123456", "123456"},
      {"@n*8.2", "***12.50", "12.5"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Picture(c.pic).valid()) << c.pic;
    const auto r = Picture(c.pic).parseNumber(c.in);
    ASSERT_TRUE(r) << c.pic << " \"" << c.in << "\": " << r.error;
    EXPECT_EQ(*r, D(c.value)) << c.pic << " " << c.in;
  }
  EXPECT_EQ(Picture("@n6.2").parseNumber("1.5")->scale(), 2);
}

TEST(PictureNumber, RefusesWhatDoesNotFit) {
  struct Case {
    std::string_view pic, in, says;
  };
  const Case cases[] = {
      {"@n6", "abc", "is not a number"},
      {"@n6", "12a", "is not a number"},
      {"@n6", "1,2345", "is not a number"},
      {"@n-6", "--5", "is not a number"},
      {"@n-6", "-5-", "is not a number"},
      {"@n6", "-5", "negative value is not allowed"},
      {"@n6", "1234567", "does not fit in 6 characters"},
      {"@n-6", "-123456", "does not fit in 6 characters"},
      {"@n6", "1.5", "Only whole numbers"},
      {"@n-10.2", "1234.567", "At most 2 decimals"},
      {"@n3.1", "0.25", "At most 1 decimal "},
      {"@n_10", "99999999999999999999", "is not a number"},
  };
  for (const auto& c : cases) {
    const auto r = Picture(c.pic).parseNumber(c.in);
    ASSERT_FALSE(r) << c.pic << " " << c.in;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
  }
}

TEST(PictureNumber, RoundTrips) {
  const std::string_view pics[] = {"@n6",      "@n_6",    "@n06",   "@n-10.2", "@n10.2-", "@n(10.2)", "@n$10.2",
                                   "@n-_13.2", "@n017.4", "@n12`2", "@n12_.2", "@n8v2",   "@n-6.1B",  "@n*8.2"};
  const std::string_view values[] = {"0", "1", "12.5", "999", "1234", "-7.25", "-1234.5"};
  for (auto pic : pics) {
    const Picture p(pic);
    for (auto v : values) {
      const Dec value = D(v);
      if (value.negative() && !p.allowsNegative()) continue;
      const std::string shown = p.format(value);
      if (shown.find('#') != std::string::npos) continue;
      const auto back = p.parseNumber(shown);
      ASSERT_TRUE(back) << pic << " " << v << " shown \"" << shown << "\": " << back.error;
      EXPECT_EQ(*back, value.round(p.decimals())) << pic << " " << v << " shown \"" << shown << "\"";
    }
  }
}

TEST(PictureDate, Formats) {
  struct Case {
    std::string_view pic;
    Date d;
    std::string_view out;
  };
  const Date nov25 = dateFromYmd(2024, 11, 25);
  const Case cases[] = {
      {"@d6", kMar1, " 1/03/2024"},
      {"@d06", kMar1, "01/03/2024"},
      {"@d06B", kMar1, "01/03/2024"},
      {"@d06", nov25, "25/11/2024"},
      {"@d06B", 0, "          "},
      {"@d06", 0, "          "},
      {"@d1", kMar1, " 3/01/24"},
      {"@d01", kMar1, "03/01/24"},
      {"@d2", kMar1, " 3/01/2024"},
      {"@d02", kMar1, "03/01/2024"},
      {"@d3", kMar1, "Mar  1, 2024"},
      {"@d4", kMar1, "March 1, 2024"},
      {"@d4", nov25, "November 25, 2024"},
      {"@d5", kMar1, " 1/03/24"},
      {"@d05B", kMar1, "01/03/24"},
      {"@d7", kMar1, " 1 Mar 24"},
      {"@d8", kMar1, " 1 Mar 2024"},
      {"@d9", kMar1, "24/03/01"},
      {"@d10", kMar1, "2024/03/01"},
      {"@d10-", kMar1, "2024-03-01"},
      {"@d11", kMar1, "240301"},
      {"@d12", kMar1, "20240301"},
      {"@d012", kMar1, "20240301"},
      {"@d13", kMar1, " 3/24"},
      {"@d14", kMar1, " 3/2024"},
      {"@d014B", kMar1, "03/2024"},
      {"@d15", kMar1, "24/03"},
      {"@d16", kMar1, "2024/03"},
      {"@d06.", kMar1, "01.03.2024"},
      {"@d06_", kMar1, "01 03 2024"},
      {"@d17", kMar1, " 1/03/2024"},
      {"@d18", kMar1, "March 1, 2024"},
      {"@d06", 1, "##########"},
      {"@d6", dateFromYmd(1801, 1, 1), " 1/01/1801"},
  };
  for (const auto& c : cases) {
    const Picture p(c.pic);
    ASSERT_TRUE(p.valid()) << c.pic << ": " << p.error();
    EXPECT_EQ(p.format(c.d), c.out) << c.pic;
    if (p.width()) {
      EXPECT_EQ(static_cast<int>(c.out.size()), p.width()) << c.pic;
    }
  }
}

TEST_F(FixedToday, PictureDateReadsTypedText) {
  struct Case {
    std::string_view pic, in;
    Ymd date;
  };
  const Case cases[] = {
      {"@d06", "01/03/2024", {2024, 3, 1}},   {"@d06", "1/3/2024", {2024, 3, 1}},
      {"@d06", "01032024", {2024, 3, 1}},     {"@d06", "1.3.24", {2024, 3, 1}},
      {"@d06", "010324", {2024, 3, 1}},       {"@d06", "1-3", {2024, 3, 1}},
      {"@d06", "29/02/2024", {2024, 2, 29}},  {"@d06", "1 mar 2024", {2024, 3, 1}},
      {"@d06", "1/1/43", {2043, 1, 1}},       {"@d06", "1/1/44", {1944, 1, 1}},
      {"@d06", "1/1/05", {2005, 1, 1}},       {"@d2", "03/01/2024", {2024, 3, 1}},
      {"@d4", "March 1, 2024", {2024, 3, 1}}, {"@d3", "mar 01, 2024", {2024, 3, 1}},
      {"@d12", "20240301", {2024, 3, 1}},     {"@d10-", "2024-03-01", {2024, 3, 1}},
      {"@d14", "03/2024", {2024, 3, 1}},      {"@d16", "2024/11", {2024, 11, 1}},
  };
  for (const auto& c : cases) {
    const auto r = Picture(c.pic).parseDate(c.in);
    ASSERT_TRUE(r) << c.pic << " \"" << c.in << "\": " << r.error;
    EXPECT_EQ(ymdFromDate(*r), c.date) << c.pic << " " << c.in;
  }
  EXPECT_EQ(*Picture("@d06B").parseDate("  "), kNoDate);
}

TEST_F(FixedToday, PictureDateRefusesWhatIsNoDate) {
  struct Case {
    std::string_view pic, in, says;
  };
  const Case cases[] = {
      {"@d06", "31/02/2024", "February 2024 has 29 days"},
      {"@d06", "29/02/2023", "February 2023 has 28 days"},
      {"@d06", "1/13/2024", "there is no month 13"},
      {"@d06", "abc", "is not a date"},
      {"@d06", "1/3/2024/5", "is not a date"},
      {"@d06", "1/3/202", "three digits"},
      {"@d06", "1/3/1799", "between 1801 and 9999"},
      {"@d06", "12345", "is not a date"},
      {"@d06", "1;3;2024", "is not a date"},
  };
  for (const auto& c : cases) {
    const auto r = Picture(c.pic).parseDate(c.in);
    ASSERT_FALSE(r) << c.pic << " " << c.in;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
  }
}

TEST(PictureDate, RoundTripsEveryForm) {
  for (int form = 1; form <= 18; ++form) {
    for (const char* zero : {"", "0"}) {
      const Picture p("@d" + std::string(zero) + std::to_string(form));
      ASSERT_TRUE(p.valid()) << p.text();
      for (Date d : {kMar1, dateFromYmd(2024, 12, 31), dateFromYmd(1999, 7, 4)}) {
        const auto back = p.parseDate(p.format(d));
        ASSERT_TRUE(back) << p.text() << ": " << back.error;
        // month/year forms keep the month only
        const Date want = (form >= 13 && form <= 16) ? firstOfMonth(d) : d;
        if (form == 1 || form == 5 || form == 7 || form == 9 || form == 11 || form == 13 || form == 15)
          continue;  // two-digit years depend on the current year
        EXPECT_EQ(*back, want) << p.text() << " " << p.format(d);
      }
    }
  }
}

TEST(PictureTime, Formats) {
  const Time t = timeFromHms(9, 5, 7);
  struct Case {
    std::string_view pic;
    Time t;
    std::string_view out;
  };
  const Case cases[] = {
      {"@t1", t, " 9:05"},
      {"@t01", t, "09:05"},
      {"@t01B", t, "09:05"},
      {"@t01B", 0, "     "},
      {"@t1", 0, "     "},
      {"@t2", t, " 905"},
      {"@t3", t, " 9:05AM"},
      {"@t3", timeFromHms(13, 30), " 1:30PM"},
      {"@t3", timeFromHms(0, 15), "12:15AM"},
      {"@t3", timeFromHms(12, 0), "12:00PM"},
      {"@t4", t, " 9:05:07"},
      {"@t04B", t, "09:05:07"},
      {"@t05", t, "090507"},
      {"@t6", t, " 9:05:07AM"},
      {"@t7", t, " 9:05"},
      {"@t8", t, " 9:05:07"},
      {"@t1.", t, " 9.05"},
      {"@t01", 1, "00:00"},
      {"@t04", kLastTime, "23:59:59"},
  };
  for (const auto& c : cases) {
    const Picture p(c.pic);
    ASSERT_TRUE(p.valid()) << c.pic << ": " << p.error();
    EXPECT_EQ(p.format(c.t), c.out) << c.pic;
    EXPECT_EQ(static_cast<int>(c.out.size()), p.width()) << c.pic;
  }
}

TEST(PictureTime, ReadsTypedText) {
  struct Case {
    std::string_view in;
    Hms t;
  };
  const Case cases[] = {
      {"9:30", {9, 30, 0, 0}},           {"09:30", {9, 30, 0, 0}},   {"930", {9, 30, 0, 0}},
      {"0930", {9, 30, 0, 0}},           {"9", {9, 0, 0, 0}},        {"9:30:15", {9, 30, 15, 0}},
      {"093015", {9, 30, 15, 0}},        {"9.30", {9, 30, 0, 0}},    {"9:30 PM", {21, 30, 0, 0}},
      {"9:30pm", {21, 30, 0, 0}},        {"12:00 AM", {0, 0, 0, 0}}, {"12:00PM", {12, 0, 0, 0}},
      {"23:59:59.99", {23, 59, 59, 99}}, {"0:00", {0, 0, 0, 0}},
  };
  const Picture p("@t1");
  for (const auto& c : cases) {
    const auto r = p.parseTime(c.in);
    ASSERT_TRUE(r) << c.in << ": " << r.error;
    EXPECT_EQ(hmsFromTime(*r), c.t) << c.in;
  }
  EXPECT_EQ(*p.parseTime(""), kNoTime);
  EXPECT_EQ(*p.parseTime("0:00"), kMidnight);
  for (std::string_view bad : {"24:00", "9:60", "9:5", "x", "13:00 PM", "1:2:3:4:5", "1234567", "9::30"}) {
    const auto r = p.parseTime(bad);
    EXPECT_FALSE(r) << bad;
    EXPECT_NE(r.error.find("time"), std::string::npos) << r.error;
  }
}

TEST(PictureTime, RoundTripsEveryForm) {
  for (int form = 1; form <= 8; ++form)
    for (const char* zero : {"", "0"}) {
      const Picture p("@t" + std::string(zero) + std::to_string(form));
      for (Time t : {timeFromHms(0, 0), timeFromHms(9, 5, 7), timeFromHms(12, 30, 59), timeFromHms(23, 59, 1)}) {
        const auto back = p.parseTime(p.format(t));
        ASSERT_TRUE(back) << p.text() << " \"" << p.format(t) << "\": " << back.error;
        const Hms want = hmsFromTime(t);
        const bool seconds = form == 4 || form == 5 || form == 6 || form == 8;
        EXPECT_EQ(hmsFromTime(*back), (Hms{want.hour, want.minute, seconds ? want.second : 0, 0}))
            << p.text() << " " << p.format(t);
      }
    }
}

TEST(PictureText, PadsCutsAndRefuses) {
  EXPECT_EQ(Picture("@s5").format("abc"), "abc  ");
  EXPECT_EQ(Picture("@s3").format("abcdef"), "abc");
  EXPECT_EQ(Picture("@s").format("xyz  "), "xyz  ");
  EXPECT_EQ(Picture("@s8").format(String<4>("ab")), "ab      ");
  EXPECT_EQ(Picture("@s4").format(42), "42  ");
  EXPECT_EQ(*Picture("@s5").parseText("abc  "), "abc");
  const auto r = Picture("@s5").parseText("abcdef");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error, "The text is longer than 5 characters");
  EXPECT_EQ(Picture("@s5").width(), 5);
}

TEST(PicturePattern, FormatsAndReads) {
  const Picture dur("@P<#:##P");
  ASSERT_TRUE(dur.valid()) << dur.error();
  EXPECT_EQ(dur.format(530), " 5:30");
  EXPECT_EQ(dur.format(1230), "12:30");
  EXPECT_EQ(dur.format(" 530"), " 5:30");
  EXPECT_EQ(dur.format("530"), " 5:30");
  EXPECT_EQ(dur.format(5), " 0:05");
  EXPECT_EQ(dur.format(12345), "#####");
  const Picture code("@p##-###p");
  ASSERT_TRUE(code.valid()) << code.error();
  EXPECT_EQ(code.format(1234), "01-234");
  EXPECT_EQ(code.width(), 6);

  struct Case {
    std::string_view pic, in, stored;
  };
  const Case cases[] = {
      {"@P<#:##P", "5:30", " 530"},   {"@P<#:##P", "12:30", "1230"},   {"@P<#:##P", "530", " 530"},
      {"@P<#:##P", " 5:30 ", " 530"}, {"@P<#:##P", "0:45", " 045"},    {"@p##-###p", "12-345", "12345"},
      {"@p##-###p", "1-2", "01002"},  {"@p##-###p", "12345", "12345"},
  };
  for (const auto& c : cases) {
    const auto r = Picture(c.pic).parseText(c.in);
    ASSERT_TRUE(r) << c.pic << " \"" << c.in << "\": " << r.error;
    EXPECT_EQ(*r, c.stored) << c.pic << " " << c.in;
    EXPECT_EQ(Picture(c.pic).format(*r), Picture(c.pic).format(c.stored));
  }
  for (std::string_view bad : {"5:3x", "123:45", "123456"}) {
    const auto r = dur.parseText(bad);
    EXPECT_FALSE(r) << bad;
    EXPECT_FALSE(r.error.empty());
  }
  EXPECT_EQ(*dur.parseNumber("5:30"), Dec(530));
}

TEST(Picture, InvalidPicturesSayWhy) {
  struct Case {
    std::string_view pic, says;
  };
  const Case cases[] = {
      {"n6", "begins with \"@\""},      {"@x5", "Unknown picture"},      {"@d19", "forms run from 1 to 18"},
      {"@t9", "forms run from 1 to 8"}, {"@d", "needs a form number"},   {"@n6q", "unexpected characters"},
      {"@p###", "must end with"},       {"@pabcp", "no digit position"}, {"@n~EUR6.2", "closing \"~\""},
      {"@n-6)", "mixes a parenthesis"}, {"@n10..2", "same character"},
  };
  for (const auto& c : cases) {
    const Picture p(c.pic);
    EXPECT_FALSE(p.valid()) << c.pic;
    EXPECT_EQ(p.kind(), Picture::Kind::Invalid);
    EXPECT_NE(p.error().find(c.says), std::string::npos) << c.pic << ": " << p.error();
  }
  // an unreadable picture still shows the value
  EXPECT_EQ(Picture("@x5").format(D("12.50")), "12.50");
  EXPECT_EQ(Picture("@x5").format("abc"), "abc");
  EXPECT_TRUE(Picture("").valid());
  EXPECT_EQ(Picture("").format("as is "), "as is ");
}

TEST(Picture, EveryPictureOfTheProgramIsReadable) {
  // The pictures that the windows, reports and exports use.
  for (std::string_view pic :
       {"@d06B",    "@n6",      "@s3",      "@s68",    "@n3",      "@s8",      "@s6",     "@s14",     "@s20",
        "@s1",      "@n03",     "@n6B",     "@s30",    "@s80",     "@d06",     "@s45",    "@n5",      "@t01B",
        "@s4",      "@s15",     "@n2",      "@s12",    "@n6.2",    "@n5B",     "@n04",    "@s40",     "@n13",
        "@n06",     "@s50",     "@s10",     "@n5.1",   "@n06B",    "@n01",     "@s65",    "@n3.1B",   "@n04B",
        "@s",       "@n3.1",    "@n05B",    "@s24",    "@n03B",    "@n7.1",    "@n",      "@s5",      "@n6.3",
        "@n1",      "@n-7",     "@n-",      "@s25",    "@s2",      "@n_10",    "@n8.1B",  "@n015",    "@n-_",
        "@d12",     "@s18",     "@n_",      "@n5.2",   "@n4",      "@n08",     "@n-6B",   "@d012",    "@n_4",
        "@n3B",     "@n10.2",   "@n07",     "@n02",    "@t01",     "@s64",     "@s36",    "@n9.5",    "@n9.2",
        "@n8.1",    "@n4.1",    "@n14.4",   "@n13.2",  "@n12.2",   "@n012",    "@n-10.2", "@t1",      "@t05",
        "@t04B",    "@s7",      "@s49",     "@s255",   "@s128",    "@s03",     "@n_6",    "@n_3",     "@n017.4",
        "@n012B",   "@n010",    "@n-9.4",   "@n-6.1B", "@n-15.4",  "@n-13.4",  "@d05B",   "@P<#:##P", "@N",
        "@s79",     "@s50",     "@s4B",     "@s40",    "@s115",    "@n5b",     "@n5.1B",  "@n10.2B",  "@n05",
        "@n-7B",    "@n-6",     "@n-5.1",   "@n-4B",   "@n-13.2",  "@d10-",    "@d06b",   "@t04b",    "@t",
        "@s60",     "@s140",    "@n_6.2",   "@n_15B",  "@n_10B",   "@n9B",     "@n9",     "@n8.4",    "@n6B",
        "@n6.2B",   "@n4B",     "@n4.2",    "@n1B",    "@n15.3",   "@n09.1",   "@n08B",   "@n015B",   "@n012.1",
        "@n-_13.2", "@n-8.4",   "@n-7.1",   "@n-5.1B", "@n-17.4B", "@n-17.2b", "@n-14",   "@n-12.4b", "@n-12.4",
        "@n-11.2",  "@n-10.2B", "@n-10.1b", "@n-10.1", "@d06.",    "@N3",      "@d4",     "@d05",     "@d014b",
        "@d02",     "@t7",      "@t6B",     "@n_7",    "@n_7.1",   "@n-_10",   "@n_04",   "@n_06",    "@n16.4B",
        "@n-3B",    "@n-1",     "@n_5.1B",  "@n_3.1B", "@d5",      "@d3",      "@d2",     "@d1",      "@d11",
        "@t9"}) {
    const Picture p(pic);
    if (pic == "@s4B" || pic == "@t" || pic == "@t9")
      continue;  // not pictures: a caption text, a prose mention and a non-existent form
    EXPECT_TRUE(p.valid()) << pic << ": " << p.error();
  }
}
