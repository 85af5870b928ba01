// The table upgrade on a data file at an older layout: the herd designation
// marks (HDATA01D) stored without their end date, with the mark under a
// former name, at version 99, beside a table this build does not know.

#include <sqlite3.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "installation.h"
#include "register.h"
#include "table/rowio.h"
#include "table/upgrade.h"
#include "tables/GDATA00C.h"
#include "tables/GDATA01A.h"
#include "tables/HDATA01D.h"

namespace {

using kvr::Placement;
using kvr::db::GDATA00C;
using kvr::db::GDATA01A;
using kvr::db::HDATA01D;

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The upgrade of the file is refused for `table` with `reason` (a part of
// the reason given), and the file stays byte for byte as it was.
void expectRefused(const std::string& path, const std::vector<const kvr::TableDef*>& tables, const char* table,
                   const std::string& reason) {
  const std::string before = bytesOf(path);
  kvr::upgrade::FileUpgrade u = kvr::upgrade::upgradeFile(path, tables, nullptr);
  EXPECT_FALSE(u.ok);
  EXPECT_FALSE(u.changed());
  ASSERT_FALSE(u.refusals.empty());
  EXPECT_EQ(u.refusals[0].table, table);
  EXPECT_NE(u.refusals[0].reason.find(reason), std::string::npos) << u.refusals[0].reason;
  EXPECT_EQ(bytesOf(path), before);
}

struct Db {
  sqlite3* db = nullptr;
  explicit Db(const std::string& path) { sqlite3_open(path.c_str(), &db); }
  ~Db() { sqlite3_close(db); }
  void exec(const std::string& sql) {
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << sql << ": " << (err ? err : "");
    sqlite3_free(err);
  }
  std::string rows(const std::string& sql) {
    std::string out;
    sqlite3_exec(
        db, sql.c_str(),
        [](void* o, int n, char** v, char**) {
          auto& s = *static_cast<std::string*>(o);
          for (int i = 0; i < n; ++i) s += std::string(i ? "," : "") + (v[i] ? v[i] : "NULL");
          s += ";";
          return 0;
        },
        &out, nullptr);
    return out;
  }
};

// HDATA01D as an older build kept it: the mark was MARK, there was no end
// date, and the recorded version is `version`.
void writeOld(const std::string& path, int version, const std::string& rows) {
  Db d(path);
  d.exec(
      "CREATE TABLE \"HDATA01D\" (\"_rid\" INTEGER PRIMARY KEY, \"_ver\" INTEGER NOT NULL DEFAULT 0, "
      "\"INTNUMB\" INTEGER NOT NULL DEFAULT 0, \"BRDNUMB\" INTEGER NOT NULL DEFAULT 0, "
      "\"MARK\" TEXT NOT NULL DEFAULT '', \"ACTDATE\" INTEGER NOT NULL DEFAULT 0)");
  d.exec("CREATE INDEX \"HDATA01D_OLD\" ON \"HDATA01D\" (\"MARK\")");
  d.exec(
      "CREATE TABLE \"_schema\" (\"name\" TEXT PRIMARY KEY, \"version\" INTEGER NOT NULL, \"fingerprint\" TEXT NOT "
      "NULL, \"layout\" TEXT NOT NULL DEFAULT '')");
  d.exec("INSERT INTO \"_schema\" VALUES('HDATA01D', " + std::to_string(version) +
         ", 'older', 'INTNUMB 4 0 0;BRDNUMB 3 0 0;MARK 9 6 0;ACTDATE 7 0 0;')");
  d.exec("CREATE TABLE \"OLDTAB\" (\"A\" TEXT)");
  d.exec("INSERT INTO \"OLDTAB\" VALUES('kept')");
  d.exec("INSERT INTO \"HDATA01D\" (\"_rid\", \"_ver\", \"INTNUMB\", \"BRDNUMB\", \"MARK\", \"ACTDATE\") VALUES " +
         rows);
}

class TableUpgrade : public kvr::datatest::Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    path = kvr::Environment::instance().databasePath(Placement::Data, false);
    // The designation marks as this build knows them, with MARK as the
    // mark's former name.
    def = HDATA01D::def();
    def.formers = formers;
    def.formerCount = 1;
  }
  std::vector<const kvr::TableDef*> tables() { return {&def}; }

  static constexpr kvr::FormerName formers[] = {{"HDM", "MARK"}};
  kvr::TableDef def{};
  std::string path;
};

