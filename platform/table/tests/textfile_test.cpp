#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "TEXPORT.h"
#include "TIMPORT.h"
#include "TSHORT.h"
#include "TTEXT.h"
#include "table/textfile.h"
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

// Exports one record, "ZA1", to `path` (element 1 of the export names);
// answers the close.
int exportOneRecord(Context& ctx, const std::filesystem::path& path) {
  Environment::instance().setFileName(Placement::Export, 1, path.string());
  auto& t = ctx.access<TEXPORT>();
  EXPECT_EQ(t.open(), Level::Benign);
  t.primeRecord();
  t.rec.IDEN = "ZA1";
  t.insert();
  return t.close();
}

// The temporary names of written files, known in advance while it lives.
struct KnownTemporaryNames {
  explicit KnownTemporaryNames(TextFile::TemporaryNames names) { TextFile::temporaryNames = names; }
  ~KnownTemporaryNames() { TextFile::temporaryNames = before; }
  TextFile::TemporaryNames before = TextFile::temporaryNames;
};

}  // namespace

TEST_F(TableTest, CommaSeparatedImportTellsBadLinesAndReadsTheRest) {
  auto file = root / "in.csv";
  write(file,
        "ZA1,12.5,3,ok\r\n"
        "ZA2,twelve,3,bad\r\n"                         // not a number
        "\"ZA3, with comma\",0.25,,\"s \"\"h\"\"\"\n"  // LF only, quotes
        "ZA4,1,2,toolongnote\r\n"                      // an outside file's text is cut to its column
        "\"ZA5,1,2,x\r\n"                              // quote not closed
        "ZA6,-7.125,65535,\r\n"                        // rounded, empty last column
        "ZA7,1,65536,\r\n");                           // a number out of its field's range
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

TEST_F(TableTest, CommaSeparatedLinesWithColumnsMissingOrTooManyOrAStrayQuoteAreBadLines) {
  struct Case {
    const char* line;
    const char* problem;  // empty: read
  };
  const Case cases[] = {
      {"ZA1,1,2,ok", ""},
      {"ZA2,1,2", "3 columns, 4 expected"},
      {"ZA3", "1 column, 4 expected"},
      {"ZA4,1,2,ok,more", "5 columns, 4 expected"},
      {"ZA5,1,2,ok,", "5 columns, 4 expected"},
      {"Z\"A6,1,2,ok", "a stray quote in column 1"},
      {"ZA7,1,2,\"o\"k", "a stray quote in column 4"},
      {"ZA8,1,2,\"ok\"\"", "a quoted value is not closed"},
      {"  \"ZA9\" ,1,2,\"ok\"  ", ""},  // blanks around the quotes
      {"", ""},                         // an empty line: a record of blanks
      {"ZA10,1,2,ok", ""},
  };
  std::string content;
  for (const Case& c : cases) content += std::string(c.line) + "\r\n";
  auto file = root / "in.csv";
  write(file, content);
  Environment::instance().setFileName(Placement::Import, 1, file.string());
  auto ctx = context();
  auto& t = ctx->access<TIMPORT>();
  ASSERT_EQ(t.open(), Level::Benign);
  int line = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ++line;
    int r = t.next();
    if (*c.problem) {
      EXPECT_NE(r, Level::Benign);
      EXPECT_EQ(t.errorCode(), errc::BadLine);
      EXPECT_EQ(t.errorText(), "Line " + std::to_string(line) + ": " + c.problem);
    } else {
      ASSERT_EQ(r, Level::Benign) << t.errorText();
      EXPECT_EQ(t.rec.NOTE, *c.line ? "ok" : "");
    }
  }
  EXPECT_EQ(t.next(), Level::Notify);
  EXPECT_EQ(t.errorCode(), errc::RecordNotAvailable);
  EXPECT_TRUE(recorder->shown.empty()) << "bad lines are the reader's to log";
}

TEST_F(TableTest, AFormatThatLetsLinesEndEarlyReadsTheLeftOffColumnsBlank) {
  auto file = root / "short.csv";
  write(file, "ZA1,3,note\r\nZA2,4\r\nZA3\r\nZA4,5,note,more\r\n");
  Environment::instance().setFileName(Placement::Import, 2, file.string());
  auto ctx = context();
  auto& t = ctx->access<TSHORT>();
  ASSERT_EQ(t.open(), Level::Benign);
  const std::pair<const char*, int> read[] = {{"ZA1", 3}, {"ZA2", 4}, {"ZA3", 0}};
  for (const auto& [iden, count] : read) {
    ASSERT_EQ(t.next(), Level::Benign) << t.errorText();
    EXPECT_EQ(t.rec.IDEN, iden);
    EXPECT_EQ(t.rec.COUNT, count);
    EXPECT_EQ(t.rec.NOTE, count == 3 ? "note" : "");
  }
  EXPECT_NE(t.next(), Level::Benign);
  EXPECT_EQ(t.errorText(), "Line 4: 4 columns, at most 3 expected");
}

