#include "main/datasets.h"

#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <filesystem>

#include "common/errorhandler.h"
#include "common/utilities.h"
#include "core/errors.h"
#include "core/inifile.h"
#include "core/text.h"
#include "kvr01.h"
#include "login/login.h"
#include "main/companions.h"
#include "maintenance/startup/folders.h"
#include "maintenance/startup/placement.h"
#include "main/globals.h"
#include "main/startup.h"
#include "register.h"
#include "table/environment.h"
#include "tables/GDATA00A.h"
#include "tables/SDATA02A.h"
#include "ui/browse.h"
#include "ui/declare.h"
#include "ui/formdecl.h"

namespace kvr::app {

namespace fs = std::filesystem;
using kvr::db::GDATA00A;
using kvr::db::SDATA02A;

namespace {

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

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

std::string programIni() {
  return programIniPath(kvr::app::run().folders[1], workstationFolder()).string();
}

// The date of the running program's file and its time, as dd/mm/yyyy hh:mm.
std::string programStamp() {
  Date d = 0;
  Time t = 0;
  programFileStamp(d, t);
  return ddmmyyyy(d) + " " + hhmm(t);
}

}  // namespace

std::string selectAccessItems() {
  return "Access|InsertBtn|EditBtn" + std::string(248, '|');
}

void registerDefaultDataSet(Context& ctx, const std::string& description, const std::string& folder) {
  auto& sets = ctx.access<GDATA00A>();
  if (!sets.isOpen() || sets.records() > 0) return;
  if (!kvr::String<64>::fits(folder) || !kvr::String<25>::fits(description)) return;
  sets.primeRecord();
  sets.rec.DSNAME.setUtf8(description);
  sets.rec.DSDIRECTORY.setUtf8(folder);
  if (sets.tryInsert() != Level::Benign)
    kvr::common::GLOBALERRORHANDLER(ctx, "Main", 28, 1, sets.errorCode() ? sets.errorCode() : -999, sets.displayName(),
                                    sets.errorText(), "Unable to Add Data Set Record");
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

// The data set's database files compared with the register of this build:
// the first table of a newer program, and the first table at another layout
// (a table missing from a file is not one: it is made when first opened).
struct SchemaFindings {
  std::string newer, differs;
};
SchemaFindings compareWithRegister(const std::string& folder, bool referenceInDataFolder) {
  const std::string program = kvr::app::run().folders[1];
  struct File {
    std::string folder;
    Placement placement;
    bool owner;
  };
  const File files[] = {{folder, Placement::Data, false},
                        {referenceInDataFolder ? folder : program, Placement::Reference, false},
                        {program, Placement::General, false},
                        {program, Placement::General, true}};
  SchemaFindings out;
  std::error_code ec;
  for (const File& f : files) {
    const fs::path path = fs::path(f.folder) / Environment::databaseFileName(f.placement, f.owner);
    if (!fs::exists(path, ec)) continue;
    kvr::upgrade::FileCheck c = kvr::db::checkAgainstRegister(path.string(), f.placement, f.owner);
    // A file that cannot be read is told when the data set is opened.
    if (!c.readable) continue;
    if (!c.refusals.empty() && out.newer.empty())
      out.newer = path.string() + ", " + c.refusals[0].table + ": " + c.refusals[0].reason;
    for (auto& d : c.differences)
      if (d.reason != "missing" && out.differs.empty()) out.differs = path.string() + ", " + d.table + ": " + d.reason;
  }
  return out;
}

}  // namespace

UpgradeResult upgradeDataFolder(const std::string& folder, const std::string& description,
                                const std::string& referenceSwitch, kvr::IniFile& dataIni) {
  auto& g = kvr::app::run();
  UpgradeResult r;
  const std::string version = kvr::rtrim(dataIni.getString("SYSTEM", "Version", ""));
  // The recorded version is believed only when the files agree with it.
  const SchemaFindings before = compareWithRegister(folder, g.referenceInDataFolder());
  if (!before.newer.empty()) {
    r.ok = false;
    r.problem = "The tables were written by a newer version of the program:\n" + before.newer;
    return r;
  }
  if (version.substr(0, 20) == g.version.substr(0, 20) && before.differs.empty()) return r;
  const std::string stamp = programStamp();
  if (holdsTables(folder, g.referenceInDataFolder()) || !before.differs.empty()) {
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
    // Its exit status alone is not taken for the work: the files must now be
    // at this program's structures.
    const SchemaFindings after = compareWithRegister(folder, g.referenceInDataFolder());
    if (!after.newer.empty() || !after.differs.empty()) {
      setCompanionDataFolder({});
      r.ok = false;
      r.problem =
          "The Program (kvr00) to Upgrade the Data Tables ended without bringing the tables to this "
          "program's structures:\n" +
          (after.newer.empty() ? after.differs : after.newer);
      return r;
    }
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

// ---- the form and the browse ----

namespace {

using kvr::ui::DeclaredForm;

const QString kFormTitle = "Update the Data Set/Folder Information";

bool dataSetChecks(DeclaredForm& f);

const kvr::ui::FormDecl kDataSetForm{
    .procedure = "EditDataSets",
    .table = &GDATA00A::def(),
    .titles = {.insert = "Add a new Data Set Record", .change = "Edit the Data Set Record"},
    .onDelete = kvr::ui::FormDecl::Delete::Refuse,
    .refusalTitle = kFormTitle,
    .refusal = "This form cannot be used to delete a record.",
    .tabs = {"General"},
    .entries = {kvr::ui::entry("Data Set Name .:", GDATA00A::F_DSNAME).named("DSNAME"),
                kvr::ui::entry("Data Set Folder .:", GDATA00A::F_DSDIRECTORY)
                    .named("DSDIRECTORY")
                    .readOnlyWhen(kvr::ui::readOnlyIn({kvr::ui::ChangeRecord}))},
    // A new data set's folder: "DATA" in the program folder.
    .prime =
        [](DeclaredForm& f) {
          f.context().access<GDATA00A>().rec.DSDIRECTORY.setUtf8(joinPath(kvr::app::run().folders[1], "DATA"));
        },
    .ok = {dataSetChecks},
};

class DataSetForm : public DeclaredForm {
 public:
  DataSetForm(Context& ctx, const kvr::ui::FormDecl& decl, QWidget* parent) : DeclaredForm(ctx, decl, parent) {
    okButton()->setText("OK");
    okButton()->setObjectName("ok");
    cancelButton()->setObjectName("cancel");
    QWidget* folder = entry("DSDIRECTORY")->control();
    // Wide enough for the whole folder (64 characters).
    folder->setMinimumWidth(folder->fontMetrics().horizontalAdvance(QString(64, QChar('x'))) + 16);
    // The keyboard goes from the sheet's tab through the name and the folder
    // to OK and Cancel.
    for (QPushButton* b : {okButton(), cancelButton()}) b->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(tabs()->tabBar(), entry("DSNAME")->control());
    setTabOrder(entry("DSNAME")->control(), folder);
    setTabOrder(folder, okButton());
    setTabOrder(okButton(), cancelButton());
  }

 protected:
  bool opening() override {
    if (!DeclaredForm::opening()) return false;
    centreOnParent(this);
    return true;
  }
  void opened() override { tabs()->tabBar()->setFocus(); }
};

bool dataSetChecks(DeclaredForm& f) {
  auto problem = [](const std::string& text) {
    kvr::globalErrors().messageBox(kFormTitle.toStdString(), text, kvr::Icon::Exclamation);
    return false;
  };
  auto& sets = f.context().access<GDATA00A>();
  std::string name = f.entry("DSNAME")->text().trimmed().toStdString();
  std::string folder = f.entry("DSDIRECTORY")->text().trimmed().toStdString();
  if (name.empty()) return problem("Enter the Data Set Name.");
  kvr::String<25> n;
  if (!n.setUtf8(name))
    return problem("The Data Set Name is longer than 25 characters (or holds a character that cannot be stored).");
  if (f.request() == kvr::ui::InsertRecord) {
    if (folder.empty()) return problem("Enter the Data Set Folder.");
    if (folder.front() != '/') folder = joinPath(kvr::app::run().folders[1], folder);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    kvr::String<64> d;
    if (!d.setUtf8(folder))
      return problem("The Data Set Folder\n" + folder +
                     "\nis longer than 64 characters (or holds a character that cannot be stored).");
    // One folder holds one data set.
    auto saved = sets.save();
    sets.clearBuffer();
    sets.rec.DSDIRECTORY = d;
    sets.setRange(GDATA00A::DSDIRECTORYK, 1);
    bool used = sets.next() == Level::Benign;
    std::string usedBy = used ? sets.rec.DSNAME.utf8() : std::string();
    sets.restore(saved);
    if (used) return problem("The folder " + folder + " is the folder of the data set " + usedBy + " already.");
    sets.rec.DSDIRECTORY = d;
  }
  sets.rec.DSNAME = n;
  return true;
}

const kvr::ui::BrowseDecl kDataSets{
    .procedure = "SelectHerdDataset",
    .table = &GDATA00A::def(),
    .title = "Browse the Data Sets/Folder Information",
    .tabs = {{"Set Name", GDATA00A::DSNAMEK}},
    .columns = {{"Data Set Name", GDATA00A::F_DSNAME}, {"Folder Path Name", GDATA00A::F_DSDIRECTORY}},
    .headingSort = false,
    .form = &kDataSetForm,
};

class DataSetBrowse : public kvr::ui::Browse {
 public:
  DataSetBrowse(Context& ctx, long app, QWidget* parent)
      : Browse(ctx, kDataSets.procedure, *kDataSets.table, parent), app_(app) {
    kvr::ui::declare(*this, kDataSets);
    setForm([this](Context& c) { return kvr::ui::openForm<DataSetForm>(c, kDataSetForm, c.globalRequest, this); });
    setAccessItems({"InsertBtn", "EditBtn"});
    setRequestItems(2, 3, 0);
    // Close answers as a cancelled selection.
    setButtons(SelectButton | InsertButton | ChangeButton | CancelButton);
    tabs().setObjectName("sheet");
    list().setObjectName("list");
    struct Named {
      QPushButton* button;
      const char* text;
      const char* name;
    };
    for (auto [b, text, name] : {Named{selectButton(), "&Select", "select"}, Named{insertButton(), "Insert", "insert"},
                                 Named{changeButton(), "Edit", "edit"}, Named{cancelButton(), "  Close", "close"}}) {
      b->setText(text);
      b->setObjectName(name);
    }
    resize(640, 380);
  }

 protected:
  bool opening() override {
    if (!Browse::opening()) return false;
    applyLevel();
    centreOnParent(this);
    return true;
  }
  void opened() override {
    Browse::opened();
    // The focus starts on the sheet's tab; Tab reaches the list.
    setTabOrder(tabs().tabBar(), &list());
    tabs().tabBar()->setFocus();
  }
  void rightsRead() override { applyLevel(); }
  // A double-click changes the data set (supervisors only), it never selects.
  void rowActivated(int) override {
    if (supervisor() && allowed(3, true)) ask(kvr::ui::ChangeRecord);
  }

 private:
  bool supervisor() const { return kvr::login::currentLevel(app_) == kvr::login::kSupervisorLevel; }
  // Data sets are added by supervisors only.
  void applyLevel() {
    if (!supervisor()) insertButton()->hide();
  }

  long app_;
};

}  // namespace

int EditDataSets(Context& ctx, QWidget* parent) {
  return kvr::ui::openForm<DataSetForm>(ctx, kDataSetForm, ctx.globalRequest, parent);
}

bool SelectHerdDataset(long app, QWidget* parent, const DataSetOpener& reopen) {
  auto ctx = kvr::db::newContext("SelectHerdDataset");
  ctx->globalRequest = kvr::ui::SelectRecord;
  DataSetBrowse browse(*ctx, app, parent);
  if (browse.run() != kvr::ui::RequestCompleted) return false;
  auto& sets = ctx->access<GDATA00A>();
  std::string folder = sets.rec.DSDIRECTORY.utf8();
  return PrepareDataFolder(folder) && ApplyDataSet(sets.rec.DSNUMBER, sets.rec.DSNAME.utf8(), folder, reopen);
}

}  // namespace kvr::app
