// The command lines of the maintenance programs. The main program sends:
//   kvr00 /N | /S | /B                          upgrade the table structures
//   kvru  /N | /S | /B                          one-off data upgrades
//   kvr99 /N | /S | /B  [/S1|/S2|/M1|/M2] /FCXJUPBL   back up
//   kvr99 /N | /S | /B  /S | /M  /RESTORE             restore
// The whole tail is read as one text, blanks trimmed, in upper case; no
// switch is refused, an unknown one simply has no effect.
//   - The reference tables lie in each data folder with "/B": for kvr99
//     anywhere in its first 20 characters, for kvr00 and kvru as its first
//     two characters. Anything else ("/N", "/S") means the program folder.
//   - kvr99: "/M" asks for volumes, of 1 megabyte with "/M1", else of 2;
//     without "/M" one file. "/FCXJUPBL" opens the backup at once,
//     "/RESTORE" the restore (unless "/FCXJUPBL" is there too).
#pragma once

#include <string>
#include <vector>

namespace kvr::maintenance {

enum class Work { None, Upgrade, DataUpgrade, Backup, Restore };

struct CommandLine {
  // The tail as read: trimmed, upper case; for kvr99 cut to 20 characters.
  std::string text;
  // What the program does at once: kvr00 Upgrade, kvru DataUpgrade; kvr99
  // Backup, Restore or None (its frame waits for the operator).
  Work work = Work::None;
  bool referenceInDataFolder = false;
  char method = 'S';  // 'S' one file, 'M' volumes
  char size = '1';    // '1' or '2' megabytes per volume
};

// Reads the switches given to the program named (kvr00, kvr99, kvru).
CommandLine parseCommandLine(const std::string& program, const std::vector<std::string>& args);

}  // namespace kvr::maintenance
