// The body of the main program: the services the whole process shares (the
// error manager with its message boxes, the window settings file, the login),
// the start of every library in its fixed order, the frame, and the stop in
// the reverse order.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/inifile.h"

namespace kvr {
class ErrorManager;
}
namespace kvr::login {
class Prompter;
}

namespace kvr::app {

class MainFrame;

struct ProgramOptions {
  // Asks the login's questions; null: the login's dialogs.
  std::shared_ptr<kvr::login::Prompter> prompter;
  // Shows messages in real message boxes (off in tests, which set their own
  // presenter).
  bool messageBoxes = true;
  // Called once the frame is open, before the event loop runs.
  std::function<void(MainFrame&)> frameOpened;
};

class Program {
 public:
  explicit Program(ProgramOptions options = {});
  ~Program();

  // The start before the frame: folders, installation settings, login
  // tables, settings file, libraries. False with *error set when the program
  // cannot run.
  bool start(std::string* error);
  // The frame: opens it and, when `exec`, runs the event loop until it
  // closes. Returns the exit status (0, or 1 after a halt).
  int runFrame(bool exec = true);
  MainFrame* frame() { return frame_.get(); }
  // The stop after the frame: settings written, libraries stopped, login
  // tables closed.
  void stop();

  kvr::IniFile& windowIni() { return ini_; }

 private:
  ProgramOptions options_;
  kvr::IniFile ini_;
  std::unique_ptr<MainFrame> frame_;
  bool started_ = false;
  bool stopped_ = false;
};

// The whole program: start, frame, stop. Returns the exit status.
int programMain(ProgramOptions options = {});

// The libraries' Init in the program's order (KVR53 ... KVR18) and their
// Kill in the reverse order. When a library cannot start, those already
// started stop again and *why tells which and why.
bool initLibraries(kvr::ErrorManager* errors, kvr::IniFile* ini, std::string* why);
void killLibraries();
// The names of the libraries in the order the program starts them.
std::vector<std::string> libraryOrder();

// The access rights of the window framework, answered by the login.
void installLoginAccessRights();

}  // namespace kvr::app
