// The run of the backup and restore program: its folders, the options that
// its command line presets and its windows change, and the flag that ends
// the program after a backup or restore that did its work.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "maintenance/backup/archive.h"

namespace kvr {
class Context;
}

namespace kvr::backup {

struct Session {
  std::string programFolder;
  std::string dataFolder;
  std::string description;
  std::string title;         // description " - " data folder
  std::string backupFolder;  // from the system parameters, else the program folder
  char userType = 'S';       // 'S' reference tables shared, 'B' in each data folder
  char method = 'S';         // 'S' one file, 'M' volumes
  char size = '1';           // volumes of 1 or 2 megabytes
  // The command line (trimmed, upper case, 20 characters): while it is set
  // the windows take their options from it; cleared when a backup or
  // restore window closes.
  std::string commandLine;
  bool terminate = false;  // the frame closes the program at its next tick
  // The reference tables' folder for the user type.
  std::string referenceFolder() const { return userType == 'B' ? dataFolder : programFolder; }
};

Session& session();

// Runs `work` on a worker thread while a progress window shows its progress
// and offers Cancel; the window thread keeps painting meanwhile.
void runWithProgress(const std::string& title, const std::function<void(const Progress&)>& work);

// The windows of the program; each opens modally and returns when closed.
void CreateVELDRABackup(kvr::Context& ctx);
void RestoreVELDRATables(kvr::Context& ctx);
void RemoveBackupFiles(kvr::Context& ctx);

// The run number of this program in the work-file log: its work database
// goes with the others at the end of a backup.
void setOwnRun(std::uint32_t run);

// Chooses the archive to restore (the file dialog; tests replace it).
// Answers the path, empty when cancelled.
using ArchiveChooser = std::function<std::string(const std::string& startFolder, const std::string& filter)>;
void setArchiveChooser(ArchiveChooser chooser);

}  // namespace kvr::backup
