#pragma once
// One database connection of a procedure context: the databases of the
// placements attached under their schema names, prepared statements kept for
// reuse, and the context's transaction.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "table/tabledef.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kvr {

class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* handle() const { return db_; }

  // The schema that holds a keyed table ("dat", "gen", "own", "ref", "wrk"),
  // attaching its database when needed. Empty, with the reason in *problem,
  // when it cannot be attached.
  std::string schemaFor(const TableDef& t, std::string* problem);
  // Whether the table exists in its database; creates it (with its indexes)
  // when `create` is set. Answers an error code (0, FileNotFound, ...).
  int ensureTable(const TableDef& t, bool create, std::string* problem);
  // Whether the database of a schema could only be opened for reading.
  bool readOnly(const std::string& schema) const;
  // "schema"."LABEL" of the base table.
  std::string qualified(const TableDef& t);

  // A prepared statement, kept for reuse; reset and cleared of bindings.
  sqlite3_stmt* prepare(const std::string& sql, std::string* problem = nullptr);
  // Runs a statement without results.
  int exec(const std::string& sql, std::string* problem = nullptr);
  // Steps a writing statement outside a transaction, waiting up to
  // kWriteWaitMs for the lock; answers the driver's result.
  int stepWrite(sqlite3_stmt* st);
  // Whether a driver result means that the lock was not granted.
  static bool isBusy(int rc);
  // How long a write outside a transaction waits for its lock.
  static constexpr int kWriteWaitMs = 5000;

  // Transactions. begin() waits at most `seconds` for the write lock; when it
  // is not granted it answers Locked with kLockedText in *problem.
  int begin(int seconds, std::string* problem);
  int commit(std::string* problem);
  void rollback();
  bool inTransaction() const { return depth_ > 0; }
  // Savepoints nest inside a transaction.
  int savepoint(const std::string& name);
  void releaseSavepoint(const std::string& name);
  void rollbackTo(const std::string& name);

  // Counts every write through this connection, so that reading positions
  // know when to look again.
  std::uint64_t writes() const { return writes_; }
  void wrote() { ++writes_; }

  std::string lastError() const;

 private:
  void refresh();
  sqlite3* db_ = nullptr;
  std::uint64_t generation_ = 0;
  std::map<std::string, std::string> attached_;  // schema -> path
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
  std::unordered_set<std::string> tables_;        // tables known to exist
  int depth_ = 0;
  std::uint64_t writes_ = 0;
};

}  // namespace kvr
