#pragma once
// The SQL of the SQLite back-end's tables, shared by the connection and the
// table upgrade: a table's statements and the `_schema` table in which every
// database file records the layout of each table it holds.

#include <string>
#include <vector>

#include "table/connection.h"

namespace kvr::sqlite {

// `_schema`: one row per table, its structure version, the dictionary's
// fingerprint of its layout and the stored columns with their types.
inline constexpr const char* kSchemaTableSql =
    "CREATE TABLE IF NOT EXISTS %s.\"_schema\" (\"name\" TEXT PRIMARY KEY, \"version\" INTEGER NOT NULL, "
    "\"fingerprint\" TEXT NOT NULL, \"layout\" TEXT NOT NULL DEFAULT '')";

std::string quoteId(const std::string& name);
std::string quoteText(const std::string& text);

// The table with its `_schema` row (when it has a fingerprint) and, when
// `withIndexes`, its indexes.
std::vector<std::string> createStatements(const StoredTable& t, const std::string& schema, bool withIndexes = true);

}  // namespace kvr::sqlite
