#include <algorithm>
#include <string>
#include <vector>

#include "data/exchange/importheadings.h"
#include "exchangetest.h"
#include "tables/IMPCLACT.h"
#include "tables/IMPLSMAS.h"
#include "tables/IMPSRWWS.h"

using namespace kvr::exchange;
using kvr::exchange::testing::ExchangeTest;

namespace {

using Check = bool (*)(kvr::Context&, const std::string&);

struct NamedCheck {
  const char* name;
  Check check;
  const char* label;  // the import table it reads
};

const NamedCheck kChecks[] = {
    {"CheckImportFileTypeCMPLCT", CheckImportFileTypeCMPLCT, "IMPCLACT"},
    {"CheckImportFileTypeLINCLS", CheckImportFileTypeLINCLS, "IMPCLASS"},
    {"CheckImportFileTypeTSTDAY", CheckImportFileTypeTSTDAY, "IMPTSTDR"},
    {"CheckImportFileTypeANIMAL", CheckImportFileTypeANIMAL, "IMPPEDIG"},
    {"CheckNotificationResultsFile", CheckNotificationResultsFile, "IMPBIRTH"},
    {"CheckCancellationResultsFile", CheckCancellationResultsFile, "IMPCANCL"},
    {"CheckDairyExpressTestDayFile", CheckDairyExpressTestDayFile, "IMPTSTDX"},
    {"CheckQuarterSampleResultsFile", CheckQuarterSampleResultsFile, "IMPONDQS"},
    {"CheckCsvMilkYieldsFile", CheckCsvMilkYieldsFile, "IMPCSVMK"},
    {"CheckDairymasterMilkFile", CheckDairymasterMilkFile, "IMPDMILK"},
    {"CheckTruTestMassFile", CheckTruTestMassFile, "IMPTTWGH"},
    {"CheckRuddMassFile", CheckRuddMassFile, "IMPRSMAS"},
    {"CheckLmiMassFile", CheckLmiMassFile, "IMPLSMAS"},
    {"CheckGallagherMassFile", CheckGallagherMassFile, "IMPGSMAS"},
};

// A heading row and what the check makes of it. A refused file shows one
// message: `title`, and `opening` + two line breaks + the file's full name +
// two line breaks + `closing`, or `opening` alone when `closing` is null.
struct HeadingCase {
  const char* what;
  Check check;
  std::string content;
  bool accepted;
  const char* title = nullptr;
  const char* opening = nullptr;
  const char* closing = nullptr;
};

const char* const kLactations = "The Selected Completed Lactations Import File:";
const char* const kNotLactations = "is not a Completed Lactations File !!!";

const HeadingCase kHeadingCases[] = {
    // Registry files: the column, upper-cased, contains the word.
    {"completed lactations", CheckImportFileTypeCMPLCT,
     "Animal Iden,Lact No,Calf Date,Term Date,Termination reason,Milk Idx\r\nZA1,1,01/02/2020,01/12/2020,Sold,101\r\n",
     true},
    {"completed lactations, other language in small letters", CheckImportFileTypeCMPLCT, "a,b,c,d,afsluitrede\nZA1,1\n",
     true},
    {"completed lactations, heading wider than its column", CheckImportFileTypeCMPLCT,
     "a,b,c,d,Termination reason (code)\r\n", true},
    {"completed lactations, word in another column", CheckImportFileTypeCMPLCT,
     "Animal Iden,Termination reason,c,d,Reason\r\n", false, "Warning", kLactations, kNotLactations},
    {"completed lactations, word beyond the column's 20 characters", CheckImportFileTypeCMPLCT,
     "a,b,c,d,Code for the Termination\r\n", false, "Warning", kLactations, kNotLactations},
    {"completed lactations, a data line first", CheckImportFileTypeCMPLCT, "ZA1,1,01/02/2020,01/12/2020,Sold,101\r\n",
     false, "Warning", kLactations, kNotLactations},
    {"completed lactations, first line not columns", CheckImportFileTypeCMPLCT,
     "\"Animal Iden,Lact No,Calf Date,Term Date,Termination reason\r\n", false, "Warning", kLactations, kNotLactations},
    {"linear classifications", CheckImportFileTypeLINCLS, "Reg Numb,Breed,Observ Date,WH\r\n", true},
    {"linear classifications refused", CheckImportFileTypeLINCLS, "Reg Numb,Breed,Date,WH\r\n", false, "Warning",
     "The Selected Linear Classifications Import File:", "is not a Linear Classifications File !!!"},
    {"test-day results", CheckImportFileTypeTSTDAY, "Iden,Lact No,Calf Date,Measure Date,Time\r\n", true},
    {"test-day results refused", CheckImportFileTypeTSTDAY, "Iden,Lact No,Calf Date,Test Date,Time\r\n", false,
     "Warning", "The Selected Test-Day Results Import File:", "is not a Test-Day Results File !!!"},
    {"animal information", CheckImportFileTypeANIMAL, "Generasie,Animal_Number,Breed\r\n", true},
    {"animal information refused", CheckImportFileTypeANIMAL, "Animal_Number,Registration\r\n", false, "Warning",
     "The Selected Animal Information Import File:", "is not an Animal Information File !!!"},
    {"birth notification results", CheckNotificationResultsFile,
     "Batch No,Reference No,Reg Numb,Prog Iden,HB Section\r\n", true},
    {"birth notification results refused", CheckNotificationResultsFile, "Batch No,Ref,Reg Numb\r\n", false, "Warning",
     "The Selected Import File:", "is not a Notification Results File"},
    {"cancellation results, word in mixed case within other text", CheckCancellationResultsFile,
     "Par Code,Comp Nr,New Id,Crt Date,Date of cancellation,Pass Cull,Reason 1\r\n", true},
    {"cancellation results refused", CheckCancellationResultsFile, "Par Code,Comp Nr,New Id,Crt Date,Can Date\r\n",
     false, "Warning", "The Selected Import File:", "is not a Cancellation Notification Results File"},
    // Whole columns compared.
    {"Dairy Express, small letters and blanks around", CheckDairyExpressTestDayFile,
     "Cow,Calf Date,Age,Milk PI,Prot PI, fat pi ,Milk,Prot %, Fat % \r\n", true},
    {"Dairy Express, FAT PI without FAT %", CheckDairyExpressTestDayFile,
     "Cow,Calf Date,Age,Milk PI,Prot PI,FAT PI,Milk,Prot %,FAT\r\n", false, "Warning",
     "The Selected file:", " is Not a Dairy Express Test-Day Results File"},
    {"quarter samples", CheckQuarterSampleResultsFile,
     "Sample,Producer,cow no,Date,Type,Scc,Appearance,Bacteriology,H,Growth,Interp,Clinical\r\n", true},
    {"quarter samples refused", CheckQuarterSampleResultsFile, "Sample,Producer,Cow,Date,Type,SCC,App,Bacteriology\r\n",
     false, "Warning...", "The Selected File:", "Is not a Quarter Sample Results file?"},
    {"quarter samples, empty file", CheckQuarterSampleResultsFile, "", false, "Warning...",
     "Unable to Read 1st Import File Record?\n\nRecord Not Available"},
    {"quarter samples, first line not columns", CheckQuarterSampleResultsFile, "\"Sample,Producer,Cow No\r\n", false,
     "Warning...", "Unable to Read 1st Import File Record?\n\nLine 1: a quoted value is not closed"},
    // Letter case counts.
    {"CSV milk yields", CheckCsvMilkYieldsFile, "EID,VID,AM Yield,PM Yield,Total,Bottle\r\n", true},
    {"CSV milk yields in small letters", CheckCsvMilkYieldsFile, "eid,vid,AM Yield,PM Yield,Total,Bottle\r\n", false,
     "Warning..", "The Selected File Is Not a Valid CSV Milk Yields File"},
    {"Dairymaster", CheckDairymasterMilkFile, "Animal,RecDate ,MY1,MY2,MY3\r\n", true},
    {"Dairymaster in capitals", CheckDairymasterMilkFile, "Animal,RECDATE,MY1,MY2,MY3\r\n", false, "Warning..",
     "The Selected File Is Not a Valid Dairymaster File"},
    // Scale files: blanks around and letter case do not count.
    {"Tru-Test", CheckTruTestMassFile, " tag number , Electronic ID,NLIS,Date,Live Weight (kg),Draft,BCS,Notes\r\n",
     true},
    {"Tru-Test given a Rudd file", CheckTruTestMassFile, "Electronic Tag,Animal Number,Weight,Herd Iden\r\n", false,
     "Warning", "The Selected CSV File is not a Tru-Test Mass Import File"},
    {"Rudd, caption in the mass column", CheckRuddMassFile,
     "Electronic Tag,Animal Number,Weight,Herd Iden\r\n982000123456789,ZA1,452.5,H1\r\n", true},
    {"Rudd given a Tru-Test file", CheckRuddMassFile, "Tag Number,Electronic ID,NLIS,Date,Live Weight (kg)\r\n", false,
     "Warning", "The Selected CSV File is not a Rudd Scale Mass Import File"},
    {"LMI, caption in the mass column", CheckLmiMassFile, "animal number,Weight\r\nZA1,450\r\n", true},
    {"LMI refused", CheckLmiMassFile, "Animal No,Weight\r\n", false, "Warning",
     "The Selected CSV File is not a LMI Scale Mass Import File"},
    {"Gallagher", CheckGallagherMassFile, "Tag Number,Electronic ID,NLIS,Date,Weight,Draft,BCS,Notes\r\n", true},
    {"Gallagher refused", CheckGallagherMassFile, "Tag Number,RFID,NLIS,Date,Weight\r\n", false, "Warning",
     "The Selected CSV File is not a Gallagher Scale Mass Import File"},
    // An empty file has nothing to import and no heading row to check.
    {"completed lactations, empty file", CheckImportFileTypeCMPLCT, "", true},
    {"Dairy Express, empty file", CheckDairyExpressTestDayFile, "", true},
    {"Gallagher, empty file", CheckGallagherMassFile, "", true},
};

const NamedCheck& named(Check c) {
  for (const auto& n : kChecks)
    if (n.check == c) return n;
  throw std::logic_error("unknown check");
}

}  // namespace

