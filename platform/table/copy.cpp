#include "table/copy.h"

#include "table/storedshape.h"
#include "table/table.h"

namespace kvr {

std::vector<const StoredTable*> storedTables(const DictionaryDef& dict, Placement placement, bool owner) {
  std::vector<const StoredTable*> out;
  for (std::uint32_t i = 0; i < dict.count; ++i) {
    const TableDef& t = *dict.tables[i];
    if (t.isAlias() || t.driver != Driver::Keyed || t.placement != placement) continue;
    if (placement == Placement::General && t.owner != owner) continue;
    out.push_back(&shapeOf(t).table);
  }
  return out;
}

namespace {

constexpr std::int64_t kPage = 2000;

bool copyOne(Connection& from, Connection& to, const StoredTable& t, std::string* problem, std::int64_t* rows) {
  std::string why;
  if (to.prepareTable(t, true, &why) != errc::None) {
    *problem = t.name + ": " + why;
    return false;
  }
  // Empty the table, row by row through the interface.
  for (;;) {
    Statement* all = to.matching(t, {}, true, &why);
    if (!all) return *problem = t.name + ": " + why, false;
    std::int64_t rid = 0;
    {
      Finish done(all);
      all->bindOwner(0);
      Step rc = all->step();
      if (rc == Step::Done) break;
      if (rc != Step::Row) return *problem = t.name + ": " + to.lastError(), false;
      rid = all->columnInt(0);
    }
    Statement* del = to.remove(t, false, &why);
    if (!del) return *problem = t.name + ": " + why, false;
    Finish done(del);
    del->bindInt(1, rid);
    if (to.stepWrite(*del) != Step::Done) return *problem = t.name + ": " + to.lastError(), false;
  }
  if (from.prepareTable(t, false, &why) != errc::None) return true;  // nothing to copy
  Statement* ins = to.insert(t, &why);
  if (!ins) return *problem = t.name + ": " + why, false;
  std::int64_t after = 0;
  for (bool first = true;; first = false) {
    ScanSpec spec;
    spec.fromPosition = !first;
    Statement* page = from.scan(t, spec, nullptr, &why);
    if (!page) return *problem = t.name + ": " + why, false;
    Finish pageDone(page);
    if (!first) page->bindInt(1, after);
    page->bindOwner(0);
    page->bindLimit(kPage);
    std::int64_t n = 0;
    Step rc;
    while ((rc = page->step()) == Step::Row) {
      ++n;
      after = page->columnInt(0);
      Finish insDone(ins);
      for (std::size_t c = 0; c < t.columns.size(); ++c) {
        const int col = static_cast<int>(c) + 2, param = static_cast<int>(c) + 1;
        switch (t.columns[c].kind) {
          case ColumnKind::Integer:
            ins->bindInt(param, page->columnInt(col));
            break;
          case ColumnKind::Real:
            ins->bindReal(param, page->columnReal(col));
            break;
          case ColumnKind::Text:
            ins->bindText(param, page->columnText(col));
            break;
          case ColumnKind::Blob:
            ins->bindBlob(param, page->columnBlob(col));
            break;
        }
      }
      ins->bindOwner(0);
      if (to.stepWrite(*ins) != Step::Done) return *problem = t.name + ": " + to.lastError(), false;
      if (rows) ++*rows;
    }
    if (rc != Step::Done) return *problem = t.name + ": " + from.lastError(), false;
    if (n < kPage) return true;
  }
}

}  // namespace

bool copyTables(Connection& from, Connection& to, const std::vector<const StoredTable*>& tables, std::string* problem,
                std::int64_t* rows) {
  std::string why;
  std::string* out = problem ? problem : &why;
  if (rows) *rows = 0;
  if (to.begin(Connection::kWriteWaitMs / 1000, out) != errc::None) return false;
  for (const StoredTable* t : tables)
    if (!copyOne(from, to, *t, out, rows)) {
      to.rollback();
      return false;
    }
  if (to.commit(out) != errc::None) return false;
  to.wrote();
  return true;
}

}  // namespace kvr
