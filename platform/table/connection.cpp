#include "table/connection.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "table/environment.h"
#include "table/sqlshape.h"
#include "table/table.h"

namespace kvr {

namespace {

const char* schemaName(Placement p, bool owner) {
  switch (p) {
    case Placement::Data: return "dat";
    case Placement::General: return owner ? "own" : "gen";
    case Placement::Reference: return "ref";
    case Placement::Work: return "wrk";
    default: return "";
  }
}

}  // namespace

namespace {

bool busy(int rc) { return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED; }

}  // namespace

Connection::Connection() {
  sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kWriteWaitMs);
  generation_ = Environment::instance().generation();
}

Connection::~Connection() {
  for (auto& [sql, st] : statements_) sqlite3_finalize(st);
  if (depth_ > 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db_);
}

std::string Connection::lastError() const { return sqlite3_errmsg(db_); }

void Connection::refresh() {
  // The folders changed: detach what no longer matches, outside transactions.
  std::uint64_t g = Environment::instance().generation();
  if (g == generation_ || depth_ > 0) return;
  generation_ = g;
  bool released = false;
  for (auto it = attached_.begin(); it != attached_.end();) {
    const std::string& schema = it->first;
    Placement p = schema == "dat" ? Placement::Data
                  : schema == "ref" ? Placement::Reference
                  : schema == "wrk" ? Placement::Work
                                    : Placement::General;
    std::string path = Environment::instance().databasePath(p, schema == "own");
    if (path == it->second) {
      ++it;
      continue;
    }
    if (!released) {
      // A statement still stepping (a reading position of any table) keeps
      // every attached database in its read transaction, and a database in
      // a transaction cannot be detached: reset them all. The reading
      // positions find their place again from their buffers.
      for (auto& [sql, st] : statements_) sqlite3_finalize(st);
      statements_.clear();
      for (sqlite3_stmt* st = sqlite3_next_stmt(db_, nullptr); st; st = sqlite3_next_stmt(db_, st))
        if (sqlite3_stmt_busy(st)) sqlite3_reset(st);
      ++writes_;
      released = true;
    }
    if (sqlite3_exec(db_, ("DETACH DATABASE " + schema).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      // Still in use: schemaFor() refuses the old database; look again next time.
      generation_ = 0;
      ++it;
      continue;
    }
    for (auto t = tables_.begin(); t != tables_.end();)
      t = t->rfind(schema + ".", 0) == 0 ? tables_.erase(t) : std::next(t);
    it = attached_.erase(it);
  }
}

std::string Connection::schemaFor(const TableDef& def, std::string* problem) {
  const TableDef& t = def.baseTable();
  refresh();
  const char* schema = schemaName(t.placement, t.owner);
  if (!*schema) {
    if (problem) *problem = "not a keyed table";
    return {};
  }
  std::string path = Environment::instance().databasePath(t.placement, t.owner);
  if (auto it = attached_.find(schema); it != attached_.end()) {
    // Inside a transaction the database it began on stays.
    if (it->second == path || depth_ > 0) return schema;
    if (problem) *problem = "the tables of " + it->second + " are still in use";
    return {};
  }
  if (path.empty()) {
    if (problem) *problem = "no folder is set for this table";
    return {};
  }
  if (depth_ > 0) {
    if (problem) *problem = "the database cannot be attached inside a transaction";
    return {};
  }
  std::error_code ec;
  auto parent = std::filesystem::path(path).parent_path();
  if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) {
    if (problem) *problem = "the folder " + parent.string() + " does not exist";
    return {};
  }
  sqlite3_stmt* st = nullptr;
  const char* sql = t.owner ? "ATTACH DATABASE ?1 AS own KEY ?2" : nullptr;
  std::string attach = t.owner ? sql : "ATTACH DATABASE ?1 AS " + std::string(schema);
  if (sqlite3_prepare_v2(db_, attach.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    if (problem) *problem = lastError();
    return {};
  }
  sqlite3_bind_text(st, 1, path.c_str(), -1, SQLITE_TRANSIENT);
  std::string key;
  if (t.owner) {
    if (Environment::instance().ownerPassword().empty()) {
      sqlite3_finalize(st);
      if (problem) *problem = "no owner password is set for this installation";
      return {};
    }
    key = Environment::instance().ownerKey();
    sqlite3_bind_text(st, 2, key.c_str(), -1, SQLITE_TRANSIENT);
  }
  int rc = sqlite3_step(st);
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) {
    if (problem) *problem = lastError();
    return {};
  }
  // Check that the database can be read (a wrong password shows here). A
  // database that another program is just opening answers "busy" for a
  // moment, even past the busy handler: ask again for up to five seconds.
  std::string check = "SELECT count(*) FROM " + std::string(schema) + ".sqlite_master";
  int rc2 = SQLITE_OK;
  for (int tries = 0; tries < 500; ++tries) {
    rc2 = sqlite3_exec(db_, check.c_str(), nullptr, nullptr, nullptr);
    if ((rc2 & 0xFF) != SQLITE_BUSY && (rc2 & 0xFF) != SQLITE_LOCKED) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (rc2 != SQLITE_OK) {
    if (problem) *problem = lastError();
    sqlite3_exec(db_, ("DETACH DATABASE " + std::string(schema)).c_str(), nullptr, nullptr, nullptr);
    return {};
  }
  sqlite3_exec(db_, ("PRAGMA " + std::string(schema) + ".journal_mode=WAL").c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(db_, ("PRAGMA " + std::string(schema) + ".synchronous=NORMAL").c_str(), nullptr, nullptr, nullptr);
  attached_[schema] = path;
  return schema;
}

bool Connection::readOnly(const std::string& schema) const { return sqlite3_db_readonly(db_, schema.c_str()) == 1; }

std::string Connection::qualified(const TableDef& def) {
  const TableDef& t = def.baseTable();
  return quoteId(schemaName(t.placement, t.owner)) + "." + quoteId(t.label);
}

int Connection::ensureTable(const TableDef& def, bool create, std::string* problem) {
  const TableDef& t = def.baseTable();
  std::string schema = schemaFor(t, problem);
  if (schema.empty()) return errc::FileNotFound;
  std::string id = schema + "." + t.label;
  if (tables_.count(id)) return errc::None;
  sqlite3_stmt* st = prepare("SELECT 1 FROM " + schema + ".sqlite_master WHERE type='table' AND name=?1", problem);
  if (!st) return errc::AccessDenied;
  sqlite3_bind_text(st, 1, t.label, -1, SQLITE_STATIC);
  bool exists = sqlite3_step(st) == SQLITE_ROW;
  sqlite3_reset(st);
  if (!exists) {
    if (!create) {
      if (problem) *problem = "File Not Found";
      return errc::FileNotFound;
    }
    if (depth_ > 0) {
      // Inside a transaction the table is created with it (and goes again
      // when it is rolled back).
      for (auto& s : shapeOf(t).createStatements(t, schema))
        if (exec(s, problem) != SQLITE_OK) return errc::CreateFailed;
      tables_.insert(id);
      return errc::None;
    }
    sqlite3_busy_timeout(db_, 2 * kWriteWaitMs);
    // A deferred transaction takes the write lock of this table's database
    // only, not of every attached one.
    std::string all = "BEGIN;";
    for (auto& s : shapeOf(t).createStatements(t, schema)) all += s + ";";
    all += "COMMIT;";
    char* err = nullptr;
    int rc = sqlite3_exec(db_, all.c_str(), nullptr, nullptr, &err);
    sqlite3_busy_timeout(db_, kWriteWaitMs);
    if (rc != SQLITE_OK) {
      if (problem) *problem = busy(rc) ? kLockedText : err ? err : lastError();
      sqlite3_free(err);
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return errc::CreateFailed;
    }
  }
  tables_.insert(id);
  return errc::None;
}

sqlite3_stmt* Connection::prepare(const std::string& sql, std::string* problem) {
  auto it = statements_.find(sql);
  if (it != statements_.end()) {
    sqlite3_reset(it->second);
    sqlite3_clear_bindings(it->second);
    return it->second;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    if (problem) *problem = lastError();
    return nullptr;
  }
  statements_.emplace(sql, st);
  return st;
}

int Connection::exec(const std::string& sql, std::string* problem) {
  char* err = nullptr;
  int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK && problem) *problem = err ? err : lastError();
  sqlite3_free(err);
  return rc;
}

int Connection::begin(int seconds, std::string* problem) {
  if (depth_ > 0) {
    if (problem) *problem = "a transaction is already active";
    return errc::TransactionActive;
  }
  refresh();
  // BEGIN IMMEDIATE takes the write lock of every attached database, one
  // after the other. Each try waits a little; between tries every lock is let
  // go, so two stations that took their databases in another order never
  // wait on each other until the time-out.
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + std::chrono::seconds(std::max(seconds, 0));
  int rc = SQLITE_OK;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    sqlite3_busy_timeout(db_, static_cast<int>(std::clamp<long long>(left, 0, 250)));
    rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (!busy(rc) || Clock::now() >= deadline) break;
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    // A pause of a few milliseconds that differs between stations.
    thread_local std::minstd_rand pause(static_cast<unsigned>(Clock::now().time_since_epoch().count()));
    std::this_thread::sleep_for(std::chrono::milliseconds(1 + pause() % 12));
  }
  sqlite3_busy_timeout(db_, kWriteWaitMs);
  if (rc != SQLITE_OK) {
    if (problem) *problem = busy(rc) ? kLockedText : lastError();
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return errc::Locked;
  }
  depth_ = 1;
  return errc::None;
}

