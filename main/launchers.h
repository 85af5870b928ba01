// The backup and restore launchers: two small windows that ask for the
// backup method, check that the function may run here and that no other
// program is logged on, start kvr99 with the matching switches and make the
// program end itself so that kvr99 finds the tables free.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace kvr {
class Context;
}

namespace kvr::app {

// The command-line switches of kvr99 for a backup (method 'S' or 'M', size
// '1' or '2') and for a restore.
std::vector<std::string> backupSwitches(char method, char size, bool referenceInDataFolder);
std::vector<std::string> restoreSwitches(char method, bool referenceInDataFolder);

// Opens the backup (or, with `restore`, the restore) launcher in the frame:
// its window, or null when it did not open.
QWidget* startLauncher(kvr::Context& ctx, bool restore);

}  // namespace kvr::app
