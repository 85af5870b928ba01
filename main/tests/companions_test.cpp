// The companion programs as the main program meets them: every command line
// the program sends is one the companions read, a companion that does not do
// the work is told to the operator and the program stays open.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <sqlite3.h>

#include <fstream>

#include "core/inifile.h"
#include "kvr01.h"
#include "login/login.h"
#include "main/companions.h"
#include "main/datasets.h"
#include "main/globals.h"
#include "main/launchers.h"
#include "main/menu.h"
#include "main/tests/fixture.h"
#include "maintenance/startup/commandline.h"
#include "register.h"
#include "table/environment.h"
#include "tables/GDATA03A.h"
#include "tables/HDATA01D.h"

namespace kvrtest {
namespace {

using kvr::maintenance::parseCommandLine;
using kvr::maintenance::Work;

// Every command line of the main program, for both placements of the
// reference tables.
struct Sent {
  std::string program;
  std::vector<std::string> args;
  Work work;
};
std::vector<Sent> everyCommandLine() {
  std::vector<Sent> out;
  for (int counter : {3, 4}) {
    auto& g = kvr::app::run();
    g.currentCounter = counter;
    const bool inData = g.referenceInDataFolder();
    for (bool afterSelection : {false, true}) {
      out.push_back({"kvr00", {g.referenceSwitch(afterSelection)}, Work::Upgrade});
      out.push_back({"kvru", {g.referenceSwitch(afterSelection)}, Work::DataUpgrade});
    }
    // The backup offered at shut-down.
    out.push_back({"kvr99", {g.referenceSwitch(false), "/FCXJUPBL"}, Work::Backup});
    for (char method : {'S', 'M'}) {
      for (char size : {'1', '2'})
        out.push_back({"kvr99", kvr::app::backupSwitches(method, size, inData), Work::Backup});
      out.push_back({"kvr99", kvr::app::restoreSwitches(method, inData), Work::Restore});
    }
  }
  kvr::app::resetRun();
  return out;
}

std::string joined(const std::vector<std::string>& args) {
  std::string s;
  for (const auto& a : args) s += (s.empty() ? "" : " ") + a;
  return s;
}

TEST(CompanionCommandLine, EveryFormTheProgramSendsIsRead) {
  for (const Sent& s : everyCommandLine()) {
    SCOPED_TRACE(s.program + " " + joined(s.args));
    auto c = parseCommandLine(s.program, s.args);
    EXPECT_EQ(c.work, s.work);
    EXPECT_EQ(c.referenceInDataFolder, s.args.front() == "/B");
  }
  // The switches are read, not just let through.
  auto backup = parseCommandLine("kvr99", kvr::app::backupSwitches('M', '2', true));
  EXPECT_TRUE(backup.referenceInDataFolder);
  EXPECT_EQ(backup.method, 'M');
  EXPECT_EQ(backup.size, '2');
  auto single = parseCommandLine("kvr99", kvr::app::backupSwitches('S', '2', false));
  EXPECT_EQ(single.method, 'S');
  auto restore = parseCommandLine("kvr99", kvr::app::restoreSwitches('M', false));
  EXPECT_FALSE(restore.referenceInDataFolder);
  EXPECT_EQ(restore.method, 'M');
}

// The companion programs of this build, run as the main program runs them on
// an installation.
class CompanionProgramsTest : public MainTest {};

// kvr99 as the main program starts it: it tells that it took the work (the
// line ACCEPTED) once its start-up has succeeded, and a start that fails ends
// with a failing status and the reason, before anything is accepted.
TEST_F(CompanionProgramsTest, TheBackupProgramTakesTheWorkOrTellsWhy) {
  firstStart();
  const QString kvr99 = QString::fromStdString(std::string(KVR_COMPANIONS) + "/kvr99");
  {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KVR_PROGRAM_FOLDER", QString::fromStdString((root() / "nothing").string()));
    p.setProcessEnvironment(env);
    p.start(kvr99, {"/S", "/M1", "/FCXJUPBL"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_FALSE(p.readAllStandardOutput().contains("ACCEPTED"));
    EXPECT_FALSE(p.readAllStandardError().isEmpty());
  }
  for (const auto& args : {kvr::app::backupSwitches('M', '1', false), kvr::app::restoreSwitches('S', true)}) {
    QProcess p;
    QStringList list;
    for (const auto& a : args) list << QString::fromStdString(a);
    p.start(kvr99, list);
    std::string out;
    for (int i = 0; i < 600 && out.find("ACCEPTED\n") == std::string::npos && p.state() != QProcess::NotRunning; ++i) {
      p.waitForReadyRead(100);
      out += p.readAllStandardOutput().toStdString();
    }
    EXPECT_EQ(out, "ACCEPTED\n") << p.readAllStandardError().toStdString();
    p.kill();
    p.waitForFinished(10000);
  }
}

class CompanionFailureTest : public MainTest {
 protected:
  // A data folder whose tables were made by an older version of the program.
  void makeOlder() {
    kvr::IniFile ini(fs::path(data()) / "KVR-DATA.INI");
    ini.set("SYSTEM", "Version", "V3.0");
    ASSERT_TRUE(ini.save());
    ASSERT_TRUE(fs::exists(fs::path(data()) / "herd.db"));
  }
  std::string storedVersion() {
    kvr::IniFile ini(fs::path(data()) / "KVR-DATA.INI");
    return ini.getString("SYSTEM", "Version", "");
  }
};

TEST_F(CompanionFailureTest, AnUpgradeThatDidNotRunRecordsNoVersion) {
  firstStart();
  makeOlder();
  // A table-upgrade program that refuses: the data set is not opened, and
  // the version stays the old one.
  fakeCompanions("echo 'kvr00: the tables were not upgraded.' >&2\nexit 1", "exit 0");
  script_->logins.push_back({"ANNA", "secret-pass"});
  auto p = startProgram();
  EXPECT_TRUE(p->frame()->halted());
  EXPECT_TRUE(shown("The Program (kvr00) to Upgrade the Data Tables ended with exit status 1"));
  EXPECT_TRUE(shown("kvr00: the tables were not upgraded."));
  EXPECT_EQ(storedVersion(), "V3.0");
  p->stop();
  // Selecting that data set from another one fails the same way.
  {
    kvr::IniFile ini(fs::path(data()) / "KVR-DATA.INI");
    ini.set("SYSTEM", "Version", kvr::db::fcVersion());
    ASSERT_TRUE(ini.save());
  }
  script_->logins.push_back({"ANNA", "secret-pass"});
  p = startProgram();
  ASSERT_FALSE(p->frame()->halted());
  const std::string other = (root() / "OLD").string();
  fs::create_directories(other);
  fs::copy_file(fs::path(data()) / "herd.db", fs::path(other) / "herd.db");
  {
    kvr::IniFile ini(fs::path(other) / "KVR-DATA.INI");
    ini.set("SYSTEM", "Version", "V3.0");
    ASSERT_TRUE(ini.save());
  }
  presenter_->clear();
  EXPECT_FALSE(kvr::app::ApplyDataSet(5, "Old Herd", other));
  EXPECT_TRUE(shown("ended with exit status 1"));
  EXPECT_TRUE(shown("The Herd/Data Set was not changed."));
  kvr::IniFile ini(fs::path(other) / "KVR-DATA.INI");
  EXPECT_EQ(ini.getString("SYSTEM", "Version", ""), "V3.0");
  EXPECT_EQ(kvr::Environment::instance().dataFolder(), data());
  p->frame()->close();
  p->stop();
}

// The table-upgrade program of this build, on data sets whose files were
// made before the layouts were recorded in them (one table a column short):
// the program's start and the selection of such a data set bring it to the
// register and open it. (The one-off data upgrades succeed here.)
TEST_F(CompanionFailureTest, ADataSetMadeBeforeItsLayoutsWereRecordedIsUpgradedAtStartAndAtSelection) {
  firstStart();
  const fs::path companions = fakeCompanions({}, "exit 0");
  fs::create_symlink(fs::path(KVR_COMPANIONS) / "kvr00", companions / "kvr00");
  auto unrecorded = [](const fs::path& herd) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(herd.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "DROP TABLE \"_schema\"; ALTER TABLE \"HDATA01D\" DROP COLUMN \"ENDDATE\";"
                           "INSERT INTO \"HDATA01D\" (\"INTNUMB\", \"BRDNUMB\", \"HDM\") VALUES (4, 10, 'AB')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
  };
  const fs::path other = root() / "OLD";
  fs::create_directories(other);
  fs::copy_file(fs::path(data()) / "herd.db", other / "herd.db");
  unrecorded(fs::path(data()) / "herd.db");
  unrecorded(other / "herd.db");
  makeOlder();
  {
    kvr::IniFile ini(other / "KVR-DATA.INI");
    ini.set("SYSTEM", "Version", "V3.0");
    ASSERT_TRUE(ini.save());
  }
  auto atRegister = [](const fs::path& herd) {
    return kvr::db::checkAgainstRegister(herd.string(), kvr::Placement::Data, false).matches();
  };
  script_->logins.push_back({"ANNA", "secret-pass"});
  auto p = startProgram();
  ASSERT_FALSE(p->frame()->halted());
  EXPECT_TRUE(atRegister(fs::path(data()) / "herd.db"));
  EXPECT_EQ(storedVersion(), kvr::db::fcVersion());
  presenter_->clear();
  EXPECT_TRUE(kvr::app::ApplyDataSet(5, "Old Herd", other.string()));
  EXPECT_TRUE(atRegister(other / "herd.db"));
  EXPECT_EQ(kvr::IniFile(other / "KVR-DATA.INI").getString("SYSTEM", "Version", ""), kvr::db::fcVersion());
  EXPECT_EQ(kvr::Environment::instance().dataFolder(), other.string());
  auto& marks = p->frame()->context().access<kvr::db::HDATA01D>();
  ASSERT_EQ(marks.open(), kvr::Level::Benign);
  marks.rec.INTNUMB = 4;
  ASSERT_EQ(marks.tryFetch(kvr::db::HDATA01D::INTNUMBK), kvr::Level::Benign);
  EXPECT_EQ(marks.rec.HDM.utf8(), "AB");
  marks.close();
  p->frame()->close();
  p->stop();
}

TEST_F(CompanionFailureTest, ABackupThatIsNotTakenUpIsToldAndTheProgramStaysOpen) {
  firstStart();
  // A kvr99 that ends before it takes the work.
  fakeCompanions({}, {}, "echo 'kvr99: The data set cannot be opened.' >&2\nexit 1");
  script_->logins.push_back({"ANNA", "secret-pass"});
  auto p = startProgram();
  kvr::app::MainFrame* f = p->frame();
  for (int control : {kvr::app::control::BackupTables, kvr::app::control::RestoreTables}) {
    SCOPED_TRACE(control);
    presenter_->clear();
    f->accepted(control);
    QWidget* launcher = f->findChild<QWidget*>(control == kvr::app::control::BackupTables ? "CreateVELDRABackup"
                                                                                          : "RestoreVELDRATables");
    ASSERT_NE(launcher, nullptr);
    launcher->findChild<QPushButton*>("go")->click();
    // The operator is told how kvr99 ended and what it wrote.
    EXPECT_TRUE(shown("ended with exit status 1"));
    EXPECT_TRUE(shown("kvr99: The data set cannot be opened."));
    EXPECT_TRUE(shown("the program stays open"));
    EXPECT_EQ(kvr::app::run().terminate, 0);
    f->timerTick();
    EXPECT_TRUE(f->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The backup offered when the frame closes: refused by kvr99, so the
  // frame stays open; without the backup it closes.
  {
    auto& spt = f->context().access<kvr::db::GDATA03A>();
    spt.clearBuffer();
    spt.set(-1);
    ASSERT_EQ(spt.next(), kvr::Level::Benign);
    spt.rec.BUPDATE = kvr::today() - 30;
    spt.rec.BUPINTVAL = 6;
    ASSERT_EQ(spt.update(), kvr::Level::Benign);
  }
  presenter_->clear();
  presenter_->queueAnswer(1);  // Yes, a backup
  f->close();
  EXPECT_TRUE(shown("Do You want to Create a new Backup?"));
  EXPECT_TRUE(shown("The Program (kvr99) to Backup the Data Tables ended with exit status 1"));
  EXPECT_TRUE(f->isVisible());
  EXPECT_FALSE(kvr::login::loggedOn().empty());
  presenter_->queueAnswer(2);  // No
  f->close();
  EXPECT_FALSE(f->isVisible());
  EXPECT_TRUE(kvr::login::loggedOn().empty());
  p->stop();
}

}  // namespace
}  // namespace kvrtest
