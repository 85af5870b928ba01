// The windows of the backup and restore program, driven offscreen as the
// operator drives them: the restore asks for a supervisor's login and then
// for the confirmation, warns when it would replace the reference tables
// that every data set shares, and leaves the data set as it was whenever it
// does not go through; the removal window compiles the list of old archives
// and removes them once confirmed.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>

#include "core/errors.h"
#include "core/inifile.h"
#include "kvr01.h"
#include "login/dialogs.h"
#include "login/login.h"
#include "maintenance/backup/archive.h"
#include "maintenance/backup/session.h"
#include "maintenance/startup/folders.h"
#include "table/environment.h"
#include "tables/GDATA00A.h"
#include "tables/GDATA00B.h"

namespace {

namespace fs = std::filesystem;
using namespace kvr::backup;

QApplication& app() {
  static int argc = 1;
  static char name[] = "kvrmaintenance_window_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

void sql(const fs::path& db, const std::string& text) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(h, text.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(h);
}

long long amount(const fs::path& db) {
  sqlite3* h = nullptr;
  sqlite3_open(db.c_str(), &h);
  sqlite3_stmt* st = nullptr;
  long long v = -1;
  if (sqlite3_prepare_v2(h, "SELECT v FROM amount", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    v = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(h);
  return v;
}

class ScriptedLogins : public kvr::login::Prompter {
 public:
  std::deque<std::pair<std::string, std::string>> logins;
  bool firstSupervisor(kvr::login::NewSupervisor&, const std::string&) override { return false; }
  bool credentials(const std::string&, std::string& login, std::string& password, const std::string&) override {
    if (logins.empty()) return false;
    std::tie(login, password) = logins.front();
    logins.pop_front();
    return true;
  }
  bool passwordChange(std::string&, std::string&, const std::string&) override { return false; }
};

// Clicks the button of the window once the window is open.
void pressWhenOpen(const QString& window, const QString& button) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, window, button] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() != window || !w->isVisible()) continue;
      if (auto* b = w->findChild<QPushButton*>(button)) {
        timer->stop();
        timer->deleteLater();
        b->click();
        return;
      }
    }
  });
  timer->start();
}

class Kvr99Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    char tmpl[] = "/tmp/kvr99win-XXXXXX";
    root_ = mkdtemp(tmpl);
    for (const fs::path& p : {program(), data(), backups()}) fs::create_directories(p);
    kvr::app::InstallationSettings s;
    std::string why;
    ASSERT_TRUE(kvr::app::openInstallation(program(), true, s, &why)) << why;
    kvr::login::Setup ls;
    ls.folder = program();
    ls.appName = "VELDRA KVR99";
    ASSERT_TRUE(kvr::login::open(ls, &why)) << why;
    ASSERT_TRUE(kvr::login::addOperator({"ANNA", "Anna", 3, true, true}, "password1", &why)) << why;
    ASSERT_TRUE(kvr::login::addOperator({"BEN", "Ben", 1, false, true}, "password2", &why)) << why;
    prompter_ = std::make_shared<ScriptedLogins>();
    kvr::login::setPrompter(prompter_);
    presenter_ = std::make_shared<kvr::RecordingPresenter>();
    presenter_->setDefaultAnswer(2);
    kvr::globalErrors().setPresenter(presenter_);

    // A data set, its backup (with the shared reference tables), then a
    // change that a restore would undo.
    sql(data() / kHerdFile, "CREATE TABLE amount(id INTEGER PRIMARY KEY, v INTEGER); INSERT INTO amount VALUES(1, 1)");
    sql(program() / kReferenceFile,
        "CREATE TABLE amount(id INTEGER PRIMARY KEY, v INTEGER); INSERT INTO amount VALUES(1, 2)");
    kvr::IniFile ini;
    ini.set("SYSTEM", "Version", "V3.1a");
    ASSERT_TRUE(ini.saveAs(data() / kDataIniFile));
    BackupJob job;
    job.dataFolder = data().string();
    job.referenceFolder = program().string();
    job.destination = backups().string();
    job.programFolder = program().string();
    job.description = "Test Herd";
    job.day = kvr::today();
    BackupResult r = backupDataSet(job);
    ASSERT_TRUE(r.ok) << r.problem;
    archive_ = r.archive;
    sql(data() / kHerdFile, "UPDATE amount SET v = 7");
    sql(program() / kReferenceFile, "UPDATE amount SET v = 8");
    setArchiveChooser([this](const std::string&, const std::string&) { return archive_; });

    auto& ses = session();
    ses = Session{};
    ses.programFolder = program().string();
    ses.dataFolder = data().string();
    ses.description = "Test Herd";
    ses.title = "Test Herd - " + data().string();
    ses.backupFolder = backups().string();
    ses.userType = 'S';
    ctx_ = kvr::db::newContext("Main");
  }
  void TearDown() override {
    ctx_.reset();
    setArchiveChooser({});
    session() = Session{};
    kvr::login::closeTables();
    kvr::login::setPrompter(nullptr);
    kvr::globalErrors().setPresenter(nullptr);
    kvr::Environment::instance().reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path program() const { return root_ / "prog"; }
  fs::path data() const { return root_ / "DATA001"; }
  fs::path backups() const { return root_ / "backups"; }
  bool shown(const std::string& part) const {
    for (const auto& m : presenter_->messages())
      if (m.text.find(part) != std::string::npos || m.title.find(part) != std::string::npos) return true;
    return false;
  }
  // Opens the restore and presses Restore.
  void restore() {
    pressWhenOpen("RestoreVELDRATables", "restore");
    RestoreVELDRATables(*ctx_);
  }
  bool unchanged() const {
    bool none = true;
    for (const fs::path& folder : {data(), program()})
      for (const auto& e : fs::directory_iterator(folder)) {
        const std::string n = e.path().filename().string();
        none = none && n.find(".restore") == std::string::npos && n.rfind("pre-restore-", 0) != 0;
      }
    return none && amount(data() / kHerdFile) == 7 && amount(program() / kReferenceFile) == 8 && !session().terminate;
  }

  fs::path root_;
  std::string archive_;
  std::shared_ptr<ScriptedLogins> prompter_;
  std::shared_ptr<kvr::RecordingPresenter> presenter_;
  std::unique_ptr<kvr::Context> ctx_;
};

