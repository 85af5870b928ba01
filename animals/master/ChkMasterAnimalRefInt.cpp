#include "animals/master/ChkMasterAnimalRefInt.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/codes.h"
#include "common/errorhandler.h"
#include "common/transaction.h"
#include "core/errors.h"
#include "core/text.h"
#include "kvr01.h"
#include "tables/ADATA01A.h"

namespace kvr::animals::master {

namespace {

using kvr::common::fatalTableError;

const kvr::TableDef& masterDef() {
  return kvr::db::ADATA01A::def();
}

bool keyedDataTable(const kvr::TableDef& t) {
  return t.driver == kvr::Driver::Keyed &&
         (t.placement == kvr::Placement::Data || t.placement == kvr::Placement::Reference);
}

// A field of a table that holds an animal's number, with a key that begins
// with it (-1: none, the table is read whole).
struct Role {
  const kvr::TableDef* table;
  int field;
  int key;
  bool own() const { return std::strcmp(table->fields[field].name, "ANIMNUMB") == 0; }
};

// A key that begins with the field and whose further components ascend, so
// that reading from the field's value and blank or zero further components
// meets every row with that value.
int keyStartingWith(const kvr::TableDef& t, int field) {
  for (int k = 0; k < t.keyCount; ++k) {
    const kvr::KeyDef& key = t.keys[k];
    if (key.partCount == 0 || key.parts[0].field != field || key.parts[0].descending) continue;
    bool ascending = true;
    for (int p = 1; p < key.partCount; ++p) ascending = ascending && !key.parts[p].descending;
    if (ascending) return k;
  }
  return -1;
}

// Every place an animal's number is kept, from the dictionary: the tables
// with a field ANIMNUMB (the animal's own rows) and every field that a
// relation links to the master's number (its role in other animals' rows).
std::vector<Role> animalRoles() {
  const kvr::DictionaryDef& d = kvr::db::dictionary();
  const kvr::TableDef& master = masterDef();
  const int masterNumber = master.fieldIndex("ANIMNUMB");
  std::vector<Role> roles;
  auto add = [&](const kvr::TableDef& t, int field) {
    const kvr::TableDef& b = t.baseTable();
    if (&b == &master || field < 0 || !keyedDataTable(b)) return;
    for (const Role& r : roles)
      if (r.table == &b && r.field == field) return;
    roles.push_back({&b, field, keyStartingWith(b, field)});
  };
  for (std::uint32_t i = 0; i < d.count; ++i) {
    const kvr::TableDef& t = *d.tables[i];
    if (!t.isAlias()) add(t, t.fieldIndex("ANIMNUMB"));
    for (int r = 0; r < t.relationCount; ++r) {
      const kvr::RelationDef& rel = t.relations[r];
      const kvr::TableDef* other = d.find(rel.table);
      if (!other) continue;
      for (int l = 0; l < rel.linkCount; ++l) {
        if (&t.baseTable() == &master && rel.links[l].thisField == masterNumber)
          add(*other, rel.links[l].otherField);
        else if (&other->baseTable() == &master && rel.links[l].otherField == masterNumber)
          add(t, rel.links[l].thisField);
      }
    }
  }
  // The animal's own rows go first, so the references cleared afterwards are
  // only those in other animals' rows.
  std::stable_partition(roles.begin(), roles.end(), [](const Role& r) { return r.own(); });
  return roles;
}

// Positions on the rows of `t` whose field holds `value` (by the key that
// begins with the field, or the whole table); reads the next such row.
bool nextWith(kvr::FileManager& fm, const Role& role, std::uint32_t value, bool restart) {
  const std::string v = std::to_string(value);
  if (restart) {
    fm.clearBuffer();
    fm.setFieldText(role.field, v);
    if (role.key >= 0)
      fm.setRange(role.key, 1);
    else
      fm.set(-1);
  }
  while (fm.next() == kvr::Level::Benign)
    if (fm.fieldText(role.field) == v) return true;
  return false;
}

// The error number and message a failing delete of a row of the table
// reports; the tables beyond the usual dependants report number 66.
struct Failure {
  int number;
  std::string message;
};
Failure deleteFailure(const kvr::TableDef& table) {
  static const std::map<std::string_view, std::pair<int, const char*>> known = {
      {"ADATA01B", {4, "Unable to Delete Pedigree record"}},
      {"ADATA01D", {5, "Unable to Delete Composition record"}},
      {"ADATA01E", {6, "Unable to Delete Production Group History record"}},
      {"ADATA01F", {7, "Unable to Delete Feeding Group History record"}},
      {"ADACC01B", {8, "Unable to Delete Monthly Costing Detail record"}},
      {"ADACC01C", {9, "Unable to Delete Monthly Income Detail record"}},
      {"ADACC01A", {10, "Unable to Delete Accouning Detail record"}},
      {"ADATT01A", {11, "Unable to Delete Attention record"}},
      {"ADCSS03A", {12, "Unable to Delete Semen Purchases record"}},
      {"ADCSS01B", {13, "Unable to Delete Semen Stock Detail record"}},
      {"ADCSS02A", {14, "Unable to Delete Semen Supplier/Agent record"}},
      {"ADCSS01A", {15, "Unable to Delete Semen Header record"}},
      {"HDATA03D", {16, "Unable to Delete Herd/Breed Composition Sires Progeny Summary record"}},
      {"ADFAS01B", {17, "Unable to Delete Feed Allowance record"}},
      {"ADGEN01B", {18, "Unable to Delete Linear Classification - Detail"}},
      {"ADGEN01C", {19, "Unable to Delete Linear Classification - Deviations"}},
      {"ADGEN01A", {20, "Unable to Delete Linear Classifications - Header"}},
      {"ADGEN02B", {21, "Unable to Delete Female BLUP RSA - Detail"}},
      {"ADGEN02A", {22, "Unable to Delete Female BLUP RSA - Header"}},
      {"ADGEN03B", {23, "Unable to Delete Male BLUP RSA - Detail"}},
      {"ADGEN03A", {24, "Unable to Delete Male BLUP RSA - Header"}},
      {"ADGEN04B", {25, "Unable to Delete Male BLUP MACE - Detail"}},
      {"ADGEN04A", {26, "Unable to Delete Male BLUP MACE - Header"}},
      {"ADGRW01A", {27, "Unable to Delete Mass record"}},
      {"ADGRW01B", {28, "Unable to Delete Mass Work File record"}},
      {"ADGRW02A", {29, "Unable to Delete Height record"}},
      {"ADGRW03A", {30, "Unable to Delete Condition Score record"}},
      {"ADGRW04A", {31, "Unable to Delete Rumen Fill record"}},
      {"ADGRW05A", {32, "Unable to Delete Faecal Constituency record"}},
      {"ADGRW06A", {33, "Unable to Delete Faecal Digestibility record"}},
      {"ADGRW07A", {34, "Unable to Delete Teat Canal record"}},
      {"ADHIS01B", {35, "Unable to Delete Culling/Cancellation record"}},
      {"ADHIS01C", {36, "Unable to Delete Buyer information record"}},
      {"ADHIS01D", {37, "Unable to Delete Seller record"}},
      {"ADHIS01A", {38, "Unable to Delete Culling/Cancellation Header record"}},
      {"ADMED01B", {39, "Unable to Delete Treatment record"}},
      {"ADMED01C", {40, "Unable to Delete Mastitis record"}},
      {"ADMED01E", {41, "Unable to Delete Ovary Detail record"}},
      {"ADMED01D", {42, "Unable to Delete Ovary Header record"}},
      {"ADMED01F", {43, "Unable to Delete Post Partum record"}},
      {"ADMED01A", {44, "Unable to Delete Animal Health Header record"}},
      {"ADMED11B", {45, "Unable to Delete Hoof Care Detail Record"}},
      {"ADMED11A", {46, "Unable to Delete Hoof Care Header Record"}},
      {"ADMED01G", {47, "Unable to Delete Quarter Sample record"}},
      {"ADPRD01A", {48, "Unable to Delete Offical Completed Lactation record"}},
      {"ADPRD02A", {49, "Unable to Delete Un-Official Completed Lactation record"}},
      {"ADPRD03A", {50, "Unable to Delete Daily Milk Yield record"}},
      {"ADPRD04A", {51, "Unable to Delete Test-Day result record"}},
      {"ADPRD07B", {52, "Unable to Delete Milk Weigh List record"}},
      {"ADREP01B", {53, "Unable to Delete Multiple Birth record"}},
      {"ADREP01C", {54, "Unable to Delete Birth Notification Log record"}},
      {"ADREP01A", {55, "Unable to Delete Calving record"}},
      {"ADREP02A", {56, "Unable to Delete Reproduction record"}},
      {"ADREP03A", {57, "Unable to Delete Sire Recommendation record"}},
      {"ADREP05B", {58, "Unable to Delete Activity Data record"}},
      {"GUSER14B", {64, "Unable to Delete Nominated Animal record"}},
  };
  const auto k = known.find(table.label);
  if (k != known.end()) return {k->second.first, k->second.second};
  return {66, std::string("Unable to Delete ") + table.title + " record"};
}

// The same for a reference to the animal cleared in another record.
Failure clearFailure(const kvr::TableDef& table, int field) {
  const std::string_view label = table.label, name = table.fields[field].name;
  if (label == "ADREP03A" && name.size() == 9 && name.rfind("SIRENUMB", 0) == 0 && name[8] >= '1' && name[8] <= '4')
    return {59 + (name[8] - '1'), "Unable to Clear Sire Recommendation Reference"};
  if (label == "ADREP05B" && name == "SIRENUMB") return {63, "Unable to Clear Service Sire Reference"};
  if (label == "ADREP01A" && name == "PROGNUMB") return {65, "Unable to Update Dam's Calving record"};
  return {59, "Unable to Clear Sire Recommendation Reference"};
}

// Deletes the current row of `fm` after the rows that depend on it through
// the one-to-many relations of its table (and its aliases, other than those
// back to the master).
void deleteWithChildren(kvr::Context& ctx, kvr::FileManager& fm, int depth = 0) {
  const kvr::DictionaryDef& d = kvr::db::dictionary();
  const kvr::TableDef& base = fm.base();
  const kvr::FileManager::Saved row = fm.save();
  for (std::uint32_t i = 0; i < d.count && depth < 8; ++i) {
    const kvr::TableDef& t = *d.tables[i];
    if (&t.baseTable() != &base) continue;
    for (int r = 0; r < t.relationCount; ++r) {
      const kvr::RelationDef& rel = t.relations[r];
      if (rel.kind != kvr::RelationKind::OneToMany || rel.linkCount == 0) continue;
      const kvr::TableDef* other = d.find(rel.table);
      if (!other || &other->baseTable() == &masterDef() || &other->baseTable() == &base) continue;
      kvr::FileManager& child = ctx.file(other->baseTable());
      for (;;) {
        child.clearBuffer();
        bool anyValue = false;
        for (int l = 0; l < rel.linkCount; ++l) {
          const std::string v = fm.fieldText(rel.links[l].thisField);
          anyValue = anyValue || (v != "0" && !kvr::rtrimView(v).empty());
          child.setFieldText(rel.links[l].otherField, v);
        }
        if (!anyValue) break;
        child.setRange(rel.key, rel.linkCount);
        if (child.next() != kvr::Level::Benign) break;
        deleteWithChildren(ctx, child, depth + 1);
      }
      fm.restore(row);
    }
  }
  if (fm.tryDeleteRecord() != kvr::Level::Benign) {
    const Failure failure = deleteFailure(base);
    fatalTableError(ctx, kDeleteProcedure, static_cast<std::uint16_t>(failure.number), fm, failure.message);
  }
}

// The fields cleared with a reference: a recommended sire takes its
// recommendation code with it.
void clearReference(kvr::FileManager& fm, const Role& role) {
  fm.setFieldText(role.field, "0");
  const std::string name = role.table->fields[role.field].name;
  if (name.size() == 9 && name.rfind("SIRENUMB", 0) == 0) {
    const int code = role.table->fieldIndex(("RECOCODE" + name.substr(8)).c_str());
    if (code >= 0) fm.setFieldText(code, "0");
  }
}

// Whether a record of `table` names the animal in `field` (through the key
// `key`); with `otherThan`, only a record whose field of that name is not
// the animal counts.
bool referenced(kvr::Context& ctx, const char* table, const char* field, std::uint32_t animal,
                const char* otherThan = nullptr) {
  const kvr::TableDef* t = kvr::db::dictionary().find(table);
  if (!t) return false;
  const int f = t->fieldIndex(field);
  Role role{t, f, keyStartingWith(*t, f)};
  kvr::FileManager& fm = ctx.file(*t);
  fm.open();
  bool found = false;
  const int other = otherThan ? t->fieldIndex(otherThan) : -1;
  for (bool first = true; nextWith(fm, role, animal, first); first = false) {
    if (other < 0 || fm.fieldText(other) != std::to_string(animal)) {
      found = true;
      break;
    }
  }
  fm.close();
  return found;
}

bool exists(kvr::Context& ctx, const char* table, std::uint32_t animal) {
  return referenced(ctx, table, "ANIMNUMB", animal);
}

bool ask(const std::string& text) {
  return kvr::messageBox("Confirm Delete...", text, kvr::Icon::Question,
                         {std::string(kvr::button::Yes), std::string(kvr::button::No)}, 2) == 1;
}

// Every table the deletion reads or writes, opened before its transaction
// begins (a placement cannot be attached inside one) and closed after it.
class OpenAll {
 public:
  OpenAll(kvr::Context& ctx, const std::vector<Role>& roles) : ctx_(ctx) {
    const kvr::DictionaryDef& d = kvr::db::dictionary();
    std::vector<const kvr::TableDef*> todo{&masterDef()};
    for (const Role& r : roles) todo.push_back(r.table);
    while (!todo.empty()) {
      const kvr::TableDef* t = todo.back();
      todo.pop_back();
      if (std::find(opened_.begin(), opened_.end(), t) != opened_.end()) continue;
      ctx.file(*t).open();
      opened_.push_back(t);
      for (std::uint32_t i = 0; i < d.count; ++i) {
        const kvr::TableDef& a = *d.tables[i];
        if (&a.baseTable() != t) continue;
        for (int r = 0; r < a.relationCount; ++r)
          if (const kvr::TableDef* o = d.find(a.relations[r].table);
              o && a.relations[r].kind == kvr::RelationKind::OneToMany)
            todo.push_back(&o->baseTable());
      }
    }
  }
  ~OpenAll() {
    for (const kvr::TableDef* t : opened_) ctx_.file(*t).close();
  }
  OpenAll(const OpenAll&) = delete;
  OpenAll& operator=(const OpenAll&) = delete;

