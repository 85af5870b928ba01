#pragma once
// The table layer: file managers (one per table and procedure context), through
// which records are opened, read, validated and written, and relation
// managers, through which tables are opened with their related tables and
// records are deleted and changed with referential integrity.
//
//   kvr::Context ctx(dictionary);
//   auto& animals = ctx.access<db::ADATA01A>();
//   animals.open();
//   animals.rec.ANIMNUMB = 12;
//   if (animals.tryFetch(db::ADATA01A::ANIMNUMBK) == kvr::Level::Benign) ...

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/errors.h"
#include "table/tabledef.h"

namespace kvr {

// Table operations answer a Level (core/errors.h): Benign when they
// succeeded, Notify when they did not (errorCode() tells why).

// Error codes of table operations.
namespace errc {
constexpr int None = 0;
constexpr int FileNotFound = 2;
constexpr int CreateFailed = 12;  // a missing file could not be created
constexpr int AccessDenied = 5;
constexpr int RecordNotAvailable = 33;  // end of file, or no current record
constexpr int RecordNotFound = 35;
constexpr int FileNotOpen = 37;
constexpr int DuplicateKey = 40;
constexpr int InvalidRecord = 47;
constexpr int FileAlreadyOpen = 52;
constexpr int TransactionActive = 56;
constexpr int RecordChanged = 89;
constexpr int RecordLimit = 90;  // a value does not fit its field
constexpr int BadLine = 91;      // a line of a text file cannot be read
constexpr int Locked = 32;       // not granted within the time-out
constexpr int Refused = 36;      // referential integrity refused
constexpr int Damaged = 94;      // a sealed record that does not open under the owner key
}  // namespace errc

// The error text of a write whose lock was not granted within the time-out.
inline constexpr const char* kLockedText = "The table is in use by another station";
// The error text of a write that would duplicate a unique key.
inline constexpr const char* kDuplicateKeyText = "Creates Duplicate Key";
// The error text of a record under the owner password that was changed
// outside the program (or written under another owner password).
inline constexpr const char* kDamagedText = "The record is damaged: it was changed outside the program and is refused";
// The error text of an owner password that does not open the owner tables.
inline constexpr const char* kWrongOwnerPasswordText =
    "The owner password of this installation does not open its owner tables";
// Whether the owner password of the environment opens this installation's
// owner tables (the first program to ask seals their check value under it).
// False, with kWrongOwnerPasswordText or another reason, when it does not.
bool checkOwnerPassword(std::string* problem);

class Context;
class Connection;
struct StoredShape;
class Statement;
enum class Step : std::uint8_t;
class FileManager;
class RelationManager;
class TextFile;

// Open modes (as the old runtime's access and sharing bits).
constexpr int kOpenReadWriteDenyNone = 0x42;
constexpr int kOpenReadWriteDenyAll = 0x12;

// The error manager that contexts without one of their own report through
// (the process's error manager until the program sets another).
void setDefaultErrors(ErrorManager* errors);
ErrorManager& defaultErrors();

// Whether WRKTAB01 to WRKTAB04 are opened exclusively unless their caller sets
// an open mode first (on by default).
void setExclusiveWorkTables(bool on);

// How often a numbered insert that could not take its number offers to try
// again ("Try Again?") before it gives up, so that an answer that is always
// Yes cannot keep it waiting for ever on a table another station holds.
constexpr int kNumberingOffers = 5;

class FileManager {
 public:
  FileManager(Context& ctx, const TableDef& def);
  virtual ~FileManager();
  FileManager(const FileManager&) = delete;
  FileManager& operator=(const FileManager&) = delete;

  const TableDef& def() const { return def_; }
  const TableDef& base() const { return def_.baseTable(); }
  Context& context() const { return ctx_; }
  // The table's display name: the file name for a table named by an array
  // element, else its label.
  std::string displayName() const;

  // The record buffer.
  void* buffer() { return buf_.data(); }
  const void* buffer() const { return buf_.data(); }
  std::size_t recordSize() const { return def_.recordSize; }
  // Clears the buffer: numbers 0, texts blank, memos empty.
  void clearBuffer();

  // Opening. Counted: the table is closed when every open is closed.
  void setOpenMode(int mode);
  int openMode() const { return openMode_; }
  bool isOpen() const { return openCount_ > 0; }
  int open();     // shows the failure's message
  int tryOpen();  // silent
  // For a written text file, puts it in place; a failure to do so is shown
  // (the file under its real name then stays as it was).
  int close();
  // For a written text file: drops what was written, so that the file under
  // its real name stays as it was (an export that failed).
  void discardOutput();

