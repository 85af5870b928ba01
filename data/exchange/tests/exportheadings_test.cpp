#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/exchange/exportheadings.h"
#include "exchangetest.h"
#include "tables/EXPTAB14.h"
#include "tables/WRKTXTIE.h"

using namespace kvr::exchange;
using kvr::exchange::testing::ExchangeTest;

namespace {

// The expected heading rows, one file per export table that writes one.
std::string expectedFile(const std::string& label) {
  return std::string(KVR_EXCHANGE_EXPECTED) + "/" + label + ".csv";
}

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> cols(1);
  for (char c : line) {
    if (c == ',')
      cols.emplace_back();
    else
      cols.back() += c;
  }
  return cols;
}

// Names the export table's file and opens the table.
kvr::FileManager& openExport(kvr::Context& ctx, const char* label, const std::string& name) {
  kvr::FileManager& t = ctx.file(label);
  kvr::Environment::instance().setFileName(t.base().placement, t.base().element, name);
  EXPECT_EQ(t.open(), kvr::Level::Benign) << label << ": " << t.errorText();
  return t;
}

bool clipOff(const kvr::TableDef& def) {
  std::string o;
  for (const char* p = def.option; *p; ++p)
    if (*p != ' ') o += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  return o.find("CLIP=OFF") != std::string::npos;
}

}  // namespace

TEST_F(ExchangeTest, EveryHeadingRowIsWrittenByteForByteAndReadsBack) {
  const auto& dict = ctx->dictionary();
  int withHeading = 0;
  for (std::uint32_t i = 0; i < dict.count; ++i) {
    const kvr::TableDef& def = *dict.tables[i];
    if (def.placement != kvr::Placement::Export) continue;
    SCOPED_TRACE(def.label);
    std::string expected = slurp(expectedFile(def.label));
    if (expected.empty()) {
      EXPECT_TRUE(exportHeadingCaptions(def.label).empty()) << "writes no heading row";
      continue;
    }
    ++withHeading;
    std::string name = path(std::string(def.label) + ".csv");
    file(std::string(def.label) + ".csv", "an older export\r\nof two lines\r\n");
    kvr::FileManager& t = openExport(*ctx, def.label, name);
    EXPECT_EQ(writeHeadingRow(t), kvr::Level::Benign) << t.errorText();
    t.close();
    EXPECT_EQ(slurp(name), expected);

    // Read back through the table: the captions as the columns hold them.
    std::vector<std::string> columns = split(expected.substr(0, expected.size() - 2));
    ASSERT_EQ(t.open(), kvr::Level::Benign);
    ASSERT_EQ(t.next(), kvr::Level::Benign) << t.errorText();
    std::size_t c = 0;
    for (int f = 0; f < def.fieldCount; ++f)
      for (int e = 0; e < def.fields[f].elements; ++e, ++c) {
        ASSERT_LT(c, columns.size());
        EXPECT_EQ(t.fieldText(f, e), columns[c]) << "column " << c + 1;
      }
    EXPECT_EQ(c, columns.size());
    EXPECT_NE(t.next(), kvr::Level::Benign);
    EXPECT_EQ(t.errorCode(), kvr::errc::RecordNotAvailable);
    t.close();
  }
  EXPECT_EQ(withHeading, 14);
}

TEST_F(ExchangeTest, AWriterWritesTheHeadingRowFirstThenItsRows) {
  std::string name = path("dry.csv");
  for (int run = 0; run < 2; ++run) {
    kvr::FileManager& t = openExport(*ctx, "EXPTAB20", name);
    ASSERT_EQ(writeHeadingRow(t), kvr::Level::Benign);
    if (run == 0) {
      // One animal's row after the heading row.
      t.primeRecord();
      t.setFieldText(0, "ZA123");
      t.setFieldText(4, "2024-03-07");
      t.setFieldText(7, "Mastitis, chronic");
      ASSERT_EQ(t.insert(), kvr::Level::Benign) << t.errorText();
    }
    t.close();
    const std::string heading =
        "Animal Number,Registration Number,Birth Date,Breed,Calf Date,Dry Date,Dry Days,Dry-Off Reason\r\n";
    // The second export, with no animals, replaces the first.
    EXPECT_EQ(slurp(name), run == 0 ? heading + "ZA123,,,,2024-03-07,,,\"Mastitis, chronic\"\r\n" : heading);
  }
}

