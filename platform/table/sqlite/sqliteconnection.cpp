// The SQLite back-end of the table layer: one connection per procedure
// context, with the database file of each placement attached under a schema
// name ("dat", "gen", "own", "ref", "wrk").
//
// A transaction that writes several placements commits all of them or none:
// every placement keeps a rollback journal (not a write-ahead log, where each
// file commits on its own), and the connection's main database is a file,
// the empty link database in the program folder, beside which SQLite writes
// the super-journal that ties the placements' journals together. A program
// that finds a placement's journal left by a writer that died rolls it back
// exactly when the super-journal is still there.

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "table/backend.h"
#include "table/connection.h"
#include "table/sqlite/schema.h"
#include "table/environment.h"
#include "table/sqltext.h"
#include "table/table.h"

namespace kvr {

namespace sqlite {

std::string quoteId(const std::string& name) {
  return sqltext::quoteId(name);
}

std::string quoteText(const std::string& text) {
  std::string r = "'";
  for (char c : text) {
    if (c == '\'') r += '\'';
    r += c;
  }
  return r + "'";
}

std::vector<std::string> createStatements(const StoredTable& t, const std::string& schema, bool withIndexes) {
  std::vector<std::string> out;
  std::string sql = "CREATE TABLE IF NOT EXISTS " + quoteId(schema) + "." + quoteId(t.name) +
                    " (\"_rid\" INTEGER PRIMARY KEY, \"_ver\" INTEGER NOT NULL DEFAULT 0";
  if (t.owned) sql += ", \"_owner\" INTEGER NOT NULL DEFAULT 0";
  for (auto& c : t.columns) {
    sql += ", " + quoteId(c.name);
    switch (c.kind) {
      case ColumnKind::Text:
        sql += " TEXT NOT NULL DEFAULT ''";
        break;
      case ColumnKind::Real:
        sql += " REAL NOT NULL DEFAULT 0";
        break;
      case ColumnKind::Integer:
        sql += " INTEGER NOT NULL DEFAULT 0";
        break;
      case ColumnKind::Blob:
        sql += " BLOB NOT NULL DEFAULT x''";
        break;
    }
  }
  sql += ")";
  out.push_back(sql);
  if (!t.fingerprint.empty()) {
    out.push_back(std::string(kSchemaTableSql).replace(std::string(kSchemaTableSql).find("%s"), 2, quoteId(schema)));
    out.push_back("INSERT OR REPLACE INTO " + quoteId(schema) + ".\"_schema\" VALUES(" + quoteText(t.name) + ", " +
                  std::to_string(t.version) + ", " + quoteText(t.fingerprint) + ", " + quoteText(t.layout) + ")");
  }
  for (auto& key : t.keys) {
    if (!withIndexes) break;
    if (key.columns.empty()) continue;
    std::string idx = "CREATE ";
    if (key.unique) idx += "UNIQUE ";
    idx += "INDEX IF NOT EXISTS " + quoteId(schema) + "." + quoteId(t.name + "_" + key.name) + " ON " +
           quoteId(t.name) + " (";
    if (t.owned) idx += "\"_owner\", ";
    for (std::size_t p = 0; p < key.columns.size(); ++p) {
      if (p) idx += ", ";
      idx += quoteId(t.columns[key.columns[p]].name);
      if (key.descending[p]) idx += " DESC";
    }
    idx += ")";
    out.push_back(idx);
  }
  return out;
}

}  // namespace sqlite

namespace {

const char* schemaName(Placement p, bool owner) {
  switch (p) {
    case Placement::Data:
      return "dat";
    case Placement::General:
      return owner ? "own" : "gen";
    case Placement::Reference:
      return "ref";
    case Placement::Work:
      return "wrk";
    default:
      return "";
  }
}

bool busy(int rc) {
  return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
}
bool uniqueViolation(int rc) {
  return rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY || rc == SQLITE_CONSTRAINT;
}

using sqltext::quoteId;

class SqliteStatement final : public Statement {
 public:
  explicit SqliteStatement(sqlite3_stmt* st) : st_(st) {
    owner_ = sqlite3_bind_parameter_index(st, ":owner");
    limit_ = sqlite3_bind_parameter_index(st, ":limit");
  }
  ~SqliteStatement() override { sqlite3_finalize(st_); }
  void bindInt(int i, std::int64_t v) override { sqlite3_bind_int64(st_, i, v); }
  void bindReal(int i, double v) override { sqlite3_bind_double(st_, i, v); }
  void bindText(int i, std::string_view v) override {
    sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  void bindBlob(int i, std::string_view v) override {
    sqlite3_bind_blob(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  void bindOwner(std::int64_t owner) override {
    if (owner_) sqlite3_bind_int64(st_, owner_, owner);
  }
  void bindLimit(std::int64_t rows) override {
    if (limit_) sqlite3_bind_int64(st_, limit_, rows);
  }
  Step step() override { return result(sqlite3_step(st_)); }
  static Step result(int rc) {
    if (rc == SQLITE_ROW) return Step::Row;
    if (rc == SQLITE_DONE) return Step::Done;
    if (busy(rc)) return Step::Busy;
    if (uniqueViolation(rc)) return Step::Duplicate;
    return Step::Failed;
  }
  std::int64_t columnInt(int c) override { return sqlite3_column_int64(st_, c); }
  double columnReal(int c) override { return sqlite3_column_double(st_, c); }
  std::string_view columnText(int c) override {
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st_, c));
    return t ? std::string_view(t, static_cast<std::size_t>(sqlite3_column_bytes(st_, c))) : std::string_view();
  }
  std::string_view columnBlob(int c) override {
    const char* t = static_cast<const char*>(sqlite3_column_blob(st_, c));
    return t ? std::string_view(t, static_cast<std::size_t>(sqlite3_column_bytes(st_, c))) : std::string_view();
  }
  void reset() override {
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
  }
  sqlite3_stmt* handle() const { return st_; }

 private:
  sqlite3_stmt* st_;
  int owner_ = 0, limit_ = 0;
};

// The empty database that is the main database of every connection.
constexpr const char* kLinkFile = "link.db";

enum Op { OpFetch, OpScan, OpMatching, OpIdentity, OpCount, OpHighest, OpDuplicate, OpInsert, OpUpdate, OpRemove };

class SqliteConnection final : public Connection {
 public:
  SqliteConnection();
  ~SqliteConnection() override;

