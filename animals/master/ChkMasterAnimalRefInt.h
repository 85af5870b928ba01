// The deletion of an animal: only a supervisor may delete; the operator
// confirms; an animal that other records still name as parent, calving or
// mating partner or ovum donor is refused; otherwise the animal's master
// record and every row keyed by its number, whatever the role, go in one
// transaction, and the references other animals' records hold to it are
// cleared, so nothing is left that names the animal.
#pragma once

#include <cstdint>

#include "table/table.h"

namespace kvr::animals::master {

inline constexpr const char* kDeleteProcedure = "ChkMasterAnimalRefInt";

// 0: the animal and its dependants are deleted; 3: nothing was deleted (not a
// supervisor, a No answer, or the animal is still referenced).
std::uint8_t ChkMasterAnimalRefInt(kvr::Context& ctx, std::uint32_t animal, int operatorLevel);

// The deletion itself, without questions: one transaction over the master
// record, every row keyed by the animal's number and the rows depending on
// those, and the references to it cleared. A failing write halts through
// the error handler with everything rolled back; false when another station
// held the tables past the wait (told; nothing deleted).
bool deleteAnimalWithDependants(kvr::Context& ctx, std::uint32_t animal);

}  // namespace kvr::animals::master