TEST_F(ExchangeTest, HeadingChecksAcceptTheirHeadingRowAndRefuseOthersWithTheirMessage) {
  int n = 0;
  for (const auto& c : kHeadingCases) {
    SCOPED_TRACE(c.what);
    recorder->clear();
    std::string name = file("case" + std::to_string(++n) + ".csv", c.content);
    EXPECT_EQ(c.check(*ctx, name), c.accepted);
    EXPECT_EQ(slurp(name), c.content) << "the file is left as it was";
    EXPECT_FALSE(ctx->file(named(c.check).label).isOpen()) << "the table is closed again";
    if (c.accepted) {
      EXPECT_EQ(recorder->count(), 0u) << recorder->last().text;
      continue;
    }
    ASSERT_EQ(recorder->count(), 1u);
    const kvr::ShownMessage m = recorder->last();
    EXPECT_EQ(m.title, c.title);
    EXPECT_EQ(m.text, c.closing ? std::string(c.opening) + "\n\n" + name + "\n\n" + c.closing : c.opening);
    EXPECT_EQ(m.icon, kvr::Icon::Exclamation);
    EXPECT_EQ(m.buttons, std::vector<std::string>{"OK"});
  }
}

TEST_F(ExchangeTest, HeadingChecksPassABlankFileNameWithoutOpeningAnything) {
  for (const auto& c : kChecks) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.check(*ctx, ""));
    EXPECT_TRUE(c.check(*ctx, "   "));
    EXPECT_FALSE(ctx->hasFile(*ctx->dictionary().find(c.label)));
  }
  EXPECT_EQ(recorder->count(), 0u);
}