 private:
  kvr::Context& ctx_;
  std::vector<const kvr::TableDef*> opened_;
};

}  // namespace

bool deleteAnimalWithDependants(kvr::Context& ctx, std::uint32_t animal) {
  const std::vector<Role> roles = animalRoles();
  OpenAll tables(ctx, roles);
  kvr::common::WriteTransaction tx(ctx, kDeleteProcedure, "Long List");
  if (!tx.begin(3, "The animal was not deleted.")) return false;
  for (const Role& role : roles) {
    kvr::FileManager& fm = ctx.file(*role.table);
    fm.open();
    if (role.own()) {
      while (nextWith(fm, role, animal, true)) deleteWithChildren(ctx, fm);
    } else {
      while (nextWith(fm, role, animal, true)) {
        clearReference(fm, role);
        if (fm.tryUpdate() != kvr::Level::Benign) {
          const Failure failure = clearFailure(*role.table, role.field);
          fatalTableError(ctx, kDeleteProcedure, static_cast<std::uint16_t>(failure.number), fm, failure.message);
        }
      }
    }
    fm.close();
  }
  auto& master = ctx.access<kvr::db::ADATA01A>();
  master.open();
  const kvr::FileManager::Saved caller = master.save();
  master.clearBuffer();
  master.rec.ANIMNUMB = animal;
  if (master.tryFetch(kvr::db::ADATA01A::ANIMNUMBK) != kvr::Level::Benign ||
      master.tryDeleteRecord() != kvr::Level::Benign)
    fatalTableError(ctx, kDeleteProcedure, 1, master, "Unable to Delete Master Animal Record");
  tx.commit(3);
  master.restore(caller);
  master.close();
  return true;
}

std::uint8_t ChkMasterAnimalRefInt(kvr::Context& ctx, std::uint32_t animal, int operatorLevel) {
  if (operatorLevel != 3) {
    kvr::messageBox("Warning", "Only Users with Supervisor Status are\rallowed to Delete Master Animal records",
                    kvr::Icon::Exclamation);
    return 3;
  }
  if (!ask("The Program is about to perform Referential Integrity\rchecks to make certain that it is possible to "
           "delete\rthe Master Animal record... If it is possible, then\rthe program will ask you again to confirm "
           "the deletion\rbefore the Master Animal record will actually be deleted"))
    return 3;
  std::uint16_t genderNumber = 0;
  {
    auto& master = ctx.access<kvr::db::ADATA01A>();
    master.open();
    const kvr::FileManager::Saved caller = master.save();
    master.clearBuffer();
    master.rec.ANIMNUMB = animal;
    kvr::common::mustFetch(master, kvr::db::ADATA01A::ANIMNUMBK, kDeleteProcedure, 1,
                           "Unable to read Master Animal Record");
    genderNumber = master.rec.GENDER;
    master.restore(caller);
    master.close();
  }
  const std::string gender = kvr::rtrim(kvr::common::GetExtSystemCodeData(ctx, genderNumber).view());
  const bool dam = gender == "001" || gender == "003";
  const bool refused =
      dam ? referenced(ctx, "ADATA01B", "GDAMNUMB", animal) || referenced(ctx, "ADATA01B", "SDAMNUMB", animal) ||
                referenced(ctx, "ADREP01A", "GDAMNUMB", animal, "ANIMNUMB") ||
                referenced(ctx, "ADREP02A", "GDAMNUMB", animal, "ANIMNUMB") ||
                referenced(ctx, "ADREP04A", "BDAMNUMB", animal) || referenced(ctx, "ADREP04B", "SDAMNUMB", animal)
          : referenced(ctx, "ADATA01B", "SIRENUMB", animal) || referenced(ctx, "ADREP01A", "SIRENUMB", animal) ||
                referenced(ctx, "ADREP02A", "SIRENUMB", animal) || referenced(ctx, "ADREP04A", "SIRENUMB1", animal) ||
                referenced(ctx, "ADREP04A", "SIRENUMB2", animal) || referenced(ctx, "ADREP04A", "SIRENUMB3", animal);
  if (refused) {
    kvr::messageBox("Referential Integrity Delete Error...",
                    "The animal record is refereced by a Progeny,\rCalving, Mating and/or Ovum Donar record(s)..."
                    "\r\rIt cannot be deleted while these references exists !",
                    kvr::Icon::Exclamation);
    return 3;
  }
  if (!dam) {
    if (exists(ctx, "ADCSS01A", animal)) {
      if (!ask("There is Semen Stock record(s) for this Animal...\r\rAre you sure you want to delete the Sire "
               "record\rincluding the Semen Stock records?"))
        return 3;
    } else if (exists(ctx, "ADCSS03A", animal)) {
      if (!ask("There is Semen Purchase record(s) for this Animal...\r\rAre you sure you want to delete the Sire "
               "record\rincluding the Semen Purchase records?"))
        return 3;
    }
  }
  if (exists(ctx, "ADFAS01B", animal) &&
      !ask("There is Feed Allowace Record(s) for this Animal...\r\rAre you sure you want to delete the Animal "
           "record\rincluding the Feed Allowance records?"))
    return 3;
  if (!ask("Are you sure you want to delete the highlighted record?")) return 3;
  return deleteAnimalWithDependants(ctx, animal) ? 0 : 3;
}

}  // namespace kvr::animals::master
