// What the classification browse shows of the highlighted classification:
// its linear trait scores as a profile against the breed's ideal (the ideal
// of a first-lactation cow when her newest calving on or before the
// classification date is of lactation 1), its subjective trait scores and its
// deviations.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "table/table.h"
#include "tables/ADGEN01A.h"

namespace kvr::animals::genetics {

inline constexpr std::string_view kClassificationBrowse = "BrwLinearClassifications";

struct LinearScore {
  std::string trait, description, low, high;
  std::uint16_t sequence = 0, score = 0, ideal = 0;
  // The nine score columns: the digit of a score of 1 to 9 in its own
  // column, blank elsewhere.
  std::array<char, 9> marks{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
};
struct SubjectiveScore {
  std::string trait, description;
  std::uint16_t sequence = 0, score = 0;
};
struct Deviation {
  std::string code, description;
};
struct ClassificationDetail {
  bool firstLactation = false;
  std::vector<LinearScore> linear;          // by sequence
  std::vector<SubjectiveScore> subjective;  // by sequence
  std::vector<Deviation> deviations;        // by code
};

// The score marks of a score.
std::array<char, 9> scoreMarks(std::uint16_t score);
// Whether the cow's newest calving on or before the date is of lactation 1.
bool firstLactationOn(Context& ctx, std::uint32_t animal, Date date);
// Reads the detail of the classification. A trait or deviation code that
// cannot be read is told and its row left out.
ClassificationDetail readDetail(Context& ctx, const db::ADGEN01A::Record& header);

}  // namespace kvr::animals::genetics
