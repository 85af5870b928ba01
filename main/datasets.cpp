#include "main/datasets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QFormLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <filesystem>

#include "common/errorhandler.h"
#include "common/utilities.h"
#include "core/errors.h"
#include "core/inifile.h"
#include "core/text.h"
#include "kvr01.h"
#include "login/login.h"
#include "main/companions.h"
#include "main/folders.h"
#include "main/globals.h"
#include "main/startup.h"
#include "table/environment.h"
#include "tables/GDATA00A.h"
#include "tables/SDATA02A.h"
#include "ui/window.h"

namespace kvr::app {

namespace fs = std::filesystem;
using kvr::db::GDATA00A;
using kvr::db::SDATA02A;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

const char* kReferenceLabels[38] = {
    "GUSER01A", "GUSER02A", "GUSER02B", "GUSER02C", "GUSER02L", "GUSER02S", "GUSER02T", "GUSER03A",
    "GUSER04A", "GUSER05A", "GUSER06A", "GUSER06B", "GUSER07A", "GUSER07B", "GUSER08A", "GUSER08B",
    "GUSER09A", "GUSER10A", "GUSER11A", "GUSER12A", "GUSER12B", "GUSER13A", "GUSER14A", "GUSER14B",
    "GUSER15A", "GUSER15B", "GUSER16A", "GUSER16B", "GUSER16C", "GUSER16D", "GUSER16E", "GUSER17A",
    "GUSER17B", "GUSER17C", "GUSER18A", "GUSER19A", "GUSER19B", "GUSER20A"};

bool exists(const std::string& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

void warn(const std::string& title, const std::string& text) {
  kvr::globalErrors().messageBox(title, text, kvr::Icon::Information);
}

// A window of its own opens in the middle of the window it was called from
// (a place kept from an earlier use is restored after this).
void centreOnParent(QWidget* w) {
  QWidget* parent = w->parentWidget();
  if (!parent) return;
  w->adjustSize();
  QRect area = parent->window()->frameGeometry();
  QRect r = w->frameGeometry();
  r.moveCenter(area.center());
  w->move(r.topLeft());
}

std::string programIni() { return programIniPath(kvr::app::run().folders[1], workstationFolder()).string(); }

// The date of the running program's file and its time, as dd/mm/yyyy hh:mm.
std::string programStamp() {
  Date d = 0;
  Time t = 0;
  programFileStamp(d, t);
  return ddmmyyyy(d) + " " + hhmm(t);
}

}  // namespace

std::string selectAccessItems() { return "Access|InsertBtn|EditBtn" + std::string(248, '|'); }

void setReferenceNames(const std::string& folder) {
  auto& env = Environment::instance();
  env.setReferenceFolder(folder);
  for (int i = 0; i < 38; ++i) env.setFileName(Placement::Reference, i + 1, joinPath(folder, kReferenceLabels[i]));
}

void registerDefaultDataSet(Context& ctx, const std::string& description, const std::string& folder) {
  auto& sets = ctx.access<GDATA00A>();
  if (!sets.isOpen() || sets.records() > 0) return;
  if (!kvr::String<64>::fits(folder) || !kvr::String<25>::fits(description)) return;
  sets.primeRecord();
  sets.rec.DSNAME.setUtf8(description);
  sets.rec.DSDIRECTORY.setUtf8(folder);
  if (sets.tryInsert() != Level::Benign)
    kvr::common::GLOBALERRORHANDLER(ctx, "Main", 28, 1, sets.errorCode() ? sets.errorCode() : -999,
                                    sets.displayName(), sets.errorText(), "Unable to Add Data Set Record");
}

// ---- preparing and applying a data set ----

bool PrepareDataFolder(std::string& chosen) {
  const std::string program = kvr::app::run().folders[1];
  if (isNetworkFolder(program)) {
    // Beside the program folder: its parent, then the chosen folder's name.
    std::string c = chosen;
    while (c.size() > 1 && c.back() == '/') c.pop_back();
    auto ps = program.rfind('/');
    auto cs = c.rfind('/');
    if (ps == std::string::npos || cs == std::string::npos || (ps == 0 && program.size() == 1)) {
      kvr::globalErrors().messageBox("Warning...", "Unable to Generate the Selected Server Folder Name",
                                     kvr::Icon::Information);
      return false;
    }
    std::string tail = c.substr(cs);
    if (tail.size() > 115) tail = tail.substr(0, 115);
    chosen = program.substr(0, ps) + tail;
  }
  if (chosen.size() > kMaxStoredPath) {
    warn("Warning...", "The folder\n" + chosen + "\nis longer than " + std::to_string(kMaxStoredPath) +
                           " characters and cannot be used.");
    return false;
  }
  if (!fs::is_directory(chosen)) {
    int answer = kvr::globalErrors().messageBox(
        "Warning/Question...", "The Folder:\n" + chosen + "\nDo not Exist... Do you wish to create the Folder?",
        kvr::Icon::Exclamation, {"Yes", "No"}, 1);
    if (answer != 1) return false;
    if (kvr::common::CREATENEWFOLDER(chosen) != 1) return false;
  }
  return true;
}

namespace {

// Whether the folder holds tables already (a data set that was in use).
bool holdsTables(const std::string& folder, bool referenceInDataFolder) {
  std::error_code ec;
  if (fs::exists(fs::path(folder) / Environment::databaseFileName(Placement::Data, false), ec)) return true;
  return referenceInDataFolder &&
         fs::exists(fs::path(folder) / Environment::databaseFileName(Placement::Reference, false), ec);
}

}  // namespace

UpgradeResult upgradeDataFolder(const std::string& folder, const std::string& description,
                                const std::string& referenceSwitch, kvr::IniFile& dataIni) {
  auto& g = kvr::app::run();
  UpgradeResult r;
  const std::string version = kvr::rtrim(dataIni.getString("SYSTEM", "Version", ""));
  if (version.substr(0, 20) == g.version.substr(0, 20)) return r;
  const std::string stamp = programStamp();
  if (holdsTables(folder, g.referenceInDataFolder())) {
    const std::string upgrade = companionProgram("kvr00").string();
    if (!exists(upgrade)) {
      r.ok = false;
      r.problem = "The Program (kvr00) to Upgrade the Data Tables\ndoes not exists in the program Folder:\n" +
                  companionFolder().string();
      return r;
    }
    // The companions work on this folder, whichever data set is in use.
    setCompanionDataFolder(folder);
    auto failed = [&](const std::string& what, const CompanionResult& c) {
      setCompanionDataFolder({});
      r.ok = false;
      r.problem = what + " " + c.describe();
      r.excerpt = c.excerpt();
      return r;
    };
    CompanionResult u = runAndWait(upgrade, {referenceSwitch}, "File Manager... - " + folder,
                                   "Table Structures will now be updated...", description);
    if (!u.ok()) return failed("The Program (kvr00) to Upgrade the Data Tables", u);
    // The one-off data upgrades, once for each build of the program.
    const std::string stored = dataIni.getString("PROGRAM", "Date", "");
    const bool sameBuild = stored.find(stamp) != std::string::npos && stored.find(g.version) != std::string::npos;
    const std::string utility = companionProgram("kvru").string();
    if (!sameBuild && exists(utility)) {
      CompanionResult d = runAndWait(utility, {referenceSwitch});
      if (!d.ok()) return failed("The Program (kvru) to Upgrade the Data", d);
    }
    setCompanionDataFolder({});
  }
  // Recorded only once the folder's tables are at the program's structures.
  dataIni.set("PROGRAM", "Date", stamp + " - " + g.version);
  dataIni.set("SYSTEM", "Version", g.version);
  r.changed = true;
  return r;
}

bool ApplyDataSet(std::uint16_t number, const std::string& description, const std::string& folder,
                  const DataSetOpener& reopen) {
  auto& g = kvr::app::run();
  auto& env = Environment::instance();
  const std::string program = g.folders[1];
  const std::string dataIniFile = dataIniPath(folder);
  auto refuse = [&](const std::string& text) {
    warn("Warning...", text + "\nThe Herd/Data Set was not changed.");
    return false;
  };
  std::string why;
  // The folder's settings; a new data folder gets them (written once the
  // data set is open) with a version that makes the upgrade run.
  kvr::IniFile dataIni;
  const bool newFolder = !exists(dataIniFile);
  if (newFolder) {
    dataIni.set("PROGRAM", "ProgPath", program);
    dataIni.set("PROGRAM", "Herd", description);
    dataIni.set("SYSTEM", "Version", "V0.0");
  } else if (!dataIni.load(dataIniFile, &why)) {
    return refuse("Unable to read the settings file " + dataIniFile + ":\n" + why);
  }
  UpgradeResult u = upgradeDataFolder(folder, description, g.referenceSwitch(true), dataIni);
  if (!u.ok) return refuse(u.problem + "." + u.excerpt);

  // The placements change; every context attaches the new databases when it
  // next reaches a table. The data set must open before anything is written.
  const std::string oldData = env.dataFolder();
  const std::string oldReference = env.referenceFolder();
  auto placeOn = [&](const std::string& data, const std::string& reference) {
    env.setDataFolder(data);
    setReferenceNames(reference);
  };
  auto fallBack = [&](const std::string& text) {
    placeOn(oldData, oldReference);
    std::string again;
    if (reopen && !reopen(&again))
      kvr::common::GLOBALERRORHANDLER(*kvr::db::newContext("SelectHerdDataset"), "SelectHerdDataset", 2, 1, -999,
                                      oldData, again, "Unable to Access the Selected Data Folder");
    return refuse(text);
  };
  placeOn(folder, g.referenceInDataFolder() ? folder : program);
  {
    auto probe = kvr::db::newContext("SelectHerdDataset");
    auto& parameters = probe->access<SDATA02A>();
    if (parameters.open() != Level::Benign)
      return fallBack("The data set in\n" + folder + "\ncannot be opened:\n" + parameters.errorText());
    parameters.close();
  }
  if (reopen && !reopen(&why)) return fallBack("The data set in\n" + folder + "\ncannot be opened:\n" + why);

  // Open: now the settings follow.
  if ((newFolder || u.changed) && !dataIni.saveAs(dataIniFile, &why))
    return fallBack("Unable to write the settings file " + dataIniFile + ":\n" + why);
  // KVR_PRG.INI names the data set in use.
  const std::string prgFile = programIni();
  kvr::IniFile prg;
  prg.load(prgFile);
  prg.set("DATASET", "Herd", description);
  prg.set("DATASET", "DataPath", folder);
  prg.set("DATASET", "LastUsed", std::to_string(number));
  if (!prg.saveAs(prgFile, &why)) return fallBack("Unable to write the settings file " + prgFile + ":\n" + why);
  g.folders[2] = folder;
  g.folders[3] = description;
  g.folders[4] = description + " - " + folder;
  return true;
}

// ---- the form ----

namespace {

class DataSetForm : public kvr::ui::Window {
 public:
  DataSetForm(Context& ctx, QWidget* parent) : Window(ctx, "EditDataSets", parent) {
    auto* v = new QVBoxLayout(this);
    auto* tabs = new QTabWidget;
    auto* general = new QWidget;
    auto* f = new QFormLayout(general);
    name_ = new QLineEdit;
    name_->setObjectName("DSNAME");
    folder_ = new QLineEdit;
    folder_->setObjectName("DSDIRECTORY");
    // Wide enough for the whole folder (64 characters).
    folder_->setMinimumWidth(folder_->fontMetrics().horizontalAdvance(QString(64, QChar('x'))) + 16);
    f->addRow("Data Set Name .:", name_);
    f->addRow("Data Set Folder .:", folder_);
    tabs->addTab(general, "General");
    v->addWidget(tabs);
    auto* h = new QHBoxLayout;
    auto* ok = new QPushButton("OK");
    ok->setObjectName("ok");
    auto* cancel = new QPushButton("Cancel");
    cancel->setObjectName("cancel");
    h->addStretch();
    h->addWidget(ok);
    h->addWidget(cancel);
    v->addLayout(h);
    connect(ok, &QPushButton::clicked, this, [this] { save(); });
    connect(cancel, &QPushButton::clicked, this, [this] { finish(kvr::ui::RequestCancelled); });
  }