  int prepareTable(const StoredTable& t, bool create, std::string* problem) override;
  void reach(Placement placement, bool ownerFile) override {
    if (depth_ > 0 || !*schemaName(placement, ownerFile)) return;
    std::string ignored;
    schemaFor(placement, ownerFile, &ignored);
  }
  bool readOnly(const StoredTable& t) override {
    return sqlite3_db_readonly(db_, schemaName(t.placement, t.ownerFile)) == 1;
  }
  Statement* fetch(const StoredTable& t, int key, std::string* problem) override;
  Statement* scan(const StoredTable& t, const ScanSpec& spec, std::vector<ScanParam>* params,
                  std::string* problem) override;
  Statement* matching(const StoredTable& t, const std::vector<int>& columns, bool firstOnly,
                      std::string* problem) override;
  Statement* byIdentity(const StoredTable& t, std::string* problem) override;
  Statement* count(const StoredTable& t, std::string* problem) override;
  Statement* highest(const StoredTable& t, int key, std::string* problem) override;
  Statement* duplicate(const StoredTable& t, int key, std::string* problem) override;
  Statement* insert(const StoredTable& t, std::string* problem) override;
  Statement* update(const StoredTable& t, bool checkVersion, std::string* problem) override;
  Statement* remove(const StoredTable& t, bool checkVersion, std::string* problem) override;
  Step stepWrite(Statement& st) override;
  std::int64_t insertedIdentity() override { return sqlite3_last_insert_rowid(db_); }
  bool changed() override { return sqlite3_changes(db_) > 0; }

  int begin(int seconds, std::string* problem) override;
  int commit(std::string* problem) override;
  void rollback() override;
  bool inTransaction() const override { return depth_ > 0; }
  int savepoint(const std::string& name) override { return exec("SAVEPOINT " + name); }
  void releaseSavepoint(const std::string& name) override { exec("RELEASE " + name); }
  void rollbackTo(const std::string& name) override;

