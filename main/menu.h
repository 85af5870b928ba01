// The frame's menu bar and toolbar: every item with its control number, its
// caption, and the procedure it starts with what is done before the start.
#pragma once

#include <string>
#include <vector>

namespace kvr::app {

// What the frame hands to the procedure besides its context.
enum class MenuArg {
  None,
  ClearAnimal,     // the procedure starts with animal 0 and herd 0
  Dispensary,      // the dispensary automatic-run argument, cleared to blank
  Composition,     // the herd composition automatic-run argument, cleared to blank
  Analysis,        // the herd/breed analysis automatic-run argument, cleared to blank
  Studbook,        // the studbook automatic-run argument, passed unchanged
  NotApplicable2,  // two text arguments "Not Applicable"
};

struct MenuItem {
  int depth;              // 0 for the menus of the bar
  int control;            // negative control number
  std::string text;       // caption without its accelerator mark
  const char* procedure;  // the procedure started (found in the directory by its name), or nullptr
  bool hidden = false;
  bool disabled = false;
  MenuArg arg = MenuArg::None;
};

// The menu bar in its order; a sub-menu is followed by its items (depth + 1).
const std::vector<MenuItem>& frameMenu();
// The toolbar in its order.
const std::vector<MenuItem>& frameToolbar();
// The item with that control number (menu or toolbar), or nullptr.
const MenuItem* menuItem(int control);

// Control numbers the frame handles itself.
namespace control {
inline constexpr int File = -2, SelectDataSet = -3, BrowseOperators = -5, ChangePassword = -6, LogonAgain = -7,
                     WhoIsOnNetwork = -8, Exit = -12, PrintSetup = -74, BackupTables = -296, RestoreTables = -298,
                     AutoChecks = -300, Tile = -302, Cascade = -303, ArrangeIcons = -304, System = -305,
                     ToolFemales = -319, ToolMales = -320, ToolMaster = -321, ToolBackup = -322, ToolExit = -323;
}

// The access items of the frame ("Access|BrowseOpr" and 248 more "|").
std::string frameAccessItems();

}  // namespace kvr::app
