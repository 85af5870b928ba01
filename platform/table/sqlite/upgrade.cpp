// The table upgrade on SQLite: each database file is opened on its own
// connection and changed inside one exclusive transaction, so that no other
// program reads a half-upgraded file and a refused upgrade rolls back whole.

#include "table/upgrade.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>

#include "core/decimal.h"
#include "table/fieldio.h"
#include "table/rowio.h"
#include "table/sqlite/schema.h"
#include "table/storedshape.h"
#include "table/table.h"

namespace kvr::upgrade {

namespace {

using sqlite::quoteId;
using sqlite::quoteText;

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct Db {
  sqlite3* db = nullptr;
  ~Db() {
    if (db) sqlite3_close_v2(db);
  }
  std::string error() const { return db ? sqlite3_errmsg(db) : "cannot open the file"; }
  int exec(const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }
  // Runs a query; `row` is called for every row.
  template <class Row>
  bool query(const std::string& sql, Row row, const std::string& text = {}) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return false;
    if (!text.empty()) sqlite3_bind_text(st, 1, text.c_str(), -1, SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) row(st);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
  }
};

std::string columnText(sqlite3_stmt* st, int c) {
  const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
  return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(st, c))) : std::string();
}

// What the file records of a table.
struct Recorded {
  std::int64_t version = 0;
  std::string fingerprint, layout;
};

// A stored column as a layout names it: the field's type, length, decimals.
struct ColumnType {
  int type = -1;  // FieldType, -1 memo
  int length = 0, decimals = 0;
};

// One item of a recorded layout: "NAME type length decimals", "_M_NAME memo",
// either with "sealed " before it when it lies in the sealed column.
struct LayoutItem {
  std::string name;
  bool sealed = false;
  bool described = false;  // type, length and decimals given
  ColumnType column;
};

std::vector<LayoutItem> layoutItems(const std::string& layout) {
  std::vector<LayoutItem> out;
  std::size_t at = 0;
  while (at < layout.size()) {
    std::size_t end = layout.find(';', at);
    if (end == std::string::npos) end = layout.size();
    std::string item = layout.substr(at, end - at);
    at = end + 1;
    LayoutItem i;
    i.sealed = item.rfind("sealed ", 0) == 0;
    if (i.sealed) item = item.substr(7);
    char name[256] = {};
    ColumnType c;
    const int n = std::sscanf(item.c_str(), "%255s %d %d %d", name, &c.type, &c.length, &c.decimals);
    if (n < 1) continue;
    i.name = name;
    i.described = n == 4;
    if (i.described) i.column = c;
    out.push_back(std::move(i));
  }
  return out;
}

std::map<std::string, ColumnType> parseLayout(const std::string& layout) {
  std::map<std::string, ColumnType> out;
  for (auto& i : layoutItems(layout))
    if (!i.sealed) out[lower(i.name)] = i.column;
  return out;
}

// The file as found: its tables, its `_schema` rows.
struct FileState {
  std::map<std::string, bool> tables;  // lower-case name
  std::map<std::string, Recorded> recorded;
  bool hasSchema = false;
};

bool readState(Db& d, FileState& s, std::string* problem) {
  bool ok = d.query("SELECT name FROM sqlite_master WHERE type='table'",
                    [&](sqlite3_stmt* st) { s.tables[lower(columnText(st, 0))] = true; });
  if (!ok) {
    *problem = d.error();
    return false;
  }
  s.hasSchema = s.tables.count("_schema") > 0;
  if (s.hasSchema && !d.query("SELECT name, version, fingerprint, layout FROM \"_schema\"", [&](sqlite3_stmt* st) {
        s.recorded[lower(columnText(st, 0))] = {sqlite3_column_int64(st, 1), columnText(st, 2), columnText(st, 3)};
      })) {
    *problem = d.error();
    return false;
  }
  return true;
}

std::vector<std::string> columnsOf(Db& d, const std::string& table) {
  std::vector<std::string> cols;
  d.query(
      "SELECT name FROM pragma_table_info(?1)", [&](sqlite3_stmt* st) { cols.push_back(lower(columnText(st, 0))); },
      table);
  return cols;
}

enum class Action { None, Create, Rebuild, Record };

struct Plan {
  const TableDef* def;
  Action action;
  std::string reason;
};

