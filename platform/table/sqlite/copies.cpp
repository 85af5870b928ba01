// Whole-database copies for the backup and the restore, with SQLite's online
// backup: the copies are taken inside one read transaction over every source,
// so they show the databases as they stood at one moment while other programs
// go on working (their writes wait for the read, at most their lock wait).
#include <sqlite3.h>

#include <memory>

#include "table/connection.h"

namespace kvr {

namespace {

struct Db {
  sqlite3* db = nullptr;
  ~Db() {
    if (db) sqlite3_close_v2(db);
  }
  std::string error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }
};

bool exec(sqlite3* db, const std::string& sql, std::string* problem) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  if (problem) *problem = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return false;
}

std::string quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("''") : std::string(1, c);
  return q + "'";
}

}  // namespace

int copyDatabases(const std::vector<DatabaseCopy>& files, std::string* problem) {
  if (files.empty()) return 0;
  Db src;
  if (sqlite3_open_v2(files[0].source.c_str(), &src.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    if (problem) *problem = files[0].source + ": " + src.error();
    return 1;
  }
  sqlite3_busy_timeout(src.db, 2 * Connection::kWriteWaitMs);
  std::vector<std::string> schemas{"main"};
  for (std::size_t i = 1; i < files.size(); ++i) {
    schemas.push_back("s" + std::to_string(i));
    if (!exec(src.db, "ATTACH " + quoted("file:" + files[i].source + "?mode=ro") + " AS " + schemas.back(), problem))
      return 1;
  }
  // One read over every source: each one's schema is read inside it, which
  // takes its shared lock until the copies are done.
  if (!exec(src.db, "BEGIN", problem)) return 1;
  for (const auto& s : schemas)
    if (!exec(src.db, "SELECT count(*) FROM " + s + ".sqlite_master", problem)) {
      exec(src.db, "ROLLBACK", nullptr);
      return 1;
    }
  int rc = 0;
  for (std::size_t i = 0; i < files.size() && rc == 0; ++i) {
    Db dst;
    if (sqlite3_open_v2(files[i].target.c_str(), &dst.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
      if (problem) *problem = files[i].target + ": " + dst.error();
      rc = 1;
      break;
    }
    sqlite3_backup* b = sqlite3_backup_init(dst.db, "main", src.db, schemas[i].c_str());
    if (!b) {
      if (problem) *problem = files[i].target + ": " + dst.error();
      rc = 1;
      break;
    }
    const int step = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    if (step != SQLITE_DONE) {
      if (problem) *problem = files[i].source + ": " + sqlite3_errstr(step);
      rc = 1;
    }
  }
  exec(src.db, "COMMIT", nullptr);
  return rc;
}

std::string checkDatabase(const std::string& path) {
  Db db;
  if (sqlite3_open_v2(path.c_str(), &db.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
    return db.error();
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db.db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK) return db.error();
  std::string result;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(st, 0);
    if (!result.empty()) result += "\n";
    result += t ? reinterpret_cast<const char*>(t) : "";
  }
  if (rc != SQLITE_DONE) result = db.error();
  sqlite3_finalize(st);
  return result.empty() ? db.error() : result;
}

}  // namespace kvr
