#include "main/frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <filesystem>
#include <functional>
#include <vector>

#include "common/errorhandler.h"
#include "common/utilities.h"
#include "core/datetime.h"
#include "core/errors.h"
#include "core/inifile.h"
#include "core/product.h"
#include "core/text.h"
#include "kvr01.h"
#include "login/dialogs.h"
#include "login/login.h"
#include "main/companions.h"
#include "main/datasets.h"
#include "main/defaults.h"
#include "main/focus.h"
#include "maintenance/startup/folders.h"
#include "maintenance/startup/placement.h"
#include "main/globals.h"
#include "main/menu.h"
#include "main/startup.h"
#include "table/environment.h"
#include "table/range.h"
#include "tables/GDATA00A.h"
#include "tables/GDATA00B.h"
#include "tables/GDATA03A.h"
#include "tables/GDATA03B.h"
#include "tables/GUSER02S.h"
#include "tables/GUSER12A.h"
#include "tables/GUSER20A.h"
#include "tables/HDATA03A.h"
#include "tables/HDATA11A.h"
#include "tables/SDATA02A.h"
#include "ui/settings.h"
#include "ui/window.h"

namespace kvr::app {

namespace fs = std::filesystem;
using kvr::common::GLOBALERRORHANDLER;
using kvr::common::ProgramHalted;
using namespace kvr::db;

namespace {

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

// Qt shows "&" as the mark of the accelerator: a caption's own "&" is doubled.
QString caption(const std::string& text) {
  return QString::fromStdString(text).replace("&", "&&");
}

// The window of the frame's client area: the program's name drawn in the
// middle of the background.
class FrameArea : public QMdiArea {
 public:
  FrameArea() {
    setObjectName("frameArea");
    setBackground(QColor(0x3a, 0x5f, 0x4b));
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QMdiArea::paintEvent(e);
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    QRect r = viewport()->rect();
    QFont big = font();
    big.setPointSize(40);
    big.setBold(true);
    p.setFont(big);
    p.setPen(QColor(255, 255, 255, 70));
    QRect top(r.left(), r.center().y() - 60, r.width(), 70);
    p.drawText(top, Qt::AlignCenter, QString::fromLatin1(kvr::kProductName));
    QFont small = font();
    small.setPointSize(13);
    p.setFont(small);
    QRect bottom(r.left(), r.center().y() + 12, r.width(), 30);
    p.drawText(bottom, Qt::AlignCenter, "Herd Recording and Management");
  }
};

// Keeps a started procedure's context alive as long as its window lives.
class ContextHolder : public QObject {
 public:
  ContextHolder(std::unique_ptr<Context> ctx, QObject* window) : QObject(window), ctx_(std::move(ctx)) {
    setObjectName("procedureContext");
  }
  Context& context() { return *ctx_; }

 private:
  std::unique_ptr<Context> ctx_;
};

// A stop of the program with the message given: the frame ends in order.
[[noreturn]] void stop(const std::string& message) {
  kvr::globalErrors().messageBox("Halt", message, kvr::Icon::Error);
  throw ProgramHalted(kvr::common::HaltRequest{"Main", 0, 0, message});
}

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool saveIni(kvr::IniFile& ini, const std::string& path) {
  std::string why;
  if (ini.saveAs(path, &why)) return true;
  stop("Unable to write the settings file " + path + ":\n" + why);
}

}  // namespace

// ---- construction ----

namespace {
MainFrame* runningFrame = nullptr;
}  // namespace

MainFrame* MainFrame::running() {
  return runningFrame;
}

bool MainFrame::available(int control) {
  const MenuItem* item = menuItem(control);
  return !item || !item->procedure || kvr::procedures().has(item->procedure);
}

MainFrame::MainFrame() : ctx_(kvr::db::newContext("Main")) {
  runningFrame = this;
  setObjectName("Main");
  setWindowTitle(QString::fromLatin1(kvr::kProductTitle));
  mdi_ = new FrameArea;
  mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(mdi_);
  // Windows of the framework that open without a modal loop go into it.
  kvr::ui::setMdiArea(mdi_);
  buildMenus();
  buildToolbar();
  buildStatusBar();
  timer_ = new QTimer(this);
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, [this] { guarded([this] { timerTick(); }); });
  // The access-rights editor of the frame's items.
  auto* rightsKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F8), this);
  connect(rightsKey, &QShortcut::activated, this,
          [this] { kvr::login::setAccess(appNumber(), "Main", frameAccessItems(), this); });
  resize(1024, 700);
}

