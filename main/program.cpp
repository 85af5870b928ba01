#include "main/program.h"

#include <QApplication>

#include <filesystem>

#include "common/errorhandler.h"
#include "core/product.h"
#include "core/errors.h"
#include "core/library.h"
#include "kvr01.h"
#include "login/dialogs.h"
#include "login/login.h"
#include "login/procedures.h"
#include "main/companions.h"
#include "maintenance/startup/folders.h"
#include "main/frame.h"
#include "main/globals.h"
#include "main/launchers.h"
#include "main/procedures.h"
#include "table/environment.h"
#include "table/table.h"
#include "ui/access.h"
#include "ui/messagebox.h"
#include "ui/settings.h"

namespace kvr::app {

namespace fs = std::filesystem;

namespace {

// The libraries in the order in which the program starts them (and stops
// them, in reverse).
std::vector<kvr::Library*> libraries() {
  using namespace kvr::lib;
  return {&kvr53(), &kvr52(), &kvr51(), &kvr42(), &kvr41(), &kvr32(), &kvr31(), &kvr21(),
          &kvr16(), &kvr12(), &kvr02(), &kvr01(), &kvr43(), &kvr44(), &kvr18()};
}

// The window framework's access rights, answered by the login of the run.
class LoginAccessRights : public kvr::ui::AccessRights {
 public:
  std::string allowed(const std::string& procedure, const std::string& items) override {
    kvr::login::registerAccessItems(procedure, items);
    std::string r = kvr::login::userAllowed(run().appNumber(), procedure);
    std::size_t count = 1;
    for (char c : items)
      if (c == '|') ++count;
    // Trailing empty items count too: the answer covers every position.
    return r.substr(0, std::min(r.size(), std::max<std::size_t>(count, 1)));
  }
  void editRights(const std::string& procedure, const std::string& items, QWidget* parent) override {
    kvr::login::setAccess(run().appNumber(), procedure, items, parent);
  }
};

}  // namespace

void installLoginAccessRights() {
  kvr::ui::setAccessRights(std::make_shared<LoginAccessRights>());
  std::string text = kvr::login::messageText("AccessRestricted");
  for (auto& c : text)
    if (c == '\n') c = '|';
  kvr::ui::setAccessRestrictedMessage("Access Restricted", text);
  // The frame's operators browse is for supervisors, whatever the rights say.
  kvr::login::setItemLevel("Main", "BrowseOpr", kvr::login::kSupervisorLevel);
}

std::vector<std::string> libraryOrder() {
  std::vector<std::string> names;
  for (const auto* l : libraries()) names.push_back(l->name());
  return names;
}

bool initLibraries(kvr::ErrorManager* errors, kvr::IniFile* ini, std::string* why) {
  const auto all = libraries();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!all[i]->init(errors, ini, why)) {
      // The libraries started so far stop again, in reverse.
      for (std::size_t j = i; j-- > 0;) all[j]->kill();
      return false;
    }
  }
  return true;
}

void killLibraries() {
  const auto all = libraries();
  for (auto it = all.rbegin(); it != all.rend(); ++it) (*it)->kill();
}

Program::Program(ProgramOptions options) : options_(std::move(options)) {}

Program::~Program() {
  stop();
}

bool Program::start(std::string* error) {
  auto fail = [&](const std::string& text) {
    if (error) *error = text;
    return false;
  };
  resetRun();
  auto& g = run();
  // 1. The error manager: its messages in real message boxes.
  if (options_.messageBoxes) kvr::ui::installMessageBoxPresenter();
  // The program folder (the installation) and the per-workstation folder.
  std::error_code ec;
  fs::path current = fs::current_path(ec);
  fs::path programs = companionFolder();
  fs::path program = programFolder(current, programs);
  if (!fs::exists(program, ec)) {
    if (!fs::create_directories(program, ec) || ec)
      return fail("Unable to Create the Folder \"" + program.string() + "\" !");
    g.installationCreated = true;
  }
  if (program.string().size() > kMaxStoredPath)
    return fail("The program folder\n" + program.string() + "\nis longer than " + std::to_string(kMaxStoredPath) +
                " characters.");
  g.folders[1] = program.string();
  // The installation settings: the owner password of the encrypted tables
  // and the placement of the reference tables. A new installation gets a new
  // password; an existing one must have its settings.
  InstallationSettings settings;
  bool create = !fs::exists(program / "general-owner.db", ec);
  std::string why;
  // The owner password must open the owner tables: a wrong one ends the
  // start before anything is read or written under it.
  if (!openInstallation(program, create, settings, &why)) return fail(why);
  g.currentCounter = settings.referenceCounter;
  // 3. The settings file of the windows.
  fs::path ws = workstationFolder();
  ini_ = kvr::IniFile();
  ini_.load(ws / kWindowIni);
  ini_.setPath(ws / kWindowIni);
  kvr::ui::setSettingsFile(&ini_);
  // 4. The login.
  kvr::login::Setup ls;
  ls.folder = program;
  ls.appName = std::string(kvr::kProductName) + " KVR";
  ls.leaseSeconds = settings.presenceLease;
  if (!kvr::login::open(ls, &why)) return fail(why);
  if (options_.prompter) kvr::login::setPrompter(options_.prompter);
  installLoginAccessRights();
  setCompanionEnvironment(program.string(), ws.string());
  // Halts of the error handler end the frame in order; one that ends only an
  // operation has been told by the handler and leaves the program running.
  // The event loops stop even when the procedure that met the halt catches it
  // to close its window, so the program really ends after its stop message.
  kvr::common::setHaltHook([](const kvr::common::HaltRequest& r) {
    kvr::common::showHaltMessage(kvr::globalErrors(), r);
    if (!r.operationOnly) QCoreApplication::exit(3);
  });
  // 5. The libraries, in their order; then the program's own procedures. A
  // library that cannot start ends the start: what was set up is undone.
  if (!initLibraries(&kvr::globalErrors(), &ini_, &why)) {
    kvr::login::closeTables();
    kvr::ui::setSettingsFile(nullptr);
    kvr::common::setHaltHook({});
    return fail(why);
  }
  registerMainProcedures();
  started_ = true;
  return true;
}

int Program::runFrame(bool exec) {
  frame_ = std::make_unique<MainFrame>();
  if (!frame_->init()) return frame_->halted() ? 1 : 0;
  frame_->show();
  if (options_.frameOpened) options_.frameOpened(*frame_);
  if (!exec) return 0;
  int rc = QApplication::exec();
  if (frame_->halted()) rc = 1;
  return rc;
}

void Program::stop() {
  if (!started_ || stopped_) return;
  stopped_ = true;
  if (frame_) {
    frame_->shutDown();
    frame_.reset();
  }
  // 7. The settings file.
  std::error_code ec;
  fs::create_directories(ini_.path().parent_path(), ec);
  if (ini_.modified()) ini_.save();
  // 8. The program's own procedures, then the libraries (which take theirs
  // out of the directory as they stop).
  kvr::procedures().removeLibrary(kMainLibrary);
  killLibraries();
  // 9. The login's tables.
  kvr::login::closeTables();
  kvr::ui::setSettingsFile(nullptr);
  kvr::common::setHaltHook({});
}

int programMain(ProgramOptions options) {
  Program program(std::move(options));
  std::string error;
  if (!program.start(&error)) {
    kvr::globalErrors().messageBox("Halt", error, kvr::Icon::Error);
    return 1;
  }
  int rc = program.runFrame(true);
  program.stop();
  return rc;
}

}  // namespace kvr::app
