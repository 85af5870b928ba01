// The frame on a temporary installation: first start, second start, the
// menu tree, rights, data sets, run registration, INI files, shut-down.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QToolBar>

#include <fstream>

#include "core/inifile.h"
#include "kvr01.h"
#include "login/login.h"
#include "login/procedures.h"
#include "main/datasets.h"
#include "maintenance/startup/folders.h"
#include "main/globals.h"
#include "main/menu.h"
#include "main/startup.h"
#include "main/tests/fixture.h"
#include "table/environment.h"
#include "tables/GDATA00A.h"
#include "tables/GDATA00B.h"
#include "tables/GDATA03A.h"
#include "tables/GDATA03B.h"
#include "tables/GUSER02B.h"
#include "tables/GUSER02S.h"
#include "tables/GUSER02T.h"
#include "tables/GUSER12A.h"
#include "tables/SDATA02A.h"

namespace kvrtest {
namespace {

using namespace kvr::db;
using kvr::app::MainFrame;

std::string plain(QString text) {
  // The caption as shown: "&&" is an "&", a single "&" marks the accelerator.
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out.toStdString();
}

// A procedure of the directory for the tests: a plain window.
void registerTestProcedure() {
  kvr::procedures().add({"TestProcedure", "TEST", "Access", [](kvr::Context&, const kvr::ProcedureCall&) {
                           auto* w = new QWidget;
                           w->setWindowTitle("Test Procedure");
                           return w;
                         }});
}

int openChildren(MainFrame& f) {
  int n = 0;
  for (auto* s : f.mdiArea()->subWindowList())
    if (s->isVisible()) ++n;
  return n;
}

class FrameTest : public MainTest {};

TEST_F(FrameTest, FirstStartCreatesTheSupervisorTheDataSetAndTheRun) {
  script_->supervisors.push_back({"ANNA", "Anna Smit", "secret-pass"});
  auto p = startProgram();
  MainFrame* f = p->frame();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->isVisible());
  // The first supervisor: level 3 with the administrator flag.
  auto anna = kvr::login::findOperator("ANNA");
  ASSERT_TRUE(anna);
  EXPECT_EQ(anna->level, 3);
  EXPECT_TRUE(anna->privileged);
  // The default data set, made without a question in the new installation.
  EXPECT_TRUE(fs::is_directory(data()));
  EXPECT_EQ(kvr::Environment::instance().dataFolder(), data());
  auto ctx = kvr::db::newContext("test");
  auto& sets = ctx->access<GDATA00A>();
  ASSERT_EQ(sets.open(), kvr::Level::Benign);
  sets.rec.DSNUMBER = 1;
  ASSERT_EQ(sets.tryFetch(GDATA00A::DSNUMBERK), kvr::Level::Benign);
  EXPECT_EQ(sets.rec.DSNAME.str(), "Not Defined");
  EXPECT_EQ(sets.rec.DSDIRECTORY.str(), data());
  // The run: registered in the work-file log with its work database.
  ASSERT_EQ(f->runNumber(), 1u);
  auto& log = ctx->access<GDATA00B>();
  ASSERT_EQ(log.open(), kvr::Level::Benign);
  log.rec.WFNUMB = 1;
  ASSERT_EQ(log.tryFetch(GDATA00B::WFNUMBK), kvr::Level::Benign);
  EXPECT_EQ(log.rec.WFUSER.str(), "ANNA");
  EXPECT_EQ(log.rec.WF1NAME.str(), "W00000101");
  EXPECT_EQ(log.rec.WF15NAME.str(), "W00000115");
  EXPECT_EQ(kvr::Environment::instance().databasePath(kvr::Placement::Work, false),
            (program() / "W000001.db").string());
  EXPECT_EQ(kvr::Environment::instance().fileName(kvr::Placement::Work, 15), (program() / "W00000115").string());
  // The default parameters.
  auto& spt = ctx->access<GDATA03A>();
  ASSERT_EQ(spt.open(), kvr::Level::Benign);
  spt.set(-1);
  ASSERT_EQ(spt.next(), kvr::Level::Benign);
  EXPECT_EQ(spt.rec.LINESPPP, 47);
  EXPECT_EQ(spt.rec.LITERKILO.toString(), "1.0320");
  EXPECT_EQ(spt.rec.JUNE.str(), "W");
  // The backup folder it names is made with the installation.
  EXPECT_EQ(spt.rec.BUPFOLDER.str(), (program() / "BACKUPS").string());
  EXPECT_TRUE(std::filesystem::is_directory(program() / "BACKUPS"));
  auto& dir = ctx->access<SDATA02A>();
  ASSERT_EQ(dir.open(), kvr::Level::Benign);
  dir.set(-1);
  ASSERT_EQ(dir.next(), kvr::Level::Benign);
  EXPECT_EQ(dir.rec.SOCDIRIMP.str(), data() + "/SOC/IMPORT");
  EXPECT_EQ(dir.rec.GENDIRARC.str(), data() + "/GEN/IMPORT/ARCHIVE");
  auto& cpa = ctx->access<GDATA03B>();
  ASSERT_EQ(cpa.open(), kvr::Level::Benign);
  cpa.set(-1);
  ASSERT_EQ(cpa.next(), kvr::Level::Benign);
  EXPECT_EQ(cpa.rec.SCLREADS, 45);
  EXPECT_EQ(kvr::app::run().sclPort, 0);
  EXPECT_EQ(kvr::app::run().tagType, 'N');
  // The display.
  EXPECT_EQ(f->statusZone(3)->text().toStdString(), "ANNA");
  EXPECT_EQ(f->statusZone(4)->text().toStdString(), kvr::app::ddmmyyyy(kvr::today()));
  EXPECT_EQ(f->windowTitle().toStdString(), "KVR - V3.1a [Not Defined - " + data() + "]");
  EXPECT_EQ(kvr::login::loggedOn().size(), 1u);
  ctx.reset();
  // The end of the run: its log record and work database go, the operator
  // is logged out, the window's place is kept.
  f->close();
  EXPECT_FALSE(fs::exists(program() / "W000001.db"));
  EXPECT_TRUE(kvr::login::loggedOn().empty());
  auto ctx2 = kvr::db::newContext("test");
  auto& log2 = ctx2->access<GDATA00B>();
  ASSERT_EQ(log2.open(), kvr::Level::Benign);
  EXPECT_EQ(log2.records(), 0);
  ctx2.reset();
  p->stop();
  auto ini = fileLines(workstation() / "ZNB_KVR_001.INI");
  EXPECT_EQ(ini.at(0), "[Main]");
}

TEST_F(FrameTest, TheIniFilesHoldExactlyTheirSectionsAndKeys) {
  firstStart();
  EXPECT_EQ(fileLines(program() / "KVR_PRG.INI"),
            (std::vector<std::string>{"[DATASET]", "Herd=Not Defined", "DataPath=" + data(), "LastUsed=1"}));
  kvr::Date d = 0;
  kvr::Time t = 0;
  kvr::app::programFileStamp(d, t);
  EXPECT_EQ(fileLines(fs::path(data()) / "KVR-DATA.INI"),
            (std::vector<std::string>{"[PROGRAM]", "ProgPath=" + program().string(), "Herd=Not Defined",
                                      "Date=" + kvr::app::ddmmyyyy(d) + " " + kvr::app::hhmm(t) + " - V3.1a", "",
                                      "[SYSTEM]", "Version=V3.1a"}));
  // The installation's own settings hold the owner password, readable by
  // the owner only.
  auto perms = fs::status(program() / "installation.ini").permissions();
  EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  kvr::app::InstallationSettings s;
  std::string error;
  ASSERT_TRUE(kvr::app::loadInstallation(program(), false, s, &error)) << error;
  EXPECT_EQ(s.ownerPassword.size(), 64u);
  EXPECT_EQ(s.referenceCounter, 3);
}

TEST_F(FrameTest, SecondStartLogsInAndShowsTheWholeMenuTree) {
  firstStart();
  script_->logins.push_back({"anna", "wrong-password"});
  script_->logins.push_back({"anna", "secret-pass"});
  auto p = startProgram();
  MainFrame* f = p->frame();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(kvr::app::run().currentLogin, "ANNA");
  // Every item of the menu bar, with its caption, its menu and its state.
  std::vector<QMenu*> menus;
  for (const auto& item : kvr::app::frameMenu()) {
    QAction* a = f->action(item.control);
    ASSERT_NE(a, nullptr) << item.text;
    EXPECT_EQ(plain(a->text()), item.text) << item.control;
    menus.resize(static_cast<std::size_t>(item.depth));
    if (item.depth > 0) {
      EXPECT_TRUE(menus.back()->actions().contains(a)) << item.text;
    }
    if (a->menu()) menus.push_back(a->menu());
    if (item.hidden) {
      EXPECT_FALSE(a->isVisible()) << item.text;
    }
    if (item.procedure) {
      bool enabled = !item.disabled && kvr::procedures().has(item.procedure);
      EXPECT_EQ(a->isEnabled(), enabled) << item.text;
    }
  }
  // The bar in its order.
  std::vector<std::string> bar;
  for (QAction* a : f->menuBar()->actions()) bar.push_back(plain(a->text()));
  EXPECT_EQ(bar, (std::vector<std::string>{"File", "Herd", "Animals", "Reports", "Batch", "Comms", "Feeding",
                                           "Financial", "Utilities", "Window", "System"}));
  // A few items deep in the tree.
  EXPECT_EQ(plain(f->action(-212)->text()), "Request, Import & Post Transponder Numbers from DeLaval System");
  EXPECT_EQ(plain(f->action(-27)->text()), "Semen Stock & Purchases");
  EXPECT_TRUE(f->action(-296)->isEnabled());  // Backup VELDRA Tables: the program's own
  EXPECT_TRUE(f->action(-298)->isEnabled());
  EXPECT_TRUE(f->action(-5)->isEnabled());    // Browse Operators for a supervisor
  EXPECT_TRUE(f->action(-305)->isVisible());  // System for the administrator
  // The toolbar.
  auto* toolbar = f->findChild<QToolBar*>("toolbar");
  ASSERT_NE(toolbar, nullptr);
  std::vector<std::string> tools;
  for (QAction* a : toolbar->actions()) tools.push_back(plain(a->text()));
  EXPECT_EQ(tools, (std::vector<std::string>{"In-Herd Female Animal Records", "Male Animal Records",
                                             "Master Animal Records", "Backup", "Exit"}));
  f->close();
  p->stop();
}

TEST_F(FrameTest, AnOperatorWithoutTheRightToAWindowIsRefused) {
  firstStart();
  {
    auto p = startProgram(false);
    ASSERT_TRUE(kvr::login::addOperator({"BEN", "Ben", 1, false, true}, "ben-password"));
    ASSERT_TRUE(kvr::login::setRights("BEN", "SelectHerdDataset", "0"));
    ASSERT_TRUE(kvr::login::setRights("BEN", "TestProcedure", "0"));
    p->stop();
  }
  registerTestProcedure();
  script_->logins.push_back({"BEN", "ben-password"});
  auto p = startProgram();
  MainFrame* f = p->frame();
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->action(-5)->isEnabled());    // Browse Operators: level 3 only
  EXPECT_FALSE(f->action(-305)->isVisible());  // System: administrator only
  presenter_->clear();
  f->accepted(kvr::app::control::SelectDataSet);
  ASSERT_EQ(presenter_->count(), 1u);
  EXPECT_EQ(presenter_->last().title, "Access Restricted");
  EXPECT_EQ(kvr::Environment::instance().dataFolder(), data());
  presenter_->clear();
  EXPECT_EQ(f->startProcedure("TestProcedure", {}), nullptr);
  EXPECT_EQ(presenter_->last().title, "Access Restricted");
  EXPECT_EQ(openChildren(*f), 0);
  f->close();
  p->stop();
  kvr::procedures().remove("TestProcedure");
}