MainFrame::~MainFrame() {
  if (runningFrame == this) runningFrame = nullptr;
  if (kvr::ui::mdiArea() == mdi_) kvr::ui::setMdiArea(nullptr);
  if (!shutDown_) {
    try {
      shutDown();
    } catch (const ProgramHalted&) {
    }
  }
}

long MainFrame::appNumber() const {
  return run().appNumber();
}

QAction* MainFrame::action(int control) const {
  auto it = actions_.find(control);
  return it == actions_.end() ? nullptr : it->second;
}

QLabel* MainFrame::statusZone(int zone) const {
  return zone >= 1 && zone <= 4 ? zones_[zone] : nullptr;
}

void MainFrame::buildMenus() {
  const auto& items = frameMenu();
  std::vector<QMenu*> parents;  // the open menu of each depth
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MenuItem& it = items[i];
    bool hasChildren = i + 1 < items.size() && items[i + 1].depth > it.depth;
    parents.resize(static_cast<std::size_t>(it.depth));
    // A gap in the control numbers after the previous item of the same menu
    // (or the last item below it) is a separator.
    if (it.depth > 0 && i > 0 && items[i - 1].depth >= it.depth && it.control < items[i - 1].control - 1)
      parents.back()->addSeparator();
    QAction* a = nullptr;
    if (it.depth == 0 || hasChildren) {
      QMenu* m = it.depth == 0 ? menuBar()->addMenu("&" + caption(it.text)) : parents.back()->addMenu(caption(it.text));
      m->setObjectName(q("menu" + std::to_string(-it.control)));
      a = m->menuAction();
      parents.push_back(m);
    } else {
      a = parents.back()->addAction(caption(it.text));
      int c = it.control;
      connect(a, &QAction::triggered, this, [this, c] { guarded([this, c] { accepted(c); }); });
    }
    a->setObjectName(q("control" + std::to_string(it.control)));
    a->setData(it.control);
    if (it.hidden) a->setVisible(false);
    // An item whose procedure is not part of this build is shown disabled.
    if (it.disabled || !available(it.control)) a->setEnabled(false);
    actions_[it.control] = a;
  }
  actions_[control::Exit]->setShortcut(QKeySequence::Quit);
}

void MainFrame::buildToolbar() {
  auto* bar = addToolBar("Toolbar");
  bar->setObjectName("toolbar");
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  bar->setMovable(false);
  QStyle* st = style();
  const QStyle::StandardPixmap icons[] = {QStyle::SP_FileDialogListView, QStyle::SP_FileDialogDetailedView,
                                          QStyle::SP_FileDialogContentsView, QStyle::SP_DialogSaveButton,
                                          QStyle::SP_DialogCloseButton};
  int n = 0;
  for (const auto& it : frameToolbar()) {
    QAction* a = bar->addAction(st->standardIcon(icons[n++]), caption(it.text));
    a->setObjectName(q("control" + std::to_string(it.control)));
    a->setData(it.control);
    if (!available(it.control)) a->setEnabled(false);
    int c = it.control;
    connect(a, &QAction::triggered, this, [this, c] { guarded([this, c] { accepted(c); }); });
    actions_[it.control] = a;
  }
}

void MainFrame::buildStatusBar() {
  auto* sb = statusBar();
  sb->setObjectName("statusBar");
  int widths[5] = {0, 0, 200, 120, 100};
  for (int z = 1; z <= 4; ++z) {
    zones_[z] = new QLabel;
    zones_[z]->setObjectName(q("zone" + std::to_string(z)));
    zones_[z]->setFrameShape(QFrame::StyledPanel);
    zones_[z]->setFrameShadow(QFrame::Sunken);
    if (widths[z]) zones_[z]->setMinimumWidth(widths[z]);
    if (z == 1)
      sb->addWidget(zones_[z], 1);
    else
      sb->addPermanentWidget(zones_[z]);
  }
}

template <class F>
void MainFrame::guarded(F&& f) {
  if (shutDown_) return;
  try {
    f();
  } catch (const ProgramHalted&) {
    halt();
  }
  if (!shutDown_) applyFrameRights();
}

