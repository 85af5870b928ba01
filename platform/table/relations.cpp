#include "table/relations.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "table/connection.h"
#include "table/fieldio.h"
#include "table/sqlshape.h"
#include "table/table.h"

namespace kvr {

namespace {

constexpr int kMaxDepth = 32;

struct RowBuffer {
  explicit RowBuffer(const TableDef& t) : bytes(t.recordSize) { fieldio::clear(t, bytes.data()); }
  std::vector<std::uint8_t> bytes;
  void* data() { return bytes.data(); }
};

using ChildRow = RelationEngine::ChildRow;

// Reads the rows of `child` whose link fields hold the values of `row`.
std::vector<ChildRow> children(Connection& conn, const TableDef& parent, const RelationDef& rel, const TableDef& child,
                               const void* row, bool firstOnly, std::int64_t owner, std::string* problem) {
  std::vector<ChildRow> out;
  const SqlShape& s = shapeOf(child);
  std::string sql = "SELECT " + s.selectList + " FROM " + conn.qualified(child) + " WHERE ";
  for (int i = 0; i < rel.linkCount; ++i)
    sql += std::string(i ? " AND " : "") + s.columns[s.columnOf(rel.links[i].otherField)].name + "=?" +
           std::to_string(i + 1);
  sql += s.ownerTerm();
  if (firstOnly) sql += " LIMIT 1";
  sqlite3_stmt* st = conn.prepare(sql, problem);
  if (!st) return out;
  if (int o = sqlite3_bind_parameter_index(st, ":owner")) sqlite3_bind_int64(st, o, owner);
  for (int i = 0; i < rel.linkCount; ++i) {
    // The parent's value, converted to the child's field kind.
    RowBuffer tmp(child);
    fieldio::copy(parent.fields[rel.links[i].thisField], row, child.fields[rel.links[i].otherField], tmp.data());
    fieldio::bind(st, i + 1, child.fields[rel.links[i].otherField], tmp.data());
  }
  while (sqlite3_step(st) == SQLITE_ROW) {
    ChildRow r;
    r.rid = sqlite3_column_int64(st, 0);
    r.bytes.assign(child.recordSize, 0);
    fieldio::clear(child, r.bytes.data());
    for (std::size_t c = 0; c < s.columns.size(); ++c)
      fieldio::read(st, static_cast<int>(c) + 2, child.fields[s.columns[c].field], r.bytes.data(), s.columns[c].element);
    out.push_back(std::move(r));
  }
  sqlite3_reset(st);
  return out;
}

bool writeFields(Connection& conn, const TableDef& t, std::int64_t rid, const void* row, std::string* problem) {
  const SqlShape& s = shapeOf(t);
  std::string sets;
  for (auto& c : s.columns) sets += (sets.empty() ? "" : ", ") + c.name + "=?";
  sqlite3_stmt* st =
      conn.prepare("UPDATE " + conn.qualified(t) + " SET " + sets + ", \"_ver\"=\"_ver\"+1 WHERE \"_rid\"=?", problem);
  if (!st) return false;
  int idx = 1;
  for (auto& c : s.columns) fieldio::bind(st, idx++, t.fields[c.field], row, c.element);
  sqlite3_bind_int64(st, idx, rid);
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  conn.wrote();
  if (rc != SQLITE_DONE && problem) *problem = conn.lastError();
  return rc == SQLITE_DONE;
}

bool deleteRow(Connection& conn, const TableDef& t, std::int64_t rid, std::string* problem) {
  sqlite3_stmt* st = conn.prepare("DELETE FROM " + conn.qualified(t) + " WHERE \"_rid\"=?1", problem);
  if (!st) return false;
  sqlite3_bind_int64(st, 1, rid);
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  conn.wrote();
  if (rc != SQLITE_DONE && problem) *problem = conn.lastError();
  return rc == SQLITE_DONE;
}

}  // namespace

const std::vector<const RelationDef*>& RelationEngine::oneToMany(const DictionaryDef& dict, const TableDef& base) {
  static std::mutex mutex;
  static std::map<std::pair<const DictionaryDef*, const TableDef*>, std::vector<const RelationDef*>> cache;
  std::lock_guard<std::mutex> lock(mutex);
  auto key = std::make_pair(&dict, &base);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  std::vector<const RelationDef*> out;
  auto sameLink = [&](const RelationDef* a, const RelationDef* b) {
    const TableDef* ca = dict.find(a->table);
    const TableDef* cb = dict.find(b->table);
    if (!ca || !cb || &ca->baseTable() != &cb->baseTable() || a->linkCount != b->linkCount) return false;
    for (int i = 0; i < a->linkCount; ++i)
      if (a->links[i].thisField != b->links[i].thisField || a->links[i].otherField != b->links[i].otherField) return false;
    return true;
  };
  auto add = [&](const TableDef& t) {
    for (int r = 0; r < t.relationCount; ++r) {
      const RelationDef* rel = &t.relations[r];
      if (rel->kind != RelationKind::OneToMany || !dict.find(rel->table)) continue;
      if (std::none_of(out.begin(), out.end(), [&](const RelationDef* o) { return sameLink(o, rel); })) out.push_back(rel);
    }
  };
  add(base);
  for (std::uint32_t i = 0; i < dict.count; ++i)
    if (dict.tables[i]->base == &base) add(*dict.tables[i]);
  return cache.emplace(key, std::move(out)).first->second;
}

bool RelationEngine::hasDependants(const DictionaryDef& dict, const TableDef& base) {
  return !oneToMany(dict, base).empty();
}

int RelationEngine::begin(FileManager& fm, bool& own, bool handleErrors) {
  Connection& conn = ctx_.connection();
  own = !conn.inTransaction();
  if (own) {
    // Every table the rules may reach is made ready first: databases cannot
    // be attached inside the transaction.
    std::vector<const TableDef*> seen;
    attachReachable(fm.base(), seen);
  }
  std::string problem;
  if (own) {
    if (conn.begin(2, &problem) != errc::None) {
      fm.setError(errc::Locked, problem);
      if (handleErrors) {
        ErrorArgs a;
        a.file = fm.displayName();
        a.errorText = problem;
        ctx_.errors().throwMessage(27, a);
      }
      return Level::Notify;
    }
  } else {
    conn.savepoint("relate");
  }
  return Level::Benign;
}

void RelationEngine::end(bool ok, bool own) {
  Connection& conn = ctx_.connection();
  std::string problem;
  if (own) {
    if (ok) conn.commit(&problem);
    else conn.rollback();
  } else if (ok) {
    conn.releaseSavepoint("relate");
  } else {
    conn.rollbackTo("relate");
  }
}

bool RelationEngine::affected(const TableDef& base, const RelationDef& rel, RelationMode mode, int restrictMessage,
                              const void* row, std::vector<ChildRow>& rows, Failure& fail) {
  Connection& conn = ctx_.connection();
  const TableDef& child = ctx_.dictionary().find(rel.table)->baseTable();
  if (conn.ensureTable(child, true, &fail.errorText) != errc::None) {
    // The dependants cannot be looked at: nothing is changed.
    fail.message = 31;
    fail.file = rel.table;
    return false;
  }
  bool restrict = mode == RelationMode::Restrict;
  rows = children(conn, base, rel, child, row, restrict, ctx_.workOwner(), &fail.errorText);
  if (restrict && !rows.empty()) {
    fail.message = restrictMessage;
    fail.file = rel.table;
    return false;
  }
  return true;
}

void RelationEngine::attachReachable(const TableDef& base, std::vector<const TableDef*>& seen) {
  if (std::find(seen.begin(), seen.end(), &base) != seen.end()) return;
  seen.push_back(&base);
  std::string problem;
  ctx_.connection().ensureTable(base, true, &problem);
  for (const RelationDef* rel : oneToMany(ctx_.dictionary(), base))
    attachReachable(ctx_.dictionary().find(rel->table)->baseTable(), seen);
}

bool RelationEngine::deleteTree(const TableDef& base, const void* row, int depth, Failure& fail) {
  if (depth > kMaxDepth) {
    fail.message = 36;
    fail.file = base.label;
    return false;
  }
  Connection& conn = ctx_.connection();
  for (const RelationDef* rel : oneToMany(ctx_.dictionary(), base)) {
    if (rel->remove == RelationMode::None) continue;
    const TableDef& child = ctx_.dictionary().find(rel->table)->baseTable();
    std::vector<ChildRow> rows;
    if (!affected(base, *rel, rel->remove, 36, row, rows, fail)) return false;
    for (auto& r : rows) {
      if (rel->remove == RelationMode::Cascade) {
        if (!deleteTree(child, r.bytes.data(), depth + 1, fail)) return false;
        if (!deleteRow(conn, child, r.rid, &fail.errorText)) {
          fail.message = 31;
          fail.file = rel->table;
          return false;
        }
      } else {  // clear
        std::vector<std::uint8_t> cleared = r.bytes;
        for (int i = 0; i < rel->linkCount; ++i)
          fieldio::clearField(child.fields[rel->links[i].otherField], cleared.data());
        if (!writeFields(conn, child, r.rid, cleared.data(), &fail.errorText)) {
          fail.message = 31;
          fail.file = rel->table;
          return false;
        }
      }
    }
  }
  return true;
}

bool RelationEngine::updateTree(const TableDef& base, const void* oldRow, const void* newRow, int depth, Failure& fail) {
  if (depth > kMaxDepth) {
    fail.message = 37;
    fail.file = base.label;
    return false;
  }
  Connection& conn = ctx_.connection();
  for (const RelationDef* rel : oneToMany(ctx_.dictionary(), base)) {
    if (rel->update == RelationMode::None) continue;
    bool changed = false;
    for (int i = 0; i < rel->linkCount; ++i)
      if (!fieldio::same(base.fields[rel->links[i].thisField], oldRow, newRow)) changed = true;
    if (!changed) continue;
    const TableDef& child = ctx_.dictionary().find(rel->table)->baseTable();
    std::vector<ChildRow> rows;
    if (!affected(base, *rel, rel->update, 37, oldRow, rows, fail)) return false;
    for (auto& r : rows) {
      std::vector<std::uint8_t> now = r.bytes;
      for (int i = 0; i < rel->linkCount; ++i) {
        const FieldDef& cf = child.fields[rel->links[i].otherField];
        if (rel->update == RelationMode::Cascade)
          fieldio::copy(base.fields[rel->links[i].thisField], newRow, cf, now.data());
        else
          fieldio::clearField(cf, now.data());
      }
      if (!writeFields(conn, child, r.rid, now.data(), &fail.errorText)) {
        fail.message = 31;
        fail.file = rel->table;
        return false;
      }
      if (!updateTree(child, r.bytes.data(), now.data(), depth + 1, fail)) return false;
    }
  }
  return true;
}

bool RelationEngine::readCurrent(FileManager& fm, void* row) {
  Connection& conn = ctx_.connection();
  const TableDef& base = fm.base();
  const SqlShape& s = shapeOf(base);
  sqlite3_stmt* st = conn.prepare("SELECT " + s.selectList + " FROM " + conn.qualified(base) + " WHERE \"_rid\"=?1");
  if (!st) return false;
  bool current = false;
  sqlite3_bind_int64(st, 1, fm.rid_);
  if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int64(st, 1) == fm.ver_) {
    current = true;
    for (std::size_t c = 0; c < s.columns.size(); ++c)
      fieldio::read(st, static_cast<int>(c) + 2, base.fields[s.columns[c].field], row, s.columns[c].element);
  }
  sqlite3_reset(st);
  return current;
}

