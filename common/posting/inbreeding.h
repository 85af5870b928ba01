// How a proposed sire is related to a female, as a code of relationship bits
// (0: no relationship found), and the lines that tell the user about it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "table/table.h"

namespace kvr::common {

// The relationship bits: the proposed sire is ...
namespace inbreeding {
inline constexpr std::uint32_t kSire = 0x1;                // her sire
inline constexpr std::uint32_t kPaternalSire = 0x2;        // her sire's sire
inline constexpr std::uint32_t kPaternalSiresSire = 0x4;   // the sire of her sire's sire
inline constexpr std::uint32_t kPaternalDamsSire = 0x8;    // the sire of her sire's dam
inline constexpr std::uint32_t kMaternalSire = 0x10;       // her dam's sire
inline constexpr std::uint32_t kMaternalSiresSire = 0x20;  // the sire of her dam's sire
inline constexpr std::uint32_t kMaternalDamsSire = 0x40;   // the sire of her dam's dam
inline constexpr std::uint32_t kSon = 0x80;
inline constexpr std::uint32_t kGrandson = 0x100;
inline constexpr std::uint32_t kBrother = 0x200;          // another son of her sire and her dam
inline constexpr std::uint32_t kHalfBrotherDam = 0x400;   // another son of her dam by another sire
inline constexpr std::uint32_t kHalfBrotherSire = 0x800;  // another son of her sire out of another dam
inline constexpr std::uint32_t kUnclePaternalSire = 0x1000;
inline constexpr std::uint32_t kUnclePaternalDam = 0x2000;
inline constexpr std::uint32_t kUncleMaternalSire = 0x4000;
inline constexpr std::uint32_t kUncleMaternalDam = 0x8000;
inline constexpr std::uint32_t kCousinPaternalSire = 0x10000;
inline constexpr std::uint32_t kCousinPaternalDam = 0x20000;
inline constexpr std::uint32_t kCousinMaternalSire = 0x40000;
inline constexpr std::uint32_t kCousinMaternalDam = 0x80000;
inline constexpr std::uint32_t kSecondCousinSire = 0x100000;  // a son of another child of her sire
inline constexpr std::uint32_t kSecondCousinDam = 0x200000;   // a son of another child of her dam
inline constexpr std::size_t kMessageLength = 1024;
}  // namespace inbreeding

// The relationship code of the proposed sire `sire` to the female `animal`,
// from the pedigree links (ADPEDIG9) and the relatives' genders (ADMAST03,
// GDSCDE99). Reads only; the buffers of those tables are put back.
std::uint32_t CheckInbreedingLevel(Context& ctx, std::uint32_t animal, std::uint32_t sire);

// One line for each set bit of `code`, with `name` (the female's identity
// number) in each, the lines joined by a comma and a line break; empty for
// code 0; at most 1024 characters.
std::string BUILDINBREEDINGMESSAGE(std::uint32_t code, std::string_view name);

}  // namespace kvr::common
