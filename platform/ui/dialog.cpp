#include "ui/dialog.h"

#include <QPushButton>

namespace kvr::ui {

Dialog::Dialog(kvr::Context& context, std::string procedure, QWidget* parent)
    : FieldWindow(context, std::move(procedure), parent) {
  okBtn_ = addTrailingButton(
      tr("&Ok"), tr("Accept the Entered Values"), [this] { ok(); }, "Ok.Ico");
  cancelBtn_ = addTrailingButton(
      tr("Cancel"), tr("Cancel and close the window"), [this] { cancel(); }, "Cancel.Ico");
}

Dialog::~Dialog() {
  if (isOpen()) closeLookupTables();
}

bool Dialog::opening() {
  if (!openLookupTables()) return false;
  for (auto& f : fields())
    if (f->kind() == Field::Kind::Lookup) f->showStored();
  displayAll(true);
  return true;
}

void Dialog::opened() {
  if (Field* f = firstEditable()) select(*f);
}

bool Dialog::closing(int) {
  closeLookupTables();
  return true;
}

bool Dialog::ok() {
  if (!acceptPending() || !takeAll() || !validateFields() || !acceptChecks()) return false;
  apply();
  finish(RequestCompleted);
  return true;
}

View::View(kvr::Context& context, std::string procedure, QWidget* parent)
    : FieldWindow(context, std::move(procedure), parent) {
  closeBtn_ = addTrailingButton(
      tr("&Close"), tr("Close the Window"), [this] { finish(RequestCompleted); }, "Close.Ico");
}

View::~View() {
  if (isOpen()) closeLookupTables();
}

bool View::opening() {
  if (!openLookupTables()) return false;
  if (!load()) {
    closeLookupTables();
    return false;
  }
  for (auto& f : fields()) {
    if (f->kind() == Field::Kind::Lookup) f->showStored();
    if (f->kind() != Field::Kind::Display) f->setReadOnly(true);
  }
  displayAll(true);
  return true;
}

bool View::closing(int) {
  closeLookupTables();
  return true;
}

}  // namespace kvr::ui
