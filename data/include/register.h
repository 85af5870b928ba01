#pragma once
// The upgrade register: the tables of this build, with the structure version,
// fingerprint and former field names that the dictionary gives each, grouped
// by the database file they lie in. The table upgrade (kvr00), the main
// program's check of a data set and the restore of a backup compare files
// with it.

#include <string>
#include <vector>

#include "table/tabledef.h"
#include "table/upgrade.h"

namespace kvr::db {

// The database files of an installation that hold registered tables.
struct RegisteredFile {
  Placement placement;
  bool owner;  // the general tables under the owner password
};
const std::vector<RegisteredFile>& registeredFiles();

// The registered tables of one database file, in dictionary order: every
// keyed base table of the placement (work, import and export tables are not
// registered).
std::vector<const TableDef*> registeredTables(Placement placement, bool owner);

// Whether the database file at `path`, holding the tables of that placement,
// was written by a newer build than this one (a table at a higher version);
// the table and why in *why. The one test for "newer than the register".
bool fileNewerThanRegister(const std::string& path, Placement placement, bool owner, std::string* why = nullptr);

// Compares the file with the register.
kvr::upgrade::FileCheck checkAgainstRegister(const std::string& path, Placement placement, bool owner);

}  // namespace kvr::db