// The backup window reads the data sets and the work-file log through its
// own tables (nothing is open in the context that starts it): it saves the
// data set, and of the work databases it removes only those of runs that are
// no longer registered.
TEST_F(Kvr99Windows, ABackupSavesTheDataSetsAndKeepsTheWorkDatabaseOfALiveRun) {
  {
    auto ctx = kvr::db::newContext("Setup");
    auto& sets = ctx->access<kvr::db::GDATA00A>();
    ASSERT_EQ(sets.open(), kvr::Level::Benign) << sets.errorText();
    sets.clearBuffer();
    sets.rec.DSNUMBER = 1;
    sets.rec.DSNAME = "Test Herd";
    sets.rec.DSDIRECTORY = data().string();
    ASSERT_EQ(sets.tryInsert(), kvr::Level::Benign) << sets.errorText();
    auto& log = ctx->access<kvr::db::GDATA00B>();
    ASSERT_EQ(log.open(), kvr::Level::Benign) << log.errorText();
    log.clearBuffer();
    log.rec.WFNUMB = 9;
    log.rec.WFUSER = "PIET";
    ASSERT_EQ(log.tryInsert(), kvr::Level::Benign) << log.errorText();
  }
  for (const char* name : {"W000008.db", "W000009.db"}) std::ofstream(program() / name) << "work";
  auto archives = [this] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(backups())) n += e.path().extension() == ".ZIP";
    return n;
  };
  const int before = archives();

  pressWhenOpen("CreateVELDRABackup", "backup");
  // A backup that does not go through leaves its window open: close it then.
  QTimer::singleShot(std::chrono::seconds(30), [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "CreateVELDRABackup" && w->isVisible())
        if (auto* b = w->findChild<QPushButton*>("cancel")) b->click();
  });
  CreateVELDRABackup(*ctx_);

  EXPECT_EQ(archives(), before + 1);
  EXPECT_TRUE(shown("was Saved to the File"));
  EXPECT_FALSE(shown("There is not Any Data Set"));
  EXPECT_TRUE(fs::exists(program() / "W000009.db")) << "the run of another program is still registered";
  EXPECT_FALSE(fs::exists(program() / "W000008.db")) << "no run holds it any more";
}

