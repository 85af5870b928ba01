#pragma once
// How a keyed table is laid out in the database: one column per field
// element, the memos, the hidden row identity and change counter.

#include <string>
#include <utility>
#include <vector>

#include "table/tabledef.h"

namespace kvr {

struct SqlShape {
  struct Column {
    int field;
    int element;
    std::string name;  // quoted
  };
  std::vector<Column> columns;          // every field element, in record order
  std::vector<std::string> memoColumns; // quoted
  std::string selectList;               // "_rid","_ver",columns...,memos...
  std::vector<std::vector<int>> keyColumns;  // per key: indexes into columns
  // Rows belong to the procedure context that wrote them (this run's work
  // tables): every statement on the table names its owner.
  bool owned = false;
  // " AND "_owner"=:owner" for an owned table, else "".
  std::string ownerTerm() const { return owned ? " AND \"_owner\"=:owner" : ""; }

  // CREATE TABLE and CREATE INDEX statements for the table in a schema.
  std::vector<std::string> createStatements(const TableDef& base, const std::string& schema) const;
  // Column index of field element (field, element).
  int columnOf(int field, int element = 0) const;
};

// The shape of a base table, computed once.
const SqlShape& shapeOf(const TableDef& base);

// A quoted SQL identifier.
std::string quoteId(const std::string& name);

}  // namespace kvr
