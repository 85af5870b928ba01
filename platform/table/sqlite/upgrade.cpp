// The table upgrade on SQLite: each database file is opened on its own
// connection and changed inside one exclusive transaction, so that no other
// program reads a half-upgraded file and a refused upgrade rolls back whole.

#include "table/upgrade.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>

#include "table/fieldio.h"
#include "table/sqlite/schema.h"
#include "table/storedshape.h"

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

std::map<std::string, ColumnType> parseLayout(const std::string& layout) {
  std::map<std::string, ColumnType> out;
  std::size_t at = 0;
  while (at < layout.size()) {
    std::size_t end = layout.find(';', at);
    if (end == std::string::npos) end = layout.size();
    std::string item = layout.substr(at, end - at);
    at = end + 1;
    if (item.rfind("sealed ", 0) == 0) continue;
    char name[256] = {};
    ColumnType c;
    if (std::sscanf(item.c_str(), "%255s %d %d %d", name, &c.type, &c.length, &c.decimals) == 4)
      out[lower(name)] = c;
    else if (std::sscanf(item.c_str(), "%255s", name) == 1)
      out[lower(name)] = ColumnType{};
  }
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
  d.query(
      "SELECT name, type FROM pragma_table_info(?1)",
      [&](sqlite3_stmt* st) {
        oldCols[lower(columnText(st, 0))] = columnText(st, 1);
        oldNames[lower(columnText(st, 0))] = columnText(st, 0);
      },
      t.name);
  if (shape.sealed && oldLayout != t.layout)
    return "its sealed rows were stored at another layout and cannot be carried over";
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
  StoredTable fresh = t;
  fresh.name = "_upgrade_" + t.name;
  fresh.fingerprint.clear();
  auto create = sqlite::createStatements(fresh, "main", false);
  if (d.exec(create[0]) != SQLITE_OK) return d.error();
  if (d.exec("INSERT INTO \"main\"." + quoteId(fresh.name) + " (" + into + ") SELECT " + from + " FROM " + table) !=
      SQLITE_OK)
    return d.error();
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