TEST_F(TableUpgrade, CarriesRowsByNameAndFormerNameAndKeepsTheirIdentities) {
  writeOld(path, 99, "(7, 3, 1, 10, 'AB', 72687), (12, 0, 2, 10, 'CD', 72700)");
  ASSERT_FALSE(kvr::upgrade::checkFile(path, tables()).matches());

  kvr::upgrade::FileUpgrade u = kvr::upgrade::upgradeFile(path, tables(), nullptr);
  ASSERT_TRUE(u.ok) << (u.refusals.empty() ? "" : u.refusals[0].reason);
  EXPECT_EQ(u.rebuilt, std::vector<std::string>{"HDATA01D"});

  Db d(path);
  EXPECT_EQ(d.rows("SELECT _rid, _ver, INTNUMB, BRDNUMB, HDM, ACTDATE, ENDDATE FROM HDATA01D ORDER BY _rid"),
            "7,3,1,10,AB,72687,0;12,0,2,10,CD,72700,0;");
  EXPECT_EQ(d.rows("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='HDATA01D' ORDER BY name"),
            "HDATA01D_BRDNUMBACTDATEK;HDATA01D_BRDNUMBHDMKEY;HDATA01D_INTNUMBK;");
  EXPECT_EQ(d.rows("SELECT version, fingerprint FROM _schema WHERE name='HDATA01D'"),
            "100," + std::string(def.fingerprint) + ";");
  EXPECT_EQ(d.rows("SELECT A FROM OLDTAB"), "kept;");
  EXPECT_TRUE(kvr::upgrade::checkFile(path, tables()).matches());

  // A second run finds the file at the register and leaves it alone.
  const std::string before = bytesOf(path);
  kvr::upgrade::FileUpgrade again = kvr::upgrade::upgradeFile(path, tables(), nullptr);
  EXPECT_TRUE(again.ok);
  EXPECT_FALSE(again.changed());
  EXPECT_EQ(bytesOf(path), before);
}

TEST_F(TableUpgrade, TheTableLayerReadsTheUpgradedFileByItsKeys) {
  // The real register (no former name): the old mark column is left behind,
  // the rest is carried and found by key.
  writeOld(path, 99, "(7, 0, 1, 10, 'AB', 72687)");
  auto u = kvr::upgrade::upgradeFile(path, kvr::db::registeredTables(Placement::Data, false), nullptr);
  ASSERT_TRUE(u.ok) << (u.refusals.empty() ? "" : u.refusals[0].table + ": " + u.refusals[0].reason);
  EXPECT_TRUE(kvr::db::checkAgainstRegister(path, Placement::Data, false).matches());
  auto& marks = ctx->access<HDATA01D>();
  ASSERT_EQ(marks.open(), kvr::Level::Benign);
  marks.rec.INTNUMB = 1;
  ASSERT_EQ(marks.tryFetch(HDATA01D::INTNUMBK), kvr::Level::Benign);
  EXPECT_EQ(marks.rec.ACTDATE, 72687);
  EXPECT_EQ(marks.rec.BRDNUMB, 10u);
}

struct Refusal {
  const char* name;
  int version;
  const char* rows;
  const char* reason;  // part of the reason given
};

class TableUpgradeRefusal : public TableUpgrade, public ::testing::WithParamInterface<Refusal> {};