// Whether a table without a recorded layout already has the stored columns
// of the register (a file of a build that kept no `_schema`).
bool sameColumns(Db& d, const StoredTable& t) {
  std::vector<std::string> want = {"_rid", "_ver"};
  if (t.owned) want.push_back("_owner");
  for (auto& c : t.columns) want.push_back(lower(c.name));
  return columnsOf(d, t.name) == want;
}

Plan planFor(Db& d, const FileState& s, const TableDef& def) {
  const StoredTable& t = shapeOf(def).table;
  const std::string name = lower(t.name);
  if (!s.tables.count(name)) return {&def, Action::Create, "missing"};
  auto r = s.recorded.find(name);
  if (r == s.recorded.end()) {
    if (sameColumns(d, t)) return {&def, Action::Record, "layout not recorded"};
    return {&def, Action::Rebuild, "layout not recorded and its columns differ"};
  }
  const Recorded& rec = r->second;
  if (rec.version > static_cast<std::int64_t>(t.version))
    return {&def, Action::None,
            "newer: version " + std::to_string(rec.version) + ", this program knows " + std::to_string(t.version)};
  if (rec.version == static_cast<std::int64_t>(t.version) && rec.fingerprint == t.fingerprint)
    return {&def, Action::None, {}};
  return {&def, Action::Rebuild,
          "version " + std::to_string(rec.version) + ", registered " + std::to_string(t.version) +
              (rec.fingerprint == t.fingerprint ? "" : " with another layout")};
}

bool openFile(Db& d, const std::string& path, bool create, std::string* problem) {
  int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
  if (sqlite3_open_v2(path.c_str(), &d.db, flags, nullptr) != SQLITE_OK) {
    *problem = d.error();
    return false;
  }
  sqlite3_extended_result_codes(d.db, 1);
  // The same journal as the table layer keeps, so that both read the file alike.
  d.exec("PRAGMA journal_mode=TRUNCATE");
  return true;
}

FileCheck check(Db& d, const std::vector<const TableDef*>& tables, std::vector<Plan>* plans) {
  FileCheck c;
  FileState s;
  if (!readState(d, s, &c.problem)) {
    c.readable = false;
    return c;
  }
  for (const TableDef* def : tables) {
    Plan p = planFor(d, s, *def);
    if (p.action == Action::None && !p.reason.empty())
      c.refusals.push_back({def->label, p.reason});
    else if (p.action != Action::None)
      c.differences.push_back({def->label, p.reason});
    if (plans && p.action != Action::None) plans->push_back(p);
  }
  return c;
}

// ---- the rebuild ----

FieldType typeOf(int t) {
  return static_cast<FieldType>(t);
}
bool isTextType(FieldType t) {
  return t == FieldType::String || t == FieldType::CString || t == FieldType::PString;
}
bool isRealType(FieldType t) {
  return t == FieldType::SReal || t == FieldType::Real;
}
using fieldio::pow10;

// How one new column takes its value from the old table: the expression,
// and the condition under which an old value does not fit (empty: always fits).
struct Carry {
  std::string expr, misfit, what;
};