TEST_F(FrameTest, AnOperatorWithoutTheRightToTheFrameDoesNotGetIt) {
  firstStart();
  {
    auto p = startProgram(false);
    ASSERT_TRUE(kvr::login::addOperator({"BEN", "Ben", 1, false, true}, "ben-password"));
    ASSERT_TRUE(kvr::login::setRights("BEN", "Main", "0"));
    p->stop();
  }
  script_->logins.push_back({"BEN", "ben-password"});
  auto p = startProgram();
  EXPECT_FALSE(p->frame()->isVisible());
  EXPECT_EQ(presenter_->last().title, "Access Restricted");
  EXPECT_TRUE(kvr::login::loggedOn().empty());
  p->stop();
}

TEST_F(FrameTest, ACancelledLoginOpensNothing) {
  firstStart();
  auto p = startProgram();  // no answer: the login is cancelled
  EXPECT_FALSE(p->frame()->isVisible());
  EXPECT_EQ(p->frame()->runNumber(), 0u);
  p->stop();
}

TEST_F(FrameTest, AMissingDataFolderIsOfferedForCreation) {
  firstStart();
  fs::remove_all(data());
  // No: the program stops and creates nothing.
  presenter_->queueAnswer(2);
  script_->logins.push_back({"ANNA", "secret-pass"});
  auto p = startProgram();
  EXPECT_TRUE(p->frame()->halted());
  EXPECT_TRUE(shown("Do not Exist... Do you wish to create the Folder?"));
  EXPECT_EQ(presenter_->last().text, "You must Create and Select a Data Folder");
  EXPECT_FALSE(fs::exists(data()));
  EXPECT_TRUE(kvr::login::loggedOn().empty());
  p->stop();
  // Yes: the folder is made with its settings file, and the program runs.
  presenter_->clear();
  script_->logins.push_back({"ANNA", "secret-pass"});
  auto q = startProgram();
  EXPECT_FALSE(q->frame()->halted());
  EXPECT_TRUE(q->frame()->isVisible());
  EXPECT_EQ(fileLines(fs::path(data()) / "KVR-DATA.INI").back(), "Version=V3.1a");
  q->frame()->close();
  q->stop();
}