  // First-use set-up: registers the keys, takes the table's settings.
  bool initialized() const { return initialized_; }

  // Reading. A key is given by its index in the table's keys; -1 is the order
  // of the records in the file.
  int fetch(int key);     // by the key's values in the buffer; message when not found
  int tryFetch(int key);  // silent
  void set(int key);      // before the first record in key order
  void setFrom(int key);  // at the key's values in the buffer
  // Limits reading to the records whose first `fixedParts` key components
  // equal those in the buffer; reading starts at the buffer's values.
  void setRange(int key, int fixedParts);
  int next();  // Benign, or Notify with RecordNotAvailable at the end
  int previous();
  std::int64_t records();  // number of records in the table

  // Writing.
  int insert();  // validates the record; messages shown
  int tryInsert();
  int update();  // the current record
  int tryUpdate();
  // Deletes the current record. A record that other records depend on
  // (through a one-to-many relation) is deleted through the relation rules.
  int deleteRecord();
  int tryDeleteRecord();
  // Gives the auto-increment key's last component its next number and adds the
  // record at once to reserve it.
  int primeAutoInc();
  void primeRecord();  // clears the buffer for a new record
  // Adds the record with the last component of `key` numbered one above the
  // highest among the records with the same other components (1 when there
  // is none), taken inside the transaction that writes the record, so two
  // stations never take the same number.
  int insertNextNumber(int key, bool handleErrors = true);
  // A table of one record: reads it, or adds it with the defaults that
  // `defaults` puts in the buffer when the table is empty (under the write
  // lock, after looking again, so two stations never add two). Silent: the
  // caller tells a failure (errorCode(), errorText()).
  int firstOrDefault(const std::function<void(FileManager&)>& defaults);

  // Validation: 0 when valid.
  int validateField(int field, bool handleErrors = true);
  int validateRecord(bool handleErrors = true);

  // Save and restore the buffer and the current position.
  struct Saved {
    std::vector<std::uint8_t> buffer;
    std::vector<std::string> memos;
    std::int64_t rid = 0, ver = 0;
  };
  Saved save() const;
  void restore(const Saved& s);

  // Memo fields, as Windows-1252 text.
  std::string memo(int index) const;
  void setMemo(int index, std::string_view text);

  // The last error of this table.
  int errorCode() const { return errorCode_; }
  const std::string& errorText() const { return errorText_; }

  // For a text file being read: the number of the line read last.
  int lineNumber() const;

  // The identity of the current record (0 when none).
  std::int64_t currentRid() const { return rid_; }

  // Generic field access (used by forms, browses, imports and exports).
  std::string fieldText(int field, int element = 0) const;  // as text (cp1252)
  bool setFieldText(int field, std::string_view text, int element = 0, std::string* problem = nullptr);

 private:
  friend class Context;
  friend class RelationManager;
  friend class RelationEngine;
  int setError(int code, std::string_view text);
  // Sets the error and, when asked, shows the message with the table's name
  // and the error text.
  int fail(int code, std::string_view text, int message, bool handle);
  // The stored shape of the base table.
  const StoredShape& shape();
  // Whether the current record can be changed or deleted.
  int writable();
  int autoIncKey() const;
  int numberAndInsert(int key, bool handle);
  // Tells that the record would duplicate `key` (message 15).
  int duplicate(int key, bool handle);
  // Tells a write that the driver refused (message 31, with the table
  // layer's own text where it has one).
  int writeFailed(Step rc, bool handle);
  // Tells a record that does not open under the owner key.
  int damaged(bool handle);
  // Binds the context's owner of work-table rows where a statement names it.
  void bindOwner(Statement& st) const;
  // A record as read from the back-end.
  struct Row;
  // The records whose first `parts` components of `key` equal those of
  // `values`, in key order, for a key with components sealed (an error code).
  int sealedRows(int key, int parts, const void* values, std::vector<Row>& rows);
  int readSealedAhead(bool forward);
  void useFile();
  int doOpen(bool handle);
  int doFetch(int key, bool handle);
  int doInsert(bool handle);
  int writeInsert(bool handle);
  int doUpdate(bool handle);
  int writeUpdate(bool handle);
  // Runs `write` (an error code) with the record's look-up rules (a related
  // record must exist) checked again under the write lock, in the caller's
  // transaction or in one of its own, so that no other station can delete
  // the related record between the check and the write.
  template <class Write>
  int underLookupRules(bool handle, Write write);
  int doDelete(bool handle);
  int step(bool forward);
  int readAhead(bool forward);  // seeks from the position; an error code
  void resetCursor();
  std::string keyDescription(int key) const;
  bool isText() const { return base().driver != Driver::Keyed; }