 protected:
  bool opening() override {
    auto& sets = context().access<GDATA00A>();
    if (sets.open() != Level::Benign) return false;
    opened_ = true;
    switch (request()) {
      case kvr::ui::ViewRecord:
        setWindowTitle("View Record");
        name_->setReadOnly(true);
        folder_->setReadOnly(true);
        break;
      case kvr::ui::InsertRecord:
        setWindowTitle("Add a new Data Set Record");
        sets.primeRecord();
        folder_->setText(q(joinPath(kvr::app::run().folders[1], "DATA")));
        break;
      case kvr::ui::ChangeRecord:
        setWindowTitle("Edit the Data Set Record");
        folder_->setReadOnly(true);
        folder_->setStyleSheet("background-color: #00FFFF;");
        break;
      default:
        kvr::globalErrors().messageBox("Update the Data Set/Folder Information",
                                       "This form cannot be used to delete a record.", kvr::Icon::Exclamation);
        return false;
    }
    if (request() != kvr::ui::InsertRecord) {
      name_->setText(q(sets.rec.DSNAME.utf8()));
      folder_->setText(q(sets.rec.DSDIRECTORY.utf8()));
    }
    centreOnParent(this);
    return true;
  }
  bool closing(int) override {
    if (opened_) context().access<GDATA00A>().close();
    opened_ = false;
    return true;
  }

