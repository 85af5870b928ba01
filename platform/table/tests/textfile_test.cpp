#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "TEXPORT.h"
#include "TIMPORT.h"
#include "TTEXT.h"
#include "testenv.h"

using namespace kvr;
using namespace kvr::fixture;
using kvr::testing::TableTest;

namespace {

std::string slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), {});
}
void write(const std::filesystem::path& p, const std::string& s) {
  std::ofstream f(p, std::ios::binary);
  f << s;
}

}  // namespace

TEST_F(TableTest, CommaSeparatedImportTellsBadLinesAndReadsTheRest) {
  auto file = root / "in.csv";
  write(file,
        "ZA1,12.5,3,ok\r\n"
        "ZA2,twelve,3,bad\r\n"                  // not a number
        "\"ZA3, with comma\",0.25,,\"s \"\"h\"\"\"\n"  // LF only, quotes
        "ZA4,1,2,toolongnote\r\n"                // an outside file's text is cut to its column
        "\"ZA5,1,2,x\r\n"                        // quote not closed
        "ZA6,-7.125,65535\r\n"                  // rounded, missing column
        "ZA7,1,65536\r\n");                     // a number out of its field's range
  Environment::instance().setFileName(Placement::Import, 1, file.string());
  auto ctx = context();
  auto& t = ctx->access<TIMPORT>();
  ASSERT_EQ(t.open(), Level::Benign);
  struct Expect {
    bool ok;
    const char* iden;
    const char* amount;
    int count;
    const char* note;
    const char* problem;
  };
  const Expect expected[] = {
      {true, "ZA1", "12.5", 3, "ok", ""},
      {false, "", "", 0, "", "Line 2: column 2 (AMOUNT): \"twelve\" is not a number"},
      {true, "ZA3, with comma", "0.25", 0, "s \"h\"", ""},
      {true, "ZA4", "1", 2, "toolon", ""},
      {false, "", "", 0, "", "Line 5: a quoted value is not closed"},
      {true, "ZA6", "-7.13", 65535, "", ""},
      {false, "", "", 0, "", "Line 7: column 3 (COUNT): \"65536\" is out of range"},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.iden);
    int r = t.next();
    EXPECT_EQ(t.lineNumber(), &e - expected + 1);
    if (e.ok) {
      ASSERT_EQ(r, Level::Benign) << t.errorText();
      EXPECT_EQ(t.rec.IDEN, e.iden);
      EXPECT_EQ(t.fieldText(TIMPORT::F_AMOUNT), e.amount);
      EXPECT_EQ(t.rec.COUNT, e.count);
      EXPECT_EQ(t.rec.NOTE, e.note);
    } else {
      EXPECT_NE(r, Level::Benign);
      EXPECT_EQ(t.errorCode(), errc::BadLine);
      EXPECT_EQ(t.errorText(), e.problem);
    }
  }
  EXPECT_NE(t.next(), Level::Benign);
  EXPECT_EQ(t.errorCode(), errc::RecordNotAvailable);
}

TEST_F(TableTest, ExportFilesAreWrittenWholeAndReplaceTheOldOne) {
  auto file = root / "out.csv";
  write(file, "old content\r\n");
  Environment::instance().setFileName(Placement::Export, 1, file.string());
  auto ctx = context();
  auto& t = ctx->access<TEXPORT>();
  ASSERT_EQ(t.open(), Level::Benign);
  t.primeRecord();
  t.rec.IDEN = "ZA1";
  t.rec.AMOUNT.setRaw(1250);
  t.rec.NOTE = "a,b";
  ASSERT_EQ(t.insert(), Level::Benign);
  t.primeRecord();
  t.rec.IDEN = "Say \"x\"";
  t.rec.NOTE = "\xE9t\xE9";  // Windows-1252 stays Windows-1252
  ASSERT_EQ(t.insert(), Level::Benign);
  EXPECT_EQ(slurp(file), "old content\r\n") << "nobody reads a half-written file";
  t.close();
  EXPECT_EQ(slurp(file), "ZA1,12.5,\"a,b\"\r\n\"Say \"\"x\"\"\",0,\xE9t\xE9\r\n");
  // Read back field by field.
  auto& back = ctx->access<TEXPORT>();
  ASSERT_EQ(back.open(), Level::Benign);
  ASSERT_EQ(back.next(), Level::Benign);
  EXPECT_EQ(back.rec.NOTE, "a,b");
  ASSERT_EQ(back.next(), Level::Benign);
  EXPECT_EQ(back.rec.IDEN, "Say \"x\"");
  back.close();
  // A failed export leaves the file as it was.
  ASSERT_EQ(t.open(), Level::Benign);
  t.primeRecord();
  t.rec.IDEN = "half";
  ASSERT_EQ(t.insert(), Level::Benign);
  t.discardOutput();
  t.close();
  EXPECT_EQ(slurp(file).substr(0, 4), "ZA1,");
  for (auto& e : std::filesystem::directory_iterator(root))
    EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << "no temporary file is left behind";
}

TEST_F(TableTest, TextLinesKeepTheirWidthAndDropTrailingBlanksOnReading) {
  auto file = root / "lines.txt";
  Environment::instance().setFileName(Placement::Work, 16, file.string());
  auto ctx = context();
  auto& t = ctx->access<TTEXT>();
  ASSERT_EQ(t.open(), Level::Benign);
  std::string full(75, 'x');
  t.primeRecord();
  t.rec.LINE = full;
  ASSERT_EQ(t.insert(), Level::Benign);
  t.primeRecord();
  t.rec.LINE = "short line   ";
  ASSERT_EQ(t.insert(), Level::Benign);
  t.close();
  EXPECT_EQ(slurp(file), full + "\r\nshort line\r\n");
  write(file, full + "\nwith blanks    \r\n" + full + "y\r\n");
  ASSERT_EQ(t.open(), Level::Benign);
  ASSERT_EQ(t.next(), Level::Benign);
  EXPECT_EQ(t.rec.LINE.view(), full);
  ASSERT_EQ(t.next(), Level::Benign);
  EXPECT_EQ(t.rec.LINE.view(), "with blanks");
  EXPECT_NE(t.next(), Level::Benign) << "a line wider than the record is told";
  EXPECT_EQ(t.errorText(), "Line 3: the line is longer than 75 characters");
}
