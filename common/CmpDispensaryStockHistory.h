// The dispensary stock history: today's snapshot of the dispensary stock.
// For every dispensary item with units in stock (not 0) it records the units,
// the latest purchase price and the value of the stock under today's date,
// in the history header GUSER02S and detail GUSER02T. There is one snapshot a
// day: compiling again on the same day replaces that day's snapshot (its
// header and every detail row) and never touches another day's.
//
// The compilation runs as a process with its own progress window (no
// buttons); each of its two phases (removing today's snapshot, writing the
// new one) is one transaction over the header and the detail table. The
// stock history browse calls it from its Compile button; started by name (a
// menu item, or the frame's timer with "AutoComp") it runs through
// startCmpDispensaryStockHistory.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

#include "core/datetime.h"
#include "core/decimal.h"
#include "login/procedures.h"
#include "table/table.h"
#include "ui/focushighlight.h"
#include "ui/progress.h"

class QWidget;

namespace kvr::common {

// The value of a stock: units x unit price rounded to the cent, only when the
// price has a purchase date and the units are above 0; otherwise 0.
Dec dispensaryStockValue(const Dec& units, Date costDate, const Dec& unitPrice);

// The progress window of the compilation, "Compile Dispensary Item Stock
// History Information": the progress message and a bar, no buttons. It shows
// the wait cursor while it is open, keeps its position under the procedure
// name and follows the focus as every window does. Without an application
// that shows windows (a batch run) nothing is shown.
class DispensaryStockProgress {
 public:
  DispensaryStockProgress();
  virtual ~DispensaryStockProgress();
  DispensaryStockProgress(const DispensaryStockProgress&) = delete;
  DispensaryStockProgress& operator=(const DispensaryStockProgress&) = delete;

  // A phase begins: the bar's upper bound, the counter at 0 and the message.
  virtual void start(std::int64_t upperBound, const QString& message);
  // The progress counter, shown on the bar.
  virtual void show(std::int64_t counter);
  // The end: the counter at 0 and the message cleared.
  virtual void clear();
  // The window (null in a batch run).
  ui::ProgressWindow* window() const { return window_.get(); }

 private:
  std::unique_ptr<ui::ProgressWindow> window_;
  ui::FocusHighlightClass highlight_;
  bool cursor_ = false;
};

// Takes today's snapshot with its progress window. True when it was written;
// false when a table could not be opened, when another station held the
// history tables past the wait (the operator was told; nothing changed), or
// when a failure was reported through the error handler (which halts).
bool CmpDispensaryStockHistory(Context& ctx);
// The same, showing its progress through `progress`.
bool CmpDispensaryStockHistory(Context& ctx, DispensaryStockProgress& progress);

// The compilation started by name, as a procedure of the frame's directory
// (a menu item, or the frame's timer with the argument "AutoComp", trailing
// blanks ignored): takes today's snapshot; an automatic start then reports
// its compilation done (call.automaticDone), whatever the outcome, so that it
// is not started again in this run. It leaves no window behind (its progress
// window closes when it ends): answers null.
QWidget* startCmpDispensaryStockHistory(Context& ctx, const ProcedureCall& call);

}  // namespace kvr::common
