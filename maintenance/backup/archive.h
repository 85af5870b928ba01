// The work of the backup and restore program, without windows, so that it
// runs on a worker thread and in the tests:
//   - a backup of one data set: its herd tables (herd.db), the reference
//     tables of the user type (reference.db, in the data folder or the
//     program folder) and its KVR-DATA.INI, copied as they stand at one
//     moment while others work, into one zip archive or volumes of it;
//   - a restore: the three members of an archive (or of its joined volumes),
//     each checked beside its target before the data set's files are swapped;
//   - the list of old archives of a backup folder.
// Nothing is left behind by a failed or cancelled run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/datetime.h"

namespace kvr::backup {

inline constexpr const char* kHerdFile = "herd.db";
inline constexpr const char* kReferenceFile = "reference.db";
inline constexpr const char* kDataIniFile = "KVR-DATA.INI";
// The version a backup writes into KVR-DATA.INI: it differs from every
// program's, so that the table upgrade runs at the next start on the data
// set (and on one restored from the archive).
inline constexpr const char* kBackupVersion = "V0.0";

// Tells the progress (a text and a percentage) and asks whether to stop.
struct Progress {
  std::function<void(const std::string& text, int percent)> report;
  std::function<bool()> cancelled;
  void tell(const std::string& text, int percent) const {
    if (report) report(text, percent);
  }
  bool stop() const { return cancelled && cancelled(); }
};

// The last component of a data folder ("/srv/herds/DATA001/" -> "DATA001").
std::string lastComponent(const std::string& folder);
// "SF-DATA001-2024-03-07-03.ZIP" (one file) or "MV-..." (volumes).
std::string archiveName(char method, const std::string& component, Date day, int number);

struct BackupJob {
  std::string dataFolder;
  std::string referenceFolder;  // where reference.db lies
  std::string destination;      // the backup folder
  std::string programFolder;    // written into a new KVR-DATA.INI
  std::string description;      // the data set's description, likewise
  char method = 'S';            // 'S' one file, 'M' volumes
  char size = '1';              // volumes of 1 or 2 megabytes
  Date day = 0;
  int number = 1;  // the day's backup number to begin with (1..99)
};

struct BackupResult {
  bool ok = false;
  bool cancelled = false;
  int number = 0;                    // the day's number taken
  std::string archive;               // the archive's path (for volumes: without .001)
  std::vector<std::string> volumes;  // the volume files, in order
  std::string problem;               // why it failed
};

// Backs up one data set. The archive is written under a temporary name and
// takes the next free name of the day only when complete; no existing file
// is overwritten. Once the archive is there, the live KVR-DATA.INI gets the
// backup version too.
BackupResult backupDataSet(const BackupJob& job, const Progress& progress = {});

// The volume size in bytes for '1' or '2'.
std::uint64_t volumeBytes(char size);

// ---- restore ----

struct StagedFile {
  std::string member;  // herd.db, reference.db or KVR-DATA.INI
  std::string target;  // the live file it replaces
  std::string staged;  // the checked copy beside it
};

struct RestorePlan {
  bool ok = false;
  std::vector<StagedFile> files;
  std::string version;  // the archive's KVR-DATA.INI version (the upgrade at the next start reads it)
  std::string problem;
  bool replacesReference() const;
};

// Reads the archive (a .ZIP, or the first volume .001 of a set, whose
// volumes are joined), stages its members beside their targets and checks
// them: every member flat, no member outside the three, each database passing
// the integrity check, and no table newer than this program. A plan that is
// not ok has left nothing behind.
RestorePlan stageRestore(const std::string& archive, const std::string& dataFolder, const std::string& referenceFolder,
                         const Progress& progress = {});

// Whether a staged database member holds a table at a newer layout than this
// program knows: the tables its `_schema` records, compared with the
// register. The one place where a restored data set is compared with what
// this program knows; the table and why in *why.
bool newerThanProgram(const StagedFile& file, std::string* why = nullptr);

// Puts the staged files in place: each live file with its -wal, -shm and
// -journal moves to "pre-restore-<date-time>" in its folder, then the staged
// one takes its place. A failure undoes every move made (false, *problem).
bool swapIn(RestorePlan& plan, std::string* problem);
// Removes the staged files of a plan that is not swapped in.
void discard(RestorePlan& plan);
// Tests: the n-th file move of the next swaps fails (0: none).
void failSwapAtMove(int n);

// ---- removal of old archives ----

struct OldArchive {
  std::string name;
  Date date = 0;
  Time time = 0;
  std::int64_t size = 0;
};
// The zip files of the folder (name ending in .ZIP in any case) dated before
// `before`, newest first.
std::vector<OldArchive> oldArchives(const std::string& folder, Date before);

}  // namespace kvr::backup
