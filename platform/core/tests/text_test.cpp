#include "core/text.h"

#include <gtest/gtest.h>

#include <type_traits>

using namespace kvr;

static_assert(std::is_trivially_copyable_v<String<10>>);
static_assert(std::is_standard_layout_v<String<10>>);
static_assert(sizeof(String<10>) == 10);
static_assert(std::is_trivially_copyable_v<CString<10>>);
static_assert(std::is_standard_layout_v<CString<10>>);
static_assert(sizeof(CString<10>) == 10);

TEST(String, DefaultIsBlankAndPadded) {
  String<5> s;
  EXPECT_EQ(s.raw(), "     ");
  EXPECT_TRUE(s.blank());
  EXPECT_EQ(s.view(), "");
  s = "ab";
  EXPECT_EQ(s.raw(), "ab   ");
  EXPECT_EQ(s.str(), "ab");
  s.clear();
  EXPECT_EQ(s.raw(), "     ");
}

TEST(String, SetCutsAtSizeAndTellsWhetherItFit) {
  struct Case {
    std::string_view in;
    std::string_view raw;
    bool whole;
  };
  const Case cases[] = {
      {"", "    ", true},       {"abcd", "abcd", true},
      {"abcde", "abcd", false}, {"abcd   ", "abcd", true},  // trailing blanks are padding anyway
      {" a b", " a b", true},                               // leading and inner blanks are kept
  };
  for (const auto& c : cases) {
    String<4> s;
    EXPECT_EQ(s.set(c.in), c.whole) << c.in;
    EXPECT_EQ(s.raw(), c.raw) << c.in;
    EXPECT_EQ(String<4>::fits(c.in), c.whole) << c.in;
  }
}

TEST(String, ComparisonsIgnoreTrailingBlanks) {
  String<6> a("abc");
  String<3> b("abc");
  String<8> c("abd");
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a == "abc   ");
  EXPECT_TRUE(a == std::string("abc"));
  EXPECT_TRUE("abc" == a);
  EXPECT_FALSE(a == "ab");
  EXPECT_TRUE(a < c);
  EXPECT_TRUE(c > b);
  EXPECT_TRUE(a <= b && a >= b);
  // byte order, case-sensitive, unsigned bytes
  EXPECT_TRUE(String<3>("B") < String<3>("a"));
  EXPECT_TRUE(String<3>("z") < String<3>("\xE9"));
  EXPECT_TRUE(String<3>("a") < String<3>("a\x01"));
}

TEST(String, CopiesBetweenSizes) {
  String<3> small;
  small = String<6>("abcdef");
  EXPECT_EQ(small.raw(), "abc");
  CString<5> cs;
  cs = String<6>("xy");
  EXPECT_EQ(cs.raw(), "xy");
  String<4> back(cs);
  EXPECT_EQ(back.raw(), "xy  ");
  EXPECT_TRUE(back == cs);
}

TEST(CString, HoldsSizeMinusOneAndANul) {
  struct Case {
    std::string_view in;
    std::string_view raw;
    bool whole;
  };
  const Case cases[] = {
      {"", "", true},
      {"abc", "abc", true},
      {"abcd", "abc", false},
      {"ab ", "ab ", true},
      {std::string_view("a\0b", 3), "a", false},
  };
  for (const auto& c : cases) {
    CString<4> s;
    EXPECT_EQ(s.set(c.in), c.whole) << c.in;
    EXPECT_EQ(s.raw(), c.raw) << c.in;
    EXPECT_EQ(s.data[3], '\0');
  }
  CString<4> t("ab ");
  EXPECT_EQ(t.view(), "ab");
  EXPECT_TRUE(t == "ab");
  EXPECT_TRUE(t == String<2>("ab"));
  EXPECT_TRUE(CString<4>().blank());
}

TEST(Cp1252, EveryByteRoundTripsThroughUtf8) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  bool lossless = false;
  EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(all), &lossless), all);
  EXPECT_TRUE(lossless);
}

TEST(Cp1252, ConvertsTheSpecialRange) {
  struct Case {
    std::string_view cp;
    std::string_view utf8;
  };
  const Case cases[] = {
      {"\x80", "\u20AC"},            // euro sign
      {"\x8A", "\u0160"},            // S caron
      {"\x93\x94", "\u201C\u201D"},  // curly quotes
      {"\x96", "\u2013"},            // en dash
      {"\x9F", "\u0178"},            // Y diaeresis
      {"\xE9t\xE9", "\u00E9t\u00E9"},
      {"M\xFC"
       "ller",
       "M\u00FCller"},
      {"\xA0", "\u00A0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp1252ToUtf8(c.cp), c.utf8);
    bool lossless = false;
    EXPECT_EQ(utf8ToCp1252(c.utf8, &lossless), c.cp);
    EXPECT_TRUE(lossless);
  }
}

TEST(Cp1252, UnmappableCharactersBecomeQuestionMarks) {
  struct Case {
    std::string_view utf8;
    std::string_view cp;
  };
  const Case cases[] = {
      {"\u0142\u00F3d\u017A",
       "?\xF3"
       "d?"},  // l stroke and z acute have no form
      {"\u4E2D", "?"},
      {"\U0001F404", "?"},  // outside the BMP
      {"a\xFF"
       "b",
       "a?b"},             // invalid UTF-8 byte
      {"\xC3", "?"},       // cut sequence
      {"\xC0\x80", "??"},  // overlong form
  };
  for (const auto& c : cases) {
    bool lossless = true;
    EXPECT_EQ(utf8ToCp1252(c.utf8, &lossless), c.cp);
    EXPECT_FALSE(lossless);
  }
}

TEST(String, Utf8SettersAndGetters) {
  String<6> s;
  EXPECT_TRUE(s.setUtf8("\u20AC 5"));
  EXPECT_EQ(s.raw(), "\x80 5   ");
  EXPECT_EQ(s.utf8(), "\u20AC 5");
  EXPECT_FALSE(s.setUtf8("\u0142"));
  EXPECT_EQ(s.view(), "?");
  EXPECT_FALSE(s.setUtf8("\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"));  // cut at 6 bytes, not 6 UTF-8 bytes
  EXPECT_EQ(s.raw(), "\xE9\xE9\xE9\xE9\xE9\xE9");
}

TEST(Rtrim, RemovesOnlyTrailingBlanks) {
  EXPECT_EQ(rtrim("  a b  "), "  a b");
  EXPECT_EQ(rtrim("   "), "");
  EXPECT_EQ(rtrim("a\t"), "a\t");
}
