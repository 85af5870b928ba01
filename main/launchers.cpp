#include "main/launchers.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>

#include "core/errors.h"
#include "login/login.h"
#include "login/procedures.h"
#include "main/companions.h"
#include "maintenance/startup/folders.h"
#include "main/globals.h"
#include "ui/dialog.h"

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

// One window for both functions: the backup method (and for a backup the
// size of its volumes) as option groups; its OK starts kvr99.
class Launcher : public kvr::ui::Dialog {
 public:
  Launcher(Context& ctx, bool restore)
      : Dialog(ctx, restore ? "RestoreVELDRATables" : "CreateVELDRABackup"), restore_(restore) {
    setWindowTitle(restore ? "Restore VELDRA Data Tables from a Backup File..."
                           : "Create a Backup of the VELDRA Data Tables...");
    addTab("Tab 1");
    auto* text = new QLabel(restore ? kRestoreText : kBackupText);
    text->setObjectName("message");
    addWidget(QString(), text);
    beginGroup(restore ? " Backup Method Used " : "Backup Method ")->setObjectName("method");
    kvr::ui::Field& method =
        addOption(QString(), kvr::ui::Binding::var(method_), {{" Single File", "S"}, {" Multiple Volumes", "M"}});
    endGroup();
    if (!restore) {
      QGroupBox* sizeBox = beginGroup(" Maximum Volume Size ");
      sizeBox->setObjectName("size");
      size_ = &addOption(QString(), kvr::ui::Binding::var(size_value_), {{" 1 Megabyte", "1"}, {" 2 Megabyte", "2"}});
      endGroup();
      // The volume size counts for multiple volumes only.
      auto methodChanged = [this, sizeBox](bool single) {
        size_->setEnabled(!single);
        sizeBox->setStyleSheet(single ? QString("QGroupBox { background-color: #00FFFF; }") : QString());
      };
      connect(method.radios().front(), &QRadioButton::toggled, this, methodChanged);
      methodChanged(true);
    }
    addWidget(QString(), new QLabel(restore ? "Please Select the the Backup Method used to create the Backup File(s)"
                                            : "Please indicate the desired Backup Method and Volume Size."));
    okButton()->setText(restore ? "Restore" : "&Backup");
    okButton()->setObjectName("go");
    cancelButton()->setObjectName("cancel");
    addOkStep([this] { return launch(); });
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
    return Dialog::opening();
  }

 private:
  // Starts kvr99; a refusal is told and closes the window.
  bool launch() {
    auto refuse = [this](const std::string& text) {
      info("Warning", text);
      finish(kvr::ui::RequestCancelled);
      return false;
    };
    auto& g = kvr::app::run();
    const std::string what = restore_ ? "Restore" : "Backup";
    const std::string program = companionProgram("kvr99").string();
    std::error_code ec;
    if (!fs::exists(program, ec))
      return refuse("The Program \"kvr99\" to " + what + " the Data Tables\ndoes not exists in the Program Folder:\n" +
                    companionFolder().string() + "\n\nThe Program \"kvr99\" is Required to " + what + " the Data.");
    // Every program logged on to the installation, this one included: any
    // other one still uses the tables.
    if (kvr::login::loggedOn().size() >= 2)
      return refuse("There is Other Network Users using the Program.\n\n" + std::string(restore_ ? "  " : "   ") +
                    "They must First Exit the Program before the\n" + what + " function can be Executed successfully.");
    const char method = method_ == "M" ? 'M' : 'S';
    auto args = restore_ ? restoreSwitches(method, g.referenceInDataFolder())
                         : backupSwitches(method, size_value_ == "2" ? '2' : '1', g.referenceInDataFolder());
    // The program ends itself only once kvr99 has taken the work.
    HandOver r = startAndHandOver(program, args);
    if (!r.accepted) return refuse(handOverFailure(r, what));
    g.terminate = 1;
    return true;
  }

  bool restore_;
  std::string method_ = "S";
  std::string size_value_ = "1";
  kvr::ui::Field* size_ = nullptr;
};

}  // namespace

QWidget* startLauncher(Context& ctx, bool restore) {
  auto* w = new Launcher(ctx, restore);
  w->setAttribute(Qt::WA_DeleteOnClose);
  if (!w->open()) {
    delete w;
    return nullptr;
  }
  return w;
}

std::vector<std::string> backupSwitches(char method, char size, bool referenceInDataFolder) {
  return {referenceInDataFolder ? "/B" : "/S", std::string("/") + method + size, "/FCXJUPBL"};
}

std::vector<std::string> restoreSwitches(char method, bool referenceInDataFolder) {
  return {referenceInDataFolder ? "/B" : "/S", std::string("/") + method, "/RESTORE"};
}

}  // namespace kvr::app
