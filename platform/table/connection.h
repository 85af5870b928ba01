#pragma once
// The back-end interface of the table layer: everything the file managers and
// relation managers ask of the storage goes through a Connection (one per
// procedure context) and the prepared Statements it hands out. Nothing above
// this interface knows which database engine runs below it; SQLite is the
// first back-end (table/sqlite/).
//
// What a back-end may not assume: that a file path names a database (a
// placement is named by the table's Placement, the back-end finds where it
// lies), that one connection sees another's uncommitted rows, or that a read
// leaves no trace: every statement is reset by its caller as soon as the
// caller is done with it, so no read keeps anything open past its call.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "table/tabledef.h"

namespace kvr {

// How a stored column holds its values.
enum class ColumnKind : std::uint8_t { Integer, Real, Text, Blob };

struct StoredColumn {
  std::string name;
  ColumnKind kind;
};

// An index: stored columns with their directions.
struct StoredKey {
  std::string name;
  std::vector<int> columns;
  std::vector<bool> descending;
  bool unique = false;
};

// A table as the back-end stores it. Every table also has a row identity
// (stable for the life of the row) and a change counter, which the back-end
// adds itself; every query answers them as its columns 0 and 1, the stored
// columns from 2 on.
struct StoredTable {
  std::string name;  // the base table's label
  Placement placement = Placement::Data;
  bool ownerFile = false;  // the general tables under the owner password
  bool owned = false;      // rows belong to the procedure context that wrote them
  std::vector<StoredColumn> columns;
  std::vector<StoredKey> keys;  // one per key of the table, in its order
  // The layout the back-end records beside the table (in `_schema`) when it
  // creates it: the structure version, the dictionary's fingerprint and the
  // stored columns with their field types. Empty fingerprint: not recorded.
  std::uint32_t version = 0;
  std::string fingerprint;
  std::string layout;
};

// The result of stepping a statement.
enum class Step : std::uint8_t { Row, Done, Busy, Duplicate, Failed };

// A prepared statement of the back-end. Parameters are numbered from 1.
class Statement {
 public:
  virtual ~Statement() = default;
  virtual void bindInt(int index, std::int64_t value) = 0;
  virtual void bindReal(int index, double value) = 0;
  virtual void bindText(int index, std::string_view utf8) = 0;
  virtual void bindBlob(int index, std::string_view bytes) = 0;
  // The context that owns the rows of a table with owned rows (no effect on
  // other tables), and the most rows a scan answers.
  virtual void bindOwner(std::int64_t owner) = 0;
  virtual void bindLimit(std::int64_t rows) = 0;
  virtual Step step() = 0;
  virtual std::int64_t columnInt(int column) = 0;
  virtual double columnReal(int column) = 0;
  virtual std::string_view columnText(int column) = 0;
  virtual std::string_view columnBlob(int column) = 0;
  // Finishes the statement and clears its parameters.
  virtual void reset() = 0;
};

// Finishes a statement when it goes out of scope.
class Finish {
 public:
  explicit Finish(Statement* st) : st_(st) {}
  ~Finish() {
    if (st_) st_->reset();
  }
  Finish(const Finish&) = delete;
  Finish& operator=(const Finish&) = delete;

 private:
  Statement* st_;
};

// A positioned read in key order: `key` (-1: order of insertion), its first
// `fixed` components equal to the range values, strictly after (or before,
// reading backwards) the position when `fromPosition` is set.
struct ScanSpec {
  int key = -1;
  int fixed = 0;
  bool fromPosition = false;
  bool forward = true;
};
// What a scan's parameters take, in order: a stored column's value from the
// range values or from the position, or (column -1) the position's row
// identity.
struct ScanParam {
  int column;
  bool fromRange;
};

class Connection {
 public:
  virtual ~Connection() = default;

  // Makes the table ready: reaches its placement and, when `create` is set,
  // creates the table with its indexes when it is missing. Answers an error
  // code (0, FileNotFound, CreateFailed, AccessDenied ...) with the reason.
  virtual int prepareTable(const StoredTable& t, bool create, std::string* problem) = 0;
  // Reaches a placement before a transaction begins, so that a table of it
  // first opened inside the transaction finds its database. A placement that
  // cannot be reached is told when one of its tables is used.
  virtual void reach(Placement placement, bool ownerFile) {
    (void)placement;
    (void)ownerFile;
  }
  // Whether the table's placement could only be opened for reading.
  virtual bool readOnly(const StoredTable& t) = 0;