TEST_F(FrameTest, TheDataSetIsNotSwitchedWhileAWindowIsOpen) {
  firstStart();
  registerTestProcedure();
  script_->logins.push_back({"ANNA", "secret-pass"});
  auto p = startProgram();
  MainFrame* f = p->frame();
  ASSERT_NE(f->startProcedure("TestProcedure", {}), nullptr);
  EXPECT_EQ(openChildren(*f), 1);
  presenter_->clear();
  f->accepted(kvr::app::control::SelectDataSet);
  ASSERT_EQ(presenter_->count(), 1u);
  EXPECT_NE(presenter_->last().text.find("Close every open window"), std::string::npos);
  // With the window closed the browse of the data sets opens.
  f->mdiArea()->closeAllSubWindows();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(openChildren(*f), 0);
  bool browseSeen = false;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "SelectHerdDataset" && w->isVisible()) {
        browseSeen = true;
        w->findChild<QPushButton*>("close")->click();
      }
  });
  presenter_->clear();
  f->accepted(kvr::app::control::SelectDataSet);
  EXPECT_TRUE(browseSeen);
  EXPECT_EQ(kvr::Environment::instance().dataFolder(), data());
  f->close();
  p->stop();
  kvr::procedures().remove("TestProcedure");
}

// A window that works on a herd table of the data set in use: it opens the
// folder-path record when it opens and keeps the table open.
void registerHerdWindow() {
  kvr::procedures().add({"HerdWindow", "TEST", "Access", [](kvr::Context& ctx, const kvr::ProcedureCall&) -> QWidget* {
                           auto& sdir = ctx.access<SDATA02A>();
                           if (sdir.open() != kvr::Level::Benign) return nullptr;
                           sdir.clearBuffer();
                           sdir.set(-1);
                           if (sdir.next() != kvr::Level::Benign) return nullptr;
                           auto* w = new QWidget;
                           w->setObjectName("herdWindow");
                           w->setWindowTitle(QString::fromStdString(sdir.rec.SOCDIRIMP.utf8()));
                           return w;
                         }});
}