int RelationEngine::remove(FileManager& fm, bool handleErrors) {
  bool own = false;
  if (begin(fm, own, handleErrors) != Level::Benign) return Level::Notify;
  Connection& conn = ctx_.connection();
  const TableDef& base = fm.base();
  RowBuffer row(base);
  bool current = readCurrent(fm, row.data());
  Failure fail;
  bool ok = current;
  if (!current) fail.message = 7;
  if (ok) ok = deleteTree(base, row.data(), 0, fail);
  if (ok && !deleteRow(conn, base, fm.rid_, &fail.errorText)) {
    ok = false;
    fail.message = 31;
    fail.file = fm.def().label;
  }
  end(ok, own);
  if (ok) {
    fm.rid_ = 0;
    fm.ver_ = 0;
    return fm.setError(errc::None, {});
  }
  fm.setError(fail.message == 7 ? errc::RecordChanged : fail.message == 36 ? errc::Refused : errc::AccessDenied,
              fail.errorText.empty() ? "Referential integrity" : fail.errorText);
  if (handleErrors) {
    ErrorArgs a;
    a.file = fail.message == 7 ? fm.displayName() : fail.file;
    a.errorText = fail.errorText;
    ctx_.errors().throwMessage(fail.message, a);
  }
  return Level::Notify;
}