TEST_F(ExchangeTest, HeadingChecksOfAMissingFileCreateNothing) {
  // Tables declared to create a missing file see an empty file and let the
  // import find nothing; the others cannot open it and say so.
  for (const auto& c : kChecks) {
    SCOPED_TRACE(c.name);
    recorder->clear();
    std::string missing = path(std::string(c.label) + "-missing.csv");
    bool creates = ctx->dictionary().find(c.label)->create;
    EXPECT_EQ(c.check(*ctx, missing), creates);
    EXPECT_FALSE(exists(missing));
    if (creates) {
      EXPECT_EQ(recorder->count(), 0u);
    } else {
      ASSERT_EQ(recorder->count(), 1u);
      EXPECT_EQ(recorder->last().title, "File Access Error");
      EXPECT_NE(recorder->last().text.find(missing), std::string::npos) << recorder->last().text;
    }
  }
}

namespace {

// A line of a completed-lactations file: the given columns, then empty ones
// up to the file's 29.
std::string lactationLine(const std::string& columns) {
  std::string line = columns;
  for (auto n = std::count(columns.begin(), columns.end(), ',') + 1; n < 29; ++n) line += ',';
  return line + "\r\n";
}

}  // namespace

TEST_F(ExchangeTest, ARefusedFileImportsNothingAndAnAcceptedOneItsDataLines) {
  // The importer's course: check the heading row, then read the data lines.
  auto import = [&](const std::string& name, std::vector<std::string>& animals) {
    if (!CheckImportFileTypeCMPLCT(*ctx, name)) return;
    auto& t = ctx->access<kvr::db::IMPCLACT>();
    kvr::Environment::instance().setFileName(kvr::Placement::Import, 4, name);
    ASSERT_EQ(t.open(), kvr::Level::Benign);
    readImportLines(t, true, [&](int) {
      animals.push_back(t.rec.ANIMIDEN.str());
      return true;
    });
    t.close();
  };
  const std::string rows =
      lactationLine("ZA1,1,01/02/2020,01/12/2020,Sold,101") + lactationLine("ZA2,3,05/06/2019,02/04/2020,Died,99");
  std::vector<std::string> animals;
  import(file("good.csv", "Iden,Lact,Calf Date,Term Date,Termination Reason,Milk Idx\r\n" + rows), animals);
  EXPECT_EQ(animals, (std::vector<std::string>{"ZA1", "ZA2"}));
  EXPECT_EQ(recorder->count(), 0u);

  animals.clear();
  import(file("wrong.csv", "Iden,Lact,Calf Date,Measure Date,Time,Milk\r\n" + rows), animals);
  EXPECT_TRUE(animals.empty());
  ASSERT_EQ(recorder->count(), 1u);
  EXPECT_EQ(recorder->last().text, std::string(kLactations) + "\n\n" + path("wrong.csv") + "\n\n" + kNotLactations);
}

