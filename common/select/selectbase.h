// What the selection lists and filters share: running a list for its caller,
// ending a window cleanly when a table failure halts its work, a second list
// that shows the rows related to the highlighted row of the first, and a step
// locator for lists whose key field is fixed by a range.
#pragma once

#include <QTableView>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/errorhandler.h"
#include "table/table.h"
#include "ui/browse.h"
#include "ui/browsemodel.h"
#include "ui/declare.h"
#include "ui/detaillist.h"
#include "ui/window.h"

class QFormLayout;
class QPushButton;
class QSortFilterProxyModel;

namespace kvr::ui {
class Dialog;
}

namespace kvr::common {

// Runs `work`; a halt of the error handler (the handler has logged the failure,
// told the operator and called the program's halt hook) ends it and answers
// false, so that no more of the work runs and the caller can close its window.
bool haltGuard(const std::function<void()>& work);

// Reads the record that `key` finds from the buffer's values (mustFetch);
// false after a failure halted with the procedure's failure number.
bool fetched(FileManager& files, int key, std::string_view procedure, std::uint16_t number, std::string_view message);

// Text compared as the old platform compares strings: trailing blanks ignored.
bool sameText(std::string_view a, std::string_view b);
// The text upper-cased (ASCII letters).
std::string upperText(std::string_view text);
// A code that is a whole number, written as three digits with leading zeros
// ("7" becomes "007"); any other text comes back as it is (without trailing
// blanks).
std::string zeroFillCode(std::string_view code);

using ui::DetailList;

// Takes the row holding `widget` out of a form layout (the widget itself is
// kept, to be placed elsewhere).
void takeFormRow(QFormLayout* form, QWidget* widget);

// A step locator for a list whose locator field is also fixed by the range
// (every row shown has the same value there): each typed character moves to
// the next row whose field begins with it, without leaving the range.
void installRangeStepLocator(ui::Browse& browse, int field);

// Whether a control shows the look of one not in use (the framework gives a
// read-only field the inactive colour, red 0, green 255, blue 255).
bool showsInactive(const QWidget* control);

// The buttons of a filter window: the dialog's OK becomes "&Filter" (icon
// Filter.Ico) with `filterTip`, Cancel gets `cancelTip`, and an "Erase Filter
// Settings" button that runs `erase` stands before Filter, or after it when
// `eraseAfterFilter` is set. Returns the erase button.
QPushButton* addFilterButtons(ui::Dialog& window, const QString& filterTip, const QString& eraseTip,
                              std::string_view eraseIcon, const QString& cancelTip, std::function<void()> erase,
                              bool eraseAfterFilter = false);

// A window that only goes on: its OK button says `text` (no icon, the tip
// given) and Cancel is hidden.
void onlyGoOn(ui::Dialog& window, const QString& text, const QString& tip);

}  // namespace kvr::common
