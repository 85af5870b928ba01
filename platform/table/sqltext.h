#pragma once
// The statements of the table layer in the SQL that every back-end of the
// interface understands. Parameters are written `?N` (numbered) or `?` (next
// in order), the context that owns the rows `:owner` and the most rows of a
// scan `:limit`; a back-end whose language numbers them otherwise rewrites
// them (toNumbered()).

#include <string>
#include <vector>

#include "table/connection.h"

namespace kvr::sqltext {

std::string quoteId(const std::string& name);

// `table` is the table's name as the back-end qualifies it.
struct Writer {
  const StoredTable& t;
  std::string table;

  std::string column(int c) const { return quoteId(t.columns[c].name); }
  std::string selectList() const;
  std::string ownerTerm() const { return t.owned ? " AND \"_owner\"=:owner" : ""; }

  std::string fetch(int key) const;
  // The scan of `spec`; `binds` tells what each `?` takes.
  std::string scan(const ScanSpec& spec, std::vector<ScanParam>& binds) const;
  std::string matching(const std::vector<int>& columns, bool firstOnly) const;
  std::string byIdentity() const;
  std::string count() const;
  std::string highest(int key) const;
  std::string duplicate(int key) const;
  std::string insert() const;
  std::string update(bool checkVersion) const;
  std::string remove(bool checkVersion) const;
  // The columns of CREATE INDEX for a key, with the owner first on owned rows.
  std::string indexColumns(const StoredKey& key) const;
};

// The statement with `$1, $2 ...` for its parameters; `:owner` and `:limit`
// take the numbers after the others, answered in *owner and *limit (0 when
// absent). *count is the number of parameters.
std::string toNumbered(const std::string& sql, int* owner, int* limit, int* count);

}  // namespace kvr::sqltext