TEST_F(ExchangeTest, AMalformedLineIsToldWithItsNumberAndTheOthersAreRead) {
  std::string name = file("lmi.csv",
                          "Animal Number,Weight\r\n"
                          "ZA1,450\r\n"
                          "ZA2,45O\r\n"                   // a letter O in the mass
                          "\"ZA3,12\r\n"                  // a quote never closed
                          "ZA4,512\n"                     // LF alone
                          "ZA5,70000\r\n"                 // too large for the column
                          "ZA67890123456789012345,1\r\n"  // identity cut to its column, as the format says
                          "ZA6,12\r\n"
                          "ZA7\r\n"          // the mass left off
                          "ZA8,450,1\r\n"    // a column too many
                          "Z\"A9,450\r\n");  // a stray quote
  ASSERT_TRUE(CheckLmiMassFile(*ctx, name));
  auto& t = ctx->access<kvr::db::IMPLSMAS>();
  kvr::Environment::instance().setFileName(kvr::Placement::Import, 11, name);
  ASSERT_EQ(t.open(), kvr::Level::Benign);
  std::vector<std::string> read;
  ImportLines lines = readImportLines(t, true, [&](int line) {
    read.push_back(std::to_string(line) + ":" + t.rec.ANIMNUMB.str() + "=" + std::to_string(t.rec.WEIGHT));
    return true;
  });
  t.close();
  EXPECT_EQ(read, (std::vector<std::string>{"2:ZA1=450", "5:ZA4=512", "7:ZA678901234567890123=1", "8:ZA6=12"}));
  EXPECT_EQ(lines.read, 4u);
  EXPECT_FALSE(lines.stopped);
  EXPECT_EQ(lines.badLines, (std::vector<std::string>{
                                "Line 3: column 2 (WEIGHT): \"45O\" is not a whole number",
                                "Line 4: a quoted value is not closed",
                                "Line 6: column 2 (WEIGHT): \"70000\" is out of range",
                                "Line 9: 1 column, 2 expected",
                                "Line 10: 3 columns, 2 expected",
                                "Line 11: a stray quote in column 1",
                            }));
  EXPECT_EQ(recorder->count(), 0u) << "bad lines are the importer's to log";
}