// Marks the folder-path record of the data set in use.
void markFolderRecord(MainFrame& f, const std::string& mark) {
  auto& sdir = f.context().access<SDATA02A>();
  sdir.clearBuffer();
  sdir.set(-1);
  ASSERT_EQ(sdir.next(), kvr::Level::Benign);
  sdir.rec.SOCDIRIMP.setUtf8(mark);
  ASSERT_EQ(sdir.update(), kvr::Level::Benign);
}

// Opens the herd window, answers what its table holds, closes it again.
std::string herdWindowSees(MainFrame& f) {
  QWidget* w = f.startProcedure("HerdWindow", {});
  if (!w) return "(not opened)";
  std::string seen = w->windowTitle().toStdString();
  f.mdiArea()->closeAllSubWindows();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return seen;
}

// File, Select Herd/Data Set, choosing the data set named; with `add` the
// data set is first added through the form with that folder.
void selectThroughBrowse(MainFrame& f, const std::string& name, const std::string& add = {}) {
  QTimer::singleShot(0, [&] {
    QWidget* browse = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "SelectHerdDataset" && w->isVisible()) browse = w;
    ASSERT_NE(browse, nullptr);
    if (!add.empty()) {
      QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (w->objectName() == "EditDataSets" && w->isVisible()) {
            w->findChild<QLineEdit*>("DSNAME")->setText(QString::fromStdString(name));
            w->findChild<QLineEdit*>("DSDIRECTORY")->setText(QString::fromStdString(add));
            w->findChild<QPushButton*>("ok")->click();
          }
      });
      browse->findChild<QPushButton*>("insert")->click();
    }
    auto* list = browse->findChild<QTableView*>("list");
    for (int r = 0; r < list->model()->rowCount(); ++r)
      if (list->model()->index(r, 0).data().toString().trimmed().toStdString() == name) list->selectRow(r);
    browse->findChild<QPushButton*>("select")->click();
  });
  f.accepted(kvr::app::control::SelectDataSet);
}

TEST_F(FrameTest, SwitchingDataSetThereAndBackReopensEveryTable) {
  firstStart();
  registerHerdWindow();
  script_->logins.push_back({"ANNA", "secret-pass"});
  auto p = startProgram();
  MainFrame* f = p->frame();
  // The first data set's folder-path record, marked.
  markFolderRecord(*f, "/first/import");
  f->startUpChecks();  // reads herd and reference tables of the frame
  EXPECT_EQ(herdWindowSees(*f), "/first/import");
  const std::string second = (root() / "herds" / "DATA002").string();
  selectThroughBrowse(*f, "Second Herd", second);
  EXPECT_FALSE(f->halted());
  ASSERT_EQ(kvr::Environment::instance().dataFolder(), second);
  EXPECT_EQ(fileLines(program() / "KVR_PRG.INI"),
            (std::vector<std::string>{"[DATASET]", "Herd=Second Herd", "DataPath=" + second, "LastUsed=2"}));
  EXPECT_EQ(fileLines(fs::path(second) / "KVR-DATA.INI").back(), "Version=" + kvr::db::fcVersion());
  EXPECT_NE(f->windowTitle().toStdString().find("Second Herd - " + second), std::string::npos);
  // The second data set has its own tables, with their default records.
  EXPECT_TRUE(fs::exists(fs::path(second) / "herd.db"));
  EXPECT_NE(herdWindowSees(*f), "/first/import");
  f->startUpChecks();
  // And back to the first.
  selectThroughBrowse(*f, "Not Defined");
  EXPECT_FALSE(f->halted());
  ASSERT_EQ(kvr::Environment::instance().dataFolder(), data());
  EXPECT_EQ(fileLines(program() / "KVR_PRG.INI")[2], "DataPath=" + data());
  EXPECT_EQ(herdWindowSees(*f), "/first/import");
  f->startUpChecks();
  // No failure was met on the way.
  for (const auto& m : presenter_->messages()) EXPECT_EQ(m.title.find("Error"), std::string::npos) << m.text;
  EXPECT_FALSE(shown("could not be opened"));
  f->close();
  EXPECT_FALSE(f->halted());
  p->stop();
  kvr::procedures().remove("HerdWindow");
}