  // Prepared statements, kept by the connection and reused; each comes
  // reset, and its caller resets it when done. Null, with the reason, when
  // the statement cannot be prepared.
  //   fetch: the first row in key order whose key components equal the
  //     parameters 1..n.
  virtual Statement* fetch(const StoredTable& t, int key, std::string* problem) = 0;
  //   scan: rows in key order, up to the limit; `params` tells what each
  //     parameter takes.
  virtual Statement* scan(const StoredTable& t, const ScanSpec& spec, std::vector<ScanParam>* params,
                          std::string* problem) = 0;
  //   matching: the rows whose columns equal the parameters 1..n, in the
  //     order of their row identities (every row when `columns` is empty).
  virtual Statement* matching(const StoredTable& t, const std::vector<int>& columns, bool firstOnly,
                              std::string* problem) = 0;
  //   byIdentity: the row of identity ?1.
  virtual Statement* byIdentity(const StoredTable& t, std::string* problem) = 0;
  //   count: the number of rows.
  virtual Statement* count(const StoredTable& t, std::string* problem) = 0;
  //   highest: the highest value of the key's last component among the rows
  //     whose other components equal the parameters 1..n-1.
  virtual Statement* highest(const StoredTable& t, int key, std::string* problem) = 0;
  //   duplicate: a row other than identity ?1 whose key components equal the
  //     parameters 2..n+1.
  virtual Statement* duplicate(const StoredTable& t, int key, std::string* problem) = 0;
  //   insert: every stored column, parameters 1..n; insertedIdentity() after.
  virtual Statement* insert(const StoredTable& t, std::string* problem) = 0;
  //   update: every stored column (1..n), then the identity and, when
  //     `checkVersion`, the change counter the row must still have; the
  //     counter goes up. changed() tells whether a row was written.
  virtual Statement* update(const StoredTable& t, bool checkVersion, std::string* problem) = 0;
  //   remove: the row of identity ?1 (and change counter ?2 when `checkVersion`).
  virtual Statement* remove(const StoredTable& t, bool checkVersion, std::string* problem) = 0;

  // Steps a writing statement; outside a transaction it waits up to
  // kWriteWaitMs for the lock.
  virtual Step stepWrite(Statement& st) = 0;
  virtual std::int64_t insertedIdentity() = 0;
  virtual bool changed() = 0;
  // How long a write outside a transaction waits for its lock.
  static constexpr int kWriteWaitMs = 5000;

  // Transactions. begin() waits at most `seconds` for the write lock of every
  // placement; when it is not granted it answers Locked with kLockedText.
  virtual int begin(int seconds, std::string* problem) = 0;
  virtual int commit(std::string* problem) = 0;
  virtual void rollback() = 0;
  virtual bool inTransaction() const = 0;
  // Savepoints nest inside a transaction.
  virtual int savepoint(const std::string& name) = 0;
  virtual void releaseSavepoint(const std::string& name) = 0;
  virtual void rollbackTo(const std::string& name) = 0;

  // Runs a statement of the back-end's own language without results (tools
  // and tests that change the stored rows the way another program would).
  // Answers 0 when it ran.
  virtual int exec(const std::string& statement, std::string* problem = nullptr) = 0;
  // The table's name in that language.
  virtual std::string qualified(const TableDef& t) = 0;
  virtual std::string lastError() const = 0;

  // Counts every write through this connection, so that reading positions
  // know when to look again.
  std::uint64_t writes() const { return writes_; }
  void wrote() { ++writes_; }

 protected:
  std::uint64_t writes_ = 0;
};

// A connection of the back-end of this installation.
std::unique_ptr<Connection> openConnection();

// Whole-database copies, for the backup and the restore. copyDatabases
// copies every source to its target as they all stood at one moment, while
// other programs work on them; 0, or non-zero with *problem. checkDatabase
// answers "ok", or what the back-end's integrity check finds in the file.
struct DatabaseCopy {
  std::string source;
  std::string target;
};
int copyDatabases(const std::vector<DatabaseCopy>& files, std::string* problem);
std::string checkDatabase(const std::string& path);

}  // namespace kvr
