// The animal status of the topic browses: what the block above every
// per-animal topic list shows about the current animal (identity, calving
// and lactation figures, parents, quarters, the five status words, groups,
// comments, masses, condition, classification scores) and how each value is
// derived. readAnimalStatus() reads it; the AnimalStatusPanel widget
// (statuspanel.h) shows it. Nothing here writes a table.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/datetime.h"
#include "core/decimal.h"
#include "table/table.h"
#include "tables/ADATA01A.h"

namespace kvr::animals {

// The colour pairs of the status words and quarters: each background has its
// text colour (green, yellow: black text; red, blue, magenta: white text).
// Default: the control's own colours.
enum class Shade { Default, Green, Red, Yellow, Blue, Magenta };

// A text with its colours.
struct Word {
  std::string text;
  Shade shade = Shade::Default;
  bool operator==(const Word&) const = default;
};

// The numbers the status reports its failures with to GLOBALERRORHANDLER
// (each browse has its own running numbers).
struct StatusErrorNumbers {
  std::uint16_t inHerdCode = 4;
  std::uint16_t impregnationCode = 5;
  std::uint16_t healthActivity = 6;
  std::uint16_t activityCategory = 7;
};

// What a browse chooses about its status.
struct StatusSettings {
  std::string procedure;  // reports failures under this name
  std::string titlePrefix;
  StatusErrorNumbers errors{};
  // The words of a male's fertility and use.
  std::string sterile = "Sterile";
  std::string active = "Active";
  std::string notInUse = "Not in Use";
};

// The expected-calving field: a date, or days since the last heat.
enum class CalvingField { ExpectedDate, SinceLastHeat, SinceLastMating };

struct AnimalStatus {
  std::uint32_t animal = 0;
  std::uint16_t herd = 0;
  bool female = false;
  std::string identity;  // clipped
  std::string name;      // first 30 characters, clipped
  Date lastCalfDate = 0, birthDate = 0, projectedDryDate = 0;
  std::uint16_t lactation = 0, lastScc = 0, progeny = 0, embryoProgeny = 0;
  // The lactation total ("Tot Milk .:", "@n6B") or the latest day's yield
  // (" Current .:", "@n8.1B").
  Dec milk;
  bool milkIsTotal = true;
  std::uint16_t estimate305 = 0;
  Dec efficiency;
  std::string sireIdentity, sireName, damIdentity, damName;
  // Left front, right front, left hind, right hind.
  std::array<Word, 4> quarters{};
  CalvingField calving = CalvingField::ExpectedDate;
  std::int32_t calvingValue = 0;  // the date, or the days
  std::string tattoo;
  std::string inHerdCode;  // the system code of the in-herd status
  Word inHerd, fertility, pregnancy, lactationWord, production;
  std::string rating, category, productionGroup, feedingGroup;
  std::array<std::string, 3> comments{}, commentTexts{};
  std::string remarks;
  std::uint16_t latestMass = 0, previousMass = 0;
  Dec latestScore, previousScore;
  // Udder score and final class: shown for females with a score only.
  std::string udderPrompt, udderTip, finalPrompt, finalTip;
  std::int16_t udderScore = 0, finalClass = 0;
  std::uint16_t average1to7 = 0, average8to14 = 0;
  std::int16_t gain3 = 0, gain4 = 0, gain5 = 0;
  // Days in calf, days before calving, days in milk, days before dry-off,
  // matings of the current lactation.
  std::int32_t daysInCalf = 0, daysBeforeCalving = 0, daysInMilk = 0, daysBeforeDryOff = 0, matings = 0;
  std::string title;

  std::string calvingPrompt() const;
  std::string calvingPicture() const;
  std::string milkPrompt() const { return milkIsTotal ? "Tot Milk .:" : " Current .:"; }
  std::string milkPicture() const { return milkIsTotal ? "@n6B" : "@n8.1B"; }
  bool udderShown() const { return female && udderScore != 0; }
  bool finalShown() const { return female && finalClass != 0; }
};

// The in-herd word of an in-herd system code ("In-Herd" green for "000",
// "001", "020"; "Test Stn", "Died", "Sold", "Culled", "Stolen", else "Not
// Appl", red).
Word inHerdWord(std::string_view code);
// The colours of a quarter letter ("A" green, "D" red, "N" yellow, else the
// default).
Word quarterWord(std::string_view letter);

// Reads the status of the animal whose master record is given (its remarks
// memo apart), as a female or a male. Missing look-ups (pedigree, parent,
// lactation, test day, group, comment, mass, mastitis) leave their values
// blank; a missing in-herd, impregnation, health-activity or category code
// goes to GLOBALERRORHANDLER (which ends the operation with ProgramHalted).
AnimalStatus readAnimalStatus(Context& ctx, const db::ADATA01A::Record& animal, std::string_view remarks, bool female,
                              const StatusSettings& settings);

// The four quarters with the latest mastitis result of the current
// lactation laid over them (an "M" on blue unless the quarter is dead).
std::array<Word, 4> readQuarters(Context& ctx, const db::ADATA01A::Record& animal, const StatusSettings& settings);

// The window title: prefix, identity, " - " name, " - " family name.
std::string animalTitle(Context& ctx, std::string_view prefix, std::string_view identity, std::string_view name,
                        std::uint32_t family);

}  // namespace kvr::animals
