// Where the tables of a run lie: the general tables in the program folder,
// the reference tables in the program folder (shared by every data set) or in
// the data folder, and the data set the workstation last used (KVR_PRG.INI).
// The same for the main program and the maintenance programs.
#pragma once

#include <string>

namespace kvr {
class IniFile;
}

namespace kvr::app {

// The full names of the 23 general tables in the program folder.
void setGeneralNames(const std::string& programFolder);
// The reference tables' folder and the names of the 38 reference tables.
void setReferenceNames(const std::string& folder);

// The data set of KVR_PRG.INI ([DATASET] DataPath and Herd, trailing blanks
// removed); `defaultFolder` when DataPath is missing.
struct DataSetChoice {
  std::string folder;
  std::string description;
  // description " - " folder: the title text of the programs.
  std::string title() const { return description + " - " + folder; }
};
DataSetChoice dataSetChoice(const kvr::IniFile& programIni, const std::string& defaultFolder);

// Creates a missing data folder and writes its KVR-DATA.INI ([PROGRAM]
// ProgPath and Herd; with `version`, [SYSTEM] Version too). False with *why
// when the folder cannot be made or the file not written.
bool createDataFolder(const std::string& folder, const std::string& programFolder, const std::string& description,
                      const std::string* version, std::string* why);

}  // namespace kvr::app
