// The companion programs: the table upgrade (kvr00) and the utility program
// (kvru) are run with an argument list and waited for, their exit status
// checked; the backup and restore program (kvr99) is started and left
// running. Never through a shell.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace kvr::app {

struct CompanionResult {
  bool started = false;
  bool crashed = false;
  int exitCode = -1;
  std::string output;  // what the program wrote (standard output and error)
  bool ok() const { return started && !crashed && exitCode == 0; }
  // "ended with exit status 3", "could not be started", ...
  std::string describe() const;
  // What the program wrote, for a message: empty, or two line breaks and at
  // most the last 600 characters.
  std::string excerpt() const;
};

// Runs the program with the program folder as its working folder and waits,
// keeping the windows painted. While it runs, a "File Manager..." window with
// the two lines is shown when `title` is not empty.
CompanionResult runAndWait(const std::string& program, const std::vector<std::string>& args,
                           const std::string& title = {}, const std::string& line1 = {},
                           const std::string& line2 = {});

// Starts the program without waiting. False when it could not be started.
bool startDetached(const std::string& program, const std::vector<std::string>& args, std::string* error = nullptr);

// The environment handed to companion programs: the program folder and the
// per-workstation folder of this run, so that they work on the same
// installation.
void setCompanionEnvironment(const std::string& programFolder, const std::string& workstationFolder);

}  // namespace kvr::app