int Connection::stepWrite(sqlite3_stmt* st) {
  // The busy handler waits for the lock; a write that is refused all the
  // same (the database was being recovered, a lock taken in another order)
  // is tried again until the time-out. Inside a transaction the locks are
  // held already.
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + std::chrono::milliseconds(kWriteWaitMs);
  int rc = sqlite3_step(st);
  while (busy(rc) && depth_ == 0 && Clock::now() < deadline) {
    sqlite3_reset(st);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    rc = sqlite3_step(st);
  }
  return rc;
}

bool Connection::isBusy(int rc) { return busy(rc); }

int Connection::commit(std::string* problem) {
  if (depth_ == 0) return errc::None;
  if (exec("COMMIT", problem) != SQLITE_OK) {
    rollback();
    return errc::AccessDenied;
  }
  depth_ = 0;
  return errc::None;
}

void Connection::rollback() {
  if (depth_ == 0) return;
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  depth_ = 0;
  ++writes_;
  tables_.clear();  // tables created in the transaction are gone: look again
}

int Connection::savepoint(const std::string& name) { return exec("SAVEPOINT " + name); }
void Connection::releaseSavepoint(const std::string& name) { exec("RELEASE " + name); }
void Connection::rollbackTo(const std::string& name) {
  exec("ROLLBACK TO " + name);
  exec("RELEASE " + name);
  ++writes_;
  tables_.clear();
}

}  // namespace kvr
