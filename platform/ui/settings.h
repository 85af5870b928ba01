// The settings file of the windows: each procedure keeps its window position
// and size and its list formats in the section named after it.
//
//   [BrwMasterRecords]
//   XPos=40
//   YPos=32
//   Width=900
//   Height=560
//   Maximize=No
//   ListFormat=120,180,48
//
// The program names the file once (usually the settings file of the data
// library); without one nothing is kept.
#pragma once

#include <string>
#include <string_view>

class QWidget;

namespace kvr {
class IniFile;
}

namespace kvr::ui {

// The file that keeps the windows' settings (not owned; null: none).
void setSettingsFile(IniFile* ini);
IniFile* settingsFile();

// The value of `key` in the procedure's section; empty when none.
std::string readSetting(std::string_view procedure, std::string_view key);
// Stores the value and writes the file. False when there is no file, or when
// the file cannot be written.
bool writeSetting(std::string_view procedure, std::string_view key, std::string_view value);

// Gives the window (or the sub-window holding it) the position and size kept
// under the procedure name. A position off every screen is not restored.
// False when nothing was kept.
bool restoreGeometry(QWidget* window, std::string_view procedure);
// Keeps the window's position and size under the procedure name.
void saveGeometry(const QWidget* window, std::string_view procedure);

}  // namespace kvr::ui
