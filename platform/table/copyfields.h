// Copying the fields of one record into another by the dictionary's field
// names: every field of the target that the source table has under the same
// name gets the source's value (converted where the two differ in kind, as
// fieldio::copy does), element by element for dimensioned fields. Used to
// fill work rows from the records they list.
//
//   kvr::copySameNamedFields(animals, work);   // file managers
#pragma once

#include "table/fieldio.h"
#include "table/table.h"

namespace kvr {

// Copies between two record buffers of the tables described; returns the
// number of fields copied.
inline int copySameNamedFields(const TableDef& fromDef, const void* from, const TableDef& toDef, void* to) {
  const TableDef& fromTable = fromDef.baseTable();
  const TableDef& toTable = toDef.baseTable();
  int copied = 0;
  for (int t = 0; t < toTable.fieldCount; ++t) {
    const FieldDef& target = toTable.fields[t];
    const int s = fromTable.fieldIndex(target.name);
    if (s < 0) continue;
    const FieldDef& source = fromTable.fields[s];
    const int elements = target.elements < source.elements ? target.elements : source.elements;
    for (int e = 0; e < elements; ++e) {
      // One element of each, described as a field of its own.
      FieldDef a = source, b = target;
      a.offset += static_cast<std::uint32_t>(e) * source.elemSize;
      b.offset += static_cast<std::uint32_t>(e) * target.elemSize;
      a.elements = b.elements = 1;
      fieldio::copy(a, from, b, to);
    }
    ++copied;
  }
  return copied;
}

inline int copySameNamedFields(const FileManager& from, FileManager& to) {
  return copySameNamedFields(from.def(), from.buffer(), to.def(), to.buffer());
}

}  // namespace kvr