TEST_F(FrameTest, ADataSetThatCannotBeOpenedLeavesTheProgramOnItsDataSet) {
  firstStart();
  registerHerdWindow();
  script_->logins.push_back({"ANNA", "secret-pass"});
  auto p = startProgram();
  MainFrame* f = p->frame();
  const std::string broken = (root() / "BROKEN").string();
  fs::create_directories(broken);
  // Its settings say it is at this version, but its herd database is not a
  // database at all.
  {
    kvr::IniFile ini(fs::path(broken) / "KVR-DATA.INI");
    ini.set("SYSTEM", "Version", kvr::db::fcVersion());
    ASSERT_TRUE(ini.save());
    std::ofstream(fs::path(broken) / "herd.db") << std::string(4096, 'x');
  }
  {
    auto& sets = f->context().access<GDATA00A>();
    sets.primeRecord();
    sets.rec.DSNAME.setUtf8("Broken Herd");
    sets.rec.DSDIRECTORY.setUtf8(broken);
    ASSERT_EQ(sets.insert(), kvr::Level::Benign);
  }
  markFolderRecord(*f, "/kept");
  const auto prgBefore = fileLines(program() / "KVR_PRG.INI");
  const auto iniBefore = fileLines(fs::path(broken) / "KVR-DATA.INI");
  const std::string title = f->windowTitle().toStdString();
  presenter_->clear();
  selectThroughBrowse(*f, "Broken Herd");
  EXPECT_FALSE(f->halted());
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(shown("cannot be opened"));
  EXPECT_TRUE(shown("The Herd/Data Set was not changed."));
  EXPECT_EQ(kvr::Environment::instance().dataFolder(), data());
  EXPECT_EQ(kvr::app::run().folders[2], data());
  EXPECT_EQ(f->windowTitle().toStdString(), title);
  EXPECT_EQ(fileLines(program() / "KVR_PRG.INI"), prgBefore);
  EXPECT_EQ(fileLines(fs::path(broken) / "KVR-DATA.INI"), iniBefore);
  // The program goes on with the tables of its data set.
  EXPECT_EQ(herdWindowSees(*f), "/kept");
  f->startUpChecks();
  f->close();
  EXPECT_FALSE(f->halted());
  p->stop();
  kvr::procedures().remove("HerdWindow");
}

TEST_F(FrameTest, TheDataSetWindowsOpenOverTheirCallerWithTheDefaultFolder) {
  firstStart();
  script_->logins.push_back({"ANNA", "secret-pass"});
  auto p = startProgram();
  MainFrame* f = p->frame();
  f->move(200, 150);
  QWidget* browseSeen = nullptr;
  QWidget* browseParent = nullptr;
  QWidget* formParent = nullptr;
  QPoint browseCentre, formCentre, frameCentre;
  std::string folder;
  int fieldWidth = 0, textWidth = 0;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "SelectHerdDataset" && w->isVisible()) browseSeen = w;
    if (!browseSeen) return;
    browseParent = browseSeen->parentWidget();
    browseCentre = browseSeen->frameGeometry().center();
    frameCentre = f->frameGeometry().center();
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "EditDataSets" && w->isVisible()) {
          formParent = w->parentWidget();
          formCentre = w->frameGeometry().center();
          auto* edit = w->findChild<QLineEdit*>("DSDIRECTORY");
          folder = edit->text().toStdString();
          fieldWidth = edit->width();
          textWidth = edit->fontMetrics().horizontalAdvance(QString(64, 'x'));
          w->findChild<QPushButton*>("cancel")->click();
        }
    });
    browseSeen->findChild<QPushButton*>("insert")->click();
    browseSeen->findChild<QPushButton*>("close")->click();
  });
  f->accepted(kvr::app::control::SelectDataSet);
  ASSERT_NE(browseSeen, nullptr);
  EXPECT_EQ(browseParent, f);
  EXPECT_EQ(formParent, browseSeen);
  EXPECT_LE((browseCentre - frameCentre).manhattanLength(), 8);
  EXPECT_LE((formCentre - browseCentre).manhattanLength(), 8);
  // The new data set's folder: "DATA" in the program folder, in a field that
  // shows a folder of the full 64 characters.
  EXPECT_EQ(folder, (program() / "DATA").string());
  EXPECT_GE(fieldWidth, textWidth);
  f->close();
  p->stop();
}

TEST_F(FrameTest, SelectingANewDataSetCreatesAndUpgradesItsFolder) {
  firstStart();
  script_->logins.push_back({"ANNA", "secret-pass"});
  auto p = startProgram();
  std::string folder = (root() / "herds" / "DATA002").string();
  std::string chosen = folder;
  ASSERT_TRUE(kvr::app::PrepareDataFolder(chosen));  // the question is answered Yes
  EXPECT_TRUE(shown("Do not Exist... Do you wish to create the Folder?"));
  EXPECT_TRUE(fs::is_directory(folder));
  ASSERT_TRUE(kvr::app::ApplyDataSet(2, "Second Herd", folder));
  EXPECT_EQ(kvr::Environment::instance().dataFolder(), folder);
  EXPECT_EQ(kvr::app::run().folders[4], "Second Herd - " + folder);
  EXPECT_EQ(fileLines(program() / "KVR_PRG.INI"),
            (std::vector<std::string>{"[DATASET]", "Herd=Second Herd", "DataPath=" + folder, "LastUsed=2"}));
  auto lines = fileLines(fs::path(folder) / "KVR-DATA.INI");
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[3].rfind("Date=", 0), 0u);
  EXPECT_EQ(lines[6], "Version=V3.1a");  // V0.0 until the upgrade ran
  p->frame()->close();
  p->stop();
}