void MainFrame::halt() {
  halted_ = true;
  try {
    shutDown();
  } catch (const ProgramHalted&) {
  }
  hide();
  QCoreApplication::exit(1);
}

// ---- start-up ----

bool MainFrame::init() {
  auto& g = run();
  try {
    // 1. The procedure name under which failures are logged.
    previousProcedure_ = ctx_->procedure;
    ctx_->procedure = "Main";
    // 2. The program folder (set by the program's start).
    if (g.folders[1].empty()) g.folders[1] = Environment::instance().programFolder();
    const std::string program = g.folders[1];
    // 4. Login.
    long app = kvr::login::loginText();
    if (app == 0) return false;
    g.appNumQueue.push_back(app);
    // 5.
    for (auto& a : autoArgs_) a.clear();
    g.terminate = 0;
    // 6.
    g.version = kvr::db::fcVersion();
    kvr::db::runSettings().version = g.version;
    g.currentLogin = kvr::login::currentLogin(app);
    g.currentLevel = kvr::login::currentLevel(app);
    kvr::db::runSettings().currentLogin = g.currentLogin;
    // 7. The general tables.
    auto& env = Environment::instance();
    setGeneralNames(program);
    // 8. The per-workstation folder.
    const std::string ws = workstationFolder().string();
    if (!exists(ws) && kvr::common::CREATENEWFOLDER(ws) != 1) stop("Unable to Create the Folder \"" + ws + "\" !");
    // 9. KVR_PRG.INI.
    const std::string prgIni = programIniPath(program, ws).string();
    kvr::IniFile prg;
    if (!exists(prgIni)) {
      prg.set("DATASET", "Herd", "Not Defined");
      prg.set("DATASET", "DataPath", joinPath(program, kDefaultDataSet));
      prg.set("DATASET", "LastUsed", "1");
      saveIni(prg, prgIni);
    } else {
      std::string why;
      if (!prg.load(prgIni, &why)) stop("Unable to read the settings file " + prgIni + ":\n" + why);
    }
    const DataSetChoice chosen = dataSetChoice(prg, program);
    g.folders[2] = chosen.folder;
    g.folders[3] = chosen.description;
    g.folders[4] = chosen.title();
    const std::string data = g.folders[2];
    if (data.size() > kMaxStoredPath)
      stop("The data folder\n" + data + "\nis longer than " + std::to_string(kMaxStoredPath) + " characters.");
    // 10. The data folder.
    if (!fs::is_directory(data)) {
      // The default data set of a new installation is made without asking.
      if (!g.installationCreated) {
        int answer = kvr::globalErrors().messageBox(
            "Warning!", "The Folder: \n" + data + "\n" + "Do not Exist... Do you wish to create the Folder?",
            kvr::Icon::Exclamation, {"Yes", "No"}, 1);
        if (answer != 1) stop("You must Create and Select a Data Folder");
      }
      const std::string noVersion;
      std::string why;
      if (!createDataFolder(data, program, g.folders[3], &noVersion, &why)) stop(why);
    }
    env.setDataFolder(data);
    // 11. KVR-DATA.INI.
    const std::string dataIniFile = dataIniPath(data);
    if (!exists(dataIniFile)) {
      kvr::IniFile dataIni;
      dataIni.set("PROGRAM", "ProgPath", program);
      dataIni.set("PROGRAM", "Herd", g.folders[3]);
      dataIni.set("SYSTEM", "Version", "");
      saveIni(dataIni, dataIniFile);
    }
    // 12. The reference tables.
    setReferenceNames(g.referenceInDataFolder() ? data : program);
    // 13. The structure version of the data folder.
    structureVersionCheck(dataIniFile);
    // 14. The operator's right to open the frame.
    kvr::login::registerAccessItems("Main", frameAccessItems());
    rights_ = kvr::login::userAllowed(app, "Main");
    rightsSkip_ = true;
    if (rights_.empty() || rights_[0] != '1') {
      kvr::login::secwinMessage("AccessRestricted");
      shutDown();
      return false;
    }
    // 15. The frame's tables.
    openTables();
    registerDefaultDataSet(*ctx_, g.folders[3], data);
    // 16. The run.
    run_ = registerRun(*ctx_, g.currentLogin, program);
    kvr::login::setRunNumber(app, run_.number);
    cleanStaleRuns(*ctx_, program, run_.number, kvr::login::leaseSeconds());
    windowOpened_ = true;
    // 17. Rights and the window's place.
    applyFrameRights();
    restorePosition();
    // 18. The System menu.
    systemMenuState();
    // 19.-21. Parameters.
    addDefaultRecords(*ctx_, program, data);
    readParameters(*ctx_);
    setSerialGlobals(*ctx_);
    // 23. Focus highlight of the frame's windows.
    installFocusHighlight(this);
    // Ask: the timer and today's date.
    refreshSessionDisplay();
    applyFrameRights();
    zones_[4]->setText(q(ddmmyyyy(kvr::today())));
    timer_->start();
    // 24. The start-up checks, as soon as the event loop runs.
    QTimer::singleShot(0, this, [this] { guarded([this] { accepted(control::AutoChecks); }); });
    return true;
  } catch (const ProgramHalted&) {
    halted_ = true;
    try {
      shutDown();
    } catch (const ProgramHalted&) {
    }
    return false;
  }
}