TEST_F(ExchangeTest, SireRecommendationsMayLeaveTheirLastSiresOff) {
  std::string name = file("wws.csv", "ZA1,7HO1,7HO2,7HO3\r\nZA2,7HO4\r\nZA3,7HO1,7HO2,7HO3,7HO4\r\n");
  auto& t = ctx->access<kvr::db::IMPSRWWS>();
  kvr::Environment::instance().setFileName(kvr::Placement::Import, 18, name);
  ASSERT_EQ(t.open(), kvr::Level::Benign);
  std::vector<std::string> read;
  ImportLines lines = readImportLines(t, false, [&](int) {
    read.push_back(t.rec.COWIDEN.str() + ":" + t.rec.SIRE1NAAB.str() + "/" + t.rec.SIRE2NAAB.str() + "/" +
                   t.rec.SIRE3NAAB.str());
    return true;
  });
  t.close();
  EXPECT_EQ(read, (std::vector<std::string>{"ZA1:7HO1/7HO2/7HO3", "ZA2:7HO4//"}));
  EXPECT_EQ(lines.badLines, (std::vector<std::string>{"Line 3: 5 columns, at most 4 expected"}));
}

TEST_F(ExchangeTest, ReadingStopsWhenTheImporterSays) {
  std::string name = file("lact.csv", lactationLine("ZA1,1") + lactationLine("ZA2,2") + lactationLine("ZA3,3"));
  auto& t = ctx->access<kvr::db::IMPCLACT>();
  kvr::Environment::instance().setFileName(kvr::Placement::Import, 4, name);
  ASSERT_EQ(t.open(), kvr::Level::Benign);
  ImportLines lines = readImportLines(t, false, [&](int line) { return line < 2; });
  t.close();
  EXPECT_EQ(lines.read, 2u);
  EXPECT_TRUE(lines.stopped);
}

namespace {

bool birthLine(const char* batch) {
  kvr::db::IMPBIRTH::Record r;
  r.BATCHNO = batch;
  return IsBirthResultsHeadingLine(r);
}
bool cancellationLine(const char* cancelDate) {
  kvr::db::IMPCANCL::Record r;
  r.CAN_DATE = cancelDate;
  return IsCancellationHeadingLine(r);
}
bool quarterSampleLine(const char* cowNo, const char* scc, const char* bacteriology) {
  kvr::db::IMPONDQS::Record r;
  r.COWNO = cowNo;
  r.SCC = scc;
  r.BACTERIOLOGY = bacteriology;
  return IsQuarterSampleHeadingLine(r);
}
bool packoLine(const char* cow) {
  kvr::db::IMPPACKO::Record r;
  r.ANIMNUMB = cow;
  return IsPackoHeadingLine(r);
}
bool semexLine(const char* sire1) {
  kvr::db::IMPSRSMX::Record r;
  r.SIRE1NAME = sire1;
  return IsSemexHeadingLine(r);
}

}  // namespace

TEST(ImportHeadingLines, AreRecognisedWhereverTheyStand) {
  struct Case {
    const char* what;
    bool isHeading;
    bool expected;
  };
  const Case cases[] = {
      {"birth results: BATCH in column 1", birthLine("batch no"), true},
      {"birth results: a batch number", birthLine("VELDRA00012D"), false},
      {"cancellation: CANCEL within column 5", cancellationLine("Date Cancelled"), true},
      {"cancellation: a date", cancellationLine("12/03/2020"), false},
      {"quarter samples: COW NO alone", quarterSampleLine("Cow No  ", "", ""), true},
      {"quarter samples: SCC alone", quarterSampleLine("ZA1", "scc", ""), true},
      {"quarter samples: BACTERIOLOGY alone", quarterSampleLine("", "", "Bacteriology"), true},
      {"quarter samples: COW NO within more text", quarterSampleLine("COW NO.", "", ""), false},
      {"quarter samples: a result", quarterSampleLine("ZA1", "250", "NEG"), false},
      {"Packo: Cow #", packoLine("Cow #"), true},
      {"Packo: letter case counts", packoLine("COW #"), false},
      {"Semex: MATE1N in column 2", semexLine("Mate1N Name"), true},
      {"Semex: a sire", semexLine("KVR SIRE ONE"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.isHeading, c.expected) << c.what;
}
