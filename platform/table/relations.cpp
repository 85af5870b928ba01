#include "table/relations.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "table/connection.h"
#include "table/fieldio.h"
#include "table/rowio.h"
#include "table/storedshape.h"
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
// False, with the reason, when they cannot be read (or one is damaged).
bool children(Connection& conn, const TableDef& parent, const RelationDef& rel, const TableDef& child, const void* row,
              bool firstOnly, std::int64_t owner, std::vector<ChildRow>& out, std::string* problem) {
  const StoredShape& s = shapeOf(child);
  // The parent's values, converted to the child's field kinds.
  RowBuffer wanted(child);
  std::vector<int> cols;
  bool allClear = true;
  for (int i = 0; i < rel.linkCount; ++i) {
    const FieldDef& cf = child.fields[rel.links[i].otherField];
    fieldio::copy(parent.fields[rel.links[i].thisField], row, cf, wanted.data());
    int c = s.columnOf(rel.links[i].otherField);
    if (c >= 0)
      cols.push_back(c);
    else
      allClear = false;  // sealed: compared once read
  }
  Statement* st = conn.matching(s.table, cols, firstOnly && allClear, problem);
  if (!st) return false;
  Finish done(st);
  st->bindOwner(owner);
  int idx = 1;
  for (int i = 0; i < rel.linkCount; ++i)
    if (s.columnOf(rel.links[i].otherField) >= 0)
      fieldio::bind(*st, idx++, child.fields[rel.links[i].otherField], wanted.data());
  Step rc;
  while ((rc = st->step()) == Step::Row) {
    ChildRow r;
    r.rid = st->columnInt(0);
    r.bytes.assign(child.recordSize, 0);
    fieldio::clear(child, r.bytes.data());
    r.memos.assign(child.memoCount, std::string());
    if (!rowio::read(*st, child, r.bytes.data(), &r.memos)) {
      if (problem) *problem = kDamagedText;
      return false;
    }
    bool match = true;
    for (int i = 0; i < rel.linkCount && match; ++i)
      match = fieldio::same(child.fields[rel.links[i].otherField], r.bytes.data(), wanted.data());
    if (!match) continue;
    out.push_back(std::move(r));
    if (firstOnly) break;
  }
  if (rc != Step::Done && rc != Step::Row) {
    if (problem) *problem = conn.lastError();
    return false;
  }
  return true;
}

bool writeFields(Connection& conn, const TableDef& t, std::int64_t rid, const void* row,
                 const std::vector<std::string>& memos, std::string* problem) {
  Statement* st = conn.update(shapeOf(t).table, false, problem);
  if (!st) return false;
  Step rc;
  {
    Finish done(st);
    int idx = rowio::bind(*st, 1, t, row, memos, problem);
    if (!idx) return false;
    st->bindInt(idx, rid);
    rc = st->step();
  }
  conn.wrote();
  if (rc != Step::Done && problem) *problem = conn.lastError();
  return rc == Step::Done;
}

bool deleteRow(Connection& conn, const TableDef& t, std::int64_t rid, std::string* problem) {
  Statement* st = conn.remove(shapeOf(t).table, false, problem);
  if (!st) return false;
  Step rc;
  {
    Finish done(st);
    st->bindInt(1, rid);
    rc = st->step();
  }
  conn.wrote();
  if (rc != Step::Done && problem) *problem = conn.lastError();
  return rc == Step::Done;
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
      if (a->links[i].thisField != b->links[i].thisField || a->links[i].otherField != b->links[i].otherField)
        return false;
    return true;
  };
  auto add = [&](const TableDef& t) {
    for (int r = 0; r < t.relationCount; ++r) {
      const RelationDef* rel = &t.relations[r];
      if (rel->kind != RelationKind::OneToMany || !dict.find(rel->table)) continue;
      if (std::none_of(out.begin(), out.end(), [&](const RelationDef* o) { return sameLink(o, rel); }))
        out.push_back(rel);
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

bool RelationEngine::end(bool ok, bool own, Failure& fail) {
  Connection& conn = ctx_.connection();
  std::string problem;
  if (own) {
    if (ok && conn.commit(&problem) != errc::None) {
      // Nothing of it was written.
      fail.message = 31;
      fail.errorText = problem;
      return false;
    }
    if (!ok) conn.rollback();
  } else if (ok) {
    conn.releaseSavepoint("relate");
  } else {
    conn.rollbackTo("relate");
  }
  return ok;
}

bool RelationEngine::affected(const TableDef& base, const RelationDef& rel, RelationMode mode, int restrictMessage,
                              const void* row, std::vector<ChildRow>& rows, Failure& fail) {
  Connection& conn = ctx_.connection();
  const TableDef& child = ctx_.dictionary().find(rel.table)->baseTable();
  if (conn.prepareTable(shapeOf(child).table, true, &fail.errorText) != errc::None) {
    // The dependants cannot be looked at: nothing is changed.
    fail.message = 31;
    fail.file = rel.table;
    return false;
  }
  bool restrict = mode == RelationMode::Restrict;
  if (!children(conn, base, rel, child, row, restrict, ctx_.workOwner(), rows, &fail.errorText)) {
    // The dependants cannot be read: nothing is changed.
    fail.message = 31;
    fail.file = rel.table;
    return false;
  }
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
  ctx_.connection().prepareTable(shapeOf(base).table, true, &problem);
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
        if (!writeFields(conn, child, r.rid, cleared.data(), r.memos, &fail.errorText)) {
          fail.message = 31;
          fail.file = rel->table;
          return false;
        }
      }
    }
  }
  return true;
}

bool RelationEngine::updateTree(const TableDef& base, const void* oldRow, const void* newRow, int depth,
                                Failure& fail) {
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
      if (!writeFields(conn, child, r.rid, now.data(), r.memos, &fail.errorText)) {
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
  Statement* st = conn.byIdentity(shapeOf(base).table, nullptr);
  if (!st) return false;
  Finish done(st);
  st->bindInt(1, fm.rid_);
  return st->step() == Step::Row && st->columnInt(1) == fm.ver_ && rowio::read(*st, base, row, nullptr);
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
  ok = end(ok, own, fail);
  if (fail.file.empty()) fail.file = fm.displayName();
  if (ok) {
    fm.rid_ = 0;
    fm.ver_ = 0;
    return fm.setError(errc::None, {});
  }
  fm.setError(fail.message == 7    ? errc::RecordChanged
              : fail.message == 36 ? errc::Refused
                                   : errc::AccessDenied,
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
  bool written = ok;
  ok = end(ok, own, fail);
  if (written && !ok) fail.file = fm.displayName();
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
    fm.setError(fail.message == 7    ? errc::RecordChanged
                : fail.message == 37 ? errc::Refused
                                     : errc::AccessDenied,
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
