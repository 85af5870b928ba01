// The command lines of the maintenance programs, as the main program sends
// them:
//   kvr00 /N | /S | /B                       upgrade the table structures
//   kvru  /N | /S | /B                       one-off data upgrades
//   kvr99 /N | /S | /B  [/S1|/S2|/M1|/M2] /FCXJUPBL   back up
//   kvr99 /N | /S | /B  /S | /M  /RESTORE             restore
// The first switch tells where the reference tables lie (/B: in each data
// folder; /N or /S: in the program folder, /S after another data set was
// selected).
#pragma once

#include <string>
#include <vector>

namespace kvr::maintenance {

enum class Work { None, Upgrade, DataUpgrade, Backup, Restore };

struct CommandLine {
  Work work = Work::None;
  bool referenceInDataFolder = false;
  char method = 'S';  // 'S' one file, 'M' volumes
  char size = 0;      // '1' or '2' megabytes per volume, 0 when not given
  std::string error;  // why the command line was refused; empty when valid
  bool valid() const { return error.empty(); }
};

// Reads the switches given to the program named (kvr00, kvr99, kvru).
CommandLine parseCommandLine(const std::string& program, const std::vector<std::string>& args);

// What the program says, in a sentence, when it cannot do the work.
std::string notInstalledMessage(const std::string& program);

}  // namespace kvr::maintenance
