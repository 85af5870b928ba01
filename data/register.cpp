#include "register.h"

#include "kvr01.h"

namespace kvr::db {

const std::vector<RegisteredFile>& registeredFiles() {
  static const std::vector<RegisteredFile> files = {
      {Placement::General, false}, {Placement::General, true}, {Placement::Reference, false}, {Placement::Data, false}};
  return files;
}

std::vector<const TableDef*> registeredTables(Placement placement, bool owner) {
  std::vector<const TableDef*> out;
  const DictionaryDef& d = dictionary();
  for (std::uint32_t i = 0; i < d.count; ++i) {
    const TableDef* t = d.tables[i];
    if (t->isAlias() || t->driver != Driver::Keyed || t->placement != placement) continue;
    if (placement == Placement::General && t->owner != owner) continue;
    out.push_back(t);
  }
  return out;
}

bool fileNewerThanRegister(const std::string& path, Placement placement, bool owner, std::string* why) {
  return kvr::upgrade::newerThanRegister(path, registeredTables(placement, owner), why);
}

kvr::upgrade::FileCheck checkAgainstRegister(const std::string& path, Placement placement, bool owner) {
  return kvr::upgrade::checkFile(path, registeredTables(placement, owner));
}

}  // namespace kvr::db
