#include "ui/selectlist.h"

namespace kvr::ui {

SelectList::SelectList(kvr::Context& context, std::string procedure, const kvr::TableDef& primary, QWidget* parent)
    : Browse(context, std::move(procedure), primary, parent)
{
    setButtons(SelectButton | CancelButton);
    // The list always opens at its first row and is read once.
    setRefreshOnActivate(false);
}

SelectList::~SelectList() = default;

bool SelectList::choose()
{
    context().globalRequest = SelectRecord;
    return run() == RequestCompleted;
}

}  // namespace kvr::ui
