#pragma once
// Copying a data set's tables from one back-end to another, table by table:
// what the restore of a backup calls to put a data set into whichever
// back-end the installation uses.

#include <cstdint>
#include <string>
#include <vector>

#include "table/connection.h"
#include "table/tabledef.h"

namespace kvr {

// The stored tables of the dictionary's keyed base tables in `placement`
// (the owner tables of the general placement with `owner`).
std::vector<const StoredTable*> storedTables(const DictionaryDef& dict, Placement placement, bool owner = false);

// Copies every row of `tables` from `from` to `to` in order of insertion, in
// one transaction of `to`, which first empties each table (made when
// missing). Rows are read in pages, never a whole table at once; sealed
// columns are copied as they are. A table missing in `from` is left empty.
// False, with the reason, when anything fails; `to` is then as it was.
bool copyTables(Connection& from, Connection& to, const std::vector<const StoredTable*>& tables, std::string* problem,
                std::int64_t* rows = nullptr);

}  // namespace kvr