TEST_F(FrameTest, AFailingUpgradeKeepsTheDataSetInUse) {
  firstStart();
  script_->logins.push_back({"ANNA", "secret-pass"});
  auto p = startProgram();
  fakeCompanions("echo \"$KVR_DATA_FOLDER $1\" > " + (root() / "kvr00.seen").string() + "; exit 3");
  // A folder with tables of its own and no settings: an old data set.
  std::string folder = (root() / "DATA003").string();
  fs::create_directories(folder);
  fs::copy_file(fs::path(data()) / "herd.db", fs::path(folder) / "herd.db");
  const auto prgBefore = fileLines(program() / "KVR_PRG.INI");
  ASSERT_FALSE(kvr::app::ApplyDataSet(3, "Third Herd", folder));
  EXPECT_TRUE(shown("ended with exit status 3"));
  // The upgrade was run on the chosen folder, not on the one in use.
  EXPECT_EQ(fileLines(root() / "kvr00.seen"), std::vector<std::string>{folder + " /S\n"});
  EXPECT_EQ(kvr::Environment::instance().dataFolder(), data());
  EXPECT_EQ(fileLines(program() / "KVR_PRG.INI"), prgBefore);
  EXPECT_FALSE(fs::exists(fs::path(folder) / "KVR-DATA.INI"));
  p->frame()->close();
  p->stop();
}

// The data set of the first start, with its version set back to an older one.
void setDataVersion(const fs::path& dataFolder, const std::string& version) {
  kvr::IniFile ini(dataFolder / "KVR-DATA.INI");
  ASSERT_TRUE(ini.set("SYSTEM", "Version", version));
  ASSERT_TRUE(ini.save());
}

TEST_F(FrameTest, AFailingUpgradeAtStartStopsTheProgramAndRecordsNothing) {
  firstStart();
  setDataVersion(data(), "");
  fakeCompanions("echo upgrade failed; exit 3");
  script_->logins.push_back({"ANNA", "secret-pass"});
  auto p = startProgram();
  EXPECT_TRUE(p->frame()->halted());
  EXPECT_FALSE(p->frame()->isVisible());
  EXPECT_TRUE(shown("ended with exit status 3"));
  EXPECT_TRUE(shown("upgrade failed"));  // what the program wrote
  EXPECT_EQ(fileLines(fs::path(data()) / "KVR-DATA.INI").back(), "Version=");
  EXPECT_TRUE(kvr::login::loggedOn().empty());
  p->stop();
}

TEST_F(FrameTest, AMissingUpgradeProgramIsTold) {
  firstStart();
  setDataVersion(data(), "V3.0");
  fakeCompanions("");
  script_->logins.push_back({"ANNA", "secret-pass"});
  auto p = startProgram();
  EXPECT_TRUE(p->frame()->halted());
  EXPECT_TRUE(shown("to Upgrade the Data Tables\ndoes not exists in the program Folder:"));
  p->stop();
}

TEST_F(FrameTest, RunNumbersFollowTheHighestAndStaleRunsAreCleaned) {
  firstStart();
  {
    auto p = startProgram(false);
    auto ctx = kvr::db::newContext("test");
    auto& log = ctx->access<GDATA00B>();
    ASSERT_EQ(log.open(), kvr::Level::Benign);
    for (std::uint32_t n : {3u, 7u}) {
      log.primeRecord();
      log.rec.WFNUMB = n;
      log.rec.WFUSER = "GONE";
      log.rec.LOGDATE = kvr::today() - 1;
      log.rec.LOGTIME = kvr::timeFromHms(8, 0);
      ASSERT_EQ(log.insert(), kvr::Level::Benign);
    }
    std::ofstream(program() / "W000007.db") << "left by a crashed run";
    std::ofstream(program() / "W000008.db") << "left under the next number";
    log.close();
    ctx.reset();
    p->stop();
  }
  script_->logins.push_back({"ANNA", "secret-pass"});
  auto p = startProgram();
  EXPECT_EQ(p->frame()->runNumber(), 8u);
  EXPECT_FALSE(fs::exists(program() / "W000007.db"));
  auto ctx = kvr::db::newContext("test");
  auto& log = ctx->access<GDATA00B>();
  ASSERT_EQ(log.open(), kvr::Level::Benign);
  EXPECT_EQ(log.records(), 1);  // runs 3 and 7 were cleaned away
  log.close();
  ctx.reset();
  p->frame()->close();
  p->stop();
}

