#include "core/decimal.h"

#include <gtest/gtest.h>

#include <type_traits>

using namespace kvr;

static_assert(std::is_trivially_copyable_v<Decimal<5, 2>>);
static_assert(std::is_standard_layout_v<Decimal<5, 2>>);
static_assert(sizeof(Decimal<5, 2>) == sizeof(std::int64_t));
static_assert(Decimal<5, 2>::digits == 9);
static_assert(Decimal<5, 2>::maxRaw == 999999999);
static_assert(Decimal<3, 1>::maxRaw == 99999);

static Dec D(std::string_view s) {
  auto d = Dec::parse(s);
  if (!d) throw std::runtime_error("bad decimal in test: " + std::string(s));
  return *d;
}

TEST(Dec, ParseAndPrint) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  const Case cases[] = {
      {"0", "0"},
      {"12", "12"},
      {"-3.50", "-3.50"},
      {"+0.125", "0.125"},
      {".5", "0.5"},
      {"5.", "5"},
      {"  7.25 ", "7.25"},
      {"1,234,567.5", "1234567.5"},
      {"-0", "0"},
      {"9223372036854775807", "9223372036854775807"},
      {"0.000000000000000001", "0.000000000000000001"},
      {"1.50000000000000000000000", "1.5"},  // surplus trailing zeros are dropped
  };
  for (const auto& c : cases) {
    auto d = Dec::parse(c.in);
    ASSERT_TRUE(d) << c.in;
    EXPECT_EQ(d->toString(), c.out) << c.in;
  }
}

TEST(Dec, ParseRefusesWhatIsNotANumber) {
  for (std::string_view bad : {"", " ", "-", ".", "1.2.3", "12a", "1,23", ",123", "1234,567", "1 2",
                               "9223372036854775808", "0.1234567890123456789", "1e5", "--1"})
    EXPECT_FALSE(Dec::parse(bad)) << bad;
}

TEST(Dec, ToStringRoundsHalfAwayFromZero) {
  struct Case {
    std::string_view in;
    int decimals;
    std::string_view out;
  };
  const Case cases[] = {
      {"2.345", 2, "2.35"}, {"-2.345", 2, "-2.35"}, {"2.344", 2, "2.34"}, {"0.5", 0, "1"},
      {"-0.5", 0, "-1"},    {"-0.004", 2, "0.00"},  {"12", 3, "12.000"},  {"0.05", 1, "0.1"},
  };
  for (const auto& c : cases) EXPECT_EQ(D(c.in).toString(c.decimals), c.out) << c.in;
}