void MainFrame::structureVersionCheck(const std::string& dataIniFile) {
  auto& g = run();
  kvr::IniFile dataIni;
  std::string why;
  if (!dataIni.load(dataIniFile, &why)) stop("Unable to read the settings file " + dataIniFile + ":\n" + why);
  const std::string data = g.folders[2];
  UpgradeResult u = upgradeDataFolder(data, g.folders[3], g.referenceSwitch(false), dataIni);
  if (!u.ok) stop(u.problem + ".\nThe data set\n" + data + "\nwas not opened." + u.excerpt);
  if (u.changed) saveIni(dataIni, dataIniFile);
}

void MainFrame::openTables() {
  auto fail = [this](FileManager& fm) {
    GLOBALERRORHANDLER(*ctx_, "Main", 27, 1, fm.errorCode() ? fm.errorCode() : -999, fm.displayName(), fm.errorText(),
                       "Unable to Open the Table");
  };
  const TableDef* related[] = {&GDATA00B::def(), &GDATA03A::def(), &GDATA03B::def(), &GUSER02S::def(),
                               &GUSER12A::def(), &HDATA11A::def(), &SDATA02A::def()};
  for (const TableDef* def : related) {
    auto& rm = ctx_->relate(*def);
    if (rm.open() != Level::Benign) fail(rm.file());
  }
  tablesOpened_ = true;
  for (FileManager* fm :
       {static_cast<FileManager*>(&ctx_->access<GUSER20A>()), static_cast<FileManager*>(&ctx_->access<HDATA03A>()),
        static_cast<FileManager*>(&ctx_->access<GDATA00A>())})
    if (fm->open() != Level::Benign) fail(*fm);
  dataTablesOpen_ = true;
}

void MainFrame::closeDataTables() {
  if (!dataTablesOpen_) return;
  dataTablesOpen_ = false;
  for (const TableDef* def : {&HDATA03A::def(), &GUSER20A::def()}) ctx_->file(*def).close();
  for (const TableDef* def : {&HDATA11A::def(), &SDATA02A::def(), &GUSER02S::def(), &GUSER12A::def()})
    ctx_->relate(*def).close();
}

bool MainFrame::openDataTables(std::string* why) {
  if (dataTablesOpen_) return true;
  std::vector<std::function<void()>> opened;
  auto failed = [&](FileManager& fm) {
    if (why) *why = fm.displayName() + ": " + fm.errorText();
    for (auto it = opened.rbegin(); it != opened.rend(); ++it) (*it)();
    return false;
  };
  for (const TableDef* def : {&HDATA11A::def(), &SDATA02A::def(), &GUSER02S::def(), &GUSER12A::def()}) {
    auto& rm = ctx_->relate(*def);
    if (rm.open() != Level::Benign) return failed(rm.file());
    opened.push_back([&rm] { rm.close(); });
  }
  for (const TableDef* def : {&HDATA03A::def(), &GUSER20A::def()}) {
    auto& fm = ctx_->file(*def);
    if (fm.open() != Level::Benign) return failed(fm);
    opened.push_back([&fm] { fm.close(); });
  }
  dataTablesOpen_ = true;
  return true;
}

