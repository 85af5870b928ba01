// What the master form's OK reads from an animal's other records: its latest
// calving, the lactation of its lactation number and the heat and mating
// records of that lactation (to reconcile the master record with them), and
// whether it has calves, progeny, matings, lactations or semen (which forbid
// changing its gender, breed or birth date). Nothing here writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/datetime.h"
#include "table/table.h"

namespace kvr::animals::master {

// The calving with the animal's highest lactation number.
struct LatestCalving {
  std::uint16_t lactation = 0;
  kvr::Date calfDate = 0;
};
std::optional<LatestCalving> latestCalving(kvr::Context& ctx, std::uint32_t animal);

// The dry date of the animal's lactation of that number (0 while in milk);
// nothing when there is no such lactation.
std::optional<kvr::Date> lactationDryDate(kvr::Context& ctx, std::uint32_t animal, std::uint16_t lactation);

// The heat and mating records of a lactation, latest heat first: the latest
// record's pregnancy-diagnosis result and mating date, and the first non-zero
// result from the latest backwards (the confirmed result).
struct PregnancyFindings {
  std::uint8_t latestResult = 0;
  kvr::Date latestMating = 0;
  std::uint8_t confirmedResult = 0;
};
PregnancyFindings pregnancyFindings(kvr::Context& ctx, std::uint32_t animal, std::uint16_t lactation);

// The projected dry date for an expected calf date: the minimum rest of a
// first lactation, else of a high producer, else of other cows, before it.
kvr::Date projectedDryDate(kvr::Date expectedCalf, std::uint16_t lactation, bool highProducer, std::uint16_t minRest,
                           std::uint16_t minRestHighProducer, std::uint16_t minRestFirst);

// A calving of the animal (or, as its sire, dam, of its progeny) on or before
// the date.
bool progenyBornByDate(kvr::Context& ctx, std::uint32_t animal, kvr::Date date, bool female);
bool maleHasProgenyOrMatings(kvr::Context& ctx, std::uint32_t animal);
bool femaleHasCalvesProgenyOrMatings(kvr::Context& ctx, std::uint32_t animal);

bool isFemaleCode(std::string_view gender);  // "001", "003"
bool isMaleCode(std::string_view gender);    // "002", "004"

// The change restrictions of an existing animal, in order (gender, breed,
// birth date): the message that refuses the change and the name of the
// entry it concerns ("GENDER", "BRDCODE", "BRTDATE"), or nothing.
struct ChangeRefusal {
  std::string message;
  const char* field;
};
struct AnimalChange {
  std::uint32_t animal = 0;
  std::string genderBefore, gender, breedBefore, breed;
  kvr::Date birthBefore = 0, birth = 0;
};
std::optional<ChangeRefusal> changeRefusal(kvr::Context& ctx, const AnimalChange& change);

}  // namespace kvr::animals::master
