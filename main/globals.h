// The run's settings that the main program keeps for the whole process: the
// folders and the login of the run, the reference-table placement, the
// serial-port settings and the flags of the automatic runs.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kvr::app {

struct RunGlobals {
  std::string version;       // the program version (at most 20 characters)
  std::string currentLogin;  // the operator's login (at most 12 characters)
  int currentLevel = 0;      // the operator's level; 3 is the supervisor level
  // Placement of the reference tables: below 4 in the program folder (shared
  // by all data sets), 4 or more in each data folder.
  int currentCounter = 3;
  int terminate = 0;  // set by the backup and restore launchers
  // The program folder was created by this start (a new local installation):
  // its default data set is made without asking.
  bool installationCreated = false;

  // Folders: [1] program folder, [2] data folder, [3] data-set description,
  // [4] description & " - " & data folder (element 0 unused).
  std::array<std::string, 6> folders{};

  // Tag readers and scale.
  std::string tagReaderNo;
  int hftPort = 0, lftPort = 0, sclPort = 0;  // zero-based serial ports
  int hftOpen = 0, lftOpen = 0, sclOpen = 0;  // 1 while the port is open
  char rdrType = ' ';
  char tagType = 'N';
  // Closes a serial port that a tag reader or the scale left open (set by
  // the serial library); 0 or an error code.
  std::function<int(int port)> closePort;
  std::function<void(int code)> showPortError;

  // Automatic runs: due flags and active flags.
  int autoCompComp = 0, autoCompAnal = 0, autoCompDisp = 0, autoCompSas = 0;
  int autoCompActive = 0, autoAnalActive = 0, autoDispActive = 0, autoSasActive = 0;

  // The login sessions of this run.
  std::vector<long> appNumQueue;
  long appNumber() const { return appNumQueue.empty() ? 0 : appNumQueue.front(); }

  bool referenceInDataFolder() const { return currentCounter >= 4; }
  // "/N" (or "/S" after a data-set selection) for shared reference tables,
  // "/B" when they lie in each data folder.
  std::string referenceSwitch(bool afterSelection) const {
    return referenceInDataFolder() ? "/B" : afterSelection ? "/S" : "/N";
  }
};

RunGlobals& run();
// Back to the values at start (tests).
void resetRun();

// The text arguments that mark an automatic start of a procedure.
// The program's own name in the procedure directory (its deliverable).
inline constexpr const char* kMainLibrary = "KVR";
inline constexpr const char* kAutoComp = "AutoComp";
inline constexpr const char* kAutoExport = "Auto_Exp";

}  // namespace kvr::app
