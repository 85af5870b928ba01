// Behaviour of the real tables of the dictionary: field rules with their
// messages, unique keys, and the tables kept under the owner password.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "installation.h"
#include "tables/ADATA01A.h"
#include "tables/GDATA01A.h"
#include "tables/GDATA02A.h"
#include "tables/GDATA03A.h"
#include "tables/GDSCDE01.h"

namespace kvr::datatest {
namespace {

using Tables = Installation;

// ---- field rules ------------------------------------------------------------------

struct RuleCase {
  const char* table;
  Values base;  // a record that passes every rule
  const char* field;
  const char* value;
  int message;  // 0: accepted
  const char* text;
  std::vector<std::pair<const char*, Values>> before = {};  // records added first
};

const char* const kStructured =
    "The value of Structured Identity Number flag must be in the list : 'Structured','Free Format'.";
const char* const kTransponder =
    "The value of DeLaval Transponder Type must be in the list : ' B-Transponder','HDX-Transponder'.";

const Values kAnimal = {{"ANIMNUMB", "1"}, {"HRDNUMB", "1"}, {"IDENNUMB", "ZA1"}};
const Values kCalving = {{"BNOTNUMB", "1"}, {"ANIMNUMB", "1"}};
const Values kFlushing = {{"FLUSHNUMB", "1"}, {"BDAMNUMB", "1"}, {"SIRENUMB1", "2"}};
const Values kEmbryo = {{"FLUSHNUMB", "1"}, {"EMBNUMB", "1"}, {"EMBBRDCODE", "HOL"}};

std::vector<RuleCase> ruleCases() {
  const std::vector<std::pair<const char*, Values>> friesian = {
      {"GDATA01A", {{"BRDCODE", "FRI"}, {"ICARBRDCODE", "HOL"}, {"BREEDNAME", "Friesian"}}}};
  return {
      // The animal master.
      {"ADATA01A", kAnimal, "STRUCTIDNO", "S", 0, ""},
      {"ADATA01A", kAnimal, "STRUCTIDNO", "F", 0, ""},
      {"ADATA01A", kAnimal, "STRUCTIDNO", "", 19, kStructured},
      {"ADATA01A", kAnimal, "STRUCTIDNO", "s", 19, kStructured},
      {"ADATA01A", kAnimal, "STRUCTIDNO", "X", 19, kStructured},
      {"ADATA01A", kAnimal, "TRPTYPE", "0", 0, ""},
      {"ADATA01A", kAnimal, "TRPTYPE", "1", 0, ""},
      {"ADATA01A", kAnimal, "TRPTYPE", "2", 19, kTransponder},
      {"ADATA01A", kAnimal, "RFQSTATUS", "A", 0, ""},
      {"ADATA01A", kAnimal, "RHQSTATUS", "D", 0, ""},
      {"ADATA01A", kAnimal, "LFQSTATUS", "N", 0, ""},
      {"ADATA01A", kAnimal, "RFQSTATUS", "a", 19,
       "The value of Animal's quarter status {Right Front} must be in the list : 'Active','Dead','Not Applicable'."},
      {"ADATA01A", kAnimal, "RHQSTATUS", "X", 19,
       "The value of Animal's quarter status {Right Hind} must be in the list : 'Active','Dead','Not Applicable'."},
      {"ADATA01A", kAnimal, "LFQSTATUS", "", 19,
       "The value of Animal's quarter status {Left Front} must be in the list : 'Active','Dead','Not Applicable'."},
      {"ADATA01A", kAnimal, "LHQSTATUS", "d", 19,
       "The value of Animal's quarter status {Left Hind} must be in the list : 'Active','Dead','Not Applicable'."},
      // Calvings and their notification log.
      {"ADREP01A", kCalving, "PROGBORN", "10", 0, ""},
      {"ADREP01A", kCalving, "PROGBORN", "11", 20,
       "The value of Number of progeny born from the pregnancy must be in range 0 .. 10."},
      {"ADREP01A", kCalving, "DAMCONDS", "6.0", 0, ""},
      {"ADREP01A", kCalving, "DAMCONDS", "6.1", 20,
       "The value of Dam's condition score at birth must be in range 0 .. 6."},
      {"ADREP01A", kCalving, "ANIMNUMB", "99", 18,
       "The value of Unique internal number of the dam must be found in the ADATA01A file."},
      {"ADREP01A", kCalving, "BNOTTYPE", "D", 19,
       "The value of Birth notification type must be in the list : 'Printed Document','Electronic Medium','None'."},
      {"ADREP01A", kCalving, "BNOTFLAG", "u", 19,
       "The value of Birth notification flag must be in the list : 'Unresolved','Transmitted','Accepted','Rejected'."},
      {"ADREP01C", {{"BNOTNUMB", "1"}}, "BNOTTYPE", "D", 0, ""},
      {"ADREP01C",
       {{"BNOTNUMB", "1"}},
       "BNOTTYPE",
       "P",
       19,
       "The value of Birth notification type must be in the list : 'Printed Document','Electronic Medium','Not "
       "Applicable'."},
      // Flushings and embryos.
      {"ADREP04A", kFlushing, "SIRENUMB2", "99", 0, ""},
      {"ADREP04A", kFlushing, "BDAMNUMB", "99", 18,
       "The value of Embryo's biological dam must be found in the ADATA01A file."},
      {"ADREP04A", kFlushing, "SIRENUMB1", "99", 18,
       "The value of Embryo's biological sire # 1 must be found in the ADMAST01 file."},
      {"ADREP04B", kEmbryo, "EMBBRDCODE", "HOL", 0, "", friesian},
      {"ADREP04B", kEmbryo, "EMBBRDCODE", "FRI", 18,
       "The value of Embryo breed code must be found in the GDATA01A file.", friesian},
      {"ADREP04B", kEmbryo, "FLUSHNUMB", "0", 18,
       "The value of Unique Internal Number of the Flushing Header Record must be found in the ADREP04A file.",
       friesian},
      // History transactions, reasons and buyers.
      {"ADHIS01A", {{"HISNUMB", "1"}}, "CNOTFLAG", "R", 0, ""},
      {"ADHIS01A",
       {{"HISNUMB", "1"}},
       "CNOTFLAG",
       "X",
       19,
       "The value of Cancellation notification flag must be in the list : "
       "'Unresolved','Transmitted','Accepted','Rejected'."},
      {"ADHIS01B",
       {{"HISNUMB", "1"}},
       "HISNUMB",
       "7",
       18,
       "The value of Unique number of the animal history transaction must be found in the ADHIS01A file."},
      {"ADHIS01C",
       {{"HISNUMB", "1"}, {"BUYNUMB", "1"}},
       "BUYNUMB",
       "42",
       18,
       "The value of Unique Internal Number of the Buyer must be found in the GUSER04A file."},
      // Monthly accounting records need an accounting record of the animal.
      {"ADACC01B",
       {{"ANIMNUMB", "1"}, {"ACCPHASE", "11"}},
       "ANIMNUMB",
       "2",
       18,
       "The value of Unique Internal Number of the Animal must be found in the ADACC01A file."},
      // Herd/breed parameters.
      {"HDATA01B", {{"BRDNUMB", "1"}, {"HRDNUMB", "1"}, {"BRDCODE", "000"}}, "REGSTATUS", "S", 0, ""},
      {"HDATA01B",
       {{"BRDNUMB", "1"}, {"HRDNUMB", "1"}, {"BRDCODE", "000"}},
       "REGSTATUS",
       "g",
       19,
       "The value of Registration Status of the Herd must be in the list : ' Grade',' Registered',' Surrogate'."},
      {"HDATA01B",
       {{"BRDNUMB", "1"}, {"HRDNUMB", "1"}, {"BRDCODE", "000"}},
       "IDNOHDM",
       "4",
       20,
       "The value of Position of HDM in Identity Number Structure must be in range 0 .. 3."},
      {"HDATA01B",
       {{"BRDNUMB", "1"}, {"HRDNUMB", "1"}, {"BRDCODE", "000"}},
       "HRDNUMB",
       "9",
       18,
       "The value of The herd number must be found in the HDATA01A file."},
      // System codes: the breed must exist; "000" is itself a breed record.
      {"GDATA02A",
       {{"SCNUMBER", "1"}, {"CATEGORY", "GENC"}, {"BRDCODE", "000"}, {"SYSCODE", "001"}},
       "BRDCODE",
       "000",
       0,
       ""},
      {"GDATA02A",
       {{"SCNUMBER", "1"}, {"CATEGORY", "GENC"}, {"BRDCODE", "000"}, {"SYSCODE", "001"}},
       "BRDCODE",
       "XYZ",
       18,
       "The value of Breed code must be found in the GDATA01A file."},
      // System parameters.
      {"GDATA03A", {}, "BUPINTVAL", "366", 0, ""},
      {"GDATA03A", {}, "BUPINTVAL", "367", 21, "The value of Backup Interval {Days} must be lower than 366."},
      {"GDATA03A", {}, "HRDCMPFLAG", "28", 0, ""},
      {"GDATA03A",
       {},
       "HRDCMPFLAG",
       "29",
       20,
       "The value of Warning flag for herd compostion compilation {Day of Month} must be in range 0 .. 28."},
      {"GDATA03A", {}, "DECEMBER", "W", 0, ""},
      {"GDATA03A",
       {},
       "JANUARY",
       "s",
       19,
       "The value of January Month Season Definition must be in the list : 'Spring','Summer','Autum','Winter'."},
      {"GDATA03A",
       {},
       "ELTTAGTYPE",
       "",
       19,
       "The value of Electronic Tag Type must be in the list : ' Ultra High Frequency Tags',' Low Frequency "
       "Tags',' Not Applicable'."},
  };
}

TEST_F(Tables, FieldRulesAcceptAndRefuseWithTheirMessages) {
  for (const RuleCase& c : ruleCases()) {
    SCOPED_TRACE(std::string(c.table) + ":" + c.field + " = \"" + c.value + "\"");
    fresh();
    for (auto& [label, values] : c.before) ASSERT_EQ(add(label, values), Level::Benign);
    FileManager& fm = table(c.table);
    fill(fm, c.base);
    const std::int64_t before = rows(c.table);
    recorder->clear();
    put(fm, c.field, c.value);
    const int answer = fm.insert();
    if (c.message == 0) {
      EXPECT_EQ(answer, Level::Benign) << fm.errorText() << " / " << lastText();
      EXPECT_EQ(recorder->count(), 0u);
      EXPECT_EQ(rows(c.table), before + 1);
      EXPECT_EQ(rows(c.table, {{c.field, get(fm, c.field)}}), 1) << "stored as given";
    } else {
      EXPECT_NE(answer, Level::Benign);
      ASSERT_EQ(recorder->count(), 1u);
      EXPECT_EQ(lastNumber(), c.message);
      EXPECT_EQ(lastText(), c.text);
      EXPECT_EQ(rows(c.table), before) << "nothing is written when a field breaks its rule";
    }
  }
}

TEST_F(Tables, AnAliasIsValidatedByItsBaseTableAndSharesItsRecords) {
  // A record read through ADMAST01 and written through ADATA01A is one record.
  animal(1);
  ASSERT_TRUE(locate("ADMAST01", {{"ANIMNUMB", "1"}}));
  FileManager& sire = table("ADMAST01");
  put(sire, "STRUCTIDNO", "x");
  recorder->clear();
  EXPECT_NE(sire.update(), Level::Benign);
  EXPECT_EQ(lastText(), kStructured);
  put(sire, "STRUCTIDNO", "F");
  put(sire, "NAME", "Through the sire handle");
  ASSERT_EQ(sire.update(), Level::Benign);
  auto& a = ctx->access<kvr::db::ADATA01A>();
  a.rec.ANIMNUMB = 1;
  ASSERT_EQ(a.fetch(kvr::db::ADATA01A::ANIMNUMBK), Level::Benign);
  EXPECT_EQ(a.rec.NAME, "Through the sire handle");
  EXPECT_EQ(a.rec.STRUCTIDNO, "F");
}

// ---- unique keys -------------------------------------------------------------------

struct KeyCase {
  const char* table;
  Values first, second;
  const char* key;  // nullptr: the second record is accepted
};

TEST_F(Tables, UniqueKeysRefuseTheSecondRecordNamingTheKey) {
  const KeyCase cases[] = {
      {"ADATA01A",
       {{"ANIMNUMB", "1"}, {"HRDNUMB", "1"}, {"IDENNUMB", "ZA100"}},
       {{"ANIMNUMB", "2"}, {"HRDNUMB", "1"}, {"IDENNUMB", "ZA100"}},
       "HrdNumb + IdenNumb"},
      {"ADATA01A",
       {{"ANIMNUMB", "1"}, {"HRDNUMB", "1"}, {"IDENNUMB", "ZA100"}},
       {{"ANIMNUMB", "2"}, {"HRDNUMB", "2"}, {"IDENNUMB", "ZA100"}},
       nullptr},
      {"GDATA02A",
       {{"SCNUMBER", "1"}, {"CATEGORY", "GENC"}, {"BRDCODE", "000"}, {"SYSCODE", "001"}},
       {{"SCNUMBER", "2"}, {"CATEGORY", "GENC"}, {"BRDCODE", "000"}, {"SYSCODE", "001"}},
       "GDSCD:CategoryBreedSysCodeK"},
      {"GDATA02A",
       {{"SCNUMBER", "1"}, {"CATEGORY", "GENC"}, {"BRDCODE", "000"}, {"SYSCODE", "001"}},
       {{"SCNUMBER", "2"}, {"CATEGORY", "GENC"}, {"BRDCODE", "HOL"}, {"SYSCODE", "001"}},
       nullptr},
      {"ADREP01A", {{"BNOTNUMB", "1"}, {"ANIMNUMB", "1"}}, {{"BNOTNUMB", "1"}, {"ANIMNUMB", "1"}}, "ADREP:BNotNumbK"},
      {"ADREP04B", {{"FLUSHNUMB", "1"}, {"EMBNUMB", "1"}}, {{"FLUSHNUMB", "2"}, {"EMBNUMB", "1"}}, "ADFLD:EmbNumbK"},
      {"HDATA01B",
       {{"BRDNUMB", "1"}, {"HRDNUMB", "1"}, {"BRDCODE", "000"}},
       {{"BRDNUMB", "2"}, {"HRDNUMB", "1"}, {"BRDCODE", "000"}},
       "HDHBT:HrdNumbBrdCodeK"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + (c.key ? c.key : "accepted"));
    fresh();
    ASSERT_EQ(add(c.table, c.first), Level::Benign) << lastText();
    recorder->clear();
    FileManager& fm = table(c.table);
    fill(fm, c.second);
    recorder->clear();
    const int answer = fm.insert();
    if (!c.key) {
      EXPECT_EQ(answer, Level::Benign) << lastText();
      EXPECT_EQ(rows(c.table), 2);
      continue;
    }
    EXPECT_NE(answer, Level::Benign);
    EXPECT_EQ(fm.errorCode(), errc::DuplicateKey);
    ASSERT_EQ(recorder->count(), 1u);
    EXPECT_EQ(lastNumber(), 15);
    EXPECT_EQ(lastText(), std::string("Adding this record creates a duplicate entry for the key: ") + c.key);
    EXPECT_EQ(rows(c.table), 1);
  }
}

TEST_F(Tables, ChangingAnAnimalIntoADuplicateIdentityIsRefused) {
  animal(1);
  animal(2);
  ASSERT_TRUE(locate("ADATA01A", {{"ANIMNUMB", "2"}}));
  FileManager& fm = table("ADATA01A");
  put(fm, "IDENNUMB", "ZA1");
  recorder->clear();
  EXPECT_NE(fm.update(), Level::Benign);
  EXPECT_EQ(lastNumber(), 31);
  EXPECT_EQ(rows("ADATA01A", {{"IDENNUMB", "ZA1"}}), 1);
  EXPECT_EQ(rows("ADATA01A", {{"IDENNUMB", "ZA2"}}), 1);
}

TEST_F(Tables, CalvingsReadByTheOperatorWhoMeasuredTheCalf) {
  // The key over the measuring operator is built on that operator's field.
  const char* const calvings[][3] = {{"1", "1", "3"}, {"2", "2", "1"}, {"3", "3", "2"}};
  for (auto& c : calvings)
    ASSERT_EQ(add("ADREP01A", {{"BNOTNUMB", c[0]}, {"ANIMNUMB", "1"}, {"BRTMHOPRNUMB", c[1]}, {"BRTHHOPRNUMB", c[2]}}),
              Level::Benign)
        << lastText();
  FileManager& fm = table("ADREP01A");
  auto order = [&](const char* key) {
    std::string seen;
    fm.set(fm.def().keyIndex(key));
    while (fm.next() == Level::Benign) seen += get(fm, "BNOTNUMB");
    return seen;
  };
  EXPECT_EQ(order("BRTHHOPRNUMBK"), "231");
  EXPECT_EQ(order("BRTMHOPRNUMBK"), "123");
}

// ---- the owner password --------------------------------------------------------------

std::string contentsOf(const std::filesystem::path& folder, const std::string& prefix) {
  std::string all;
  for (auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename().string().rfind(prefix, 0) == 0) {
      std::ifstream in(e.path(), std::ios::binary);
      all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  return all;
}

TEST_F(Tables, EncryptedTablesAreReadOnlyWithTheOwnerPassword) {
  {
    auto& breeds = ctx->access<kvr::db::GDATA01A>();
    ASSERT_EQ(breeds.open(), Level::Benign);
    breeds.primeRecord();
    breeds.rec.BRDCODE = "HOL";
    breeds.rec.ICARBRDCODE = "HOL";
    breeds.rec.BREEDNAME = "Holstein Friesland";
    ASSERT_EQ(breeds.insert(), Level::Benign);
    breeds.rec.BRDCODE = "000";
    breeds.rec.BREEDNAME = "Every breed";
    ASSERT_EQ(breeds.insert(), Level::Benign);
    auto& codes = ctx->access<kvr::db::GDATA02A>();
    ASSERT_EQ(codes.open(), Level::Benign);
    codes.primeRecord();
    codes.rec.SCNUMBER = 7;
    codes.rec.CATEGORY = "GENC";
    codes.rec.BRDCODE = "000";
    codes.rec.SYSCODE = "002";
    codes.rec.SCDESCRIP = "Female animal";
    ASSERT_EQ(codes.insert(), Level::Benign);
    // The system parameters are not under the owner password.
    auto& params = ctx->access<kvr::db::GDATA03A>();
    ASSERT_EQ(params.open(), Level::Benign);
    fill(params, {{"BUPFOLDER", "Plainly kept backup folder"}});
    ASSERT_EQ(params.insert(), Level::Benign);
  }
  ctx.reset();

  // Nothing of the encrypted tables is readable in their files; the other
  // general tables are plain.
  const auto prog = root / "prog";
  using kvr::testing::storedBytes;
  const std::string sealed = kvr::testing::onPostgres()
                                 ? storedBytes(kvr::db::GDATA01A::def()) + storedBytes(kvr::db::GDATA02A::def())
                                 : contentsOf(prog, "general-owner.db");
  const std::string plain =
      kvr::testing::onPostgres() ? storedBytes(kvr::db::GDATA03A::def()) : contentsOf(prog, "general.db");
  ASSERT_FALSE(sealed.empty());
  EXPECT_EQ(sealed.find("Holstein"), std::string::npos);
  EXPECT_EQ(sealed.find("Female animal"), std::string::npos);
  EXPECT_NE(plain.find("Plainly kept backup folder"), std::string::npos);

  struct PasswordCase {
    const char* what;
    std::string password;
    bool reads;
  };
  const PasswordCase cases[] = {
      {"no password", "", false},
      {"a wrong password", "KV12-RA34-DE56-LR79", false},
      {"the installation's password", kOwnerPassword, true},
  };
  for (const PasswordCase& c : cases) {
    SCOPED_TRACE(c.what);
    Environment::instance().setOwnerPassword(c.password);
    recorder->clear();
    auto reader = kvr::db::newContext("Reader");
    auto& breeds = reader->access<kvr::db::GDATA01A>();
    auto& codes = reader->access<kvr::db::GDATA02A>();
    auto& genders = reader->access<kvr::db::GDSCDE01>();
    if (!c.reads) {
      for (FileManager* fm : {static_cast<FileManager*>(&breeds), static_cast<FileManager*>(&codes),
                              static_cast<FileManager*>(&genders)}) {
        SCOPED_TRACE(fm->def().label);
        recorder->clear();
        EXPECT_NE(fm->open(), Level::Benign);
        EXPECT_FALSE(fm->isOpen());
        EXPECT_EQ(lastNumber(), 29);
        EXPECT_EQ(fm->tryFetch(0), Level::Notify);
      }
    } else {
      ASSERT_EQ(breeds.open(), Level::Benign) << lastText();
      breeds.rec.BRDCODE = "HOL";
      ASSERT_EQ(breeds.fetch(kvr::db::GDATA01A::BRDCODEK), Level::Benign);
      EXPECT_EQ(breeds.rec.BREEDNAME, "Holstein Friesland");
      ASSERT_EQ(genders.open(), Level::Benign);
      genders.rec.SCNUMBER = 7;
      ASSERT_EQ(genders.fetch(kvr::db::GDSCDE01::SCNUMBERK), Level::Benign);
      EXPECT_EQ(genders.rec.SCDESCRIP, "Female animal");
      EXPECT_EQ(recorder->count(), 0u);
    }
    // The plain general tables read with any password.
    auto& params = reader->access<kvr::db::GDATA03A>();
    ASSERT_EQ(params.open(), Level::Benign) << lastText();
    params.set(-1);
    ASSERT_EQ(params.next(), Level::Benign);
    EXPECT_EQ(params.rec.BUPFOLDER, "Plainly kept backup folder");
  }
}

}  // namespace
}  // namespace kvr::datatest
