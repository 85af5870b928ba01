#include "main/program.h"

#include <QApplication>

#include <filesystem>

#include "common/errorhandler.h"
#include "core/errors.h"
#include "kvr01.h"
#include "login/dialogs.h"
#include "login/login.h"
#include "main/companions.h"
#include "main/folders.h"
#include "main/frame.h"
#include "main/globals.h"
#include "main/launchers.h"
#include "table/environment.h"
#include "ui/access.h"
#include "ui/messagebox.h"
#include "ui/settings.h"

// Each library of the program has an Init that adopts the program's error
// manager and settings file and a Kill; the program calls those present in
// this build, in its fixed order. Each runs its body once per process.
namespace kvr::lib {
[[gnu::weak]] void kvr53Init(kvr::ErrorManager*, kvr::IniFile*);
[[gnu::weak]] void kvr52Init(kvr::ErrorManager*, kvr::IniFile*);
[[gnu::weak]] void kvr51Init(kvr::ErrorManager*, kvr::IniFile*);
[[gnu::weak]] void kvr42Init(kvr::ErrorManager*, kvr::IniFile*);
[[gnu::weak]] void kvr41Init(kvr::ErrorManager*, kvr::IniFile*);
[[gnu::weak]] void kvr32Init(kvr::ErrorManager*, kvr::IniFile*);
[[gnu::weak]] void kvr31Init(kvr::ErrorManager*, kvr::IniFile*);
[[gnu::weak]] void kvr21Init(kvr::ErrorManager*, kvr::IniFile*);
[[gnu::weak]] void kvr16Init(kvr::ErrorManager*, kvr::IniFile*);
[[gnu::weak]] void kvr12Init(kvr::ErrorManager*, kvr::IniFile*);
[[gnu::weak]] void kvr02Init(kvr::ErrorManager*, kvr::IniFile*);
[[gnu::weak]] void kvr43Init(kvr::ErrorManager*, kvr::IniFile*);
[[gnu::weak]] void kvr44Init(kvr::ErrorManager*, kvr::IniFile*);
[[gnu::weak]] void kvr18Init(kvr::ErrorManager*, kvr::IniFile*);
[[gnu::weak]] void kvr53Kill();
[[gnu::weak]] void kvr52Kill();
[[gnu::weak]] void kvr51Kill();
[[gnu::weak]] void kvr42Kill();
[[gnu::weak]] void kvr41Kill();
[[gnu::weak]] void kvr32Kill();
[[gnu::weak]] void kvr31Kill();
[[gnu::weak]] void kvr21Kill();
[[gnu::weak]] void kvr16Kill();
[[gnu::weak]] void kvr12Kill();
[[gnu::weak]] void kvr02Kill();
[[gnu::weak]] void kvr43Kill();
[[gnu::weak]] void kvr44Kill();
[[gnu::weak]] void kvr18Kill();
}  // namespace kvr::lib

namespace kvr::app {

namespace fs = std::filesystem;

namespace {

using InitFn = void (*)(kvr::ErrorManager*, kvr::IniFile*);
using KillFn = void (*)();

// The order in which the program starts (and stops) its libraries.
struct Library {
  const char* name;
  InitFn init;
  KillFn kill;
};

std::vector<Library> libraries() {
  using namespace kvr::lib;
  return {
      {"KVR53", kvr53Init, kvr53Kill},
      {"KVR52", kvr52Init, kvr52Kill},
      {"KVR51", kvr51Init, kvr51Kill},
      {"KVR42", kvr42Init, kvr42Kill},
      {"KVR41", kvr41Init, kvr41Kill},
      {"KVR32", kvr32Init, kvr32Kill},
      {"KVR31", kvr31Init, kvr31Kill},
      {"KVR21", kvr21Init, kvr21Kill},
      {"KVR16", kvr16Init, kvr16Kill},
      {"KVR12", kvr12Init, kvr12Kill},
      {"KVR02", kvr02Init, kvr02Kill},
      {"KVR01", nullptr, nullptr},  // the data library: kvr::db::kvr01Init
      {"KVR43", kvr43Init, kvr43Kill},
      {"KVR44", kvr44Init, kvr44Kill},
      {"KVR18", kvr18Init, kvr18Kill},
  };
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
}

void initLibraries(kvr::ErrorManager* errors, kvr::IniFile* ini) {
  for (const auto& l : libraries()) {
    if (l.init) l.init(errors, ini);
    else if (std::string(l.name) == "KVR01") kvr::db::kvr01Init(errors, ini);
  }
}

void killLibraries() {
  for (const auto& l : libraries()) {
    if (l.kill) l.kill();
    else if (std::string(l.name) == "KVR01") kvr::db::kvr01Kill();
  }
}

Program::Program(ProgramOptions options) : options_(std::move(options)) {}

Program::~Program() { stop(); }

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
  if (!loadInstallation(program, create, settings, &why)) return fail(why);
  g.currentCounter = settings.referenceCounter;
  auto& env = Environment::instance();
  env.setProgramFolder(program.string());
  env.setOwnerPassword(settings.ownerPassword);
  // 3. The settings file of the windows.
  fs::path ws = workstationFolder();
  ini_ = kvr::IniFile();
  ini_.load(ws / kWindowIni);
  ini_.setPath(ws / kWindowIni);
  kvr::ui::setSettingsFile(&ini_);
  // 4. The login.
  kvr::login::Setup ls;
  ls.database = program / kLoginDatabase;
  ls.appName = "VELDRA KVR";
  ls.leaseSeconds = settings.presenceLease;
  if (!kvr::login::open(ls, &why)) return fail(why);
  if (options_.prompter) kvr::login::setPrompter(options_.prompter);
  installLoginAccessRights();
  setCompanionEnvironment(program.string(), ws.string());
  // Halts of the error handler end the frame in order.
  kvr::common::setHaltHook([](const kvr::common::HaltRequest& r) {
    kvr::globalErrors().messageBox("Halt", r.stopMessage, kvr::Icon::Error);
  });
  // 5. The libraries, in their order; then the program's own procedures.
  initLibraries(&kvr::globalErrors(), &ini_);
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
  // 8. The libraries.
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
