// The windows of the backup and restore program: the backup of every data
// set, the restore of the data set in use and the removal of old archives.
#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <set>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "common/utilities.h"
#include "core/errors.h"
#include "core/picture.h"
#include "core/text.h"
#include "login/dialogs.h"
#include "login/login.h"
#include "maintenance/backup/session.h"
#include "maintenance/startup/runlog.h"
#include "table/range.h"
#include "tables/GDATA00A.h"
#include "tables/GDATA00B.h"
#include "tables/GDATA03A.h"
#include "ui/dialog.h"
#include "ui/progress.h"

namespace kvr::backup {

namespace fs = std::filesystem;
using kvr::db::GDATA00A;
using kvr::db::GDATA00B;
using kvr::db::GDATA03A;

namespace {

ArchiveChooser chooser;

int question(const std::string& title, const std::string& text, kvr::Icon icon) {
  return kvr::globalErrors().messageBox(title, text, icon, {"Yes", "No"}, 1);
}
void inform(const std::string& title, const std::string& text, kvr::Icon icon = kvr::Icon::Information) {
  kvr::globalErrors().messageBox(title, text, icon);
}
std::string trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(' ') - a + 1);
}
std::string upperCase(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
bool isFolder(const std::string& f) {
  std::error_code ec;
  return !f.empty() && fs::is_directory(f, ec);
}

// The option groups of the method, the volume size and the user type, bound
// to the run's options; disabled while the command line gives them.
struct Options {
  kvr::ui::Field* method = nullptr;
  kvr::ui::Field* size = nullptr;
  kvr::ui::Field* userType = nullptr;
  QGroupBox* sizeBox = nullptr;
  std::string methodValue, sizeValue, userValue;
  void take() {
    auto& s = session();
    s.method = methodValue == "M" ? 'M' : 'S';
    s.size = sizeValue == "2" ? '2' : '1';
    s.userType = userValue == "B" ? 'B' : 'S';
  }
};

void addOptions(kvr::ui::FieldWindow& w, Options& o, bool withSize, const QString& methodTitle) {
  auto& s = session();
  o.methodValue = std::string(1, s.method);
  o.sizeValue = std::string(1, s.size);
  o.userValue = std::string(1, s.userType);
  w.beginGroup(methodTitle)->setObjectName("method");
  o.method = &w.addOption(QString(), kvr::ui::Binding::var(o.methodValue),
                          {{" Single File", "S"}, {" Multiple Volumes", "M"}});
  o.method->setTip("Backup Method (Single or Multiple Volumes)");
  w.endGroup();
  if (withSize) {
    o.sizeBox = w.beginGroup(" Max. Volume Size ");
    o.sizeBox->setObjectName("size");
    o.size = &w.addOption(QString(), kvr::ui::Binding::var(o.sizeValue), {{" 1 Megabyte", "1"}, {" 2 Megabyte", "2"}});
    w.endGroup();
  }
  w.beginGroup(" User Type ")->setObjectName("userType");
  o.userType =
      &w.addOption(QString(), kvr::ui::Binding::var(o.userValue), {{" Single User", "S"}, {" Buro User", "B"}});
  w.endGroup();
  const bool fromCommandLine = !s.commandLine.empty();
  o.method->setEnabled(!fromCommandLine);
  o.userType->setEnabled(!fromCommandLine);
  if (o.size) {
    // The volume size counts for volumes only: disabled, it shows aqua.
    auto sizeState = [&o, fromCommandLine](bool single) {
      const bool off = single || fromCommandLine;
      o.size->setEnabled(!off);
      o.sizeBox->setStyleSheet(off ? QString("QGroupBox { background-color: #00FFFF; }") : QString());
    };
    QObject::connect(o.method->radios().front(), &QRadioButton::toggled, o.sizeBox, sizeState);
    sizeState(s.method != 'M');
  }
}

// The work databases that no registered run holds, and this run's own: a
// live run's database stays.
void removeFreeWorkDatabases(kvr::Context& ctx, std::uint32_t ownRun) {
  auto& s = session();
  std::set<std::uint32_t> registered;
  auto& log = ctx.access<GDATA00B>();
  if (!log.isOpen() && log.tryOpen() != kvr::Level::Benign) return;  // no run is known to be free
  {
    log.clearBuffer();
    for (const auto& r : kvr::inOrder(log, GDATA00B::WFNUMBK)) registered.insert(r.WFNUMB);
  }
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(s.programFolder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() != 10 || (name[0] != 'W' && name[0] != 'w') || name.substr(7) != ".db") continue;
    const std::string digits = name.substr(1, 6);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    const auto number = static_cast<std::uint32_t>(std::stoul(digits));
    if (number != ownRun && registered.count(number)) continue;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      std::error_code rm;
      fs::remove(e.path().string() + suffix, rm);
      if (rm && *suffix == 0)
        inform("Warning", "Unable to Remove the File: " + e.path().string() + "\n" + rm.message(),
               kvr::Icon::Exclamation);
    }
  }
}