Carry carryColumn(const std::string& src, const std::optional<ColumnType>& old, const FieldDef* f,
                  const std::string& oldDeclared) {
  Carry c;
  c.expr = src;
  if (!f) return c;  // a memo: text as it is
  const FieldType nt = f->type;
  // The old column's type: from the recorded layout, else from its declared kind.
  const bool oldKnown = old && old->type >= 0;
  const FieldType ot = oldKnown ? typeOf(old->type) : nt;
  const std::string decl = lower(oldDeclared);
  const bool oldText = oldKnown ? isTextType(ot) : decl.find("text") != std::string::npos;
  const bool oldReal = oldKnown ? isRealType(ot) : decl.find("real") != std::string::npos;
  if (isTextType(nt)) {
    const std::size_t cap = fieldio::textCapacity(*f);
    const bool same = oldKnown && isTextType(ot) && ot == nt && old->length <= f->length;
    if (!oldText) c.expr = "CAST(" + src + " AS TEXT)";
    if (!same) {
      c.misfit = "length(rtrim(CAST(" + src + " AS TEXT))) > " + std::to_string(cap);
      c.what = "is longer than " + std::to_string(cap) + " characters";
    }
    return c;
  }
  if (isRealType(nt)) {
    if (oldText) {
      c.expr = "CAST(" + src + " AS REAL)";
      c.misfit = "trim(" + src + ") <> '' AND CAST(" + src + " AS REAL) || '' <> trim(" + src + ") AND CAST(CAST(" +
                 src + " AS REAL) AS TEXT) <> trim(" + src + ")";
      c.what = "is not a number";
    } else if (oldKnown && ot == FieldType::Decimal) {
      c.expr = "(" + src + " * 1.0 / " + std::to_string(pow10(old->decimals)) + ")";
    }
    return c;
  }
  if (nt == FieldType::Decimal) {
    const int nd = f->decimals;
    const int digits = std::min(2 * f->length - 1, 18);
    const std::string max = std::to_string(fieldio::decimalMax(*f));
    const int od = oldKnown && ot == FieldType::Decimal ? old->decimals : (oldKnown || oldText || oldReal ? 0 : nd);
    const bool oldDecimal = oldKnown ? ot == FieldType::Decimal : !oldText && !oldReal;
    if (oldDecimal || (!oldText && !oldReal)) {
      // Whole numbers or decimals: rescale exactly, refuse what would be cut.
      if (od <= nd) {
        c.expr = "(" + src + " * " + std::to_string(pow10(nd - od)) + ")";
        c.misfit = "abs(" + src + ") > " + max + " / " + std::to_string(pow10(nd - od));
      } else {
        const std::string div = std::to_string(pow10(od - nd));
        c.expr = "(" + src + " / " + div + ")";
        c.misfit = "(" + src + " % " + div + ") <> 0 OR abs(" + src + " / " + div + ") > " + max;
      }
      const bool same = oldKnown && ot == FieldType::Decimal && od == nd && old->length <= f->length;
      if (same) c.misfit.clear();
      c.what = "does not fit " + std::to_string(digits) + " digits with " + std::to_string(nd) + " decimals";
      return c;
    }
    // From text or a floating number: the value rounded to the decimals must be the value.
    const std::string scaled = "(CAST(" + src + " AS REAL) * " + std::to_string(pow10(nd)) + ")";
    c.expr = "CAST(round(" + scaled + ") AS INTEGER)";
    c.misfit = (oldText ? "(trim(" + src + ") <> '' AND CAST(" + src + " AS REAL) = 0 AND trim(" + src +
                              ") NOT GLOB '*[0-9]*') OR "
                        : std::string()) +
               "abs(" + scaled + " - round(" + scaled + ")) > 1e-6 OR abs(round(" + scaled + ")) > " + max;
    c.what = "does not fit " + std::to_string(digits) + " digits with " + std::to_string(nd) + " decimals";
    return c;
  }
  // Whole numbers (dates and times too).
  const fieldio::Range r = fieldio::intRange(nt);
  const std::string bounds = std::to_string(r.lo) + " AND " + std::to_string(r.hi);
  if (oldKnown && ot == FieldType::Decimal) {
    const std::string div = std::to_string(pow10(old->decimals));
    c.expr = "(" + src + " / " + div + ")";
    c.misfit = "(" + src + " % " + div + ") <> 0 OR (" + src + " / " + div + ") NOT BETWEEN " + bounds;
  } else if (oldText) {
    c.expr = "CAST(" + src + " AS INTEGER)";
    c.misfit = "(trim(" + src + ") <> '' AND CAST(CAST(" + src + " AS INTEGER) AS TEXT) <> trim(" + src +
               ")) OR CAST(" + src + " AS INTEGER) NOT BETWEEN " + bounds;
  } else if (oldReal) {
    c.expr = "CAST(" + src + " AS INTEGER)";
    c.misfit = src + " <> CAST(" + src + " AS INTEGER) OR " + src + " NOT BETWEEN " + bounds;
  } else {
    const bool wider = oldKnown && fieldio::intRange(ot).lo >= r.lo && fieldio::intRange(ot).hi <= r.hi;
    if (!wider) c.misfit = src + " NOT BETWEEN " + bounds;
  }
  c.what = "is out of range for its field";
  return c;
}

// Puts the rebuilt table in place of the old one and makes its indexes
// again; a unique key whose values repeat refuses.
std::string replaceBy(Db& d, const StoredTable& t, const StoredTable& fresh) {
  const std::string table = quoteId(t.name);
  if (d.exec("DROP TABLE " + table) != SQLITE_OK) return d.error();
  if (d.exec("ALTER TABLE " + quoteId(fresh.name) + " RENAME TO " + table) != SQLITE_OK) return d.error();
  // The indexes, made again; a unique key whose values repeat refuses.
  for (auto& sql : sqlite::createStatements(t, "main", true)) {
    if (sql.rfind("CREATE TABLE", 0) == 0 || sql.rfind("INSERT", 0) == 0) continue;
    int rc = d.exec(sql);
    if (rc == SQLITE_OK) continue;
    if ((rc & 0xFF) == SQLITE_CONSTRAINT) {
      for (auto& k : t.keys)
        if (sql.find(quoteId(t.name + "_" + k.name)) != std::string::npos)
          return "the unique key " + k.name + " holds the same values in two rows";
    }
    return d.error();
  }
  return {};
}

