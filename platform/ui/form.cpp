#include "ui/form.h"

#include <QPushButton>

#include "core/errors.h"

namespace kvr::ui {

namespace {

int modeOf(int request) {
  switch (request) {
    case InsertRecord:
    case ChangeRecord:
    case DeleteRecord:
    case ViewRecord:
      return request;
    default:
      return ViewRecord;
  }
}

int titleIndex(int mode) {
  switch (mode) {
    case InsertRecord:
      return 0;
    case ChangeRecord:
      return 1;
    case DeleteRecord:
      return 2;
    default:
      return 3;
  }
}

}  // namespace

Form::Form(kvr::Context& context, std::string procedure, const kvr::TableDef& table, QWidget* parent)
    : FieldWindow(context, std::move(procedure), parent), table_(table) {
  titles_[0] = tr("Adding a Record");
  titles_[1] = tr("Changing a Record");
  titles_[2] = tr("Deleting a Record");
  titles_[3] = tr("View Record");
  okBtn_ = addTrailingButton(
      tr("&Ok"), tr("Accept the Entered information and Update the table"), [this] { ok(); }, "Ok.Ico");
  cancelBtn_ = addTrailingButton(
      tr("Cancel"), tr("Cancel the Update Process"), [this] { cancel(); }, "Cancel.Ico");
}

Form::~Form() {
  if (isOpen() && tablesOpen_) {
    closeLookupTables();
    context().relate(table_).close();
  }
}

kvr::FileManager& Form::file() const {
  return context().file(table_);
}

void Form::setTitles(const QString& insert, const QString& change, const QString& remove, const QString& view) {
  titles_[0] = insert;
  titles_[1] = change;
  titles_[2] = remove;
  titles_[3] = view;
}

void Form::setEditable(bool on) {
  for (auto& f : fields())
    if (f->kind() != Field::Kind::Display) f->setReadOnly(!on);
}

void Form::startRecord() {
  file().primeRecord();
  primeRecord();
  for (auto& f : fields())
    if (f->kind() == Field::Kind::Lookup) f->showStored();
  displayAll(true);
}

bool Form::opening() {
  const int mode = modeOf(request());
  kvr::Context& c = context();
  if (c.relate(table_).open() != kvr::Level::Benign) return false;
  tablesOpen_ = true;
  auto closeAll = [this, &c] {
    closeLookupTables();
    c.relate(table_).close();
    tablesOpen_ = false;
  };
  if (!openLookupTables()) {
    closeAll();
    return false;
  }
  entry_ = file().save();
  inserted_ = 0;
  if ((mode == ChangeRecord || mode == DeleteRecord) && file().currentRid() == 0) {
    kvr::messageBox("Update Form", "There is no record to change or delete.", kvr::Icon::Exclamation);
    closeAll();
    return false;
  }
  if (mode == DeleteRecord && !showOnDelete_) {
    const bool done = removeRecord();
    if (!done) file().restore(entry_);
    closeAll();
    setOpeningResponse(done ? RequestCompleted : RequestCancelled);
    return false;
  }
  setWindowTitle(titles_[titleIndex(mode)]);
  if (mode == InsertRecord) {
    startRecord();
  } else {
    for (auto& f : fields())
      if (f->kind() == Field::Kind::Lookup) f->showStored();
    displayAll(true);
    loaded();
    displayAll(true);
  }
  if (mode == ViewRecord || mode == DeleteRecord) setEditable(false);
  return true;
}

void Form::opened() {
  if (Field* f = firstEditable()) select(*f);
}

bool Form::closing(int response) {
  if (response != RequestCompleted)
    file().restore(entry_);
  else if (inserted_ > 0 && insertLoop_)
    file().restore(lastInserted_);
  if (tablesOpen_) {
    closeLookupTables();
    context().relate(table_).close();
    tablesOpen_ = false;
  }
  return true;
}

bool Form::ok() {
  const int mode = modeOf(request());
  if (mode == ViewRecord) {
    finish(RequestCompleted);
    return true;
  }
  if (mode == DeleteRecord) {
    if (!removeRecord()) return false;
    finish(RequestCompleted);
    return true;
  }
  if (!acceptPending() || !takeAll() || !validateFields() || !acceptChecks()) return false;
  if (!complete()) return false;
  if (mode == InsertRecord) {
    ++inserted_;
    lastInserted_ = file().save();
    if (insertLoop_) {
      startRecord();
      if (Field* f = firstEditable()) select(*f);
      return true;
    }
  }
  finish(RequestCompleted);
  return true;
}

void Form::cancel() {
  finish(closeResponse());
}

bool Form::complete() {
  const int mode = modeOf(request());
  if (!store(mode)) return false;
  tableChanged(table_);
  completed(mode);
  return true;
}

bool Form::removeRecord() {
  kvr::Context& c = context();
  kvr::FileManager& f = file();
  if (!deleteCheck()) return false;
  kvr::ErrorArgs confirm;
  confirm.file = f.displayName();
  if (c.errors().throwMessage(11, confirm) != kvr::Level::Benign) return false;
  if (!store(DeleteRecord)) return false;
  tableChanged(table_);
  completed(DeleteRecord);
  return true;
}

bool Form::beginWrite() {
  const int rc = context().beginTransaction(lockWait_);
  if (rc == kvr::errc::None) return true;
  kvr::ErrorArgs a;
  a.file = file().displayName();
  a.errorText = rc == kvr::errc::Locked ? "the tables are in use by another station" : "a transaction is open already";
  context().errors().throwMessage(27, a);
  return false;
}

bool Form::store(int request) {
  kvr::Context& c = context();
  kvr::FileManager& f = file();
  const kvr::FileManager::Saved before = f.save();
  if (!beginWrite()) return false;
  int r = kvr::Level::Benign;
  if (request == DeleteRecord)
    r = c.relate(table_).deleteRecord(false);
  else
    r = request == InsertRecord ? f.insert() : c.relate(table_).update();
  const bool done = r == kvr::Level::Benign && writeRelated(request);
  if (done) {
    if (c.commit() == kvr::errc::None) return true;
    if (request != DeleteRecord) {
      kvr::ErrorArgs a;
      a.file = f.displayName();
      a.errorText = "the changes could not be committed";
      c.errors().throwMessage(31, a);
    }
  }
  c.rollback();
  // Nothing was written: the buffer is as it was before (the typed values,
  // without a number the failed insert may have given it).
  f.restore(before);
  return false;
}

}  // namespace kvr::ui