 private:
  void problem(const std::string& text) {
    kvr::globalErrors().messageBox("Update the Data Set/Folder Information", text, kvr::Icon::Exclamation);
  }
  void save() {
    if (request() == kvr::ui::ViewRecord) return finish(kvr::ui::RequestCompleted);
    auto& sets = context().access<GDATA00A>();
    std::string name = name_->text().trimmed().toStdString();
    std::string folder = folder_->text().trimmed().toStdString();
    if (name.empty()) return problem("Enter the Data Set Name.");
    kvr::String<25> n;
    if (!n.setUtf8(name)) return problem("The Data Set Name is longer than 25 characters (or holds a character that cannot be stored).");
    if (request() == kvr::ui::InsertRecord) {
      if (folder.empty()) return problem("Enter the Data Set Folder.");
      if (folder.front() != '/') folder = joinPath(kvr::app::run().folders[1], folder);
      while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
      kvr::String<64> d;
      if (!d.setUtf8(folder)) return problem("The Data Set Folder\n" + folder + "\nis longer than 64 characters (or holds a character that cannot be stored).");
      // One folder holds one data set.
      auto saved = sets.save();
      sets.clearBuffer();
      sets.rec.DSDIRECTORY = d;
      sets.setRange(GDATA00A::DSDIRECTORYK, 1);
      bool used = sets.next() == Level::Benign;
      std::string usedBy = used ? sets.rec.DSNAME.utf8() : std::string();
      sets.restore(saved);
      if (used) return problem("The folder " + folder + " is the folder of the data set " + usedBy + " already.");
      sets.primeRecord();
      sets.rec.DSNAME = n;
      sets.rec.DSDIRECTORY = d;
      if (sets.insert() != Level::Benign) return;
    } else {
      sets.rec.DSNAME = n;
      if (sets.update() != Level::Benign) return;
    }
    finish(kvr::ui::RequestCompleted);
  }