// ---- sealed rows ----

// A statement of the upgrade's connection as the record reader and writer of
// the table layer see one.
class RawStatement final : public Statement {
 public:
  RawStatement(Db& d, const std::string& sql) { sqlite3_prepare_v2(d.db, sql.c_str(), -1, &st_, nullptr); }
  ~RawStatement() override { sqlite3_finalize(st_); }
  bool ready() const { return st_ != nullptr; }
  void bindInt(int i, std::int64_t v) override { sqlite3_bind_int64(st_, i, v); }
  void bindReal(int i, double v) override { sqlite3_bind_double(st_, i, v); }
  void bindText(int i, std::string_view v) override {
    sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  void bindBlob(int i, std::string_view v) override {
    sqlite3_bind_blob(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  void bindOwner(std::int64_t) override {}
  void bindLimit(std::int64_t) override {}
  Step step() override {
    const int rc = sqlite3_step(st_);
    return rc == SQLITE_ROW ? Step::Row : rc == SQLITE_DONE ? Step::Done : Step::Failed;
  }
  std::int64_t columnInt(int c) override { return sqlite3_column_int64(st_, c); }
  double columnReal(int c) override { return sqlite3_column_double(st_, c); }
  std::string_view columnText(int c) override {
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st_, c));
    return t ? std::string_view(t, static_cast<std::size_t>(sqlite3_column_bytes(st_, c))) : std::string_view();
  }
  std::string_view columnBlob(int c) override {
    const char* t = static_cast<const char*>(sqlite3_column_blob(st_, c));
    return t ? std::string_view(t, static_cast<std::size_t>(sqlite3_column_bytes(st_, c))) : std::string_view();
  }
  void reset() override {
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
  }

 private:
  sqlite3_stmt* st_ = nullptr;
};

std::uint32_t elementSize(FieldType t, int length) {
  switch (t) {
    case FieldType::Byte:
      return 1;
    case FieldType::Short:
    case FieldType::UShort:
      return 2;
    case FieldType::Long:
    case FieldType::ULong:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::SReal:
      return 4;
    case FieldType::Real:
    case FieldType::Decimal:
      return 8;
    default:
      return static_cast<std::uint32_t>(length);
  }
}

// A table as a recorded layout describes it: every stored element one field
// of its own, in the order of the layout, the clear ones as stored columns,
// the rest in the sealed column (or the memos as columns of their own), so
// that the table layer's reader opens and decodes its rows.
struct OldTable {
  std::deque<std::string> names;  // what the descriptions' names point to
  std::vector<FieldDef> fields;
  std::vector<MemoDef> memos;
  std::map<std::string, int> fieldByName, memoByName;  // lower-case name
  std::vector<std::string> columns;                    // the stored columns, in order
  TableDef def{};
  StoredShape shape;
};

// Empty when the layout describes no table it can read.
std::string describeOld(const std::string& label, const std::string& layout, OldTable& o) {
  std::uint32_t offset = 0;
  for (const LayoutItem& item : layoutItems(layout)) {
    const bool sealed = item.sealed;
    const std::string& kept = o.names.emplace_back(item.name);
    if (!item.described) {
      if (kept.rfind("_M_", 0) != 0) return "its recorded layout cannot be read";
      o.memoByName[lower(kept.substr(3))] = static_cast<int>(o.memos.size());
      o.memos.push_back({kept.c_str() + 3, 0, ""});
      if (!sealed) o.columns.push_back(kept);
      o.shape.sealed = o.shape.sealed || sealed;
      continue;
    }
    const int type = item.column.type, length = item.column.length, decimals = item.column.decimals;
    if (type < 0 || type > static_cast<int>(FieldType::Decimal) || length < 0 || length > 65535 || decimals < 0 ||
        decimals > 18)
      return "its recorded layout cannot be read";
    FieldDef f{};
    f.name = kept.c_str();
    f.type = typeOf(type);
    f.length = static_cast<std::uint16_t>(length);
    f.decimals = static_cast<std::uint8_t>(decimals);
    f.elements = 1;
    f.offset = offset;
    f.elemSize = elementSize(f.type, length);
    f.description = "";
    if (isTextType(f.type) && length < 1) return "its recorded layout cannot be read";
    offset += f.elemSize;
    const int index = static_cast<int>(o.fields.size());
    o.fieldByName[lower(kept)] = index;
    o.fields.push_back(f);
    if (sealed) {
      o.shape.sealed = true;
      o.shape.sealedElements.push_back({index, 0});
    } else {
      o.shape.columns.push_back({index, 0});
      o.columns.push_back(kept);
    }
  }
  if (o.shape.sealed) {
    // Every memo lies in the sealed column then.
    o.columns.resize(o.shape.columns.size());
    o.columns.push_back("_sealed");
  } else {
    o.shape.memoColumns = static_cast<int>(o.memos.size());
  }
  o.def.label = o.names.emplace_back(label).c_str();
  o.def.fields = o.fields.data();
  o.def.fieldCount = static_cast<std::uint16_t>(o.fields.size());
  o.def.memos = o.memos.data();
  o.def.memoCount = static_cast<std::uint16_t>(o.memos.size());
  o.def.recordSize = offset;
  return {};
}

// Moves one value to a field of the new layout; false, with what is wrong
// with it, when it does not fit (a longer text, a number out of range,
// decimals that would be cut).
bool carryValue(const FieldDef& from, const void* src, const FieldDef& to, void* dst, int elem, std::string* what) {
  const std::string text = fieldio::toText(from, src);
  if (to.type == FieldType::Decimal) {
    auto d = Dec::parse(text);
    if (d && d->normalized().scale() > to.decimals) {
      *what = "does not fit " + std::to_string(std::min(2 * to.length - 1, 18)) + " digits with " +
              std::to_string(to.decimals) + " decimals";
      return false;
    }
  }
  if (fieldio::fromText(to, dst, elem, text, what)) return true;
  if (*what == "is out of range") *what = "is out of range for its field";
  return false;
}

std::string formerOf(const TableDef& def, const std::string& name) {
  for (int i = 0; i < def.formerCount; ++i)
    if (lower(def.formers[i].name) == lower(name)) return lower(def.formers[i].former);
  return {};
}

// Copies the rows of a table whose sealed part changed, record by record:
// each old row opened under the owner key and decoded by the layout the file
// recorded, its values carried by name and former name into a record of the
// new layout and sealed again. Empty on success, else why it was refused.
std::string carrySealed(Db& d, const TableDef& def, const std::string& table, const std::string& oldLayout,
                        const std::vector<std::string>& oldColumns, const std::string& into) {
  const StoredShape& shape = shapeOf(def);
  const StoredTable& t = shape.table;
  if (oldLayout.empty()) return "its sealed rows were stored at a layout the file does not record";
  std::string problem;
  const std::string key = rowio::ownerKey(&problem);
  if (key.empty())
    return "its sealed rows cannot be carried over without the owner password" +
           (problem.empty() ? std::string() : ": " + problem);
  // The check value of the owner file tells a wrong owner password before
  // any row is read or sealed under it.
  bool checked = false, opens = true;
  d.query(
      "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1", [&](sqlite3_stmt*) { checked = true; },
      rowio::kOwnerCheckTable);
  if (checked)
    d.query("SELECT \"_sealed\" FROM " + quoteId(rowio::kOwnerCheckTable) + " LIMIT 1", [&](sqlite3_stmt* st) {
      const char* v = static_cast<const char*>(sqlite3_column_blob(st, 0));
      opens = rowio::opensOwnerCheck(
          std::string_view(v ? v : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 0))), key);
    });
  if (!opens) return kWrongOwnerPasswordText;
  OldTable o;
  problem = describeOld(def.label, oldLayout, o);
  if (!problem.empty()) return problem;
  auto has = [&](const std::string& c) {
    return std::find(oldColumns.begin(), oldColumns.end(), lower(c)) != oldColumns.end();
  };
  for (auto& c : o.columns)
    if (!has(c)) return "its recorded layout names the column " + c + " that the table does not hold";
  const bool ownedBefore = has("_owner");
  // Where each element and memo of the new layout takes its value from.
  struct Source {
    int field, element, from;
  };
  std::vector<Source> sources;
  for (int i = 0; i < def.fieldCount; ++i) {
    const FieldDef& f = def.fields[i];
    std::vector<std::string> bases = {lower(f.name)};
    if (auto former = formerOf(def, f.name); !former.empty()) bases.push_back(former);
    for (int e = 0; e < f.elements; ++e) {
      int from = -1;
      for (auto& b : bases) {
        auto it = o.fieldByName.find(b + "_" + std::to_string(e + 1));
        if (it == o.fieldByName.end() && e == 0) it = o.fieldByName.find(b);
        if (it != o.fieldByName.end()) {
          from = it->second;
          break;
        }
      }
      if (from >= 0) sources.push_back({i, e, from});
    }
  }
  std::vector<int> memoFrom(def.memoCount, -1);
  for (int m = 0; m < def.memoCount; ++m) {
    auto it = o.memoByName.find(lower(def.memos[m].name));
    if (it == o.memoByName.end()) it = o.memoByName.find(formerOf(def, def.memos[m].name));
    if (it != o.memoByName.end()) memoFrom[m] = it->second;
  }

  std::string select = "SELECT \"_rid\", \"_ver\"";
  for (auto& c : o.columns) select += ", " + quoteId(c);
  select += ownedBefore ? ", \"_owner\"" : ", 0";
  select += " FROM " + table + " ORDER BY \"_rid\"";
  RawStatement read(d, select);
  if (!read.ready()) return d.error();
  std::string insert = "INSERT INTO \"main\"." + into + " (\"_rid\", \"_ver\"";
  std::string values = "?1, ?2";
  int param = 3;
  if (t.owned) {
    insert += ", \"_owner\"";
    values += ", ?" + std::to_string(param++);
  }
  for (auto& c : t.columns) {
    insert += ", " + quoteId(c.name);
    values += ", ?" + std::to_string(param++);
  }
  RawStatement write(d, insert + ") VALUES (" + values + ")");
  if (!write.ready()) return d.error();

  std::vector<unsigned char> oldBuf(std::max<std::uint32_t>(o.def.recordSize, 1)), newBuf(def.recordSize);
  std::vector<std::string> oldMemos(o.memos.size()), newMemos(def.memoCount);
  const int ownerColumn = 2 + static_cast<int>(o.columns.size());
  std::string why;
  Step rc;
  while ((rc = read.step()) == Step::Row) {
    const std::int64_t rid = read.columnInt(0);
    const std::string row = " in row " + std::to_string(rid);
    std::fill(oldBuf.begin(), oldBuf.end(), 0);
    for (auto& m : oldMemos) m.clear();
    if (!rowio::read(read, o.def, o.shape, oldBuf.data(), &oldMemos))
      return "the sealed row " + std::to_string(rid) +
             " does not open under the owner key (another owner password, or changed outside the program)";
    fieldio::clear(def, newBuf.data());
    for (auto& src : sources) {
      const FieldDef& to = def.fields[src.field];
      if (!carryValue(o.fields[src.from], oldBuf.data(), to, newBuf.data(), src.element, &why)) {
        const std::string name =
            to.elements == 1 ? std::string(to.name) : std::string(to.name) + "_" + std::to_string(src.element + 1);
        return "the value of " + name + " " + why + row;
      }
    }
    for (int m = 0; m < def.memoCount; ++m) newMemos[m] = memoFrom[m] >= 0 ? oldMemos[memoFrom[m]] : std::string();
    write.bindInt(1, rid);
    write.bindInt(2, read.columnInt(1));
    int next = 3;
    if (t.owned) write.bindInt(next++, read.columnInt(ownerColumn));
    if (rowio::bind(write, next, def, shape, newBuf.data(), newMemos, &problem) == 0) {
      write.reset();
      return problem;
    }
    const bool done = write.step() == Step::Done;
    write.reset();
    if (!done) return d.error();
  }
  if (rc != Step::Done) return d.error();
  return {};
}