  Context& ctx_;
  const TableDef& def_;
  std::vector<std::uint8_t> buf_;
  std::vector<std::string> memos_;
  int openCount_ = 0;
  int openMode_ = kOpenReadWriteDenyNone;
  bool openModeOverridden_ = false;
  bool initialized_ = false;
  bool exclusiveHeld_ = false;
  int errorCode_ = 0;
  std::string errorText_;
  std::int64_t rid_ = 0, ver_ = 0;
  // Reading position.
  struct Cursor;
  std::unique_ptr<Cursor> cursor_;
  std::unique_ptr<TextFile> text_;
};

// A file manager with its record typed: `rec` is the buffer.
template <class T>
class Access : public FileManager {
 public:
  using Record = typename T::Record;
  explicit Access(Context& ctx) : FileManager(ctx, T::def()), rec(*new (buffer()) Record()) {}
  Record& rec;
  static FileManager* make(Context& ctx) { return new Access<T>(ctx); }
};

class RelationManager {
 public:
  RelationManager(Context& ctx, FileManager& fm);
  FileManager& file() { return fm_; }
  const TableDef& def() const { return fm_.def(); }

  // Opens the table and, once each, every table related to it (recursively).
  int open();
  void close();
  // Deletes the current record with referential integrity, in one transaction.
  int deleteRecord(bool askConfirmation = false);
  // Writes the current record (validated) and carries changed linking fields
  // into the related records, in one transaction.
  int update();
  // The relations, built on first need.
  const std::vector<const RelationDef*>& relations();
  bool relationsBuilt() const { return built_; }

 private:
  Context& ctx_;
  FileManager& fm_;
  std::vector<const RelationDef*> relations_;
  std::vector<const TableDef*> opened_;
  bool built_ = false;
};

template <class T>
class Relate : public RelationManager {
 public:
  Relate(Context& ctx, Access<T>& a) : RelationManager(ctx, a) {}
};

// A procedure context: each started procedure (window, report, process) and
// each worker thread has its own, with its own table handles and record
// buffers (created on first use), its request and response, and its
// transaction. A context is used by one thread only.
class Context {
 public:
  explicit Context(const DictionaryDef& dictionary, ErrorManager* errors = nullptr);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  const DictionaryDef& dictionary() const { return dict_; }
  ErrorManager& errors() const;
  void setErrors(ErrorManager* errors);

  // The file manager and relation manager of a table, created on first use.
  FileManager& file(const TableDef& def);
  FileManager& file(const char* label);
  RelationManager& relate(const TableDef& def);
  template <class T>
  Access<T>& access() {
    return static_cast<Access<T>&>(file(T::def()));
  }
  // Whether the table's objects of this context exist yet.
  bool hasFile(const TableDef& def) const { return files_.count(&def) != 0; }
  std::size_t fileCount() const { return files_.size(); }

  // Request and response between a browse and its form.
  int globalRequest = 0;
  int globalResponse = 0;
  long vcrRequest = 0;
  // The name of the procedure, for error reports.
  std::string procedure;

  // The rows of this run's work tables belong to the context that wrote
  // them, so two windows filling the same work table never see or overwrite
  // each other's rows. A procedure that hands its work rows to another
  // context (a report or window it starts) shares its owner with it.
  std::int64_t workOwner() const { return workOwner_; }
  void shareWorkWith(const Context& other) { workOwner_ = other.workOwner_; }

  // Transactions over every table of the context, waiting at most `seconds`
  // for the lock. begin answers TransactionActive when one is open already.
  int beginTransaction(int seconds = 2);
  int commit();
  void rollback();
  bool inTransaction() const;

  Connection& connection();

 private:
  friend class FileManager;
  const DictionaryDef& dict_;
  ErrorManager* errors_;
  std::unordered_map<const TableDef*, std::unique_ptr<FileManager>> files_;
  std::unordered_map<const TableDef*, std::unique_ptr<RelationManager>> relates_;
  std::unique_ptr<Connection> conn_;
  std::int64_t workOwner_;
};

}  // namespace kvr
