#include "main/launchers.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <filesystem>

#include "common/select/dispensarystock.h"
#include "core/errors.h"
#include "login/login.h"
#include "login/procedures.h"
#include "main/companions.h"
#include "main/folders.h"
#include "main/globals.h"
#include "ui/window.h"

namespace kvr::app {

namespace fs = std::filesystem;

namespace {

void info(const std::string& title, const std::string& text) {
  kvr::globalErrors().messageBox(title, text, kvr::Icon::Information);
}

const char* kBackupText =
    "\nThe VELDRA Data can be saved to a Single Backup File or to Multiple\nBackup Volumes. The purpose of the "
    "Multiple Volumes is to have backup\nfiles small enough to E-Mail them for Support or Remote Storage.\n\nThe "
    "Size of the Multiple Backup Volumes can be restricted\nto either One (1) Megabyte or Two (2) Megabyte Files.\n";
const char* kRestoreText =
    "\nData can be Restored from either a Single\nFile or a Multiple Volume Backup set.\n\nThe 1st Volume of a "
    "Multiple Volume Backup set must be Selected\nwhen the Restore is from a Multiple Volume Backup set and\nall the "
    "Volumes must be available.";

// One window for both functions.
class Launcher : public kvr::ui::Window {
 public:
  Launcher(Context& ctx, bool restore)
      : Window(ctx, restore ? "RestoreVELDRATables" : "CreateVELDRABackup"), restore_(restore) {
    setWindowTitle(restore ? "Restore VELDRA Data Tables from a Backup File..."
                           : "Create a Backup of the VELDRA Data Tables...");
    auto* v = new QVBoxLayout(this);
    auto* tabs = new QTabWidget;
    auto* page = new QWidget;
    auto* pv = new QVBoxLayout(page);
    auto* text = new QLabel(restore ? kRestoreText : kBackupText);
    text->setObjectName("message");
    pv->addWidget(text);
    auto* methodBox = new QGroupBox(restore ? " Backup Method Used " : "Backup Method ");
    methodBox->setObjectName("method");
    auto* mh = new QHBoxLayout(methodBox);
    single_ = new QRadioButton(" Single File");
    single_->setObjectName("single");
    multiple_ = new QRadioButton(" Multiple Volumes");
    multiple_->setObjectName("multiple");
    mh->addWidget(single_);
    mh->addWidget(multiple_);
    single_->setChecked(true);
    pv->addWidget(methodBox);
    if (!restore) {
      sizeBox_ = new QGroupBox(" Maximum Volume Size ");
      sizeBox_->setObjectName("size");
      auto* sh = new QHBoxLayout(sizeBox_);
      one_ = new QRadioButton(" 1 Megabyte");
      one_->setObjectName("one");
      two_ = new QRadioButton(" 2 Megabyte");
      two_->setObjectName("two");
      sh->addWidget(one_);
      sh->addWidget(two_);
      one_->setChecked(true);
      pv->addWidget(sizeBox_);
      connect(single_, &QRadioButton::toggled, this, [this] { methodChanged(); });
      methodChanged();
    }
    pv->addWidget(new QLabel(restore ? "Please Select the the Backup Method used to create the Backup File(s)"
                                     : "Please indicate the desired Backup Method and Volume Size."));
    tabs->addTab(page, "Tab 1");
    v->addWidget(tabs);
    auto* h = new QHBoxLayout;
    auto* go = new QPushButton(restore ? "Restore" : "&Backup");
    go->setObjectName("go");
    auto* cancel = new QPushButton("Cancel");
    cancel->setObjectName("cancel");
    h->addStretch();
    h->addWidget(go);
    h->addWidget(cancel);
    v->addLayout(h);
    connect(go, &QPushButton::clicked, this, [this] { launch(); });
    connect(cancel, &QPushButton::clicked, this, [this] { finish(kvr::ui::RequestCancelled); });
  }

 protected:
  bool opening() override {
    const std::string program = kvr::app::run().folders[1];
    if (isNetworkFolder(program)) {
      kvr::globalErrors().messageBox("Warning...",
                                     restore_ ? "The Restore Function cannot be Executed from a Work Station!"
                                              : "The Backup Function cannot be Executed from a Work Station!",
                                     kvr::Icon::Information);
      return false;
    }
    if (restore_ && kvr::login::currentLevel(kvr::app::run().appNumber()) != kvr::login::kSupervisorLevel) {
      info("Warning", "  Only users with Supervisor Status can\nExecuted the VELDRA Restore Operation.");
      return false;
    }
    return true;
  }

 private:
  void methodChanged() {
    bool multiple = multiple_->isChecked();
    sizeBox_->setEnabled(multiple);
    sizeBox_->setStyleSheet(multiple ? QString() : QString("QGroupBox { background-color: #00FFFF; }"));
  }
  void launch() {
    auto& g = kvr::app::run();
    const std::string what = restore_ ? "Restore" : "Backup";
    const std::string program = companionProgram("kvr99").string();
    std::error_code ec;
    if (!fs::exists(program, ec)) {
      info("Warning", "The Program \"kvr99\" to " + what + " the Data Tables\ndoes not exists in the Program Folder:\n" +
                          companionFolder().string() + "\n\nThe Program \"kvr99\" is Required to " + what +
                          " the Data.");
      finish(kvr::ui::RequestCancelled);
      return;
    }
    // Every program logged on to the installation, this one included: any
    // other one still uses the tables.
    if (kvr::login::loggedOn().size() >= 2) {
      info("Warning", "There is Other Network Users using the Program.\n\n" +
                          std::string(restore_ ? "  " : "   ") + "They must First Exit the Program before the\n" + what +
                          " function can be Executed successfully.");
      finish(kvr::ui::RequestCancelled);
      return;
    }
    char method = multiple_->isChecked() ? 'M' : 'S';
    auto args = restore_ ? restoreSwitches(method, g.referenceInDataFolder())
                         : backupSwitches(method, two_ && two_->isChecked() ? '2' : '1', g.referenceInDataFolder());
    // The program ends itself only once kvr99 has taken the work.
    HandOver r = startAndHandOver(program, args);
    if (!r.accepted) {
      info("Warning", handOverFailure(r, what));
      finish(kvr::ui::RequestCancelled);
      return;
    }
    g.terminate = 1;
    finish(kvr::ui::RequestCompleted);
  }

  bool restore_;
  QRadioButton *single_, *multiple_;
  QRadioButton* one_ = nullptr;
  QRadioButton* two_ = nullptr;
  QGroupBox* sizeBox_ = nullptr;
};

QWidget* startLauncher(Context& ctx, bool restore) {
  auto* w = new Launcher(ctx, restore);
  w->setAttribute(Qt::WA_DeleteOnClose);
  if (!w->open()) {
    delete w;
    return nullptr;
  }
  return w;
}

}  // namespace

std::vector<std::string> backupSwitches(char method, char size, bool referenceInDataFolder) {
  return {referenceInDataFolder ? "/B" : "/S", std::string("/") + method + size, "/FCXJUPBL"};
}

std::vector<std::string> restoreSwitches(char method, bool referenceInDataFolder) {
  return {referenceInDataFolder ? "/B" : "/S", std::string("/") + method, "/RESTORE"};
}

void registerMainProcedures() {
  kvr::procedures().add({"CreateVELDRABackup", "KVR", "Access",
                         [](Context& ctx, const ProcedureCall&) { return startLauncher(ctx, false); }});
  kvr::procedures().add({"RestoreVELDRATables", "KVR", "Access",
                         [](Context& ctx, const ProcedureCall&) { return startLauncher(ctx, true); }});
}

}  // namespace kvr::app