TEST_F(FrameTest, ABackupLaunchEndsTheProgramOnTheNextTick) {
  firstStart();
  script_->logins.push_back({"ANNA", "secret-pass"});
  auto p = startProgram();
  MainFrame* f = p->frame();
  // Another program logged on: the launch is refused.
  long other = kvr::login::login("ANNA", "secret-pass");
  ASSERT_GT(other, 0);
  f->accepted(kvr::app::control::BackupTables);
  auto* launcher = f->findChild<QWidget*>("CreateVELDRABackup");
  ASSERT_NE(launcher, nullptr);
  launcher->findChild<QPushButton*>("go")->click();
  EXPECT_TRUE(shown("There is Other Network Users using the Program."));
  EXPECT_EQ(kvr::app::run().terminate, 0);
  kvr::login::logout(other);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Alone: kvr99 is started, takes the work, and the program ends itself.
  fakeCompanions("exit 0", {}, "echo \"$@\" > " + (root() / "kvr99.args").string() + "; echo ACCEPTED; sleep 1");
  f->accepted(kvr::app::control::ToolBackup);
  launcher = f->findChild<QWidget*>("CreateVELDRABackup");
  ASSERT_NE(launcher, nullptr);
  launcher->findChild<QPushButton*>("go")->click();
  EXPECT_EQ(kvr::app::run().terminate, 1);
  EXPECT_EQ(fileLines(root() / "kvr99.args"), std::vector<std::string>{"/S /S1 /FCXJUPBL\n"});
  f->timerTick();
  EXPECT_FALSE(f->isVisible());
  EXPECT_TRUE(kvr::login::loggedOn().empty());
  p->stop();
}

TEST_F(FrameTest, TheRestoreIsForSupervisorsOnly) {
  firstStart();
  {
    auto p = startProgram(false);
    ASSERT_TRUE(kvr::login::addOperator({"BEN", "Ben", 2, false, true}, "ben-password"));
    p->stop();
  }
  script_->logins.push_back({"BEN", "ben-password"});
  auto p = startProgram();
  p->frame()->accepted(kvr::app::control::RestoreTables);
  EXPECT_TRUE(shown("Only users with Supervisor Status can"));
  EXPECT_EQ(p->frame()->findChild<QWidget*>("RestoreVELDRATables"), nullptr);
  p->frame()->close();
  p->stop();
}

TEST_F(FrameTest, LogonAgainChangesTheOperatorAndTheMenus) {
  firstStart();
  {
    auto p = startProgram(false);
    ASSERT_TRUE(kvr::login::addOperator({"BEN", "Ben", 1, false, true}, "ben-password"));
    p->stop();
  }
  script_->logins.push_back({"ANNA", "secret-pass"});
  auto p = startProgram();
  MainFrame* f = p->frame();
  EXPECT_TRUE(f->action(-305)->isVisible());
  script_->logins.push_back({"BEN", "ben-password"});
  f->accepted(kvr::app::control::LogonAgain);
  EXPECT_EQ(f->statusZone(3)->text().toStdString(), "BEN");
  EXPECT_FALSE(f->action(-305)->isVisible());
  EXPECT_FALSE(f->action(-5)->isEnabled());
  EXPECT_EQ(kvr::login::loggedOn().at(0).login, "BEN");
  script_->logins.push_back({"ANNA", "secret-pass"});
  f->accepted(kvr::app::control::LogonAgain);
  EXPECT_TRUE(f->action(-305)->isVisible());
  EXPECT_TRUE(f->action(-5)->isEnabled());
  // Ctrl+F8: the editor of the frame's access rights, for the supervisor.
  auto* key = f->findChild<QShortcut*>();
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->key(), QKeySequence(Qt::CTRL | Qt::Key_F8));
  emit key->activated();
  QWidget* editor = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "RightsEditor" && w->isVisible()) editor = w;
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->windowTitle().toStdString(), "Access Rights: Main");
  editor->close();
  f->close();
  p->stop();
}

TEST_F(FrameTest, AutomaticRunsStartOneAtATimeWithTheirArgument) {
  firstStart();
  // A stand-in for the herd composition summary: records its argument and
  // reports its automatic compilation done.
  std::vector<std::string> args;
  QPointer<QWidget> window;
  kvr::procedures().add(
      {"BrwHerdCompositionSummary", "KVR12", "Access", [&](kvr::Context&, const kvr::ProcedureCall& call) {
         args.push_back(call.args.empty() ? "<none>" : call.args[0]);
         if (call.automaticDone) call.automaticDone();
         window = new QWidget;
         return window.data();
       }});
  script_->logins.push_back({"ANNA", "secret-pass"});
  auto p = startProgram();
  MainFrame* f = p->frame();
  auto& g = kvr::app::run();
  f->startUpChecks();
  EXPECT_EQ(g.autoCompComp, 1);  // no snapshot yet, from day 1 of the month
  EXPECT_EQ(g.autoCompAnal, 1);  // no analysis yet
  f->timerTick();
  ASSERT_EQ(args, (std::vector<std::string>{"AutoComp"}));
  EXPECT_EQ(g.autoCompActive, 1);
  EXPECT_EQ(g.autoCompComp, 0);
  // While it is open nothing else starts; the menu passes a blank argument.
  f->timerTick();
  EXPECT_EQ(g.autoCompAnal, 1);
  f->accepted(-99);
  EXPECT_EQ(args.back(), "");
  // Closed: the next due compilation is looked at (not part of this build:
  // not due any more).
  f->mdiArea()->closeAllSubWindows();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(g.autoCompActive, 0);
  f->timerTick();
  EXPECT_EQ(g.autoCompAnal, 0);
  EXPECT_EQ(args.size(), 2u);
  f->close();
  p->stop();
  kvr::procedures().remove("BrwHerdCompositionSummary");
}

