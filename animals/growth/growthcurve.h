// The points of an animal's growth curve: its masses (or heights) by age in
// months beside the minimum and maximum standards of its herd/breed and
// gender. Only the growing years count: up to a female's first calving
// (when that calving opened lactation 1), otherwise up to 852 days after
// birth. A measurement dated before birth is told and left out; a month
// without a standard or a measurement has no value there (a gap in its line,
// never 0); an animal without a herd/breed record has no standards.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "table/table.h"

namespace kvr::animals {

enum class GrowthKind { Mass, Height };

struct GrowthRow {
  int age = 0;  // months
  std::optional<std::uint16_t> minimum, maximum, value;
};

struct GrowthCurve {
  std::vector<GrowthRow> rows;  // by age
  // The X range: the smallest even number above the highest age.
  int points = 0;
};

// Empty when the animal cannot be read (told) or its gender code is
// missing (told; only this action ends).
std::optional<GrowthCurve> gatherGrowthCurve(kvr::Context& ctx, std::uint32_t animal, GrowthKind kind);

}  // namespace kvr::animals
