// An animal's ancestors over three generations and the pedigree card of each:
// what the pedigree view and the breed composition view show.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/datetime.h"
#include "table/table.h"

namespace kvr::animals {

// Position 0 the animal, 1 and 2 its sire and biological dam, and the parents
// of position k at 2k+1 and 2k+2 (sire first): 15 positions, 0 where no
// ancestor is recorded. An ancestor's line is followed through its pedigree
// record whether or not it has a master record; the surrogate dam plays no
// part.
using PedigreeSlots = std::array<std::uint32_t, 15>;
PedigreeSlots pedigreeSlots(Context& ctx, std::uint32_t animal);

// The card of one animal as the pedigree view shows it (lines ended by CR LF):
// identity, statuses, classification and lactation tables. Empty when the
// animal has no master record.
std::string pedigreeCard(Context& ctx, std::uint32_t animal, Date today);

// The breed text of a card: the breed code, or for a cross-bred code the
// largest share with its percentage (the sire's breed when that share is 50).
std::string pedigreeBreedText(Context& ctx, std::uint32_t animal, std::string_view breedCode);

}  // namespace kvr::animals
