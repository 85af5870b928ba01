// Small questions about one animal: the registration number to print, the
// parents' numbers, the cow family's name, the final class and udder score of
// the latest linear classification, and the number of services in a
// lactation up to a date.
#pragma once

#include <cstdint>
#include <string>

#include "core/datetime.h"
#include "core/text.h"
#include "table/table.h"

namespace kvr::common {

// The registration number (a number of digits zero-filled to ten), else the
// performance-testing number; blanks when the animal has no master record.
// The identity number as stored goes into *identity.
String<10> GetAnimalRegistrationNumber(Context& ctx, std::uint32_t animal, std::string* identity = nullptr);

// The sire, biological dam and surrogate dam (0 when none is recorded).
void GetAnimalParentNumbers(Context& ctx, std::uint32_t animal, std::uint32_t* sire = nullptr,
                            std::uint32_t* biologicalDam = nullptr, std::uint32_t* surrogateDam = nullptr);

// The family's name (blanks for family 0; a missing family is fatal).
String<25> GetCowFamilyName(Context& ctx, std::uint32_t family);

// The final class / udder score of the animal's latest classification (0 when
// none), with the trait's prompt and help into the given texts.
std::int16_t GetFinalClass(Context& ctx, std::uint32_t animal, std::string_view breed, std::string* prompt = nullptr,
                           std::string* help = nullptr);
std::int16_t GetUdderScore(Context& ctx, std::uint32_t animal, std::string_view breed, std::string* prompt = nullptr,
                           std::string* help = nullptr);

// The services (matings other than impregnation code "007") of the animal in
// the lactation with a mating date on or before `upTo`.
std::int16_t GetNumberServices(Context& ctx, std::uint32_t animal, std::uint16_t lactation, Date upTo);

}  // namespace kvr::common