void MainFrame::reopenDataTables() {
  std::string why;
  if (!openDataTables(&why))
    GLOBALERRORHANDLER(*ctx_, "Main", 27, 1, -999, run().folders[2], why, "Unable to Open the Table");
}

// ---- session display and rights ----

void MainFrame::refreshSessionDisplay() {
  auto& g = run();
  long app = appNumber();
  g.currentLogin = kvr::login::currentLogin(app);
  g.currentLevel = kvr::login::currentLevel(app);
  kvr::db::runSettings().currentLogin = g.currentLogin;
  zones_[3]->setText(q(g.currentLogin));
  setWindowTitle(q("KVR - " + g.version + " [" + g.folders[4] + "]"));
  if (QAction* a = action(control::BrowseOperators))
    a->setEnabled(g.currentLevel == kvr::login::kSupervisorLevel && available(control::BrowseOperators));
}

void MainFrame::readFrameRights() {
  if (rightsSkip_) {
    rightsSkip_ = false;
    return;
  }
  rights_ = kvr::login::userAllowed(appNumber(), "Main");
}

void MainFrame::applyFrameRights() {
  QAction* a = action(control::BrowseOperators);
  if (a && (rights_.size() < 2 || rights_[1] != '1') && a->isEnabled()) a->setEnabled(false);
}

void MainFrame::enableFrameItems() {
  QAction* a = action(control::BrowseOperators);
  if (a && !a->isEnabled() && available(control::BrowseOperators)) a->setEnabled(true);
}

void MainFrame::systemMenuState() {
  bool privileged = kvr::login::isPrivileged(appNumber());
  if (QAction* a = action(control::System)) {
    a->setVisible(privileged);
    a->setEnabled(privileged);
  }
}

void MainFrame::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && isActiveWindow() && !shutDown_ && appNumber() != 0) {
    readFrameRights();
    applyFrameRights();
  }
}

// ---- the menu dispatch ----

void MainFrame::accepted(int c) {
  auto& g = run();
  switch (c) {
    case control::SelectDataSet:
      selectDataSet();
      return;
    case control::BrowseOperators:
      kvr::login::operatorBrowse(appNumber(), this);
      return;
    case control::ChangePassword:
      kvr::login::changePassword(appNumber());
      return;
    case control::LogonAgain:
      logonAgain();
      return;
    case control::WhoIsOnNetwork:
      kvr::login::currentlyLoggedIn(this);
      return;
    case control::Exit:
    case control::ToolExit:
      close();
      return;
    case control::PrintSetup:
      printSetup();
      return;
    case control::Tile:
      mdi_->tileSubWindows();
      return;
    case control::Cascade:
      mdi_->cascadeSubWindows();
      return;
    case control::ArrangeIcons:
      arrangeIcons();
      return;
    case control::AutoChecks:
      startUpChecks();
      return;
    default:
      break;
  }
  const MenuItem* item = menuItem(c);
  if (!item || !item->procedure) return;
  ProcedureCall call;
  switch (item->arg) {
    case MenuArg::ClearAnimal:
      call.animal = 0;
      call.herd = 0;
      break;
    case MenuArg::Dispensary:
      autoArgs_[0].clear();
      call.args = {autoArgs_[0]};
      break;
    case MenuArg::Composition:
      autoArgs_[1].clear();
      call.args = {autoArgs_[1]};
      break;
    case MenuArg::Analysis:
      autoArgs_[2].clear();
      call.args = {autoArgs_[2]};
      break;
    case MenuArg::Studbook:
      call.args = {autoArgs_[3]};
      break;
    case MenuArg::NotApplicable2:
      call.args = {"Not Applicable", "Not Applicable"};
      break;
    case MenuArg::None:
      break;
  }
  (void)g;
  startProcedure(item->procedure, std::move(call));
}

QWidget* MainFrame::startProcedure(const std::string& name, ProcedureCall call) {
  auto entry = kvr::procedures().find(name);
  if (!entry || !entry->start) {
    kvr::globalErrors().messageBox(
        "Warning...", "The function " + name + " is not part of this version of the program.", kvr::Icon::Information);
    return nullptr;
  }
  if (!entry->accessItems.empty()) kvr::login::registerAccessItems(name, entry->accessItems);
  if (!kvr::login::allowed(appNumber(), name, 1)) {
    kvr::login::secwinMessage("AccessRestricted");
    return nullptr;
  }
  auto ctx = kvr::db::newContext(name);
  call.appNumber = appNumber();
  QWidget* w = entry->start(*ctx, call);
  if (!w) return nullptr;
  new ContextHolder(std::move(ctx), w);
  // A window of the framework has placed itself in the frame already.
  auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
  if (!sub) sub = mdi_->addSubWindow(w);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->setObjectName(q(name));
  installFocusHighlight(w);
  w->show();
  sub->show();
  return w;
}

