#pragma once
// Referential integrity: deleting a record and changing its linking fields
// with the rules of every one-to-many relation that names its table.

#include <cstdint>
#include <string>
#include <vector>

#include "table/tabledef.h"

namespace kvr {

class Context;
class FileManager;

class RelationEngine {
 public:
  explicit RelationEngine(Context& ctx) : ctx_(ctx) {}

  // Whether any one-to-many relation names the base table, through the table
  // itself or any of its aliases.
  static bool hasDependants(const DictionaryDef& dict, const TableDef& base);
  // Every one-to-many relation of a base table and of its aliases, each link
  // once, in the order of the relation lists (the table's own first).
  static const std::vector<const RelationDef*>& oneToMany(const DictionaryDef& dict, const TableDef& base);

  // Deletes the current record of `fm` with the relation rules, in one
  // transaction (a savepoint when the caller holds one).
  int remove(FileManager& fm, bool handleErrors);
  // Writes the current record of `fm` and carries its changed linking fields
  // into the related records.
  int update(FileManager& fm, bool handleErrors);

  // A dependent row as read for the rules.
  struct ChildRow {
    std::int64_t rid;
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> memos;
  };

 private:
  struct Failure {
    int message = 0;   // 36, 37, 31, 7
    std::string file;  // the table named in the message
    std::string errorText;
  };
  // The child rows that a relation reaches from `row`; false, with `fail`
  // set, when they cannot be read or when the mode restricts and one exists.
  bool affected(const TableDef& base, const RelationDef& rel, RelationMode mode, int restrictMessage, const void* row,
                std::vector<ChildRow>& rows, Failure& fail);
  void attachReachable(const TableDef& base, std::vector<const TableDef*>& seen);
  bool deleteTree(const TableDef& base, const void* row, int depth, Failure& fail);
  bool updateTree(const TableDef& base, const void* oldRow, const void* newRow, int depth, Failure& fail);
  int begin(FileManager& fm, bool& own, bool handleErrors);
  // Reads the current record of `fm` as stored; false when another station
  // changed or deleted it since it was read.
  bool readCurrent(FileManager& fm, void* row);
  // Ends the transaction (or savepoint): committed when `ok`; false, with
  // `fail` set, when the commit itself failed.
  bool end(bool ok, bool own, Failure& fail);
  Context& ctx_;
};

}  // namespace kvr
