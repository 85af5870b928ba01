#pragma once
// How the records of a keyed table are laid out for the back-end: one column
// per field element and per memo, or, for a table under the owner password,
// the columns that keys and relations need in the clear and one sealed
// column that holds everything else (table/seal.h).

#include <string>
#include <vector>

#include "table/connection.h"
#include "table/tabledef.h"

namespace kvr {

struct StoredShape {
  StoredTable table;
  // A field element.
  struct Element {
    int field;
    int element;
  };
  // The field elements kept in the clear: stored columns 0..n-1.
  std::vector<Element> columns;
  // The memos follow as stored columns n..n+m-1 (none when sealed).
  int memoColumns = 0;
  // Sealed: the field elements (and every memo) in the sealed column.
  bool sealed = false;
  int sealedColumn = -1;
  std::vector<Element> sealedElements;
  // Per key: the stored column of each component, -1 where it is sealed.
  std::vector<std::vector<int>> keyColumns;
  // Per key: whether the back-end can order and find by it (every component
  // in the clear).
  std::vector<bool> keyStored;
  bool owned() const { return table.owned; }
  // The stored column of a field element, -1 when it is sealed.
  int columnOf(int field, int element = 0) const;
};

// The shape of a base table, computed once.
const StoredShape& shapeOf(const TableDef& base);

}  // namespace kvr