// ---- the backup ----

class BackupWindow : public kvr::ui::Dialog {
 public:
  explicit BackupWindow(kvr::Context& ctx) : Dialog(ctx, "CreateVELDRABackup") {
    setWindowTitle("Backup VELDRA Data...");
    addTab("Tab 1");
    folder_ = session().backupFolder;
    auto& folder = addEntry("Backup Destination Folder .:", kvr::ui::Binding::var(folder_), "@s128");
    folder.control()->setObjectName("destination");
    addOptions(*this, options_, true, " Backup Method ");
    okButton()->setText("&Backup");
    okButton()->setObjectName("backup");
    okButton()->setToolTip("Make a Backup of the VELDRA Data");
    cancelButton()->setObjectName("cancel");
    addOkStep([this] { return backUp(); });
  }
  bool saved() const { return saved_; }

 private:
  bool backUp() {
    options_.take();
    auto& s = session();
    folder_ = kvr::rtrim(folder_);
    if (folder_.empty()) return false;
    if (!isFolder(folder_)) {
      if (question("Warning/Question",
                   "The Backup Folder: " + folder_ + " does not Exist\n\nDo you wish to create a new Backup Folder?",
                   kvr::Icon::Exclamation) != 1) {
        inform("Warning", "You must Create the Backup Folder", kvr::Icon::Exclamation);
        return false;
      }
      if (kvr::common::CREATENEWFOLDER(folder_) != 1) return false;
    }
    struct Set {
      std::string name, folder;
    };
    std::vector<Set> sets;
    auto& ds = context().access<GDATA00A>();
    if (!ds.isOpen() && ds.tryOpen() != kvr::Level::Benign) {
      inform("Warning", "Unable to read the Herd/Data Set records:\n" + ds.errorText(), kvr::Icon::Exclamation);
      return false;
    }
    ds.clearBuffer();
    for (const auto& r : kvr::inOrder(ds, GDATA00A::DSDIRECTORYK))
      sets.push_back({kvr::rtrim(r.DSNAME.utf8()), trimmed(r.DSDIRECTORY.utf8())});
    if (sets.empty()) {
      inform("Warning",
             "There is not Any Data Set (Folder) Information\nthat can be used to Backup the VELDRA Data...!\n\nOpen "
             "VELDRA, go to \"File\", \"Select Herd/Data Set\"\nand Insert a Herd/Data Set Record that can be used.",
             kvr::Icon::Exclamation);
      return false;
    }
    // The day's backup number, shared by the data sets of the run.
    auto& spt = context().access<GDATA03A>();
    if (!spt.isOpen()) spt.tryOpen();  // without it the day's numbers start at 1 and the date is not recorded
    const Date today = kvr::today();
    int number = 1;
    spt.clearBuffer();
    if (kvr::inOrder(spt, -1).first() && spt.rec.BUPDATE == today)
      number = spt.rec.BUPFEXT + 1 > 99 ? 1 : spt.rec.BUPFEXT + 1;
    for (const Set& set : sets) {
      std::string d = set.folder;
      while (d.size() > 1 && d.back() == '/') d.pop_back();
      if (!isFolder(d)) {
        inform("WARNING",
               "The Data Set:........ " + set.name + "\nwith the Folder Name: " + set.folder +
                   "\n\nIs Inaccessible or Nonexistent and was not Backed-Up",
               kvr::Icon::Exclamation);
        continue;
      }
      BackupJob job;
      job.dataFolder = d;
      job.referenceFolder = s.userType == 'B' ? d : s.programFolder;
      job.destination = folder_;
      job.programFolder = s.programFolder;
      job.description = set.name;
      job.method = s.method;
      job.size = s.size;
      job.day = today;
      job.number = number;
      BackupResult r;
      runWithProgress("Backup of " + set.name, [&](const Progress& p) { r = backupDataSet(job, p); });
      if (r.cancelled) {
        inform("Warning", "Backup Operation was NOT Successful:\nUser Stopped the Process", kvr::Icon::Exclamation);
        break;
      }
      if (!r.ok) {
        inform("Warning", "Backup Operation was NOT Successful:\n" + r.problem, kvr::Icon::Exclamation);
        continue;
      }
      saved_ = true;
      if (s.method == 'M') {
        std::string names;
        for (const auto& v : r.volumes) names += fs::path(v).filename().string() + "\n";
        inform("Information", "Data Tables for Data Set: " + set.name + "\nwas Saved to the Folder: " + folder_ + "\n" +
                                  "with the Following Volume File Names:\n\n" + names.substr(0, 1024));
      } else {
        inform("Information",
               "Data Tables for Data Set: " + set.name + "\n\n                 was Saved to the File:\n\n" + r.archive);
      }
      spt.clearBuffer();
      if (kvr::inOrder(spt, -1).first()) {
        spt.rec.BUPDATE = today;
        spt.rec.BUPFEXT = static_cast<std::uint8_t>(r.number);
        if (spt.tryUpdate() != kvr::Level::Benign)
          inform("Warning", "Unable to Update System Parameter Record\n" + spt.errorText(), kvr::Icon::Exclamation);
      }
    }
    removeFreeWorkDatabases(context(), runNumber());
    return true;
  }
  std::uint32_t runNumber() const;

