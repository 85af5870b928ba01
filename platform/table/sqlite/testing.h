#pragma once
// What the tests of the table layer ask of SQLite itself: a process that ends
// at a chosen disk write, and the integrity check of a database file.

#include <string>

namespace kvr::sqlitetesting {

// From now on every file SQLite writes in this process goes through a layer
// that counts its writes, syncs, truncations and deletions, and ends the
// process at once (exit code kEndedAtWrite) just before the n-th of them.
void endProcessAtWrite(int n);
constexpr int kEndedAtWrite = 77;

// "ok", or what SQLite's integrity check finds in the database file at
// `path` (opening it rolls back a journal a dead writer left).
std::string integrity(const std::string& path);

}  // namespace kvr::sqlitetesting