// Rebuilds one table. Empty on success, else why it was refused.
std::string rebuild(Db& d, const TableDef& def, const FileState& s) {
  const StoredShape& shape = shapeOf(def);
  const StoredTable& t = shape.table;
  const std::string table = quoteId(t.name);
  const auto rec = s.recorded.find(lower(t.name));
  const std::string oldLayout = rec == s.recorded.end() ? std::string() : rec->second.layout;
  const auto oldTypes = parseLayout(oldLayout);
  // The old columns and their declared kinds.
  std::map<std::string, std::string> oldCols;   // lower-case name -> declared type
  std::map<std::string, std::string> oldNames;  // lower-case name -> name as stored
  std::vector<std::string> oldOrder;            // lower-case names, in order
  d.query(
      "SELECT name, type FROM pragma_table_info(?1)",
      [&](sqlite3_stmt* st) {
        oldCols[lower(columnText(st, 0))] = columnText(st, 1);
        oldNames[lower(columnText(st, 0))] = columnText(st, 0);
        oldOrder.push_back(lower(columnText(st, 0)));
      },
      t.name);
  StoredTable fresh = t;
  fresh.name = "_upgrade_" + t.name;
  fresh.fingerprint.clear();
  // Rows with a sealed part at another layout are carried record by record;
  // a sealed part at the same layout is copied as it is.
  const bool sealedBefore = oldCols.count("_sealed") > 0;
  if ((shape.sealed || sealedBefore) && oldLayout != t.layout) {
    if (d.exec(sqlite::createStatements(fresh, "main", false)[0]) != SQLITE_OK) return d.error();
    std::string problem = carrySealed(d, def, table, oldLayout, oldOrder, quoteId(fresh.name));
    if (!problem.empty()) return problem;
    return replaceBy(d, t, fresh);
  }
  // The former names of the fields and memos.
  std::map<std::string, std::string> former;  // lower-case current name -> former
  for (int i = 0; i < def.formerCount; ++i) former[lower(def.formers[i].name)] = def.formers[i].former;
  auto source = [&](const std::string& column) -> std::string {
    std::string n = lower(column);
    if (oldCols.count(n)) return n;
    // A field element NAME_2 takes FORMER_2, a memo _M_NAME takes _M_FORMER.
    std::string base = n, suffix;
    if (n.rfind("_m_", 0) == 0) {
      base = n.substr(3);
      auto f = former.find(base);
      if (f != former.end() && oldCols.count("_m_" + lower(f->second))) return "_m_" + lower(f->second);
      return {};
    }
    auto f = former.find(base);
    if (f == former.end()) {
      auto us = n.rfind('_');
      if (us == std::string::npos) return {};
      base = n.substr(0, us);
      suffix = n.substr(us);
      f = former.find(base);
      if (f == former.end()) return {};
    }
    std::string old = lower(f->second) + suffix;
    return oldCols.count(old) ? old : std::string();
  };
  std::string into = "\"_rid\", \"_ver\"", from = "\"_rid\", \"_ver\"";
  if (t.owned) {
    into += ", \"_owner\"";
    from += oldCols.count("_owner") ? ", \"_owner\"" : ", 0";
  }
  std::vector<std::pair<std::string, std::string>> misfits;  // condition, what it tells
  for (std::size_t c = 0; c < t.columns.size(); ++c) {
    std::string src = source(t.columns[c].name);
    if (src.empty()) continue;  // a new column: its default
    const FieldDef* f = c < shape.columns.size() ? &def.fields[shape.columns[c].field] : nullptr;
    std::optional<ColumnType> old;
    if (auto o = oldTypes.find(src); o != oldTypes.end()) old = o->second;
    Carry k = carryColumn(quoteId(oldNames[src]), old, f, oldCols[src]);
    into += ", " + quoteId(t.columns[c].name);
    from += ", " + k.expr;
    if (!k.misfit.empty()) misfits.push_back({k.misfit, t.columns[c].name + " " + k.what});
  }
  // One pass over the old rows finds the first value that does not fit.
  if (!misfits.empty()) {
    std::string sql = "SELECT \"_rid\"";
    for (auto& m : misfits) sql += ", (" + m.first + ")";
    sql += " FROM " + table + " WHERE ";
    for (std::size_t i = 0; i < misfits.size(); ++i) sql += (i ? " OR (" : "(") + misfits[i].first + ")";
    sql += " LIMIT 1";
    std::string why;
    bool ok = d.query(sql, [&](sqlite3_stmt* st) {
      for (std::size_t i = 0; i < misfits.size(); ++i)
        if (sqlite3_column_int64(st, static_cast<int>(i) + 1)) {
          why = "the value of " + misfits[i].second + " in row " + std::to_string(sqlite3_column_int64(st, 0));
          break;
        }
    });
    if (!ok) return d.error();
    if (!why.empty()) return why;
  }
  auto create = sqlite::createStatements(fresh, "main", false);
  if (d.exec(create[0]) != SQLITE_OK) return d.error();
  if (d.exec("INSERT INTO \"main\"." + quoteId(fresh.name) + " (" + into + ") SELECT " + from + " FROM " + table) !=
      SQLITE_OK)
    return d.error();
  return replaceBy(d, t, fresh);
}