TEST(Dec, Round) {
  struct Case {
    std::string_view in;
    int decimals;
    std::string_view out;
  };
  const Case cases[] = {
      {"1.25", 1, "1.3"}, {"-1.25", 1, "-1.3"}, {"1.24", 1, "1.2"},   {"1.2", 3, "1.2"},
      {"149", -2, "100"}, {"150", -2, "200"},   {"-150", -2, "-200"}, {"2.5", 0, "3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(D(c.in).round(c.decimals), D(c.out)) << c.in;
  }
  EXPECT_EQ(D("1.25").round(1).toString(), "1.3");
}

TEST(Dec, RoundToStep) {
  struct Case {
    std::string_view in, step, out;
  };
  const Case cases[] = {
      {"7.3", "0.5", "7.5"}, {"7.2", "0.5", "7"},    {"7.25", "0.5", "7.5"}, {"-7.25", "0.5", "-7.5"},
      {"123", "25", "125"},  {"112.5", "25", "125"}, {"112.4", "25", "100"}, {"0.33", "0.1", "0.3"},
      {"5", "0", "5"},       {"7.3", "-0.5", "7.5"}, {"1.004", "0.01", "1"},
  };
  for (const auto& c : cases) EXPECT_EQ(D(c.in).roundToStep(D(c.step)), D(c.out)) << c.in << " step " << c.step;
}

TEST(Dec, Arithmetic) {
  EXPECT_EQ((D("0.1") + D("0.2")).toString(), "0.3");
  EXPECT_EQ((D("1.5") - D("2.25")).toString(), "-0.75");
  EXPECT_EQ((D("1.5") * D("1.5")).toString(), "2.25");
  EXPECT_EQ((D("-1.5") * 4).toString(), "-6.0");
  EXPECT_EQ((Dec(1) / Dec(4)).toString(), "0.25");
  EXPECT_EQ((Dec(10) / D("0.5")).toString(), "20");
  EXPECT_EQ((Dec(2) / Dec(3)).toString(), "0.666666666666666667");
  EXPECT_EQ((Dec(-2) / Dec(3)).toString(), "-0.666666666666666667");
  EXPECT_EQ((Dec(200000000) / Dec(3)).toString(), "66666666.66666666667");
  EXPECT_EQ(Dec(2).divide(Dec(3), 2).toString(), "0.67");
  EXPECT_EQ(D("-2.5").divide(Dec(2), 1).toString(), "-1.3");
  EXPECT_EQ(D("1.25").multiply(D("1.1"), 2).toString(), "1.38");
  EXPECT_EQ(D("0.000000001").multiply(D("0.000000001"), 18).toString(), "0.000000000000000001");
  // A product with more than 18 decimals is rounded to what fits.
  EXPECT_EQ((D("0.0000000001") * D("0.00000000015")).toString(), "0.000000000000000000");
  EXPECT_THROW((void)(Dec(1) / Dec(0)), std::domain_error);
}

TEST(Dec, OverflowIsDetectedNeverWrapped) {
  const Dec big = D("9223372036854775807");
  EXPECT_THROW((void)(big + 1), DecimalOverflow);
  EXPECT_THROW((void)(-big - 1), DecimalOverflow);
  EXPECT_THROW((void)(big * 2), DecimalOverflow);
  EXPECT_THROW((void)(big / D("0.5")), DecimalOverflow);
  EXPECT_THROW((void)big.rescaled(1), DecimalOverflow);
  EXPECT_THROW((void)Dec::fromDouble(1e30, 0), DecimalOverflow);
  EXPECT_THROW((void)Dec::fromRaw(INT64_MIN, 0), DecimalOverflow);
  EXPECT_THROW((void)Dec(std::uint64_t{1} << 63), DecimalOverflow);
  // A sum that fits once its trailing zero decimal is dropped is kept.
  EXPECT_EQ((D("900000000000000000.0") + D("0.10")).toString(), "900000000000000000.1");
}

TEST(Dec, ComparesByValue) {
  EXPECT_EQ(D("1.50"), D("1.5"));
  EXPECT_LT(D("-1.5"), D("-1.49"));
  EXPECT_GT(D("0.001"), Dec(0));
  EXPECT_GT(D("9223372036854775807"), D("922337203685477580.7"));
  EXPECT_LT(D("-0.000000000000000001"), Dec(0));
}

TEST(Dec, Doubles) {
  struct Case {
    double in;
    int scale;
    std::string_view out;
  };
  const Case cases[] = {
      {1.005, 2, "1.01"},  {-1.005, 2, "-1.01"}, {2.675, 2, "2.68"}, {0.1 + 0.2, 2, "0.30"},
      {1234.5, 0, "1235"}, {1e-30, 4, "0.0000"}, {-0.0, 1, "0.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Dec::fromDouble(c.in, c.scale).toString(), c.out) << c.in;
  EXPECT_DOUBLE_EQ(D("12.34").toDouble(), 12.34);
  EXPECT_DOUBLE_EQ(D("-0.001").toDouble(), -0.001);
}

TEST(Decimal, HoldsAtMostItsDigits) {
  struct Case {
    std::string_view in;
    bool fits;
    std::int64_t raw;
  };
  const Case cases[] = {
      {"9999999.99", true, 999999999},
      {"-9999999.99", true, -999999999},
      {"10000000.00", false, 0},
      {"9999999.994", true, 999999999},  // rounds down into range
      {"9999999.995", false, 0},         // rounds up out of range
      {"1.005", true, 101},
      {"-1.005", true, -101},
      {"0.004", true, 0},
  };
  for (const auto& c : cases) {
    Decimal<5, 2> f;
    f.raw = 42;
    EXPECT_EQ(f.set(D(c.in)), c.fits) << c.in;
    EXPECT_EQ(f.raw, c.fits ? c.raw : 42) << c.in;  // refused leaves the field unchanged
  }
}

TEST(Decimal, ValueAndComparisons) {
  Decimal<3, 1> a;
  EXPECT_EQ(a.raw, 0);
  a.setRaw(-123);
  EXPECT_EQ(a.value(), D("-12.3"));
  EXPECT_EQ(a.toString(), "-12.3");
  Decimal<5, 2> b;
  ASSERT_TRUE(b.set(D("-12.30")));
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a == D("-12.3"));
  ASSERT_TRUE(b.set(Dec(5)));
  EXPECT_TRUE(a < b);
  EXPECT_THROW(a.setRaw(100000), DecimalOverflow);
  EXPECT_EQ(a.raw, -123);
  Decimal<3, 3> c;  // five digits, three of them decimals
  EXPECT_TRUE(c.set(D("99.999")));
  EXPECT_FALSE(c.set(Dec(100)));
  EXPECT_EQ(c.raw, 99999);
}
