// What other areas call to record health events: the health activity form,
// which returns the number of the activity it stored, and the ovary
// examination form of a health activity. Both run modally in the caller's
// context, on the animal handed over with the call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/datetime.h"
#include "table/table.h"

class QWidget;

namespace kvr::animals::vet {

// Records a new health activity of the animal (ctx.globalRequest: insert, or
// view); `date` primes the ailment date, `category` is the only health
// category allowed (the reproduction forms pass "FER", the dry-off "UDD").
// The number of the stored activity, 0 when none was stored; the response
// is in ctx.globalResponse.
std::uint32_t UpdAnimalHealthStatisticsAdvanced(Context& ctx, std::uint32_t animal,
                                                std::optional<Date> date = std::nullopt,
                                                std::optional<std::string> category = std::nullopt,
                                                QWidget* parent = nullptr);

// Changes (ctx.globalRequest 2) or deletes (3) the health activity in the
// buffer of ADMED01A: its header only; the response.
int UpdAnimalHealthStatisticsStandard(Context& ctx, std::uint32_t animal,
                                      std::optional<std::string> category = std::nullopt, QWidget* parent = nullptr);

// Adds (ctx.globalRequest 1), changes (2, the examination in the buffer of
// ADMED01D) or deletes (3) an ovary examination of the health activity; the
// response in ctx.globalResponse.
int UpdOvaryStatistics(Context& ctx, std::uint32_t animal, std::uint32_t healthActivity, QWidget* parent = nullptr);

}  // namespace kvr::animals::vet
