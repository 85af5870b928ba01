// The table upgrade on a data file at an older layout: the herd designation
// marks (HDATA01D) stored without their end date, with the mark under a
// former name, at version 99, beside a table this build does not know.

#include <sqlite3.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "installation.h"
#include "register.h"
#include "tables/HDATA01D.h"
#include "table/upgrade.h"

namespace {

using kvr::Placement;
using kvr::db::HDATA01D;

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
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
  const std::string before = bytesOf(path);
  kvr::upgrade::FileUpgrade u = kvr::upgrade::upgradeFile(path, tables(), nullptr);
  EXPECT_FALSE(u.ok);
  EXPECT_FALSE(u.changed());
  ASSERT_FALSE(u.refusals.empty());
  EXPECT_EQ(u.refusals[0].table, "HDATA01D");
  EXPECT_NE(u.refusals[0].reason.find(c.reason), std::string::npos) << u.refusals[0].reason;
  EXPECT_EQ(bytesOf(path), before);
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

}  // namespace
