// The deletion of a calving: refused while its calf has a master record or
// an official completed lactation of its calf date exists; otherwise, once
// the operator confirms, the calving and the dam's records that belong to it
// (birth-notification log, group history, measurements of the dam on the
// calving's dates, the lactation of its calf date with its daily yields and
// test-day results) go in one transaction.
#pragma once

#include <cstdint>

#include "table/table.h"

namespace kvr::animals::calving {

inline constexpr const char* kDeleteProcedure = "ChkCalvingRefInt";

// 0: the calving and its dependants are deleted (or the calving does not
// exist); 3: nothing was deleted (refused, not confirmed, or the tables were
// held by another station past the wait).
std::uint8_t ChkCalvingRefInt(kvr::Context& ctx, std::uint32_t calving);

}  // namespace kvr::animals::calving