TEST_F(FrameTest, TheAutomaticRunCompilesTheDispensaryStockHistory) {
  firstStart();
  script_->logins.push_back({"ANNA", "secret-pass"});
  auto p = startProgram();
  MainFrame* f = p->frame();
  auto& g = kvr::app::run();
  {
    auto ctx = newContext("Test");
    auto& items = ctx->access<GUSER02B>();
    ASSERT_EQ(items.open(), kvr::Level::Benign);
    items.primeRecord();
    items.rec.DPENNUMB = 1;
    items.rec.DPENCODE = "OXY";
    items.rec.DPENDESC = "Oxytocin";
    items.rec.DPENUNITS.set(kvr::Dec::parse("12.5").value());
    items.rec.REPUNITS = "N";
    items.rec.MLKWCATEG = "N";
    items.rec.MLKWREGION = "N";
    ASSERT_EQ(items.insert(), kvr::Level::Benign) << items.errorText();
  }
  f->startUpChecks();
  ASSERT_EQ(g.autoCompDisp, 1);  // no history yet
  // The compilations due before it are not part of this build.
  for (int i = 0; i < 4 && g.autoCompDisp == 1; ++i) f->timerTick();
  EXPECT_EQ(g.autoCompDisp, 0);
  EXPECT_EQ(g.autoDispActive, 0);
  auto ctx = newContext("Test");
  auto& header = ctx->access<GUSER02S>();
  ASSERT_EQ(header.open(), kvr::Level::Benign);
  header.set(GUSER02S::STOCKDATEDK);
  ASSERT_EQ(header.next(), kvr::Level::Benign);
  EXPECT_EQ(header.rec.STOCKDATE, kvr::today());
  auto& detail = ctx->access<GUSER02T>();
  ASSERT_EQ(detail.open(), kvr::Level::Benign);
  EXPECT_EQ(detail.records(), 1);
  f->close();
  p->stop();
}

TEST_F(FrameTest, ScreenshotOfTheFrame) {
  firstStart();
  registerTestProcedure();
  script_->logins.push_back({"ANNA", "secret-pass"});
  auto p = startProgram();
  MainFrame* f = p->frame();
  f->resize(1100, 720);
  f->accepted(kvr::app::control::BackupTables);
  QApplication::processEvents();
  fs::create_directories(KVR_SCREENSHOT_DIR);
  std::string file = std::string(KVR_SCREENSHOT_DIR) + "/frame.png";
  ASSERT_TRUE(f->grab().save(QString::fromStdString(file)));
  EXPECT_GT(fs::file_size(file), 1000u);
  f->close();
  p->stop();
  kvr::procedures().remove("TestProcedure");
}

TEST_F(FrameTest, AProgramFolderOnTheNetworkKeepsTheChoiceOfDataSetPerWorkstation) {
  kvr::app::setNetworkProbe([this](const fs::path& p) { return p.string().rfind(program().string(), 0) == 0; });
  script_->supervisors.push_back({"ANNA", "Anna Smit", "secret-pass"});
  auto p = startProgram();
  ASSERT_TRUE(p->frame()->isVisible());
  // KVR_PRG.INI lies in the workstation's own folder.
  EXPECT_FALSE(fs::exists(program() / "KVR_PRG.INI"));
  EXPECT_EQ(fileLines(workstation() / "KVR_PRG.INI").at(2), "DataPath=" + data());
  // A chosen data set is taken beside the program folder.
  std::string chosen = "/elsewhere/herds/DATA002";
  ASSERT_TRUE(kvr::app::PrepareDataFolder(chosen));
  EXPECT_EQ(chosen, (root() / "DATA002").string());
  std::string noSlash = "DATA003";
  EXPECT_FALSE(kvr::app::PrepareDataFolder(noSlash));
  EXPECT_TRUE(shown("Unable to Generate the Selected Server Folder Name"));
  // Backups are made on the machine that holds the tables only.
  p->frame()->accepted(kvr::app::control::BackupTables);
  EXPECT_TRUE(shown("The Backup Function cannot be Executed from a Work Station!"));
  p->frame()->close();
  p->stop();
  kvr::app::setNetworkProbe({});
}

TEST_F(FrameTest, ScreenshotOfTheFirstSupervisorDialog) {
  kvr::login::DialogPrompter prompter;
  std::string file = std::string(KVR_SCREENSHOT_DIR) + "/first-supervisor.png";
  fs::create_directories(KVR_SCREENSHOT_DIR);
  bool saved = false;
  QTimer::singleShot(0, [&] {
    if (QWidget* d = QApplication::activeModalWidget()) {
      saved = d->grab().save(QString::fromStdString(file));
      d->close();
    }
  });
  kvr::login::NewSupervisor ns;
  EXPECT_FALSE(prompter.firstSupervisor(ns, "The password must have at least 8 characters."));
  EXPECT_TRUE(saved);
}

}  // namespace
}  // namespace kvrtest
