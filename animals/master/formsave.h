// Saving an animal from its master form: the master record and everything
// that goes with it (its number, the identity sequence counter, the pedigree,
// the breed composition, the calving record in which it was born, the birth
// notification flag and the production and feeding group history) are
// written in one transaction, so that all of it is stored or none.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "animals/master/formrules.h"
#include "table/table.h"
#include "tables/ADATA01A.h"

namespace kvr::animals::master {

// What the form knew when it opened the animal (all blank and 0 for a new
// one), to tell what the save changed.
struct OnEntry {
  std::uint32_t animal = 0;
  std::string identity, name, breed, genderCode, regStatusCode;
  kvr::Date birth = 0;
  std::uint32_t prodGroup = 0, feedGroup = 0, sire = 0, dam = 0;
  std::string milkMachine, transponder, activityTag, electronic;
  // The entry values of an existing record.
  static OnEntry of(const kvr::db::ADATA01A::Record& a, const std::string& genderCode, const std::string& regStatusCode,
                    std::uint32_t sire, std::uint32_t dam);
};

struct AnimalSave {
  bool insert = true;
  OnEntry entry;
  std::uint32_t sire = 0, dam = 0, surrogate = 0;
  std::string genderCode, regStatusCode;  // the external codes now
  IdentityLayout layout;
  SequenceKey sequence;  // from copyIdentityParts
};

// Saves the animal in the buffer of the context's ADATA01A: stamps it, gives
// a new animal its number, and writes it with its dependants in one
// transaction. False when the tables were held by another station past the
// wait (the operator was told; nothing was written). A failing write halts
// through the error handler with everything rolled back.
bool saveAnimal(kvr::Context& ctx, const AnimalSave& save);

// The next animal number: one above both the highest animal in the table and
// the highest number ever given (kept with the herds' sequence counters), so
// a deleted animal's number is never given again. Must run inside the
// transaction that adds the animal; records the number it gives.
std::uint32_t takeAnimalNumber(kvr::Context& ctx, std::uint16_t herd);

// Sets the herd's sequence counter of `year` to `number` when that is higher
// (adds the counter when there is none); a failing write halts with
// `procedure` and the given numbers.
void raiseSequenceCounter(kvr::Context& ctx, std::string_view procedure, std::uint16_t herd, std::uint16_t year,
                          std::uint32_t number, std::uint16_t addError, std::uint16_t updateError);

// The tables a save writes, opened for its length.
class OpenTables {
 public:
  OpenTables(kvr::Context& ctx, std::initializer_list<const kvr::TableDef*> defs);
  ~OpenTables();
  OpenTables(const OpenTables&) = delete;
  OpenTables& operator=(const OpenTables&) = delete;

 private:
  std::vector<kvr::FileManager*> opened_;
};

// Year under which a herd's sequence counters keep the highest animal number
// given in the data set.
inline constexpr std::uint16_t kAnimalNumberCounterYear = 9998;

}  // namespace kvr::animals::master
