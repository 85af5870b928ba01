#pragma once
// The settings of a run that decide where tables lie: the folders, the
// process-wide file-name arrays of the general, reference, work, import and
// export tables, and the owner password of the encrypted tables.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "table/tabledef.h"

namespace kvr {

class Environment {
 public:
  // The one environment of the process.
  static Environment& instance();

  // Folders. The data folder holds the herd tables of the current data set,
  // the program folder the general tables and this run's work tables, the
  // reference folder the reference tables (the program folder or the data
  // folder, by the installation setting).
  void setProgramFolder(const std::string& folder);
  void setDataFolder(const std::string& folder);
  void setReferenceFolder(const std::string& folder);
  std::string programFolder() const;
  std::string dataFolder() const;
  std::string referenceFolder() const;

  // This run's work-table database; empty means "work.db" in the program
  // folder.
  void setWorkDatabase(const std::string& path);

  // The owner password of the encrypted tables (an installation setting).
  void setOwnerPassword(const std::string& password);
  std::string ownerPassword() const;
  // The salt of the owner key: 16 random bytes of this installation, kept as
  // hex in the program folder's installation.ini ([OWNER] Salt=). An
  // installation without one gets one, written once (two programs starting
  // together agree on it). Empty, with the reason, when it cannot be read or
  // written.
  std::string ownerSalt(std::string* problem = nullptr) const;
  // The 32-byte key of the owner tables, derived from the password and the
  // salt once per process (Argon2id). Empty, with the reason, when there is
  // no password or no salt.
  std::string ownerKey(std::string* problem = nullptr) const;
  // The name of the installation's settings file in the program folder.
  static constexpr const char* kInstallationFile = "installation.ini";

  // Elements of the file-name arrays, 1-based: General (23), Reference (38),
  // Work (16), Import (27), Export (25).
  void setFileName(Placement array, int element, const std::string& name);
  std::string fileName(Placement array, int element) const;

  // The database file that holds the tables of a placement (keyed tables
  // only). `owner` picks the encrypted database of the general tables.
  std::string databasePath(Placement placement, bool owner) const;
  // The name of that database file within its folder ("herd.db", ...).
  static const char* databaseFileName(Placement placement, bool owner);

  // Changes whenever a folder or database changes, so that open connections
  // know that they must attach their databases again.
  std::uint64_t generation() const;

  // Clears everything (tests).
  void reset();

 private:
  Environment();
  mutable std::mutex mutex_;
  std::string program_, data_, reference_, work_, owner_;
  mutable std::string ownerKey_;  // derived from owner_, when asked
  mutable std::string keySource_;
  mutable std::string salt_,
      saltFolder_;  // the salt as read, and the folder it was read from  // the salt and password it was derived from
  std::vector<std::string> general_, ref_, wrk_, imp_, exp_;
  std::uint64_t generation_ = 1;
  std::vector<std::string>* array(Placement p);
  const std::vector<std::string>* array(Placement p) const;
};

}  // namespace kvr