void MainFrame::logonAgain() {
  long app = appNumber();
  if (!kvr::login::changeLoginEx(app)) return;
  rightsSkip_ = false;
  readFrameRights();
  if (!rights_.empty() && rights_[0] == '1') {
    enableFrameItems();
    applyFrameRights();
  } else {
    kvr::login::secwinMessage("AccessRestricted");
    QTimer::singleShot(0, this, [this] { close(); });
  }
  refreshSessionDisplay();
  applyFrameRights();
  systemMenuState();
}

void MainFrame::printSetup() {
  if (!printer_) printer_ = std::make_unique<QPrinter>();
  QPageSetupDialog d(printer_.get(), this);
  d.exec();
}

void MainFrame::arrangeIcons() {
  // Minimised windows in a row along the bottom of the client area.
  int x = 0;
  const int h = mdi_->viewport()->height();
  for (QMdiSubWindow* s : mdi_->subWindowList()) {
    if (!s->isMinimized()) continue;
    QSize size = s->size();
    s->move(x, h - size.height());
    x += size.width();
  }
}

// ---- data sets ----

void MainFrame::selectDataSet() {
  int open = 0;
  for (QMdiSubWindow* s : mdi_->subWindowList())
    if (s->isVisible()) ++open;
  if (open > 0) {
    kvr::globalErrors().messageBox("Select Herd/Data Set",
                                   "Close every open window before selecting another Herd/Data Set.\n\n"
                                   "The open windows work on the tables of the data set in use.",
                                   kvr::Icon::Information);
    return;
  }
  timer_->stop();
  closeDataTables();
  bool changed = false;
  try {
    changed = SelectHerdDataset(appNumber(), this, [this](std::string* why) { return openDataTables(why); });
  } catch (...) {
    reopenDataTables();
    timer_->start();
    throw;
  }
  reopenDataTables();
  if (changed) {
    addDefaultRecords(*ctx_, run().folders[1], run().folders[2], true);
    readParameters(*ctx_, true);
  }
  refreshSessionDisplay();
  timer_->start();
}

// ---- start-up checks and timer ----

void MainFrame::startUpChecks() {
  auto& g = run();
  auto& spt = ctx_->access<GDATA03A>();
  spt.clearBuffer();
  if (!kvr::inOrder(spt, -1).first()) return;
  const Date today = kvr::today();
  const Time now = kvr::clockNow();
  if (int days = feedingReminderDays(spt.rec.FMCDATE, spt.rec.FMCINTVAL, today))
    kvr::globalErrors().messageBox("Warning", feedingReminderText(spt.rec.FMCDATE, days), kvr::Icon::Information);
  g.autoCompComp = 1;
  g.autoCompAnal = 1;
  g.autoCompDisp = 1;
  g.autoCompSas = 0;
  // The newest herd composition snapshot.
  Date newest = 0;
  {
    auto& snap = ctx_->access<HDATA03A>();
    snap.clearBuffer();
    if (const auto* s = kvr::inOrder(snap, HDATA03A::COMPDATEHRDNUMBBRDCODEDK).first()) newest = s->COMPDATE;
  }
  if (!herdCompositionDue(spt.rec.HRDCMPFLAG, newest, today)) g.autoCompComp = 0;
  {
    auto& ana = ctx_->access<HDATA11A>();
    ana.clearBuffer();
    const auto* a = kvr::inOrder(ana, HDATA11A::ANADATEHRDNUMBBRDCODEDK).first();
    newest = a ? a->LASTDATE : 0;
  }
  if (!herdBreedAnalysisDue(newest, today)) g.autoCompAnal = 0;
  {
    auto& disp = ctx_->access<GUSER02S>();
    disp.clearBuffer();
    const auto* d = kvr::inOrder(disp, GUSER02S::STOCKDATEDK).first();
    newest = d ? d->STOCKDATE : 0;
  }
  if (!dispensaryHistoryDue(newest, today)) g.autoCompDisp = 0;
  bool members = ctx_->access<GUSER20A>().records() > 0;
  StudbookCheck check = studbookCheck(members, spt.rec.ASINTVAL, spt.rec.LASEXPDATE, spt.rec.ASEXPTIME, today, now);
  switch (check) {
    case StudbookCheck::AskNeverExported:
    case StudbookCheck::AskOverdue:
      if (kvr::globalErrors().messageBox("Warning/Question...", studbookQuestion(check, spt.rec.LASEXPDATE),
                                         kvr::Icon::Exclamation, {"Yes", "No"}, 1) == 1)
        g.autoCompSas = 1;
      break;
    case StudbookCheck::RemindTomorrow:
    case StudbookCheck::RemindToday: {
      kvr::globalErrors().messageBox("Warning/Question...", studbookReminder(check, spt.rec.ASEXPTIME),
                                     kvr::Icon::Exclamation);
      autoArgs_[3].clear();
      spt.rec.LASEXPTIME = 0;
      if (spt.tryUpdate() != Level::Benign)
        GLOBALERRORHANDLER(*ctx_, "Main", check == StudbookCheck::RemindTomorrow ? 3 : 4, 1,
                           spt.errorCode() ? spt.errorCode() : -999, spt.displayName(), spt.errorText(),
                           "Unable to Update System Parameter Record");
      break;
    }
    case StudbookCheck::Nothing:
      break;
  }
}

