#include "table/sqlshape.h"

#include <map>
#include <memory>
#include <mutex>

#include "table/fieldio.h"

namespace kvr {

std::string quoteId(const std::string& name) {
  std::string r = "\"";
  for (char c : name) {
    if (c == '"') r += '"';
    r += c;
  }
  return r + "\"";
}

int SqlShape::columnOf(int field, int element) const {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].field == field && columns[i].element == element) return static_cast<int>(i);
  return -1;
}

std::vector<std::string> SqlShape::createStatements(const TableDef& t, const std::string& schema) const {
  std::vector<std::string> out;
  std::string sql = "CREATE TABLE IF NOT EXISTS " + quoteId(schema) + "." + quoteId(t.label) +
                    " (\"_rid\" INTEGER PRIMARY KEY, \"_ver\" INTEGER NOT NULL DEFAULT 0";
  if (owned) sql += ", \"_owner\" INTEGER NOT NULL DEFAULT 0";
  for (auto& c : columns) {
    const FieldDef& f = t.fields[c.field];
    sql += ", " + c.name;
    if (fieldio::isText(f)) sql += " TEXT NOT NULL DEFAULT ''";
    else if (fieldio::isReal(f)) sql += " REAL NOT NULL DEFAULT 0";
    else sql += " INTEGER NOT NULL DEFAULT 0";
  }
  for (auto& m : memoColumns) sql += ", " + m + " TEXT NOT NULL DEFAULT ''";
  sql += ")";
  out.push_back(sql);
  for (int k = 0; k < t.keyCount; ++k) {
    const KeyDef& key = t.keys[k];
    std::string idx = "CREATE ";
    if (key.unique()) idx += "UNIQUE ";
    idx += "INDEX IF NOT EXISTS " + quoteId(schema) + "." + quoteId(std::string(t.label) + "_" + key.name) + " ON " +
           quoteId(t.label) + " (";
    if (owned) idx += "\"_owner\", ";
    for (int p = 0; p < key.partCount; ++p) {
      if (p) idx += ", ";
      idx += columns[keyColumns[k][p]].name;
      if (key.parts[p].descending) idx += " DESC";
    }
    idx += ")";
    out.push_back(idx);
  }
  return out;
}

const SqlShape& shapeOf(const TableDef& t) {
  static std::mutex mutex;
  static std::map<const TableDef*, std::unique_ptr<SqlShape>> shapes;
  std::lock_guard<std::mutex> lock(mutex);
  auto& slot = shapes[&t];
  if (slot) return *slot;
  auto s = std::make_unique<SqlShape>();
  s->owned = t.placement == Placement::Work && t.driver == Driver::Keyed;
  s->selectList = "\"_rid\", \"_ver\"";
  for (int i = 0; i < t.fieldCount; ++i) {
    const FieldDef& f = t.fields[i];
    for (int e = 0; e < f.elements; ++e) {
      std::string name = f.elements == 1 ? std::string(f.name) : std::string(f.name) + "_" + std::to_string(e + 1);
      s->columns.push_back({i, e, quoteId(name)});
      s->selectList += ", " + s->columns.back().name;
    }
  }
  for (int m = 0; m < t.memoCount; ++m) {
    s->memoColumns.push_back(quoteId(std::string("_M_") + t.memos[m].name));
    s->selectList += ", " + s->memoColumns.back();
  }
  for (int k = 0; k < t.keyCount; ++k) {
    std::vector<int> cols;
    for (int p = 0; p < t.keys[k].partCount; ++p) cols.push_back(s->columnOf(t.keys[k].parts[p].field));
    s->keyColumns.push_back(cols);
  }
  slot = std::move(s);
  return *slot;
}

}  // namespace kvr