std::string record(Db& d, const StoredTable& t) {
  // The table exists; its `_schema` row and any missing index are written.
  for (auto& sql : sqlite::createStatements(t, "main", true)) {
    int rc = d.exec(sql);
    if (rc == SQLITE_OK) continue;
    if ((rc & 0xFF) == SQLITE_CONSTRAINT) return "a unique key holds the same values in two rows";
    return d.error();
  }
  return {};
}

}  // namespace

FileCheck checkFile(const std::string& path, const std::vector<const TableDef*>& tables) {
  std::error_code ec;
  FileCheck c;
  if (!std::filesystem::exists(path, ec)) {
    for (const TableDef* t : tables) c.differences.push_back({t->label, "missing"});
    return c;
  }
  Db d;
  if (sqlite3_open_v2(path.c_str(), &d.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    c.readable = false;
    c.problem = d.error();
    return c;
  }
  sqlite3_busy_timeout(d.db, 5000);
  return check(d, tables, nullptr);
}

bool newerThanRegister(const std::string& path, const std::vector<const TableDef*>& tables, std::string* why) {
  FileCheck c = checkFile(path, tables);
  if (!c.newer()) return false;
  if (why) *why = c.refusals.front().table + ": " + c.refusals.front().reason;
  return true;
}

FileUpgrade upgradeFile(const std::string& path, const std::vector<const TableDef*>& tables,
                        const std::function<bool(std::string* why)>& mayRebuild, int waitSeconds) {
  FileUpgrade u;
  auto refuse = [&](const std::string& table, const std::string& why) {
    u.ok = false;
    u.created.clear();
    u.rebuilt.clear();
    u.recorded.clear();
    u.refusals.push_back({table, why});
    return u;
  };
  // Asked before the file is locked, since the answer may read other files.
  FileCheck first = checkFile(path, tables);
  if (!first.readable) return refuse({}, first.problem);
  if (first.newer()) {
    u.ok = false;
    u.refusals = first.refusals;
    return u;
  }
  if (first.matches()) return u;
  bool rebuilds = false;
  for (auto& f : first.differences) rebuilds = rebuilds || (f.reason != "missing" && f.reason != "layout not recorded");
  std::string why;
  if (rebuilds && mayRebuild && !mayRebuild(&why)) return refuse({}, why);

  Db d;
  if (!openFile(d, path, true, &why)) return refuse({}, why);
  sqlite3_busy_timeout(d.db, waitSeconds * 1000);
  if (d.exec("BEGIN EXCLUSIVE") != SQLITE_OK) return refuse({}, d.error());
  auto rollback = [&](const std::string& table, const std::string& reason) {
    d.exec("ROLLBACK");
    return refuse(table, reason);
  };
  // Looked at again under the lock: another upgrade may have done the work.
  std::vector<Plan> plans;
  FileCheck c = check(d, tables, &plans);
  if (!c.readable) return rollback({}, c.problem);
  if (c.newer()) {
    d.exec("ROLLBACK");
    u.ok = false;
    u.refusals = c.refusals;
    return u;
  }
  FileState s;
  if (!readState(d, s, &why)) return rollback({}, why);
  for (const Plan& p : plans) {
    const StoredTable& t = shapeOf(*p.def).table;
    std::string problem;
    if (p.action == Action::Create) {
      for (auto& sql : sqlite::createStatements(t, "main", true))
        if (d.exec(sql) != SQLITE_OK) return rollback(p.def->label, d.error());
      u.created.push_back(p.def->label);
      continue;
    }
    if (p.action == Action::Rebuild) {
      problem = rebuild(d, *p.def, s);
      if (!problem.empty()) return rollback(p.def->label, problem);
      u.rebuilt.push_back(p.def->label);
    } else {
      u.recorded.push_back(p.def->label);
    }
    problem = record(d, t);
    if (!problem.empty()) return rollback(p.def->label, problem);
  }
  if (d.exec("COMMIT") != SQLITE_OK) return rollback({}, d.error());
  return u;
}

}  // namespace kvr::upgrade