TEST_F(ExchangeTest, TheGenericTablesTakeTheWritersCaptionsQuotedWhereNeeded) {
  const std::string eighty(80, 'W');
  const std::vector<std::string> captions = {"Herd No", "Mass, kg", "Say \"Hi\"", eighty, eighty + "X", "Brd Code"};
  std::string name = path("analysis.csv");
  kvr::FileManager& t = openExport(*ctx, "EXPTAB97", name);
  ASSERT_EQ(writeHeadingRow(t, captions), kvr::Level::Benign) << t.errorText();
  t.close();
  // 200 columns: the six captions (the fifth cut to the column's 80
  // characters), then 194 empty ones.
  EXPECT_EQ(slurp(name), "Herd No,\"Mass, kg\",\"Say \"\"Hi\"\"\"," + eighty + "," + eighty + ",Brd Code" +
                             std::string(194, ',') + "\r\n");

  ASSERT_EQ(t.open(), kvr::Level::Benign);
  ASSERT_EQ(t.next(), kvr::Level::Benign) << t.errorText();
  const std::vector<std::string> back = {"Herd No", "Mass, kg", "Say \"Hi\"", eighty, eighty, "Brd Code", ""};
  for (std::size_t c = 0; c < back.size(); ++c) EXPECT_EQ(t.fieldText(static_cast<int>(c)), back[c]) << c + 1;
  t.close();
}

TEST_F(ExchangeTest, AHeadingRowThatDoesNotFitItsTableIsAFaultOfTheWriter) {
  struct Case {
    const char* what;
    const char* label;
    std::vector<std::string> captions;  // none: the table's own
  };
  const Case cases[] = {
      {"a table that writes no heading row", "EXPTAB03", {}},
      {"more captions than columns", "EXPTAB19", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {"a caption for a numeric column", "EXPTAB09", {"Month", "Herd", "Breed", "CIMP 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string name = path(std::string(c.label) + ".csv");
    kvr::FileManager& t = openExport(*ctx, c.label, name);
    if (c.captions.empty())
      EXPECT_THROW(writeHeadingRow(t), std::invalid_argument);
    else
      EXPECT_THROW(writeHeadingRow(t, c.captions), std::invalid_argument);
    t.close();
    EXPECT_FALSE(exists(name)) << "nothing written";
  }
}

TEST_F(ExchangeTest, CancellationNotificationLinesKeepTheirSeventyFiveCharacters) {
  const std::string full = "ZA12345678901 2024030712345 C" + std::string(45, '9') + "Z";  // 75, no blank at the end
  const std::string blankEnd = "ZA12345678901 2024030712345 C" + std::string(46, ' ');    // last fields blank
  ASSERT_EQ(full.size(), 75u);
  ASSERT_EQ(blankEnd.size(), 75u);

  std::string name = path("cancel.txt");
  auto& t = ctx->access<kvr::db::EXPTAB14>();
  kvr::Environment::instance().setFileName(kvr::Placement::Export, 14, name);
  ASSERT_EQ(t.open(), kvr::Level::Benign);
  t.primeRecord();
  t.rec.TEXT = full;
  ASSERT_EQ(t.insert(), kvr::Level::Benign) << t.errorText();
  t.close();
  EXPECT_EQ(slurp(name), full + "\r\n");
  ASSERT_EQ(t.open(), kvr::Level::Benign);
  ASSERT_EQ(t.next(), kvr::Level::Benign);
  EXPECT_EQ(std::string(t.rec.TEXT.raw()), full);
  t.close();

  if (!clipOff(kvr::db::EXPTAB14::def()))
    GTEST_SKIP() << "EXPTAB14 writes its lines clipped: the table layer has no run-time driver option "
                    "(\"CLIP = off\") and the table is declared without one";
  ASSERT_EQ(t.open(), kvr::Level::Benign);
  t.primeRecord();
  t.rec.TEXT = blankEnd;
  ASSERT_EQ(t.insert(), kvr::Level::Benign) << t.errorText();
  t.close();
  EXPECT_EQ(slurp(name), blankEnd + "\r\n");
}

TEST_F(ExchangeTest, TextLinesLoseTheirTrailingBlanks) {
  std::string name = path("lines.txt");
  kvr::Environment::instance().setFileName(kvr::Placement::Work, 16, name);
  auto& t = ctx->access<kvr::db::WRKTXTIE>();

  // Written: each line without its trailing blanks, leading blanks kept.
  ASSERT_EQ(t.open(), kvr::Level::Benign);
  for (const char* line : {"Bottle numbers   ", "   ZA1,0012  ", ""}) {
    t.primeRecord();
    t.rec.TEXT = line;
    ASSERT_EQ(t.insert(), kvr::Level::Benign) << t.errorText();
  }
  t.close();
  EXPECT_EQ(slurp(name), "Bottle numbers\r\n   ZA1,0012\r\n\r\n");

  // Read: trailing blanks dropped, so a full-width line followed by blanks
  // still fits its 1024 characters.
  const std::string wide(1024, 'x');
  file("lines.txt", "first line   \r\n" + wide + "     \r\n   \n  indented\r\n");
  ASSERT_EQ(t.open(), kvr::Level::Benign);
  for (const std::string& expected : {std::string("first line"), wide, std::string(), std::string("  indented")}) {
    ASSERT_EQ(t.next(), kvr::Level::Benign) << t.errorText();
    EXPECT_EQ(t.rec.TEXT.view(), expected);
  }
  EXPECT_NE(t.next(), kvr::Level::Benign);
  EXPECT_EQ(t.errorCode(), kvr::errc::RecordNotAvailable);
  t.close();
}