int RelationEngine::update(FileManager& fm, bool handleErrors) {
  if (fm.rid_ == 0) return fm.setError(errc::RecordNotAvailable, "Record Not Available");
  if (fm.validateRecord(handleErrors) != Level::Benign) return Level::Notify;
  bool own = false;
  if (begin(fm, own, handleErrors) != Level::Benign) return Level::Notify;
  const TableDef& base = fm.base();
  RowBuffer old(base);
  bool current = readCurrent(fm, old.data());
  Failure fail;
  bool ok = current;
  if (!current) fail.message = 7;
  if (ok) {
    ok = updateTree(base, old.data(), fm.buffer(), 0, fail);
  }
  if (ok) {
    // The record itself, written last so that a refusal leaves it unwritten.
    ok = fm.doUpdate(handleErrors) == Level::Benign;
    if (!ok) fail.message = 0;  // told by the write itself
  }
  end(ok, own);
  if (ok) return fm.setError(errc::None, {});
  if (fail.message == 37) {
    // The linking fields get their former values back.
    for (const RelationDef* rel : oneToMany(ctx_.dictionary(), base))
      for (int i = 0; i < rel->linkCount; ++i) {
        const FieldDef& f = base.fields[rel->links[i].thisField];
        fieldio::copy(f, old.data(), f, fm.buffer());
      }
  }
  if (fail.message != 0) {
    fm.setError(fail.message == 7 ? errc::RecordChanged : fail.message == 37 ? errc::Refused : errc::AccessDenied,
                fail.errorText.empty() ? "Referential integrity" : fail.errorText);
    if (handleErrors) {
      ErrorArgs a;
      a.file = fail.message == 7 ? fm.displayName() : fail.file;
      a.errorText = fail.errorText;
      ctx_.errors().throwMessage(fail.message, a);
    }
  }
  return Level::Notify;
}

}  // namespace kvr