  std::string folder_;
  Options options_;
  bool saved_ = false;
};

// ---- the restore ----

class RestoreWindow : public kvr::ui::Dialog {
 public:
  explicit RestoreWindow(kvr::Context& ctx) : Dialog(ctx, "RestoreVELDRATables") {
    setWindowTitle("Restore VELDRA Tables from a Backup File...");
    addTab("Tab 1");
    addOptions(*this, options_, false, " Backup Method Used ");
    okButton()->setText("&Restore");
    okButton()->setObjectName("restore");
    okButton()->setToolTip("Restore the VELDRA Data");
    cancelButton()->setObjectName("cancel");
    addOkStep([this] {
      restore();
      return true;
    });
  }
  bool restored() const { return restored_; }

 protected:
  void opened() override {
    Dialog::opened();
    // Started by the command line, the window presses Restore by itself.
    if (!session().commandLine.empty()) QMetaObject::invokeMethod(okButton(), "click", Qt::QueuedConnection);
  }

 private:
  void restore() {
    options_.take();
    auto& s = session();
    // A supervisor's login, and no other program on the data.
    const long app = kvr::login::loginText();
    if (app == 0) return;
    struct Logout {
      long app;
      ~Logout() { kvr::login::logout(app); }
    } logout{app};
    if (kvr::login::currentLevel(app) != kvr::login::kSupervisorLevel) {
      inform("Warning", "  Only users with Supervisor Status can\nExecuted the VELDRA Restore Operation.");
      return;
    }
    auto othersOn = [] {
      if (kvr::login::loggedOn().size() < 2) return false;
      inform(
          "Warning",
          "There is Other Network Users using the Program.\n\n  They must First Exit the Program before the\nRestore "
          "function can be Executed successfully.");
      return true;
    };
    if (othersOn()) return;
    std::string start = s.backupFolder;
    if (!isFolder(start)) {
      inform("Warning",
             "The Default Backup Folder " + start +
                 " is not Accessible:\n\nThe Program Folder will be used as "
                 "Starting Point\nto Locate the desired Backup File. If the Backup\nis Located on an External "
                 "Device, Insert/Activate\nthe Device before you proceed to Select the Backup File.\n",
             kvr::Icon::Exclamation);
      start = s.programFolder;
    }
    const std::string filter = s.method == 'M' ? "Volume 001 of Backup Files (*.001)" : "Zip Files (*.ZIP *.zip)";
    const std::string file =
        chooser ? chooser(start, filter)
                : QFileDialog::getOpenFileName(this, "Select a Backup File...", QString::fromStdString(start),
                                               QString::fromStdString(filter))
                      .toStdString();
    if (file.empty()) {
      inform("Warning", "File Dialog was Cancelled...\nThe Restore Function was Aborted", kvr::Icon::Exclamation);
      return;
    }
    const std::string component = upperCase(lastComponent(s.dataFolder));
    const bool matches = upperCase(fs::path(file).filename().string()).find(component) != std::string::npos;
    const std::string head =
        "\t\tThe Backup File:\n\n" + file + "\n\n\tWill be Restored to the Folder:\n\n" + s.dataFolder + "\n\n";
    const int answer =
        matches ? question("Information/Question...", head + "\t\tContinue with the Restore?\n", kvr::Icon::Exclamation)
                : question("Warning/Question...",
                           head +
                               "\tBased on the Selected Backup File Name,\n\tIt May be the wrong Backup for the Data "
                               "Folder !!!\n\n\t\tContinue with the Restore?\n",
                           kvr::Icon::Information);
    if (answer != 1) return;
    RestorePlan plan;
    runWithProgress("Restore of " + fs::path(file).filename().string(), [&](const Progress& p) {
      plan = stageRestore(file, s.dataFolder, s.referenceFolder(), p);
    });
    if (!plan.ok) {
      inform("Warning", "Restore Operation was NOT Successful:\n" + plan.problem, kvr::Icon::Exclamation);
      return;
    }
    if (plan.replacesReference() && s.userType != 'B' &&
        question("Warning/Question...",
                 "The Reference Tables in the Program Folder:\n" + s.programFolder +
                     "\nare shared by every Data Set: the Restore replaces them for all of them.\n\nContinue with the "
                     "Restore?",
                 kvr::Icon::Exclamation) != 1) {
      discard(plan);
      return;
    }
    if (othersOn()) {
      discard(plan);
      return;
    }
    std::string why;
    if (!swapIn(plan, &why)) {
      inform("Warning", "Restore Operation was NOT Successful:\n" + why + "\n\nThe Data Set was left as it was.",
             kvr::Icon::Exclamation);
      return;
    }
    restored_ = true;
    inform("Information", "The Data Folder Tables was Successfully Restored...");
  }

