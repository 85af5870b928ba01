#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <stdexcept>
#include <unordered_set>

#include "table/connection.h"
#include "table/relations.h"
#include "table/table.h"

namespace kvr {

// ---- dictionary look-ups -----------------------------------------------------

int TableDef::fieldIndex(const char* name) const {
  const TableDef& b = baseTable();
  for (int i = 0; i < b.fieldCount; ++i)
    if (std::strcmp(b.fields[i].name, name) == 0) return i;
  return -1;
}

int TableDef::keyIndex(const char* name) const {
  const TableDef& b = baseTable();
  for (int i = 0; i < b.keyCount; ++i)
    if (std::strcmp(b.keys[i].name, name) == 0) return i;
  return -1;
}

const TableDef* DictionaryDef::find(const char* label) const {
  for (std::uint32_t i = 0; i < count; ++i)
    if (std::strcmp(tables[i]->label, label) == 0) return tables[i];
  return nullptr;
}

// ---- context -------------------------------------------------------------------

namespace {
std::atomic<std::int64_t> lastOwner{0};
}

Context::Context(const DictionaryDef& dictionary, ErrorManager* errors)
    : dict_(dictionary), errors_(errors), workOwner_(++lastOwner) {}

Context::~Context() {
  relates_.clear();
  // Close every table before the connection goes.
  for (auto& [def, fm] : files_)
    while (fm->isOpen()) fm->close();
  files_.clear();
  if (conn_ && conn_->inTransaction()) conn_->rollback();
}

namespace {
std::atomic<ErrorManager*> defaultErrorManager{nullptr};
}

void setDefaultErrors(ErrorManager* e) {
  defaultErrorManager = e;
}
ErrorManager& defaultErrors() {
  ErrorManager* e = defaultErrorManager;
  return e ? *e : globalErrors();
}

ErrorManager& Context::errors() const {
  return errors_ ? *errors_ : defaultErrors();
}
void Context::setErrors(ErrorManager* e) {
  errors_ = e;
}

Connection& Context::connection() {
  if (!conn_) conn_ = openConnection();
  return *conn_;
}

FileManager& Context::file(const TableDef& def) {
  auto it = files_.find(&def);
  if (it != files_.end()) return *it->second;
  std::unique_ptr<FileManager> fm(def.make ? def.make(*this) : new FileManager(*this, def));
  FileManager& ref = *fm;
  files_[&def] = std::move(fm);
  return ref;
}

FileManager& Context::file(const char* label) {
  const TableDef* def = dict_.find(label);
  if (!def) throw std::invalid_argument(std::string("no table ") + label);
  return file(*def);
}

RelationManager& Context::relate(const TableDef& def) {
  auto it = relates_.find(&def);
  if (it != relates_.end()) return *it->second;
  auto rm = std::make_unique<RelationManager>(*this, file(def));
  RelationManager& ref = *rm;
  relates_[&def] = std::move(rm);
  return ref;
}

int Context::beginTransaction(int seconds) {
  // A database cannot be reached once the transaction has begun: reach the
  // placements of the tables this context uses and of the tables their
  // look-up rules and relations open inside it (a parent that must exist, a
  // child a cascade deletes). A table first used inside the transaction
  // whose database was not reached is refused: use it before it begins.
  Connection& conn = connection();
  if (!conn.inTransaction()) {
    std::set<std::pair<Placement, bool>> placements;
    std::unordered_set<const TableDef*> seen;
    std::vector<const TableDef*> reached;
    auto follow = [&](const TableDef& table) {
      for (const TableDef* d : {&table, &table.baseTable()}) {
        const TableDef& def = *d;
        auto add = [&](const TableDef* other) {
          if (other && seen.insert(other).second) reached.push_back(other);
        };
        for (int r = 0; r < def.ruleCount; ++r)
          if (def.rules[r].kind == RuleKind::Exists) add(dict_.find(def.rules[r].table));
        for (int r = 0; r < def.relationCount; ++r) {
          const RelationDef& rel = def.relations[r];
          if (rel.kind == RelationKind::OneToMany &&
              (rel.update != RelationMode::None || rel.remove != RelationMode::None))
            add(dict_.find(rel.table));
        }
      }
    };
    for (auto& [def, fm] : files_) seen.insert(def);
    for (const TableDef* def : std::vector<const TableDef*>(seen.begin(), seen.end())) {
      const TableDef& b = def->baseTable();
      if (b.driver != Driver::Keyed) continue;
      placements.insert({b.placement, b.owner});
      follow(*def);
    }
    // One step further only: a transaction holds the write lock of each
    // placement it has reached, and the whole chain of relations would reach
    // nearly every database. The run's work tables are reached only when the
    // context uses them.
    for (const TableDef* def : reached) {
      const TableDef& b = def->baseTable();
      if (b.driver != Driver::Keyed || b.placement == Placement::Work) continue;
      placements.insert({b.placement, b.owner});
    }
    for (auto [placement, owner] : placements) conn.reach(placement, owner);
  }
  std::string problem;
  return conn.begin(seconds, &problem);
}
int Context::commit() {
  std::string problem;
  return connection().commit(&problem);
}
void Context::rollback() {
  connection().rollback();
}
bool Context::inTransaction() const {
  return conn_ && conn_->inTransaction();
}

// ---- relation manager ------------------------------------------------------------

RelationManager::RelationManager(Context& ctx, FileManager& fm) : ctx_(ctx), fm_(fm) {}

const std::vector<const RelationDef*>& RelationManager::relations() {
  if (!built_) {
    built_ = true;
    const TableDef& d = fm_.def();
    for (int r = 0; r < d.relationCount; ++r) relations_.push_back(&d.relations[r]);
  }
  return relations_;
}

int RelationManager::open() {
  int r = fm_.open();
  if (r != Level::Benign) return r;
  // Every related table, once each, parents and children, recursively.
  relations();
  std::vector<const TableDef*> queue{&fm_.def()};
  std::vector<const TableDef*> seen{&fm_.def()};
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const TableDef* t = queue[i];
    for (int k = 0; k < t->relationCount; ++k) {
      const TableDef* other = ctx_.dictionary().find(t->relations[k].table);
      if (!other || std::find(seen.begin(), seen.end(), other) != seen.end()) continue;
      seen.push_back(other);
      queue.push_back(other);
      FileManager& o = ctx_.file(*other);
      if (o.tryOpen() == Level::Benign) opened_.push_back(other);
    }
  }
  return Level::Benign;
}

void RelationManager::close() {
  for (auto it = opened_.rbegin(); it != opened_.rend(); ++it) ctx_.file(**it).close();
  opened_.clear();
  fm_.close();
}

int RelationManager::deleteRecord(bool askConfirmation) {
  relations();
  if (askConfirmation) {
    ErrorArgs a;
    a.file = fm_.displayName();
    if (ctx_.errors().throwMessage(11, a) != Level::Benign) return Level::Cancel;
  }
  if (!fm_.isOpen()) return fm_.setError(errc::FileNotOpen, "File Not Open");
  if (fm_.rid_ == 0) return fm_.setError(errc::RecordNotAvailable, "Record Not Available");
  return RelationEngine(ctx_).remove(fm_, true);
}

int RelationManager::update() {
  relations();
  if (!fm_.isOpen()) return fm_.setError(errc::FileNotOpen, "File Not Open");
  return RelationEngine(ctx_).update(fm_, true);
}

}  // namespace kvr
