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
                           const std::string& title = {}, const std::string& line1 = {}, const std::string& line2 = {});

// Starts a program that must run on after this program has ended (the
// backup and restore program, which needs the tables free), and waits until
// it has either taken the work or ended. A program takes the work by writing
// the line kCompanionAccepted on its standard output; from then on it writes
// nothing more there and is left running (`accepted` set). A program that
// ends first has refused the work: its exit status and what it wrote are in
// the result.
inline constexpr const char* kCompanionAccepted = "ACCEPTED";
struct HandOver : CompanionResult {
  bool accepted = false;
};
HandOver startAndHandOver(const std::string& program, const std::vector<std::string>& args);

// The operator's message when the backup and restore program did not take
// the work (`what`: "Backup" or "Restore"): how it ended and what it wrote.
std::string handOverFailure(const HandOver& r, const std::string& what);

// The environment handed to companion programs: the program folder and the
// per-workstation folder of this run, so that they work on the same
// installation.
void setCompanionEnvironment(const std::string& programFolder, const std::string& workstationFolder);

// The data folder the companion programs work on (KVR_DATA_FOLDER), while a
// data set that is not yet the one in use is upgraded; empty: the data set in
// use (as KVR_PRG.INI names it).
void setCompanionDataFolder(const std::string& folder);

}  // namespace kvr::app