  QLineEdit* name_;
  QLineEdit* folder_;
  bool opened_ = false;
};

// ---- the browse ----

class DataSetBrowse : public kvr::ui::Window {
 public:
  DataSetBrowse(Context& ctx, long app, QWidget* parent, const DataSetOpener& reopen)
      : Window(ctx, "SelectHerdDataset", parent), app_(app), reopen_(reopen) {
    setWindowTitle("Browse the Data Sets/Folder Information");
    setAccessItems({"InsertBtn", "EditBtn"});
    auto* v = new QVBoxLayout(this);
    auto* sheet = new QTabWidget;
    sheet->setObjectName("sheet");
    list_ = new QTableWidget(0, 2);
    list_->setObjectName("list");
    list_->setHorizontalHeaderLabels({"Data Set Name", "Folder Path Name"});
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->verticalHeader()->hide();
    list_->setColumnWidth(0, 200);
    list_->installEventFilter(this);
    sheet->addTab(list_, "Set Name");
    v->addWidget(sheet);
    auto* h = new QHBoxLayout;
    select_ = new QPushButton("&Select");
    select_->setObjectName("select");
    insert_ = new QPushButton("Insert");
    insert_->setObjectName("insert");
    edit_ = new QPushButton("Edit");
    edit_->setObjectName("edit");
    auto* del = new QPushButton("Delete");
    del->setObjectName("delete");
    del->hide();
    del->setEnabled(false);
    auto* close = new QPushButton("  Close");
    close->setObjectName("close");
    for (auto* b : {select_, insert_, edit_, del}) h->addWidget(b);
    h->addStretch();
    h->addWidget(close);
    v->addLayout(h);
    guard(insert_, 2, [this] { callForm(kvr::ui::InsertRecord); });
    guard(edit_, 3, [this] { callForm(kvr::ui::ChangeRecord); });
    connect(select_, &QPushButton::clicked, this, [this] { selectRow(); });
    connect(close, &QPushButton::clicked, this, [this] { finish(kvr::ui::RequestCancelled); });
    connect(list_, &QTableWidget::cellDoubleClicked, this, [this] {
      if (supervisor() && allowed(3, true)) callForm(kvr::ui::ChangeRecord);
    });
    resize(640, 380);
  }