void MainFrame::startAutomatic(const char* procedure, int argIndex, const std::string& arg, int& dueFlag,
                               int& activeFlag) {
  if (!kvr::procedures().has(procedure)) {
    // Nothing in this version compiles it: not due in this run.
    dueFlag = 0;
    return;
  }
  activeFlag = 1;
  autoArgs_[argIndex] = arg;
  ProcedureCall call;
  call.args = {arg};
  int* due = &dueFlag;
  int* active = &activeFlag;
  call.automaticDone = [due] { *due = 0; };
  QWidget* w = startProcedure(procedure, std::move(call));
  if (w) {
    connect(w, &QObject::destroyed, this, [active] { *active = 0; });
  } else {
    // It ran without a window, or did not start: done for this run.
    *active = 0;
    *due = 0;
  }
}

void MainFrame::timerTick() {
  auto& g = run();
  if (g.terminate == 1) {
    close();
  } else {
    bool idle = !(g.autoCompActive || g.autoAnalActive || g.autoDispActive || g.autoSasActive);
    if (idle && g.autoCompComp == 1) {
      startAutomatic("BrwHerdCompositionSummary", 1, kAutoComp, g.autoCompComp, g.autoCompActive);
    } else if (idle && g.autoCompAnal == 1) {
      startAutomatic("BrwHerdBreedAnalysis", 2, yyyymmdd(kvr::today()), g.autoCompAnal, g.autoAnalActive);
    } else if (idle && g.autoCompDisp == 1) {
      // The stock history browse compiles in its automatic mode; without it
      // the compilation runs by itself.
      startAutomatic(kvr::procedures().has("BrwDispensaryStockHistory") ? "BrwDispensaryStockHistory"
                                                                        : "CmpDispensaryStockHistory",
                     0, kAutoComp, g.autoCompDisp, g.autoDispActive);
    } else if (idle) {
      bool start = g.autoCompSas == 1;
      if (!start) {
        auto& spt = ctx_->access<GDATA03A>();
        spt.clearBuffer();
        if (kvr::inOrder(spt, -1).first()) {
          bool members = ctx_->access<GUSER20A>().records() > 0;
          start = studbookExportDueNow(members, spt.rec.ASINTVAL, spt.rec.LASEXPDATE, spt.rec.ASEXPTIME,
                                       spt.rec.LASEXPTIME, kvr::today(), kvr::clockNow());
        }
      }
      if (start && kvr::procedures().has("ExpAnimalInformationStudbook")) {
        startAutomatic("ExpAnimalInformationStudbook", 3, kAutoExport, g.autoCompSas, g.autoSasActive);
        autoArgs_[3].clear();
      } else if (start) {
        g.autoCompSas = 0;
      }
    }
  }
  if (zones_[4]) zones_[4]->setText(q(ddmmyyyy(kvr::today())));
}

