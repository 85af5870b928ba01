#pragma once
// Bringing a database file to the table layouts of this build. Every file
// records, in its `_schema` table, the structure version, the fingerprint and
// the stored columns of each table it holds; the dictionary gives the same for
// the current build (the register). A file is checked against the register
// table by table and upgraded in one exclusive transaction:
// - a registered table missing from the file is created;
// - a table at an older version or another layout is rebuilt: its rows are
//   copied by column name, or by a field's former name, keeping their row
//   identities and change counters, and its indexes are made again. A value
//   that does not fit its new column (a longer text, a number out of range,
//   decimals that would be cut) refuses the upgrade; nothing is ever cut;
// - a table whose version is newer than the register's refuses the file;
// - tables the register does not name stay as they are.
// A refused upgrade leaves the file exactly as it was.

#include <functional>
#include <string>
#include <vector>

#include "table/tabledef.h"

namespace kvr::upgrade {

struct Finding {
  std::string table;
  std::string reason;  // "missing", "version 101, registered 103", ...
};

struct FileCheck {
  bool readable = true;              // false: the file cannot be read (`problem`)
  std::string problem;               // why it cannot be read
  std::vector<Finding> differences;  // tables to create, rebuild or record
  std::vector<Finding> refusals;     // tables newer than the register
  bool matches() const { return readable && differences.empty() && refusals.empty(); }
  bool newer() const { return !refusals.empty(); }
};

// Compares a database file with the registered tables that lie in it. A file
// that does not exist holds none of them (every table is a difference).
FileCheck checkFile(const std::string& path, const std::vector<const TableDef*>& tables);

// Whether the file holds a table at a newer layout than this build knows
// (restoring it would hand this build tables it cannot read); the first such
// table and why in *why.
bool newerThanRegister(const std::string& path, const std::vector<const TableDef*>& tables, std::string* why);

struct FileUpgrade {
  bool ok = true;
  std::vector<std::string> created, rebuilt, recorded;
  std::vector<Finding> refusals;  // why the file was left unchanged
  bool changed() const { return !created.empty() || !rebuilt.empty() || !recorded.empty(); }
};

// Upgrades the file (created when missing). `mayRebuild` is asked, before
// the file is locked, when a table must be rebuilt; answering false (with the
// reason) leaves the file unchanged. The lock is waited for at most
// `waitSeconds`; a second upgrade of the same file that waited finds the work
// done and changes nothing.
FileUpgrade upgradeFile(const std::string& path, const std::vector<const TableDef*>& tables,
                        const std::function<bool(std::string* why)>& mayRebuild, int waitSeconds = 600);

}  // namespace kvr::upgrade
