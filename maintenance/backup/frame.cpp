#include "maintenance/backup/frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "common/errorhandler.h"
#include "core/errors.h"
#include "core/text.h"
#include "kvr01.h"
#include "login/login.h"
#include "maintenance/backup/session.h"
#include "maintenance/startup/programstart.h"
#include "table/range.h"
#include "tables/GDATA00B.h"
#include "tables/GDATA03A.h"

namespace kvr::backup {

using kvr::db::GDATA00B;
using kvr::db::GDATA03A;

std::string longDay(kvr::Date d) {
  static const char* days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  static const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
  // Day 4 (1 January 1801) was a Thursday.
  const int weekday = static_cast<int>(((d - 4) % 7 + 7 + 4) % 7);
  return std::string(days[weekday]) + ", " + months[monthOf(d) - 1] + " " + std::to_string(dayOf(d)) + ", " +
         std::to_string(yearOf(d));
}

Frame::Frame() : ctx_(kvr::db::newContext("Main")) {
  setObjectName("Main");
  auto* file = menuBar()->addMenu("&File");
  auto* bar = addToolBar("Toolbar");
  bar->setObjectName("toolbar");
  struct Item {
    const char* text;
    const char* tip;
    const char* barTip;
    void (*open)(kvr::Context&);
    const char* name;
  };
  const Item items[] = {
      {"&Backup", "Backup VELDRA Data tables", "Backup the VELDRA Tables", CreateVELDRABackup, "backup"},
      {"&Restore", "Restore VELDRA Data Tables", "Restore the VELDRA Tables", RestoreVELDRATables, "restore"},
      {"Re&move", "Remove Old Backup Files", "Remove Old Backup Files from Backup Folder", RemoveBackupFiles, "remove"},
  };
  for (const Item& it : items) {
    auto open = it.open;
    auto run = [this, open] {
      if (busy_ || shutDown_) return;
      busy_ = true;
      auto ctx = kvr::db::newContext("Main");
      try {
        open(*ctx);
      } catch (const kvr::common::ProgramHalted&) {
      }
      busy_ = false;
    };
    QAction* a = file->addAction(it.text, this, run);
    a->setToolTip(it.tip);
    a->setObjectName(QString("menu_") + it.name);
    QAction* b = bar->addAction(it.text, this, run);
    b->setToolTip(it.barTip);
    b->setObjectName(QString("tool_") + it.name);
  }
  file->addSeparator();
  file->addAction("E&xit", this, [this] { close(); })->setToolTip("Exit this application");
  bar->addAction("E&xit", this, [this] { close(); });
  date_ = new QLabel;
  date_->setObjectName("zone4");
  statusBar()->addPermanentWidget(date_);
  timer_ = new QTimer(this);
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, [this] { timerTick(); });
  resize(800, 500);
}

Frame::~Frame() {
  shutDown();
}

bool Frame::start(const std::vector<std::string>& args, std::string* stop) {
  kvr::maintenance::Started st;
  if (!kvr::maintenance::startUp("kvr99", args, st, stop)) return false;
  auto& s = session();
  s = Session{};
  s.programFolder = st.programFolder;
  s.dataFolder = st.dataFolder;
  s.description = st.description;
  s.title = st.title;
  s.commandLine = st.line.text;
  s.userType = st.line.referenceInDataFolder ? 'B' : 'S';
  s.method = st.line.method;
  s.size = st.line.size;
  // The login's tables: who is logged on, and the supervisor of a restore.
  kvr::login::Setup ls;
  ls.folder = st.programFolder;
  ls.appName = "VELDRA KVR99";
  ls.leaseSeconds = st.settings.presenceLease;
  std::string why;
  if (!kvr::login::open(ls, &why)) {
    if (stop) *stop = why;
    return false;
  }
  try {
    for (const kvr::TableDef* def : {&GDATA00B::def(), &GDATA03A::def()}) {
      auto& fm = ctx_->file(*def);
      if (fm.open() != kvr::Level::Benign) {
        if (stop) *stop = fm.displayName() + ": " + fm.errorText();
        return false;
      }
    }
    tablesOpen_ = true;
    run_ = kvr::app::registerRun(*ctx_, "KVR99.EXE", s.programFolder);
    setOwnRun(run_.number);
    auto& spt = ctx_->access<GDATA03A>();
    spt.clearBuffer();
    if (kvr::inOrder(spt, -1).first()) {
      const std::string folder = kvr::rtrim(spt.rec.BUPFOLDER.utf8());
      s.backupFolder = folder.empty() ? s.programFolder : folder;
    }
  } catch (const kvr::common::ProgramHalted& h) {
    if (stop) *stop = h.request().stopMessage;
    return false;
  }
  setWindowTitle(QString::fromStdString("VELDRA Backup & Restore Utility - [" + s.title + "]"));
  date_->setText(QString::fromStdString(longDay(kvr::today())));
  timer_->start();
  return true;
}

void Frame::startFromCommandLine() {
  const std::string& line = session().commandLine;
  const char* item = line.find("/FCXJUPBL") != std::string::npos  ? "menu_backup"
                     : line.find("/RESTORE") != std::string::npos ? "menu_restore"
                                                                  : nullptr;
  if (!item) return;
  if (auto* a = findChild<QAction*>(item)) a->trigger();
}

void Frame::timerTick() {
  if (session().terminate && !busy_) close();
  date_->setText(QString::fromStdString(longDay(kvr::today())));
}

void Frame::closeEvent(QCloseEvent* e) {
  if (busy_) {
    e->ignore();
    return;
  }
  shutDown();
  e->accept();
}

void Frame::shutDown() {
  if (shutDown_) return;
  shutDown_ = true;
  if (timer_) timer_->stop();
  if (tablesOpen_) {
    try {
      kvr::app::removeRunRegistration(*ctx_, run_.number);
    } catch (const kvr::common::ProgramHalted&) {
    }
    for (const kvr::TableDef* def : {&GDATA00B::def(), &GDATA03A::def()}) ctx_->file(*def).close();
    tablesOpen_ = false;
  }
  kvr::app::removeRunWorkTables(run_);
  kvr::login::closeTables();
}

}  // namespace kvr::backup
