// Posting of daily milkings: recomputes the un-official lactation record of
// an animal's current lactation (ADPRD02A) from its daily milk yields
// (ADPRD03A), test days and weighings, and marks every daily yield of the
// lactation as posted with its variance flag.
//
//   kvr::common::PstDailyMilkingsBackgound(ctx, animal, 1);            // own transaction
//   kvr::common::PstDailyMilkingsBackgound(ctx, animal, 1, days, 1);   // inside the caller's
//
// Both procedures run in the caller's context: the master, lactation and
// herd/breed records stay in its record buffers. The posting runs in a
// transaction of its own over the animal master, the lactations and the daily
// yields, waiting at most 5 seconds for it, unless the caller holds one (by
// callerTransaction, or because its context has one open). They answer true
// when the posting ended normally (also when there was nothing to post) and
// false when it gave up (master record missing, lock not granted in time):
// a caller that holds a transaction then rolls it back.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/datetime.h"
#include "core/decimal.h"
#include "table/table.h"

namespace kvr::common {

// With a small window that shows the step being worked on and a progress bar
// (when the program has windows; otherwise as the background procedure).
bool PstDailyMilkings(Context& ctx, std::uint32_t animal, std::uint8_t silent,
                      std::optional<std::uint16_t> days = std::nullopt,
                      std::optional<std::uint8_t> callerTransaction = std::nullopt);

// The same without a window, for batch use.
bool PstDailyMilkingsBackgound(Context& ctx, std::uint32_t animal, std::uint8_t silent,
                               std::optional<std::uint16_t> days = std::nullopt,
                               std::optional<std::uint8_t> callerTransaction = std::nullopt);

// The estimated 305-day yield (whole kg) of a lactation of `days` days (1 to
// 304) with `total` kg of milk, peak `peak` and average `average` kg/day.
std::uint16_t Calc305DayYield(std::uint16_t total, std::uint16_t days, const Dec& peak, const Dec& average);

// The fat-corrected milk divided by the mean weight of the animal's weighings
// from the calving date up to the dry date (the latest weighing when it has
// no dry date); 0 when there is no weighing. Exact; the caller rounds.
Dec CalcEfficiencyRatio(Context& ctx, std::uint32_t animal, std::uint16_t fatCorrectedMilk, Date calfDate,
                        Date dryDate);

// The progress of a posting, for a window that shows it.
class PostingProgress {
 public:
  virtual ~PostingProgress() = default;
  // The posting starts its steps for the animal named in the title; it ends
  // them with close().
  virtual void open(std::string_view title) = 0;
  virtual void close() = 0;
  // A new stage: its text, the bar back at 0 with the range 0..100.
  virtual void stage(std::string_view text) = 0;
  // The range of the bar (the variance stage counts measuring dates).
  virtual void setRange(int maximum) = 0;
  // One step; the bar starts again at 0 when it reaches its range.
  virtual void step() = 0;
};

// The posting steps with a progress of the caller's choosing (what both
// procedures run); `procedure` names the failure reports.
bool postDailyMilkings(Context& ctx, const char* procedure, PostingProgress* progress, std::uint32_t animal,
                       std::uint8_t silent, std::optional<std::uint16_t> days,
                       std::optional<std::uint8_t> callerTransaction);

}  // namespace kvr::common
