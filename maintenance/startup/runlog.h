// Run registration: each run of the program takes a number in the work-file
// log GDATA00B, inside the transaction that writes its record, and gets its
// own work database in the program folder. At the end of the run the record
// and the database are removed; records of runs that stopped without that
// (a crash) are cleaned away by the next run once no logged-on program holds
// their number.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "table/table.h"

namespace kvr::app {

inline constexpr std::uint32_t kMaxRunNumber = 999999;

struct RunRegistration {
  std::uint32_t number = 0;
  std::array<std::string, 15> names{};  // "W" + six digits + "01".."15"
  std::string workDatabase;             // program folder + "/W" + six digits + ".db"
};

// The 15 work-table names and the work database of a run number.
RunRegistration runNames(std::uint32_t number, const std::string& programFolder);

// Registers the run: takes the highest number + 1 inside one transaction,
// adds the log record, sets the work-table names and the work database of the
// environment, and removes a work database left under that name. Failures go
// to the error handler with the procedure name "Main" (they halt the program).
// GDATA00B must be open in the context.
RunRegistration registerRun(Context& ctx, const std::string& login, const std::string& programFolder);

// Removes the log records (and work databases) of runs that no logged-on
// program holds and that registered more than `graceSeconds` ago. Returns
// the number of records removed.
int cleanStaleRuns(Context& ctx, const std::string& programFolder, std::uint32_t ownRun, int graceSeconds);

// Removes the run's log record (error 23 on failure).
void removeRunRegistration(Context& ctx, std::uint32_t number);
// Removes the run's work database (and its journal files). Failures are not
// reported.
void removeRunWorkTables(const RunRegistration& run);

}  // namespace kvr::app
