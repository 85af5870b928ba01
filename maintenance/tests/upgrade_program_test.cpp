// The table-upgrade program (kvr00) run as a process on a temporary
// installation: a new installation gets every file at the register, a data
// set at older layouts is brought up with its rows, and what cannot be
// upgraded (a newer file, a unique key whose values repeat, a value too wide
// for its field, a rebuild while another program is logged on) ends with a
// failing exit status naming file, table and reason, the file unchanged.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "login/login.h"
#include "maintenance/startup/folders.h"
#include "register.h"
#include "table/environment.h"

namespace {

namespace fs = std::filesystem;
using kvr::Placement;

std::string bytesOf(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Db {
  sqlite3* db = nullptr;
  explicit Db(const fs::path& path) {
    sqlite3_open(path.c_str(), &db);
    sqlite3_busy_timeout(db, 10000);
  }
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

struct Outcome {
  int exit = -1;
  std::string out, err;
};

class UpgradeProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kvr00test-XXXXXX";
    root_ = mkdtemp(tmpl);
    for (const fs::path& p : {program(), data(), root_ / "ws"}) fs::create_directories(p);
    kvr::app::InstallationSettings s;
    std::string why;
    ASSERT_TRUE(kvr::app::loadInstallation(program(), true, s, &why)) << why;
  }
  void TearDown() override {
    if (kvr::login::isOpen()) kvr::login::closeTables();
    kvr::Environment::instance().reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path program() const { return root_ / "prog"; }
  fs::path data() const { return root_ / "DATA001"; }
  fs::path herd() const { return data() / kvr::Environment::databaseFileName(Placement::Data, false); }

  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KVR_PROGRAM_FOLDER", QString::fromStdString(program().string()));
    env.insert("KVR_WORKSTATION_FOLDER", QString::fromStdString((root_ / "ws").string()));
    env.insert("KVR_DATA_FOLDER", QString::fromStdString(data().string()));
    env.insert("KVR_NO_MESSAGE_BOXES", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
  }
  static QString kvr00() { return QString::fromStdString((fs::path(KVR_COMPANIONS) / "kvr00").string()); }
  static Outcome finish(QProcess& p) {
    Outcome r;
    EXPECT_TRUE(p.waitForFinished(300000));
    r.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
  }
  void start(QProcess& p, const std::string& sw = "/N") const {
    p.setProcessEnvironment(environment());
    p.start(kvr00(), {QString::fromStdString(sw)});
    ASSERT_TRUE(p.waitForStarted(10000));
  }
  Outcome run(const std::string& sw = "/N") const {
    QProcess p;
    start(p, sw);
    return finish(p);
  }
  // Started by a shell that stays its parent: kvr00's caller is then not the
  // test process.
  Outcome runFromShell() const {
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start("/bin/sh", {"-c", "\"$0\" /N; rc=$?; exit $rc", kvr00()});
    EXPECT_TRUE(p.waitForStarted(10000));
    return finish(p);
  }

  // The herd designation marks (HDATA01D) as an older build kept them: no end
  // date, at `version`; the herd (HDATA01A) one version back with its postal
  // address under the former name. The rest of herd.db is at the register.
  void writeOlder(int version, const std::string& marks) {
    ASSERT_EQ(run().exit, 0);
    Db d(herd());
    d.exec("DROP TABLE \"HDATA01D\"");
    d.exec(
        "CREATE TABLE \"HDATA01D\" (\"_rid\" INTEGER PRIMARY KEY, \"_ver\" INTEGER NOT NULL DEFAULT 0, "
        "\"INTNUMB\" INTEGER NOT NULL DEFAULT 0, \"BRDNUMB\" INTEGER NOT NULL DEFAULT 0, "
        "\"HDM\" TEXT NOT NULL DEFAULT '', \"ACTDATE\" INTEGER NOT NULL DEFAULT 0)");
    d.exec("CREATE INDEX \"HDATA01D_OLD\" ON \"HDATA01D\" (\"HDM\")");
    d.exec("UPDATE \"_schema\" SET version = " + std::to_string(version) +
           ", fingerprint = 'older', layout = 'INTNUMB 4 0 0;BRDNUMB 3 0 0;HDM 9 6 0;ACTDATE 7 0 0;' "
           "WHERE name = 'HDATA01D'");
    d.exec("INSERT INTO \"HDATA01D\" (\"_rid\", \"_ver\", \"INTNUMB\", \"BRDNUMB\", \"HDM\", \"ACTDATE\") VALUES " +
           marks);
    d.exec("ALTER TABLE \"HDATA01A\" RENAME COLUMN \"_M_HRDPOSADDR\" TO \"_M_HrdPosAddr\"");
    d.exec("UPDATE \"_schema\" SET version = version - 1, fingerprint = 'older' WHERE name = 'HDATA01A'");
    d.exec(
        "INSERT INTO \"HDATA01A\" (\"_rid\", \"_ver\", \"HRDNUMB\", \"HERDNAME\", \"_M_HrdPosAddr\") "
        "VALUES (5, 2, 10, 'Brookside', 'PO Box 9')");
    d.exec("CREATE TABLE \"OLDTAB\" (\"A\" TEXT)");
    d.exec("INSERT INTO \"OLDTAB\" VALUES('kept')");
  }
  bool atRegister(const fs::path& file, Placement placement, bool owner) const {
    return kvr::db::checkAgainstRegister(file.string(), placement, owner).matches();
  }

  fs::path root_;
};

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct SwitchCase {
  const char* name;
  const char* sw;
  bool referenceInData;
};

class UpgradeProgramSwitches : public UpgradeProgram, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(UpgradeProgramSwitches, ANewInstallationGetsEveryFileAtTheRegisterAndARerunChangesNothing) {
  const SwitchCase& c = GetParam();
  const Outcome first = run(c.sw);
  ASSERT_EQ(first.exit, 0) << first.err;
  EXPECT_EQ(first.err.find("kvr00:"), std::string::npos) << first.err;
  const fs::path reference =
      (c.referenceInData ? data() : program()) / kvr::Environment::databaseFileName(Placement::Reference, false);
  const fs::path elsewhere =
      (c.referenceInData ? program() : data()) / kvr::Environment::databaseFileName(Placement::Reference, false);
  const fs::path general = program() / kvr::Environment::databaseFileName(Placement::General, false);
  const fs::path owner = program() / kvr::Environment::databaseFileName(Placement::General, true);
  EXPECT_TRUE(atRegister(herd(), Placement::Data, false));
  EXPECT_TRUE(atRegister(reference, Placement::Reference, false));
  EXPECT_TRUE(atRegister(general, Placement::General, false));
  EXPECT_TRUE(atRegister(owner, Placement::General, true));
  EXPECT_FALSE(fs::exists(elsewhere));
  EXPECT_NE(first.out.find("created " + herd().string() + " HDATA01D\n"), std::string::npos) << first.out;

  const std::string before = bytesOf(herd()) + bytesOf(reference) + bytesOf(general) + bytesOf(owner);
  const Outcome again = run(c.sw);
  EXPECT_EQ(again.exit, 0) << again.err;
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(bytesOf(herd()) + bytesOf(reference) + bytesOf(general) + bytesOf(owner), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpgradeProgramSwitches,
                         ::testing::Values(SwitchCase{"None", "", false}, SwitchCase{"N", "/N", false},
                                           SwitchCase{"S", "/S", false}, SwitchCase{"B", "/B", true},
                                           SwitchCase{"LowerB", "/b", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpgradeProgram, OlderLayoutsAreCarriedByNameAndFormerName) {
  writeOlder(99, "(7, 3, 1, 10, 'AB', 72687), (12, 0, 2, 10, 'CD', 72700)");
  ASSERT_FALSE(atRegister(herd(), Placement::Data, false));
  const Outcome r = run();
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_NE(r.out.find("rebuilt " + herd().string() + " HDATA01D\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("rebuilt " + herd().string() + " HDATA01A\n"), std::string::npos) << r.out;
  EXPECT_TRUE(atRegister(herd(), Placement::Data, false));
  {
    Db d(herd());
    EXPECT_EQ(d.rows("SELECT _rid, _ver, INTNUMB, BRDNUMB, HDM, ACTDATE, ENDDATE FROM HDATA01D ORDER BY _rid"),
              "7,3,1,10,AB,72687,0;12,0,2,10,CD,72700,0;");
    EXPECT_EQ(d.rows("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='HDATA01D' ORDER BY name"),
              "HDATA01D_BRDNUMBACTDATEK;HDATA01D_BRDNUMBHDMKEY;HDATA01D_INTNUMBK;");
    EXPECT_EQ(d.rows("SELECT _rid, _ver, HRDNUMB, HERDNAME, _M_HRDPOSADDR FROM HDATA01A"),
              "5,2,10,Brookside,PO Box 9;");
    EXPECT_EQ(d.rows("SELECT A FROM OLDTAB"), "kept;");
  }
  // A second run finds everything in place.
  const std::string before = bytesOf(herd());
  const Outcome again = run();
  EXPECT_EQ(again.exit, 0) << again.err;
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(bytesOf(herd()), before);
}

struct Refusal {
  const char* name;
  int version;
  const char* marks;
  const char* reason;  // part of what the standard error says
};

class UpgradeProgramRefusals : public UpgradeProgram, public ::testing::WithParamInterface<Refusal> {};

TEST_P(UpgradeProgramRefusals, ExitNonZeroNamingFileTableAndReasonWithTheFileUnchanged) {
  const Refusal& c = GetParam();
  writeOlder(c.version, c.marks);
  const std::string before = bytesOf(herd());
  const Outcome r = run();
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find("kvr00: " + herd().string() + ", HDATA01D: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find(herd().string()), std::string::npos) << r.out;
  EXPECT_EQ(bytesOf(herd()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpgradeProgramRefusals,
    ::testing::Values(Refusal{"NewerFile", 101, "(7, 0, 1, 10, 'AB', 72687)", "newer: version 101"},
                      Refusal{"BrokenUniqueKey", 99, "(7, 0, 1, 10, 'AB', 72687), (8, 0, 2, 10, 'AB', 72688)",
                              "unique key BRDNUMBHDMKEY"},
                      Refusal{"TooWideValue", 99, "(7, 0, 1, 10, 'ABCDE', 72687)", "HDM is longer than 4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpgradeProgram, ARebuildIsRefusedWhileAProgramOtherThanItsCallerIsLoggedOn) {
  writeOlder(99, "(7, 0, 1, 10, 'AB', 72687)");
  const std::string before = bytesOf(herd());
  // This process logs on, as the main program does before it starts kvr00.
  kvr::app::InstallationSettings s;
  std::string why;
  ASSERT_TRUE(kvr::app::openInstallation(program(), false, s, &why)) << why;
  kvr::login::Setup ls;
  ls.folder = program();
  ls.appName = "VELDRA KVR";
  ASSERT_TRUE(kvr::login::open(ls, &why)) << why;
  ASSERT_TRUE(kvr::login::addOperator({"ANNA", "Anna", 3, true, true}, "password1", &why)) << why;
  ASSERT_GT(kvr::login::login("ANNA", "password1", &why), 0) << why;

  // Started by another program, kvr00 leaves the file alone.
  const Outcome refused = runFromShell();
  EXPECT_EQ(refused.exit, 1);
  EXPECT_NE(refused.err.find("kvr00: " + herd().string()), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("another program is logged on (ANNA"), std::string::npos) << refused.err;
  EXPECT_EQ(bytesOf(herd()), before);

  // Started by the program that is logged on, it does the work.
  const Outcome done = run();
  EXPECT_EQ(done.exit, 0) << done.err;
  EXPECT_TRUE(atRegister(herd(), Placement::Data, false));
}

TEST_F(UpgradeProgram, TwoAtOnceDoTheWorkOnce) {
  writeOlder(99, "(7, 0, 1, 10, 'AB', 72687), (12, 0, 2, 10, 'CD', 72700)");
  QProcess one, two;
  start(one);
  start(two);
  const Outcome a = finish(one), b = finish(two);
  EXPECT_EQ(a.exit, 0) << a.err;
  EXPECT_EQ(b.exit, 0) << b.err;
  EXPECT_EQ(count(a.out + b.out, "rebuilt " + herd().string() + " HDATA01D\n"), 1) << a.out << b.out;
  EXPECT_TRUE(atRegister(herd(), Placement::Data, false));
  Db d(herd());
  EXPECT_EQ(d.rows("SELECT _rid, HDM FROM HDATA01D ORDER BY _rid"), "7,AB;12,CD;");
}

}  // namespace