  Options options_;
  bool restored_ = false;
};

// ---- removal of old archives ----

class RemoveWindow : public kvr::ui::Dialog {
 public:
  explicit RemoveWindow(kvr::Context& ctx) : Dialog(ctx, "RemoveBackupFiles") {
    setWindowTitle("Remove Old Backup Files from Backup Folder...");
    addTab("Tab 1");
    folder_ = session().backupFolder;
    date_ = kvr::today() - 30;
    auto& folder = addEntry("Backup Folder Name .:", kvr::ui::Binding::var(folder_), "@s128");
    folder.setTip("Backup Folder Name");
    folder.control()->setObjectName("folder");
    auto& date = addEntry("File Remove Date .:", kvr::ui::Binding::var(date_), "@d06b");
    date.setTip("Remove Backup Files Created Prior to the Date Supplied");
    date.control()->setObjectName("date");
    list_ = new QTreeWidget;
    list_->setObjectName("list");
    list_->setHeaderLabels({"Name", "Date", "Time", "Size"});
    list_->setRootIsDecorated(false);
    addWidget(QString(), list_);
    count_ = new QLabel;
    count_->setObjectName("count");
    addWidget("Backup Files Listed .:", count_);
    addButton("C&ompile", "Compile a List of Backup Files", [this] { compile(); })->setObjectName("compile");
    okButton()->setText("Remove");
    okButton()->setObjectName("remove");
    okButton()->setToolTip("Remove Old Backup Files from Backup Folder");
    cancelButton()->setObjectName("cancel");
    addOkStep([this] {
      remove();
      return true;
    });
  }

