#pragma once
// A failure injected into the data set's database: a trigger that makes
// every write of one kind to one table fail, as a full disk or a damaged
// file would.
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kvr::animals::master::testing {

inline void failWrites(const std::filesystem::path& dataFolder, const std::string& table, const std::string& what) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dataFolder / "herd.db").string().c_str(), &db), SQLITE_OK);
  const std::string sql = "CREATE TRIGGER injected_" + what + "_" + table + " BEFORE " + what + " ON \"" + table +
                          "\" BEGIN SELECT RAISE(ABORT, 'injected failure'); END;";
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// Takes every injected failure away again.
inline void clearWriteFaults(const std::filesystem::path& dataFolder) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dataFolder / "herd.db").string().c_str(), &db), SQLITE_OK);
  std::vector<std::string> names;
  sqlite3_exec(
      db, "SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'injected_%'",
      [](void* out, int, char** values, char**) {
        static_cast<std::vector<std::string>*>(out)->push_back(values[0]);
        return 0;
      },
      &names, nullptr);
  for (const std::string& n : names)
    sqlite3_exec(db, ("DROP TRIGGER \"" + n + "\"").c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

}  // namespace kvr::animals::master::testing