TEST_F(Kvr99Windows, TheRestoreAsksForASupervisorsLoginFirst) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> logins;
    const char* told;  // "" nothing
  };
  const Case cases[] = {
      {"cancelled", {}, ""},
      {"not a supervisor", {{"BEN", "password2"}}, "Only users with Supervisor Status"},
      {"a wrong password three times", {{"ANNA", "x"}, {"ANNA", "y"}, {"ANNA", "z"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    presenter_->clear();
    prompter_->logins.assign(c.logins.begin(), c.logins.end());
    restore();
    if (*c.told) EXPECT_TRUE(shown(c.told));
    EXPECT_FALSE(shown("Continue with the Restore?"));
    EXPECT_TRUE(unchanged());
    // Nobody stays logged on after the window.
    EXPECT_TRUE(kvr::login::loggedOn().empty());
  }
}

TEST_F(Kvr99Windows, TheRestoreGoesThroughOnlyOnceConfirmedAndWarnsOfTheSharedReferenceTables) {
  // No at the confirmation.
  prompter_->logins.push_back({"ANNA", "password1"});
  presenter_->queueAnswer(2);
  restore();
  EXPECT_TRUE(shown("Will be Restored to the Folder:"));
  EXPECT_TRUE(shown("Continue with the Restore?"));
  EXPECT_FALSE(shown("shared by every Data Set"));
  EXPECT_TRUE(unchanged());

  // Yes, then No at the warning that the shared reference tables go too.
  presenter_->clear();
  prompter_->logins.push_back({"ANNA", "password1"});
  presenter_->queueAnswer(1);
  presenter_->queueAnswer(2);
  restore();
  EXPECT_TRUE(shown("are shared by every Data Set: the Restore replaces them for all of them."));
  EXPECT_TRUE(unchanged());

  // Yes to both: the data set and the reference tables as they were.
  presenter_->clear();
  prompter_->logins.push_back({"ANNA", "password1"});
  presenter_->queueAnswer(1);
  presenter_->queueAnswer(1);
  restore();
  EXPECT_TRUE(shown("The Data Folder Tables was Successfully Restored..."));
  EXPECT_EQ(amount(data() / kHerdFile), 1);
  EXPECT_EQ(amount(program() / kReferenceFile), 2);
  EXPECT_TRUE(session().terminate);
}

TEST_F(Kvr99Windows, ReferenceTablesOfTheDataSetAreReplacedWithoutTheWarning) {
  session().userType = 'B';
  fs::copy_file(program() / kReferenceFile, data() / kReferenceFile);
  prompter_->logins.push_back({"ANNA", "password1"});
  presenter_->queueAnswer(1);
  restore();
  EXPECT_FALSE(shown("shared by every Data Set"));
  EXPECT_TRUE(shown("Successfully Restored"));
  EXPECT_EQ(amount(data() / kHerdFile), 1);
  EXPECT_EQ(amount(data() / kReferenceFile), 2);
  EXPECT_EQ(amount(program() / kReferenceFile), 8);
}

TEST_F(Kvr99Windows, TheRemovalWindowCompilesTheOldArchivesAndRemovesThemOnceConfirmed) {
  const auto now = fs::file_time_type::clock::now();
  auto make = [&](const char* name, int daysAgo) {
    std::ofstream(backups() / name) << name;
    fs::last_write_time(backups() / name, now - std::chrono::hours(24 * daysAgo));
  };
  make("SF-DATA001-OLD-1.ZIP", 45);
  make("SF-DATA001-OLD-2.ZIP", 40);
  make("notes.txt", 60);
  for (int answer : {2, 1}) {
    SCOPED_TRACE(answer);
    presenter_->clear();
    presenter_->queueAnswer(answer);
    int listed = -1;
    QString count;
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != "RemoveBackupFiles" || !w->isVisible()) continue;
        timer->stop();
        timer->deleteLater();
        EXPECT_EQ(w->findChild<QLineEdit*>("folder")->text().trimmed().toStdString(), backups().string());
        w->findChild<QPushButton*>("compile")->click();
        listed = w->findChild<QTreeWidget*>("list")->topLevelItemCount();
        count = w->findChild<QLabel*>("count")->text();
        w->findChild<QPushButton*>("remove")->click();
        return;
      }
    });
    timer->start();
    RemoveBackupFiles(*ctx_);
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(count, "2");
    EXPECT_TRUE(shown("There is 2 Backup Files Created Before"));
    EXPECT_EQ(fs::exists(backups() / "SF-DATA001-OLD-1.ZIP"), answer == 2);
    EXPECT_EQ(fs::exists(backups() / "SF-DATA001-OLD-2.ZIP"), answer == 2);
    EXPECT_TRUE(fs::exists(backups() / "notes.txt"));
    EXPECT_TRUE(fs::exists(archive_));  // today's backup is not old
  }
  EXPECT_TRUE(shown("2 Backup Files was Removed from the Backup Folder"));
}

}  // namespace