TEST_P(TableUpgradeRefusal, LeavesTheFileAsItWas) {
  const Refusal& c = GetParam();
  writeOld(path, c.version, c.rows);
  expectRefused(path, tables(), "HDATA01D", c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableUpgradeRefusal,
    ::testing::Values(Refusal{"NewerFile", 101, "(7, 0, 1, 10, 'AB', 72687)", "newer: version 101"},
                      Refusal{"BrokenUniqueKey", 99, "(7, 0, 1, 10, 'AB', 72687), (8, 0, 2, 10, 'AB', 72688)",
                              "unique key BRDNUMBHDMKEY"},
                      Refusal{"TooWideText", 99, "(7, 0, 1, 10, 'ABCDE', 72687)", "HDM is longer than 4"},
                      Refusal{"NumberOutOfRange", 99, "(7, 0, 1, -5, 'AB', 72687)", "BRDNUMB is out of range"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableUpgrade, ARebuildRefusedByTheCallerLeavesTheFile) {
  writeOld(path, 99, "(7, 0, 1, 10, 'AB', 72687)");
  const std::string before = bytesOf(path);
  auto u = kvr::upgrade::upgradeFile(path, tables(), [](std::string* why) {
    *why = "another program is logged on";
    return false;
  });
  EXPECT_FALSE(u.ok);
  ASSERT_FALSE(u.refusals.empty());
  EXPECT_EQ(u.refusals[0].reason, "another program is logged on");
  EXPECT_EQ(bytesOf(path), before);
}

TEST_F(TableUpgrade, TwoUpgradesAtOnceDoTheWorkOnce) {
  writeOld(path, 99, "(7, 0, 1, 10, 'AB', 72687), (12, 0, 2, 10, 'CD', 72700)");
  kvr::upgrade::FileUpgrade a, b;
  std::thread one([&] { a = kvr::upgrade::upgradeFile(path, tables(), nullptr); });
  std::thread two([&] { b = kvr::upgrade::upgradeFile(path, tables(), nullptr); });
  one.join();
  two.join();
  EXPECT_TRUE(a.ok);
  EXPECT_TRUE(b.ok);
  EXPECT_EQ(a.rebuilt.size() + b.rebuilt.size(), 1u);
  Db d(path);
  EXPECT_EQ(d.rows("SELECT _rid, HDM FROM HDATA01D ORDER BY _rid"), "7,AB;12,CD;");
}

TEST_F(TableUpgrade, NewerThanTheRegisterIsOneTest) {
  writeOld(path, 101, "(7, 0, 1, 10, 'AB', 72687)");
  std::string why;
  EXPECT_TRUE(kvr::db::fileNewerThanRegister(path, Placement::Data, false, &why));
  EXPECT_NE(why.find("HDATA01D"), std::string::npos);
  EXPECT_FALSE(kvr::db::fileNewerThanRegister(path + ".missing", Placement::Data, false));
}

TEST_F(TableUpgrade, ATableTheLayerCreatesIsRecordedAtTheRegister) {
  auto& marks = ctx->access<HDATA01D>();
  ASSERT_EQ(marks.open(), kvr::Level::Benign);
  marks.close();
  Db d(path);
  EXPECT_EQ(d.rows("SELECT version, fingerprint FROM _schema WHERE name='HDATA01D'"),
            "100," + std::string(HDATA01D::def().fingerprint) + ";");
}

// ---- a table under the owner password ----

std::string padded(std::string v, std::size_t n) {
  return v.append(n - v.size(), ' ');
}

struct OldSealedRow {
  std::vector<std::string> clear;  // the clear columns' values
  std::string plain;               // the sealed part
};

// A table under the owner password as an older build kept it: its clear
// columns (name, declared type), the layout it recorded at version 1, and its
// rows (from row 5 on), sealed under the owner key. The owner file holds its
// check value.
void writeOldSealed(const std::string& path, const std::string& label,
                    const std::vector<std::pair<std::string, std::string>>& clearColumns, const std::string& layout,
                    const std::vector<OldSealedRow>& rows) {
  std::string problem;
  ASSERT_TRUE(kvr::checkOwnerPassword(&problem)) << problem;
  const std::string key = kvr::rowio::ownerKey();
  ASSERT_FALSE(key.empty());
  Db d(path);
  std::string create = "CREATE TABLE \"" + label + "\" (\"_rid\" INTEGER PRIMARY KEY, \"_ver\" INTEGER NOT NULL";
  std::string insert = "INSERT INTO \"" + label + "\" VALUES (?1, 3";
  int param = 2;
  for (auto& [name, type] : clearColumns) {
    create += ", \"" + name + "\" " + type;
    insert += ", ?" + std::to_string(param++);
  }
  d.exec("DROP TABLE IF EXISTS \"" + label + "\"");
  d.exec(create + ", \"_sealed\" BLOB)");
  d.exec(
      "CREATE TABLE IF NOT EXISTS \"_schema\" (\"name\" TEXT PRIMARY KEY, \"version\" INTEGER NOT NULL, "
      "\"fingerprint\" TEXT NOT NULL, \"layout\" TEXT NOT NULL DEFAULT '')");
  d.exec("INSERT OR REPLACE INTO \"_schema\" VALUES('" + label + "', 1, 'older', '" + layout + "')");
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(d.db, (insert + ", ?" + std::to_string(param) + ")").c_str(), -1, &st, nullptr),
            SQLITE_OK);
  int rid = 5;
  for (auto& r : rows) {
    std::string associated = label + '\0';
    sqlite3_bind_int(st, 1, rid++);
    for (std::size_t c = 0; c < r.clear.size(); ++c) {
      sqlite3_bind_text(st, static_cast<int>(c) + 2, r.clear[c].c_str(), -1, SQLITE_TRANSIENT);
      associated += r.clear[c] + '\0';
    }
    const std::string sealed = kvr::rowio::seal(r.plain, associated, key);
    sqlite3_bind_blob(st, param, sealed.data(), static_cast<int>(sealed.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}

struct OldBreed {
  std::string code, icar, name;
};

// The breed codes (GDATA01A) as an older build kept them: the breed name was
// BREED, a text of `nameLength`, and there was no species code.
void writeOldBreeds(const std::string& path, int nameLength, const std::vector<OldBreed>& rows) {
  std::vector<OldSealedRow> old;
  for (auto& r : rows)
    old.push_back({{r.code}, padded(r.icar, 3) + padded(r.name, static_cast<std::size_t>(nameLength))});
  writeOldSealed(path, "GDATA01A", {{"BRDCODE", "TEXT"}},
                 "BRDCODE 9 3 0;sealed ICARBRDCODE_1 9 3 0;sealed BREED_1 9 " + std::to_string(nameLength) + " 0;",
                 old);
}

// The table definitions (GDATA00C) as an older build kept them: the table
// type a USHORT (now a BYTE), its value `type`.
void writeOldTableDefinitions(const std::string& path, std::uint16_t type) {
  std::string plain = padded("Animal master records", 128);
  plain += static_cast<char>(type & 0xFF);
  plain += static_cast<char>(type >> 8);
  plain += '\1';
  writeOldSealed(path, "GDATA00C", {{"TABNUMB", "INTEGER"}, {"TABNAME", "TEXT"}, {"TABPREFIX", "TEXT"}},
                 "TABNUMB 4 0 0;TABNAME 9 20 0;TABPREFIX 9 20 0;sealed TABDESC_1 9 128 0;sealed TABTYPE_1 2 0 0;"
                 "sealed TABSELECT_1 0 0 0;",
                 {{{"12", "ADATA01A", "ADAMD"}, plain}});
}

class SealedTableUpgrade : public kvr::datatest::Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    if (IsSkipped()) return;
    path = kvr::Environment::instance().databasePath(Placement::General, true);
  }
  // The breed codes as this build knows them, with BREED as the breed name's
  // former name. Kept for the whole run: the stored shape of a table is
  // remembered by the address of its description.
  static const kvr::TableDef& breeds() {
    static constexpr kvr::FormerName formers[] = {{"BREEDNAME", "BREED"}};
    static const kvr::TableDef def = [] {
      kvr::TableDef d = GDATA01A::def();
      d.formers = formers;
      d.formerCount = 1;
      return d;
    }();
    return def;
  }
  std::vector<const kvr::TableDef*> tables() { return {&breeds()}; }
  kvr::upgrade::FileUpgrade upgrade() { return kvr::upgrade::upgradeFile(path, tables(), nullptr); }

  std::string path;
};

TEST_F(SealedTableUpgrade, CarriesSealedRowsToTheNewLayoutAndSealsThemAgain) {
  writeOldBreeds(path, 30, {{"HF", "HOL", "Holstein Friesian"}, {"JE", "JER", "Jersey"}});
  ASSERT_FALSE(kvr::upgrade::checkFile(path, tables()).matches());

  kvr::upgrade::FileUpgrade u = upgrade();
  ASSERT_TRUE(u.ok) << (u.refusals.empty() ? "" : u.refusals[0].reason);
  EXPECT_EQ(u.rebuilt, std::vector<std::string>{"GDATA01A"});
  EXPECT_TRUE(kvr::upgrade::checkFile(path, tables()).matches());
  {
    Db d(path);
    EXPECT_EQ(d.rows("SELECT _rid, _ver, BRDCODE FROM GDATA01A ORDER BY _rid"), "5,3,HF;6,3,JE;");
  }
  // Sealed again: the names are not in the file as text.
  EXPECT_EQ(bytesOf(path).find("Holstein"), std::string::npos);

  // The table layer opens the rows under the new layout and finds them by key.
  auto& breeds = table("GDATA01A");
  for (auto [code, icar, name] : {std::tuple{"HF", "HOL", "Holstein Friesian"}, std::tuple{"JE", "JER", "Jersey"}}) {
    breeds.primeRecord();
    put(breeds, "BRDCODE", code);
    ASSERT_EQ(breeds.tryFetch(GDATA01A::BRDCODEK), kvr::Level::Benign) << code << ": " << breeds.errorText();
    EXPECT_EQ(get(breeds, "ICARBRDCODE"), icar);
    EXPECT_EQ(get(breeds, "BREEDNAME"), name);
    EXPECT_EQ(get(breeds, "SPECIECODE"), "");
  }
  breeds.close();

  // A second run finds the file at the register and leaves it alone.
  const std::string before = bytesOf(path);
  kvr::upgrade::FileUpgrade again = upgrade();
  EXPECT_TRUE(again.ok);
  EXPECT_FALSE(again.changed());
  EXPECT_EQ(bytesOf(path), before);
}

TEST_F(SealedTableUpgrade, ANumberIsCarriedToANarrowerTypeOnlyWhenItFits) {
  const std::vector<const kvr::TableDef*> definitions = {&GDATA00C::def()};
  writeOldTableDefinitions(path, 1);
  kvr::upgrade::FileUpgrade u = kvr::upgrade::upgradeFile(path, definitions, nullptr);
  ASSERT_TRUE(u.ok) << (u.refusals.empty() ? "" : u.refusals[0].reason);
  auto& tabs = table("GDATA00C");
  put(tabs, "TABNUMB", "12");
  ASSERT_EQ(tabs.tryFetch(GDATA00C::TABNUMBK), kvr::Level::Benign) << tabs.errorText();
  EXPECT_EQ(get(tabs, "TABNAME"), "ADATA01A");
  EXPECT_EQ(get(tabs, "TABDESC"), "Animal master records");
  EXPECT_EQ(get(tabs, "TABTYPE"), "1");
  EXPECT_EQ(get(tabs, "TABSELECT"), "1");
  tabs.close();

  fresh();
  path = kvr::Environment::instance().databasePath(Placement::General, true);
  writeOldTableDefinitions(path, 300);
  expectRefused(path, definitions, "GDATA00C", "the value of TABTYPE is out of range for its field in row 5");
}

struct SealedRefusal {
  const char* name;
  int nameLength;
  std::vector<OldBreed> rows;
  const char* password;  // the owner password at the upgrade; null: as written
  const char* change;    // made to the file after it was written; null: none
  const char* reason;    // part of the reason given
};

class SealedTableUpgradeRefusal : public SealedTableUpgrade, public ::testing::WithParamInterface<SealedRefusal> {};

TEST_P(SealedTableUpgradeRefusal, LeavesTheFileAsItWas) {
  const SealedRefusal& c = GetParam();
  writeOldBreeds(path, c.nameLength, c.rows);
  if (c.change) Db(path).exec(c.change);
  if (c.password) kvr::Environment::instance().setOwnerPassword(c.password);
  expectRefused(path, tables(), "GDATA01A", c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SealedTableUpgradeRefusal,
    ::testing::Values(
        SealedRefusal{"TooWideSealedText",
                      60,
                      {{"HF", "HOL", "Holstein"}, {"JE", "JER", std::string(51, 'J')}},
                      nullptr,
                      nullptr,
                      "the value of BREEDNAME is longer than 50 characters in row 6"},
        SealedRefusal{"WrongOwnerPassword",
                      30,
                      {{"HF", "HOL", "Holstein"}},
                      "WR0N-G0WN-ER00-PASS",
                      nullptr,
                      kvr::kWrongOwnerPasswordText},
        SealedRefusal{"WrongOwnerPasswordWithoutCheckValue",
                      30,
                      {{"HF", "HOL", "Holstein"}},
                      "WR0N-G0WN-ER00-PASS",
                      "DELETE FROM \"_OWNERCHECK\"",
                      "the sealed row 5 does not open under the owner key"},
        SealedRefusal{"NoOwnerPassword", 30, {{"HF", "HOL", "Holstein"}}, "", nullptr, "without the owner password"},
        SealedRefusal{"SealedValueMovedToAnotherRow",
                      30,
                      {{"HF", "HOL", "Holstein"}, {"JE", "JER", "Jersey"}},
                      nullptr,
                      "UPDATE \"GDATA01A\" SET \"_sealed\" = (SELECT \"_sealed\" FROM \"GDATA01A\" WHERE \"_rid\" = 5) "
                      "WHERE \"_rid\" = 6",
                      "the sealed row 6 does not open under the owner key"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