// ---- shut-down ----

void MainFrame::closeEvent(QCloseEvent* e) {
  if (!shutDown_) {
    mdi_->closeAllSubWindows();
    for (QMdiSubWindow* s : mdi_->subWindowList())
      if (s->isVisible()) {
        e->ignore();
        return;
      }
    // A backup that was asked for and not taken up by kvr99 keeps the
    // program open: the operator has been told why.
    if (!offerBackup()) {
      backupOffered_ = false;
      e->ignore();
      return;
    }
    try {
      shutDown();
    } catch (const ProgramHalted&) {
      halted_ = true;
    }
  }
  e->accept();
}

void MainFrame::shutDown() {
  if (shutDown_) return;
  shutDown_ = true;
  timer_->stop();
  auto& g = run();
  // 1. Serial ports left open.
  const int ports[3][2] = {{g.hftOpen, g.hftPort}, {g.lftOpen, g.lftPort}, {g.sclOpen, g.sclPort}};
  for (const auto& p : ports) {
    if (p[0] != 1 || !g.closePort) continue;
    int rc = g.closePort(p[1]);
    if (rc != 0 && g.showPortError) g.showPortError(rc);
  }
  // 2. Backup reminder (asked already when the frame was closed).
  if (!backupOffered_) offerBackup();
  // 3. Logout.
  for (long app : g.appNumQueue)
    if (app) kvr::login::logout(app);
  g.appNumQueue.clear();
  // 5. The run's log record and the frame's tables.
  if (tablesOpened_) {
    try {
      removeRunRegistration(*ctx_, run_.number);
    } catch (const ProgramHalted&) {
      halted_ = true;
    }
    for (const TableDef* def : {&GDATA00B::def(), &GDATA03A::def(), &GDATA03B::def(), &GUSER02S::def(),
                                &GUSER12A::def(), &HDATA11A::def(), &SDATA02A::def()})
      ctx_->relate(*def).close();
    for (const TableDef* def : {&GUSER20A::def(), &HDATA03A::def(), &GDATA00A::def()}) ctx_->file(*def).close();
  }
  // 6. The window's place.
  if (windowOpened_) savePosition();
  // 7. The run's work tables.
  removeRunWorkTables(run_);
  // 8.
  ctx_->procedure = previousProcedure_;
}

bool MainFrame::offerBackup() {
  backupOffered_ = true;
  auto& g = run();
  if (g.terminate != 0 || !tablesOpened_ || halted_) return true;
  try {
    auto& spt = ctx_->access<GDATA03A>();
    spt.clearBuffer();
    if (!kvr::inOrder(spt, -1).first()) return true;
    int days = backupReminderDays(spt.rec.BUPDATE, spt.rec.BUPINTVAL, kvr::today());
    if (!days) return true;
    int answer = kvr::globalErrors().messageBox("Warning/Question", backupQuestion(spt.rec.BUPDATE, days),
                                                kvr::Icon::Information, {"Yes", "No"}, 1);
    if (answer != 1) return true;
    const std::string backup = companionProgram("kvr99").string();
    if (!exists(backup)) {
      kvr::globalErrors().messageBox("",
                                     "The Program (kvr99) to Backup the Data Tables\ndoes not exists in the "
                                     "program Folder:\n" +
                                         companionFolder().string(),
                                     kvr::Icon::None);
      return true;
    }
    if (kvr::login::loggedOn().size() >= 2) {
      kvr::globalErrors().messageBox("Warning",
                                     "There is Other Network Users of the Program\n\n  They must First Exit the "
                                     "Program before the\nBackup function can be Executed successfully.",
                                     kvr::Icon::Information);
      return true;
    }
    HandOver r = startAndHandOver(backup, {g.referenceSwitch(false), "/FCXJUPBL"});
    if (r.accepted) return true;
    kvr::globalErrors().messageBox("Warning", handOverFailure(r, "Backup"), kvr::Icon::Information);
    return false;
  } catch (const ProgramHalted&) {
    halted_ = true;
    return true;
  }
}

void MainFrame::restorePosition() {
  kvr::ui::restoreGeometry(this, "Main");
}

void MainFrame::savePosition() {
  kvr::ui::saveGeometry(this, "Main");
}

}  // namespace kvr::app
