#include "table/storedshape.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "table/fieldio.h"

namespace kvr {

int StoredShape::columnOf(int field, int element) const {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].field == field && columns[i].element == element) return static_cast<int>(i);
  return -1;
}

namespace {

std::unique_ptr<StoredShape> build(const TableDef& t) {
  auto s = std::make_unique<StoredShape>();
  StoredTable& st = s->table;
  st.name = t.label;
  st.placement = t.placement;
  st.ownerFile = t.owner;
  st.owned = t.placement == Placement::Work && t.driver == Driver::Keyed;
  s->sealed = t.owner;
  // Sealed: only the components of the unique keys stay in the clear, so
  // that the back-end keeps them unique and relations find their rows.
  std::vector<bool> clear(t.fieldCount, !s->sealed);
  for (int k = 0; k < t.keyCount && s->sealed; ++k)
    if (t.keys[k].unique() || t.keys[k].autoInc)
      for (int p = 0; p < t.keys[k].partCount; ++p) clear[t.keys[k].parts[p].field] = true;
  for (int i = 0; i < t.fieldCount; ++i) {
    const FieldDef& f = t.fields[i];
    for (int e = 0; e < f.elements; ++e) {
      if (!clear[i]) {
        s->sealedElements.push_back({i, e});
        continue;
      }
      std::string name = f.elements == 1 ? std::string(f.name) : std::string(f.name) + "_" + std::to_string(e + 1);
      ColumnKind kind = fieldio::isText(f)   ? ColumnKind::Text
                        : fieldio::isReal(f) ? ColumnKind::Real
                                             : ColumnKind::Integer;
      s->columns.push_back({i, e});
      st.columns.push_back({name, kind});
    }
  }
  if (s->sealed) {
    s->sealedColumn = static_cast<int>(st.columns.size());
    st.columns.push_back({"_sealed", ColumnKind::Blob});
  } else {
    for (int m = 0; m < t.memoCount; ++m)
      st.columns.push_back({std::string("_M_") + t.memos[m].name, ColumnKind::Text});
    s->memoColumns = t.memoCount;
  }
  // The recorded layout: each stored column with its field's type, length and
  // decimals, then what the sealed column holds.
  auto describe = [&](const std::string& name, const FieldDef& f) {
    return name + " " + std::to_string(static_cast<int>(f.type)) + " " + std::to_string(f.length) + " " +
           std::to_string(f.decimals) + ";";
  };
  for (std::size_t c = 0; c < s->columns.size(); ++c)
    st.layout += describe(st.columns[c].name, t.fields[s->columns[c].field]);
  for (int m = 0; m < t.memoCount; ++m)
    st.layout += std::string(s->sealed ? "sealed " : "") + "_M_" + t.memos[m].name + " memo;";
  for (auto& e : s->sealedElements)
    st.layout += "sealed " +
                 describe(std::string(t.fields[e.field].name) + "_" + std::to_string(e.element + 1), t.fields[e.field]);
  if (t.fingerprint && t.placement != Placement::Work && t.driver == Driver::Keyed) {
    st.version = t.version;
    st.fingerprint = t.fingerprint;
  }
  for (int k = 0; k < t.keyCount; ++k) {
    const KeyDef& key = t.keys[k];
    std::vector<int> cols;
    StoredKey sk;
    sk.name = key.name;
    bool stored = true;
    for (int p = 0; p < key.partCount; ++p) {
      int c = s->columnOf(key.parts[p].field);
      cols.push_back(c);
      if (c < 0) stored = false;
      // The index covers the components up to the first sealed one.
      if (stored) {
        sk.columns.push_back(c);
        sk.descending.push_back(key.parts[p].descending);
      }
    }
    sk.unique = stored && key.unique();
    s->keyColumns.push_back(cols);
    s->keyStored.push_back(stored);
    st.keys.push_back(std::move(sk));
  }
  return s;
}

}  // namespace

const StoredShape& shapeOf(const TableDef& t) {
  // Each thread remembers the shapes it used last, so that the reads and
  // writes of a table take no lock to find its shape; a shape, once built,
  // lasts as long as the process.
  struct Recent {
    const TableDef* def;
    const StoredShape* shape;
  };
  thread_local std::array<Recent, 64> recent{};
  Recent& r = recent[(reinterpret_cast<std::uintptr_t>(&t) / alignof(TableDef)) % recent.size()];
  if (r.def == &t) return *r.shape;
  static std::mutex mutex;
  static std::map<const TableDef*, std::unique_ptr<StoredShape>> shapes;
  std::lock_guard<std::mutex> lock(mutex);
  auto& slot = shapes[&t];
  if (!slot) slot = build(t);
  r = {&t, slot.get()};
  return *slot;
}

}  // namespace kvr
