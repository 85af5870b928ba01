// Emptying the run's work tables WRKTAB01 to WRKTAB15: every record deleted
// one by one inside one transaction, while a small window shows how far it
// has come.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "table/table.h"

namespace kvr::common {

// The progress window of an emptying: title "Clearing Work Table...", two text
// lines and a bar.
class ClearingProgress {
 public:
  virtual ~ClearingProgress();
  virtual void open(const std::string& title, const std::string& line1, const std::string& line2,
                    std::int64_t maximum) = 0;
  virtual void advance(std::int64_t count) = 0;
  virtual void close() = 0;
};

// Makes the progress window of each emptying. By default a small Qt window
// when the program has a QApplication, else none. Returns the previous maker;
// an empty one restores the default.
using ClearingProgressFactory = std::function<std::unique_ptr<ClearingProgress>()>;
ClearingProgressFactory setClearingProgressFactory(ClearingProgressFactory factory);

// Empties work table `number` (1..15). The caller's procedure name goes into
// the error log as "EmptyWorkTable (<caller>)". False when the table was not
// emptied because it could not be locked in time.
bool emptyWorkTable(Context& ctx, int number, std::string_view caller);

bool EMPTYWORKTABLE01(Context& ctx, std::string_view caller);
bool EMPTYWORKTABLE02(Context& ctx, std::string_view caller);
bool EMPTYWORKTABLE03(Context& ctx, std::string_view caller);
bool EMPTYWORKTABLE04(Context& ctx, std::string_view caller);
bool EMPTYWORKTABLE05(Context& ctx, std::string_view caller);
bool EMPTYWORKTABLE06(Context& ctx, std::string_view caller);
bool EMPTYWORKTABLE07(Context& ctx, std::string_view caller);
bool EMPTYWORKTABLE08(Context& ctx, std::string_view caller);
bool EMPTYWORKTABLE09(Context& ctx, std::string_view caller);
bool EMPTYWORKTABLE10(Context& ctx, std::string_view caller);
bool EMPTYWORKTABLE11(Context& ctx, std::string_view caller);
bool EMPTYWORKTABLE12(Context& ctx, std::string_view caller);
bool EMPTYWORKTABLE13(Context& ctx, std::string_view caller);
bool EMPTYWORKTABLE14(Context& ctx, std::string_view caller);
bool EMPTYWORKTABLE15(Context& ctx, std::string_view caller);

}  // namespace kvr::common
