// Whether a cycle may lose its heat ("Heat"), its mating ("Mating") or its
// pregnancy diagnosis ("PD"): only the newest cycle of the animal's current
// lactation, and only while no calving, flushed embryo or fertility or ovary
// activity refers to it. A refusal is told; nothing is changed.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/datetime.h"
#include "table/table.h"

namespace kvr::animals::repro {

inline constexpr std::uint8_t kDeleteRefused = 3;

// 0: no objection; kDeleteRefused: refused (told). A missing animal, cycle
// or activity category is told and ends the operation (ProgramHalted).
std::uint8_t ChkMatingRefInt(Context& ctx, std::string_view kind, Date heatDate, Date matingDate, Date pdDate,
                             std::uint32_t animal, std::uint32_t cycle, std::uint16_t lactation);

}  // namespace kvr::animals::repro