  void compile() {
    takeScreen();
    listed_.clear();
    list_->clear();
    if (!folder_.empty() && date_ != 0) {
      if (!isFolder(folder_)) {
        inform("Warning", "The Backup Folder: " + folder_ + " does not Exist", kvr::Icon::Exclamation);
      } else {
        listed_ = oldArchives(folder_, date_);
      }
    }
    for (const auto& a : listed_)
      new QTreeWidgetItem(list_,
                          {QString::fromStdString(a.name), QString::fromStdString(kvr::Picture("@d06").format(a.date)),
                           QString::fromStdString(kvr::Picture("@t01").format(a.time)), QString::number(a.size)});
    count_->setText(QString::number(listed_.size()));
  }

 private:
  void takeScreen() {
    for (const auto& f : fields()) {
      QString problem;
      f->take(&problem);
    }
    folder_ = kvr::rtrim(folder_);
  }
  void remove() {
    takeScreen();
    const std::string day = kvr::Picture("@d06").format(date_);
    if (listed_.empty()) {
      inform("Warning", "There is noy any Backup Files Created Before " + day, kvr::Icon::Exclamation);
      return;
    }
    if (question("Question",
                 "There is " + std::to_string(listed_.size()) + " Backup Files Created Before " + day +
                     ".\nContinue to Remove these Backup Files?",
                 kvr::Icon::Exclamation) != 1)
      return;
    int removed = 0;
    for (const auto& a : listed_) {
      if (a.date >= date_) continue;
      std::error_code ec;
      const fs::path file = fs::path(folder_) / a.name;
      if (fs::remove(file, ec) && !ec)
        ++removed;
      else
        inform("Warning", "Unable to Remove the File: " + file.string() + "\n" + (ec ? ec.message() : "not found"),
               kvr::Icon::Exclamation);
    }
    inform("Information...", std::to_string(removed) + " Backup Files was Removed from the Backup Folder:\n" + folder_);
  }

  std::string folder_;
  Date date_ = 0;
  QTreeWidget* list_ = nullptr;
  QLabel* count_ = nullptr;
  std::vector<OldArchive> listed_;
};

std::uint32_t ownRun = 0;

std::uint32_t BackupWindow::runNumber() const {
  return ownRun;
}

}  // namespace

void setOwnRun(std::uint32_t run) {
  ownRun = run;
}

Session& session() {
  static Session s;
  return s;
}

void setArchiveChooser(ArchiveChooser c) {
  chooser = std::move(c);
}

void runWithProgress(const std::string& title, const std::function<void(const Progress&)>& work) {
  std::mutex m;
  std::string text;
  std::atomic<int> percent{0};
  std::atomic<bool> cancel{false}, finished{false};
  Progress p;
  p.report = [&](const std::string& t, int pc) {
    std::lock_guard<std::mutex> lock(m);
    text = t;
    percent = pc;
  };
  p.cancelled = [&] { return cancel.load(); };
  kvr::ui::ProgressWindow window(QString::fromStdString(title));
  window.setObjectName("progress");
  window.setTotal(100);
  window.show();
  std::thread worker([&] {
    work(p);
    finished = true;
  });
  while (!finished) {
    {
      std::lock_guard<std::mutex> lock(m);
      window.setText(QString::fromStdString(text));
    }
    window.setValue(percent);
    if (window.cancelled()) cancel = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  worker.join();
  window.done();
}

void CreateVELDRABackup(kvr::Context& ctx) {
  BackupWindow w(ctx);
  w.run();
  session().terminate = w.saved();
  session().commandLine.clear();
}

void RestoreVELDRATables(kvr::Context& ctx) {
  RestoreWindow w(ctx);
  w.run();
  session().terminate = w.restored();
  session().commandLine.clear();
}

void RemoveBackupFiles(kvr::Context& ctx) {
  RemoveWindow w(ctx);
  w.run();
}

}  // namespace kvr::backup