TEST_F(TableTest, ALineBreakInAValueIsWrittenAsABlankSoEveryRecordStaysOneLine) {
  auto file = root / "out.csv";
  Environment::instance().setFileName(Placement::Export, 1, file.string());
  auto ctx = context();
  auto& t = ctx->access<TEXPORT>();
  ASSERT_EQ(t.open(), Level::Benign);
  t.primeRecord();
  t.rec.IDEN = "two\r\nlines, quoted";
  t.rec.NOTE = "a\nb";
  ASSERT_EQ(t.insert(), Level::Benign);
  t.primeRecord();
  t.rec.IDEN = "next";
  ASSERT_EQ(t.insert(), Level::Benign);
  ASSERT_EQ(t.close(), Level::Benign);
  EXPECT_EQ(slurp(file), "\"two  lines, quoted\",0,a b\r\nnext,0,\r\n");
  ASSERT_EQ(t.open(), Level::Benign);
  ASSERT_EQ(t.next(), Level::Benign) << t.errorText();
  EXPECT_EQ(t.rec.IDEN, "two  lines, quoted");
  EXPECT_EQ(t.rec.NOTE, "a b");
  ASSERT_EQ(t.next(), Level::Benign) << t.errorText();
  EXPECT_EQ(t.rec.IDEN, "next");
  EXPECT_NE(t.next(), Level::Benign);
  EXPECT_EQ(t.errorCode(), errc::RecordNotAvailable);
  t.close();

  // Text lines alike, keeping their width.
  auto lines = root / "lines.txt";
  Environment::instance().setFileName(Placement::Work, 16, lines.string());
  auto& l = ctx->access<TTEXT>();
  ASSERT_EQ(l.open(), Level::Benign);
  l.primeRecord();
  l.rec.LINE = "one\r\ntwo";
  ASSERT_EQ(l.insert(), Level::Benign);
  ASSERT_EQ(l.close(), Level::Benign);
  EXPECT_EQ(slurp(lines), "one  two\r\n");
}

TEST_F(TableTest, AnExportThatCannotBePutInPlaceIsToldAndLeavesNothingBehind) {
  auto target = root / "taken";
  std::filesystem::create_directory(target);  // the export's name is a folder's
  auto ctx = context();
  EXPECT_EQ(exportOneRecord(*ctx, target), Level::Notify);
  auto& t = ctx->access<TEXPORT>();
  EXPECT_EQ(t.errorCode(), errc::AccessDenied);
  ASSERT_EQ(recorder->shown.size(), 1u);
  EXPECT_EQ(recorder->lastNumber(), 31);
  EXPECT_EQ(recorder->last(),
            "An error (the file could not be put in place: Is a directory) was experienced when "
            "making changes to the " +
                target.string() + " file.");
  EXPECT_TRUE(std::filesystem::is_directory(target));
  EXPECT_TRUE(std::filesystem::is_empty(target));
  for (auto& e : std::filesystem::directory_iterator(root))
    EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << "no temporary file is left behind";

  // A failed add is told by the add, and the close answers it without a
  // second message.
  recorder->shown.clear();
  struct Names {
    static std::string nowhere(const std::string& path, int) { return path + ".d/none/x.tmp"; }
  };
  KnownTemporaryNames names(Names::nowhere);
  auto file = root / "out.csv";
  EXPECT_EQ(exportOneRecord(*ctx, file), Level::Notify);
  ASSERT_EQ(recorder->shown.size(), 1u);
  EXPECT_EQ(recorder->last(),
            "An error (the file could not be written: No such file or directory) was experienced "
            "when making changes to the " +
                file.string() + " file.");
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(TableTest, AnExportsTemporaryFileIsANewFileNeverAnExistingNameOrLink) {
  auto file = root / "out.csv";
  auto victim = root / "victim";
  write(victim, "precious\r\n");
  // The first names tried are taken: a link to another file, and a file.
  struct Names {
    static std::string tried(const std::string& path, int attempt) { return path + ".tmp" + std::to_string(attempt); }
  };
  KnownTemporaryNames names(Names::tried);
  std::filesystem::create_symlink(victim, file.string() + ".tmp0");
  write(file.string() + ".tmp1", "someone else's\r\n");
  auto ctx = context();
  EXPECT_EQ(exportOneRecord(*ctx, file), Level::Benign);
  EXPECT_EQ(slurp(file), "ZA1,0,\r\n");
  EXPECT_EQ(slurp(victim), "precious\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink(file.string() + ".tmp0"));
  EXPECT_EQ(slurp(file.string() + ".tmp1"), "someone else's\r\n");
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp2")) << "the new temporary file became the export";
}