  bool selected() const { return selected_; }

 protected:
  bool opening() override {
    if (context().relate(GDATA00A::def()).open() != Level::Benign) return false;
    opened_ = true;
    refresh();
    applyLevel();
    centreOnParent(this);
    return true;
  }
  void rightsRead() override { applyLevel(); }
  bool closing(int) override {
    if (opened_) context().relate(GDATA00A::def()).close();
    opened_ = false;
    return true;
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == list_ && e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Delete) return true;
      if (k->key() == Qt::Key_Insert) {
        if (supervisor() && allowed(2, true)) callForm(kvr::ui::InsertRecord);
        return true;
      }
      if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        selectRow();
        return true;
      }
    }
    return Window::eventFilter(o, e);
  }

 private:
  bool supervisor() const { return kvr::login::currentLevel(app_) == kvr::login::kSupervisorLevel; }
  void applyLevel() {
    // Data sets are added by supervisors only.
    if (!supervisor()) insert_->hide();
  }
  void refresh(std::uint16_t keep = 0) {
    auto& sets = context().access<GDATA00A>();
    rows_.clear();
    list_->setRowCount(0);
    sets.clearBuffer();
    sets.set(GDATA00A::DSNAMEK);
    int current = 0;
    while (sets.next() == Level::Benign) {
      int r = list_->rowCount();
      list_->insertRow(r);
      list_->setItem(r, 0, new QTableWidgetItem(q(sets.rec.DSNAME.utf8())));
      list_->setItem(r, 1, new QTableWidgetItem(q(sets.rec.DSDIRECTORY.utf8())));
      rows_.push_back(sets.rec.DSNUMBER);
      if (keep && sets.rec.DSNUMBER == keep) current = r;
    }
    if (list_->rowCount() > 0) list_->selectRow(current);
  }
  bool loadRow() {
    int r = list_->currentRow();
    if (r < 0 || r >= static_cast<int>(rows_.size())) return false;
    auto& sets = context().access<GDATA00A>();
    sets.clearBuffer();
    sets.rec.DSNUMBER = rows_[static_cast<std::size_t>(r)];
    return sets.tryFetch(GDATA00A::DSNUMBERK) == Level::Benign;
  }
  void callForm(int request) {
    if (request == kvr::ui::ChangeRecord && !loadRow()) return;
    context().globalRequest = request;
    DataSetForm form(context(), this);
    int response = form.run();
    if (response == kvr::ui::RequestCompleted) refresh(context().access<GDATA00A>().rec.DSNUMBER);
  }
  void selectRow() {
    if (!loadRow()) return;
    auto& sets = context().access<GDATA00A>();
    std::uint16_t number = sets.rec.DSNUMBER;
    std::string description = sets.rec.DSNAME.utf8();
    std::string folder = sets.rec.DSDIRECTORY.utf8();
    if (PrepareDataFolder(folder) && ApplyDataSet(number, description, folder, reopen_)) selected_ = true;
    finish(selected_ ? kvr::ui::RequestCompleted : kvr::ui::RequestCancelled);
  }

  long app_;
  DataSetOpener reopen_;
  QTableWidget* list_;
  QPushButton *select_, *insert_, *edit_;
  std::vector<std::uint16_t> rows_;
  bool opened_ = false;
  bool selected_ = false;
};

}  // namespace

int EditDataSets(Context& ctx, QWidget* parent) {
  DataSetForm form(ctx, parent);
  return form.run();
}

bool SelectHerdDataset(long app, QWidget* parent, const DataSetOpener& reopen) {
  auto ctx = kvr::db::newContext("SelectHerdDataset");
  ctx->globalRequest = kvr::ui::SelectRecord;
  DataSetBrowse browse(*ctx, app, parent, reopen);
  browse.run();
  return browse.selected();
}

}  // namespace kvr::app