  int exec(const std::string& sql, std::string* problem = nullptr) override;
  std::string qualified(const TableDef& def) override {
    const TableDef& t = def.baseTable();
    return quoteId(schemaName(t.placement, t.owner)) + "." + quoteId(t.label);
  }
  std::string lastError() const override { return sqlite3_errmsg(db_); }

 private:
  // The schema of a placement, attaching its database when needed; empty,
  // with the reason, when it cannot be attached.
  std::string schemaFor(Placement placement, bool ownerFile, std::string* problem);
  void refresh();
  std::string table(const StoredTable& t) const {
    return quoteId(schemaName(t.placement, t.ownerFile)) + "." + quoteId(t.name);
  }
  std::string column(const StoredTable& t, int c) const { return quoteId(t.columns[c].name); }
  sqltext::Writer writer(const StoredTable& t) const { return {t, table(t)}; }
  std::vector<std::string> createStatements(const StoredTable& t, const std::string& schema) const;
  // The kept statement of an operation, prepared from `sql()` on first use.
  template <class Sql>
  Statement* kept(const std::tuple<const StoredTable*, int, int, int>& id, Sql sql, std::string* problem);

  sqlite3* db_ = nullptr;
  std::uint64_t generation_ = 0;
  std::map<std::string, std::string> attached_;  // schema -> path
  using StatementId = std::tuple<const StoredTable*, int, int, int>;
  struct IdHash {
    std::size_t operator()(const StatementId& id) const {
      std::size_t h = std::hash<const void*>()(std::get<0>(id));
      h = h * 31 + static_cast<std::size_t>(std::get<1>(id));
      h = h * 31 + static_cast<std::size_t>(std::get<2>(id));
      return h * 31 + static_cast<std::size_t>(std::get<3>(id));
    }
  };
  std::unordered_map<StatementId, std::unique_ptr<SqliteStatement>, IdHash> statements_;
  std::map<std::pair<const StoredTable*, std::vector<int>>, std::unique_ptr<SqliteStatement>> matchings_;
  std::map<std::tuple<const StoredTable*, int, int, int>, std::vector<ScanParam>> scanParams_;
  std::unordered_set<std::string> tables_;  // tables known to exist
  int depth_ = 0;
};

SqliteConnection::SqliteConnection() {
  // The link database lies where every station finds it (the program
  // folder); without one there, in the temporary folder of this computer.
  namespace fs = std::filesystem;
  std::vector<std::string> places;
  std::string program = Environment::instance().programFolder();
  std::error_code ec;
  if (!program.empty() && fs::is_directory(program, ec)) places.push_back((fs::path(program) / kLinkFile).string());
  places.push_back((fs::temp_directory_path(ec) / kLinkFile).string());
  for (auto& path : places) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK)
      break;
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  if (!db_)
    sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kWriteWaitMs);
  generation_ = Environment::instance().generation();
}

SqliteConnection::~SqliteConnection() {
  statements_.clear();
  matchings_.clear();
  if (depth_ > 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db_);
}

void SqliteConnection::refresh() {
  // The folders changed: detach what no longer matches, outside transactions.
  std::uint64_t g = Environment::instance().generation();
  if (g == generation_ || depth_ > 0) return;
  generation_ = g;
  bool released = false;
  for (auto it = attached_.begin(); it != attached_.end();) {
    const std::string& schema = it->first;
    Placement p = schema == "dat"   ? Placement::Data
                  : schema == "ref" ? Placement::Reference
                  : schema == "wrk" ? Placement::Work
                                    : Placement::General;
    std::string path = Environment::instance().databasePath(p, schema == "own");
    if (path == it->second) {
      ++it;
      continue;
    }
    if (!released) {
      // A database with a statement still stepping cannot be detached:
      // finish them all (the reading positions find their place again from
      // their buffers).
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

std::string SqliteConnection::schemaFor(Placement placement, bool ownerFile, std::string* problem) {
  refresh();
  const char* schema = schemaName(placement, ownerFile);
  if (!*schema) {
    if (problem) *problem = "not a keyed table";
    return {};
  }
  std::string path = Environment::instance().databasePath(placement, ownerFile);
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
  std::string attach = "ATTACH DATABASE ?1 AS " + std::string(schema);
  if (sqlite3_prepare_v2(db_, attach.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    if (problem) *problem = lastError();
    return {};
  }
  sqlite3_bind_text(st, 1, path.c_str(), -1, SQLITE_TRANSIENT);
  int rc = sqlite3_step(st);
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) {
    if (problem) *problem = lastError();
    return {};
  }
  // Check that the database can be read. A database that another program is
  // just opening answers "busy" for a moment, even past the busy handler:
  // ask again for up to five seconds.
  std::string check = "SELECT count(*) FROM " + std::string(schema) + ".sqlite_master";
  int rc2 = SQLITE_OK;
  for (int tries = 0; tries < 500; ++tries) {
    rc2 = sqlite3_exec(db_, check.c_str(), nullptr, nullptr, nullptr);
    if (!busy(rc2)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (rc2 != SQLITE_OK) {
    if (problem) *problem = lastError();
    sqlite3_exec(db_, ("DETACH DATABASE " + std::string(schema)).c_str(), nullptr, nullptr, nullptr);
    return {};
  }
  // A rollback journal, so that a transaction over several placements
  // commits atomically. A database still in write-ahead mode changes when no
  // other program has it open.
  sqlite3_exec(db_, ("PRAGMA " + std::string(schema) + ".journal_mode=TRUNCATE").c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(db_, ("PRAGMA " + std::string(schema) + ".synchronous=NORMAL").c_str(), nullptr, nullptr, nullptr);
  attached_[schema] = path;
  return schema;
}

std::vector<std::string> SqliteConnection::createStatements(const StoredTable& t, const std::string& schema) const {
  return sqlite::createStatements(t, schema);
}

int SqliteConnection::prepareTable(const StoredTable& t, bool create, std::string* problem) {
  std::string schema = schemaFor(t.placement, t.ownerFile, problem);
  if (schema.empty()) return errc::FileNotFound;
  std::string id = schema + "." + t.name;
  if (tables_.count(id)) return errc::None;
  sqlite3_stmt* st = nullptr;
  std::string sql = "SELECT 1 FROM " + schema + ".sqlite_master WHERE type='table' AND name=?1";
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    if (problem) *problem = lastError();
    return errc::AccessDenied;
  }
  sqlite3_bind_text(st, 1, t.name.c_str(), -1, SQLITE_STATIC);
  bool exists = sqlite3_step(st) == SQLITE_ROW;
  sqlite3_finalize(st);
  if (!exists) {
    if (!create) {
      if (problem) *problem = "File Not Found";
      return errc::FileNotFound;
    }
    if (depth_ > 0) {
      // Inside a transaction the table is created with it (and goes again
      // when it is rolled back).
      for (auto& s : createStatements(t, schema))
        if (exec(s, problem) != SQLITE_OK) return errc::CreateFailed;
      tables_.insert(id);
      return errc::None;
    }
    sqlite3_busy_timeout(db_, 2 * kWriteWaitMs);
    // A deferred transaction takes the write lock of this table's database
    // only, not of every attached one.
    std::string all = "BEGIN;";
    for (auto& s : createStatements(t, schema)) all += s + ";";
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

template <class Sql>
Statement* SqliteConnection::kept(const std::tuple<const StoredTable*, int, int, int>& id, Sql sql,
                                  std::string* problem) {
  auto it = statements_.find(id);
  if (it != statements_.end()) return it->second.get();
  std::string text = sql();
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v3(db_, text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
    if (problem) *problem = lastError();
    return nullptr;
  }
  return statements_.emplace(id, std::make_unique<SqliteStatement>(st)).first->second.get();
}

Statement* SqliteConnection::fetch(const StoredTable& t, int key, std::string* problem) {
  return kept(
      {&t, OpFetch, key, 0}, [&] { return writer(t).fetch(key); }, problem);
}

Statement* SqliteConnection::scan(const StoredTable& t, const ScanSpec& spec, std::vector<ScanParam>* params,
                                  std::string* problem) {
  std::tuple<const StoredTable*, int, int, int> id{
      &t, OpScan, spec.key, spec.fixed * 4 + (spec.fromPosition ? 2 : 0) + (spec.forward ? 1 : 0)};
  std::vector<ScanParam>& binds = scanParams_[id];
  Statement* st = kept(
      id, [&] { return writer(t).scan(spec, binds); }, problem);
  if (!st)
    scanParams_.erase(id);
  else if (params)
    *params = binds;
  return st;
}

Statement* SqliteConnection::matching(const StoredTable& t, const std::vector<int>& columns, bool firstOnly,
                                      std::string* problem) {
  std::vector<int> id = columns;
  id.push_back(firstOnly ? -1 : -2);
  auto& slot = matchings_[{&t, id}];
  if (slot) return slot.get();
  std::string sql = writer(t).matching(columns, firstOnly);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
    if (problem) *problem = lastError();
    matchings_.erase({&t, id});
    return nullptr;
  }
  slot = std::make_unique<SqliteStatement>(st);
  return slot.get();
}

Statement* SqliteConnection::byIdentity(const StoredTable& t, std::string* problem) {
  return kept(
      {&t, OpIdentity, 0, 0}, [&] { return writer(t).byIdentity(); }, problem);
}

Statement* SqliteConnection::count(const StoredTable& t, std::string* problem) {
  return kept(
      {&t, OpCount, 0, 0}, [&] { return writer(t).count(); }, problem);
}

Statement* SqliteConnection::highest(const StoredTable& t, int key, std::string* problem) {
  return kept(
      {&t, OpHighest, key, 0}, [&] { return writer(t).highest(key); }, problem);
}

Statement* SqliteConnection::duplicate(const StoredTable& t, int key, std::string* problem) {
  return kept(
      {&t, OpDuplicate, key, 0}, [&] { return writer(t).duplicate(key); }, problem);
}

Statement* SqliteConnection::insert(const StoredTable& t, std::string* problem) {
  return kept(
      {&t, OpInsert, 0, 0}, [&] { return writer(t).insert(); }, problem);
}

Statement* SqliteConnection::update(const StoredTable& t, bool checkVersion, std::string* problem) {
  return kept(
      {&t, OpUpdate, checkVersion ? 1 : 0, 0}, [&] { return writer(t).update(checkVersion); }, problem);
}

Statement* SqliteConnection::remove(const StoredTable& t, bool checkVersion, std::string* problem) {
  return kept(
      {&t, OpRemove, checkVersion ? 1 : 0, 0}, [&] { return writer(t).remove(checkVersion); }, problem);
}

Step SqliteConnection::stepWrite(Statement& statement) {
  // The busy handler waits for the lock; a write that is refused all the
  // same (the database was being recovered, a lock taken in another order)
  // is tried again until the time-out. Inside a transaction the locks are
  // held already.
  sqlite3_stmt* st = static_cast<SqliteStatement&>(statement).handle();
  using Clock = std::chrono::steady_clock;
  const bool retry = depth_ == 0;
  auto deadline = retry ? Clock::now() + std::chrono::milliseconds(kWriteWaitMs) : Clock::time_point();
  int rc = sqlite3_step(st);
  while (busy(rc) && retry && depth_ == 0 && Clock::now() < deadline) {
    sqlite3_reset(st);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    rc = sqlite3_step(st);
  }
  return SqliteStatement::result(rc);
}

int SqliteConnection::exec(const std::string& sql, std::string* problem) {
  char* err = nullptr;
  int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK && problem) *problem = err ? err : lastError();
  sqlite3_free(err);
  return rc;
}

int SqliteConnection::begin(int seconds, std::string* problem) {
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

int SqliteConnection::commit(std::string* problem) {
  if (depth_ == 0) return errc::None;
  if (exec("COMMIT", problem) != SQLITE_OK) {
    rollback();
    return errc::AccessDenied;
  }
  depth_ = 0;
  return errc::None;
}

void SqliteConnection::rollback() {
  if (depth_ == 0) return;
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  depth_ = 0;
  ++writes_;
  tables_.clear();  // tables created in the transaction are gone: look again
}

void SqliteConnection::rollbackTo(const std::string& name) {
  exec("ROLLBACK TO " + name);
  exec("RELEASE " + name);
  ++writes_;
  tables_.clear();
}

}  // namespace

std::unique_ptr<Connection> openSqliteConnection() {
  return std::make_unique<SqliteConnection>();
}

}  // namespace kvr
