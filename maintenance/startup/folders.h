// Where the program finds its installation, its data sets, its settings and
// its companion programs on Linux.
//
// - The program folder holds the installation: the general tables, the
//   reference tables when they are shared, the login's tables, the work
//   databases of the runs, installation.ini and (when it lies on a local
//   disk) KVR_PRG.INI. It is $KVR_PROGRAM_FOLDER when set; else the folder of
//   the programs when it holds installation.ini; else "veldra-data" in the
//   current folder at start (a local installation, made on first start).
// - The per-workstation folder holds the window settings ZNB_KVR_001.INI and,
//   when the program folder lies on a network file system, the workstation's
//   own KVR_PRG.INI. It is $KVR_WORKSTATION_FOLDER when set, else the user's
//   configuration folder for the program ($XDG_CONFIG_HOME/veldra).
// - The companion programs (kvr00, kvru, kvr99) lie in $KVR_COMPANION_FOLDER
//   when set, else beside the running program.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "core/datetime.h"

namespace kvr::app {

namespace fs = std::filesystem;

inline constexpr const char* kProgramIni = "KVR_PRG.INI";
inline constexpr const char* kDataIni = "KVR-DATA.INI";
inline constexpr const char* kWindowIni = "ZNB_KVR_001.INI";
inline constexpr const char* kInstallationIni = "installation.ini";
inline constexpr const char* kLocalInstallation = "veldra-data";
inline constexpr const char* kDefaultDataSet = "DATA001";
// The longest path the stored folder fields hold.
inline constexpr std::size_t kMaxStoredPath = 128;

fs::path workstationFolder();
// `current`: the current folder at start; `programs`: the running program's
// folder.
fs::path programFolder(const fs::path& current, const fs::path& programs);
fs::path companionFolder();
// The program folder of a maintenance program: $KVR_PROGRAM_FOLDER when set;
// else the folder of the programs when it holds installation.ini; else the
// current folder (from which the programs are started). Empty when none of
// them holds an installation.
fs::path maintenanceProgramFolder();
// The companion program's file (kvr00, kvru, kvr99) in the companion folder.
fs::path companionProgram(const std::string& name);

// The date and time (last change) of the running program's file; 0 when
// they cannot be read.
void programFileStamp(Date& date, Time& time);

// Whether the folder lies on a network file system (NFS, SMB/CIFS, ...).
bool isNetworkFolder(const fs::path& folder);
// Replaces the test of isNetworkFolder (tests); an empty function restores it.
void setNetworkProbe(std::function<bool(const fs::path&)> probe);

// KVR_PRG.INI: in the program folder when that lies on a local disk, else in
// the per-workstation folder, so that each workstation keeps its own choice.
fs::path programIniPath(const fs::path& programFolder, const fs::path& workstation);
// KVR-DATA.INI of a data folder (no doubled separator when the folder ends
// in one).
std::string dataIniPath(const std::string& dataFolder);
// `folder` + "/" + name, without a doubled separator.
std::string joinPath(const std::string& folder, const std::string& name);

// The installation's own settings (installation.ini in the program folder):
//   [INSTALLATION]
//   OwnerPassword=...      the password of the encrypted tables
//   ReferenceCounter=3     below 4: reference tables in the program folder
//   PresenceLease=30       seconds a crashed program stays in Who is on Network
struct InstallationSettings {
  std::string ownerPassword;
  int referenceCounter = 3;
  int presenceLease = 30;
};
// Reads installation.ini; when it does not exist and `create` is set, writes
// a new one with a random owner password (readable by the owner only).
bool loadInstallation(const fs::path& programFolder, bool create, InstallationSettings& out, std::string* error);
// Opens the installation for this process: its settings, then the program
// folder and the owner password of the table layer, the password checked
// against the owner tables before anything is read or written under it.
bool openInstallation(const fs::path& programFolder, bool create, InstallationSettings& out, std::string* error);

}  // namespace kvr::app
