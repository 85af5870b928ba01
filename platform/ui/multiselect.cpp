#include "ui/multiselect.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/picture.h"
#include "table/fieldio.h"
#include "ui/icons.h"
#include "ui/qtext.h"

namespace kvr::ui {

namespace {

std::int64_t integerOf(const kvr::FileManager& f, int field) {
  const kvr::TableDef& b = f.base();
  if (field < 0 || field >= b.fieldCount) return 0;
  return kvr::fieldio::toInteger(b.fields[field], f.buffer());
}

void setInteger(kvr::FileManager& f, int field, std::int64_t v) {
  if (field >= 0) f.setFieldText(field, std::to_string(v));
}

struct WaitCursor {
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

MultiSelect::MultiSelect(kvr::Context& context, std::string procedure, Spec spec, QWidget* parent)
    : Browse(context, std::move(procedure), *spec.table, parent), spec_(spec) {
  selectable_ = false;
  setButtons(CancelButton);
  setRefreshOnActivate(false);
  auto makeButton = [this](const QString& text, std::string_view iconName) {
    return iconButton(text, QString(), iconName, this);
  };
  selectAllBtn_ = makeButton(tr("Select All"), "Check.Ico");
  selectOneBtn_ = makeButton(tr("Select One"), "Check.Ico");
  deselectAllBtn_ = makeButton(tr("Deselect All"), "Clear2.Ico");
  deselectOneBtn_ = makeButton(tr("Deselect One"), "Clear2.Ico");
  okBtn_ = makeButton(tr("&Ok"), "Ok.Ico");
  QHBoxLayout* row = buttonRow();
  row->insertWidget(0, selectAllBtn_);
  row->insertWidget(1, selectOneBtn_);
  row->insertWidget(2, deselectAllBtn_);
  row->insertWidget(3, deselectOneBtn_);
  row->insertWidget(row->indexOf(cancelButton()), okBtn_);
  connect(selectAllBtn_, &QPushButton::clicked, this, [this] { selectAll(); });
  connect(selectOneBtn_, &QPushButton::clicked, this, [this] { selectOne(); });
  connect(deselectAllBtn_, &QPushButton::clicked, this, [this] { deselectAll(); });
  connect(deselectOneBtn_, &QPushButton::clicked, this, [this] { deselectOne(); });
  connect(okBtn_, &QPushButton::clicked, this, [this] { ok(); });

  auto* countRow = new QHBoxLayout;
  countPrompt_ = new QLabel(tr("Selected Records .:"), this);
  countLabel_ = new QLabel(this);
  countLabel_->setMinimumWidth(countLabel_->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 8);
  countLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  countRow->addStretch(1);
  countRow->addWidget(countPrompt_);
  countRow->addWidget(countLabel_);
  footer()->addLayout(countRow);
}

MultiSelect::~MultiSelect() = default;

kvr::FileManager& MultiSelect::rows() const {
  return context().file(*spec_.table);
}

void MultiSelect::setCountPrompt(const QString& prompt) {
  countPrompt_->setText(prompt);
}

bool MultiSelect::ticked(const kvr::FileManager& f) const {
  return integerOf(f, spec_.selectedField) == 1;
}

bool MultiSelect::keyBlank(const kvr::FileManager& f) const {
  if (spec_.keyField < 0) return false;
  const std::string v = kvr::rtrim(f.fieldText(spec_.keyField));
  return v.empty() || v == "0";
}

void MultiSelect::tellNotBegun(int code) {
  kvr::ErrorArgs a;
  a.file = rows().displayName();
  a.errorText = code == kvr::errc::Locked ? "the table is in use" : "a transaction is open already";
  context().errors().throwMessage(27, a);
}

void MultiSelect::tickFailed(Action, bool update, kvr::FileManager& w, int code) {
  if (!update) {
    tellNotBegun(code);
    return;
  }
  kvr::ErrorArgs a;
  a.file = w.displayName();
  a.errorText = w.errorText();
  context().errors().throwMessage(31, a);
}

bool MultiSelect::begin(Action action) {
  const int rc = context().beginTransaction(5);
  if (rc == kvr::errc::None) return true;
  tickFailed(action, false, rows(), rc);
  return false;
}

bool MultiSelect::opening() {
  if (model().columns() == 0 || model().column(model().columns() - 1).heading != QStringLiteral("Sel")) {
    const int selField = spec_.selectedField;
    const int c = addComputed(
        QStringLiteral("Sel"), [](const RowView&) { return std::string(); }, 3);
    setColumnIcon(
        c,
        [selField](const RowView& v) {
          return v.integer(FieldRef{nullptr, selField, 0}) == 1 ? "~Ok2.Ico" : "";
        },
        true);
  }
  result_.clear();
  if (!Browse::opening()) return false;
  if (!emptyRows()) {
    Browse::closing(RequestCancelled);
    return false;
  }
  recount();
  return true;
}

bool MultiSelect::emptyRows() {
  kvr::FileManager& w = rows();
  const int rc = context().beginTransaction(5);
  if (rc != kvr::errc::None) {
    tellNotBegun(rc);
    return false;
  }
  bool ok = true;
  w.set(-1);
  while (ok && w.next() == kvr::Level::Benign) ok = w.deleteRecord() == kvr::Level::Benign;
  ok = ok && buildRows();
  if (ok && context().commit() == kvr::errc::None) return true;
  context().rollback();
  return false;
}

int MultiSelect::highestPriority() {
  if (spec_.priorityField < 0 || spec_.priorityKey < 0) return 0;
  kvr::FileManager& w = rows();
  const kvr::FileManager::Saved keep = w.save();
  w.set(spec_.priorityKey);
  int hi = 0;
  if (w.previous() == kvr::Level::Benign) hi = static_cast<int>(integerOf(w, spec_.priorityField));
  w.restore(keep);
  return hi;
}

bool MultiSelect::setTick(Action action, bool on, bool renumberAfter) {
  if (currentRow() < 0) return false;
  const int hi = highestPriority();
  if (!loadCurrent()) return false;
  kvr::FileManager& w = rows();
  if (keyBlank(w)) return false;
  const bool was = ticked(w);
  setInteger(w, spec_.selectedField, on ? 1 : 0);
  if (spec_.priorityField >= 0) setInteger(w, spec_.priorityField, on ? hi + 1 : 0);
  if (w.tryUpdate() != kvr::Level::Benign) {
    tickFailed(action, true, w, w.errorCode());
    return false;
  }
  if (!on && was && renumberAfter) renumber();
  return true;
}

bool MultiSelect::renumber() {
  if (spec_.priorityField < 0 || spec_.priorityKey < 0) return true;
  kvr::FileManager& w = rows();
  if (!begin(Action::Renumber)) return false;
  bool ok = true;
  int n = 0;
  w.set(spec_.priorityKey);
  // Numbers only fall, so no row comes round twice.
  while (ok && w.next() == kvr::Level::Benign) {
    const std::int64_t want = ticked(w) ? ++n : 0;
    if (integerOf(w, spec_.priorityField) != want) {
      setInteger(w, spec_.priorityField, want);
      ok = w.tryUpdate() == kvr::Level::Benign;
    }
  }
  return finishChange(Action::Renumber, ok);
}

bool MultiSelect::finishChange(Action action, bool ok) {
  kvr::FileManager& w = rows();
  if (!ok) {
    const int code = w.errorCode();
    context().rollback();
    tickFailed(action, true, w, code);
    return false;
  }
  const int rc = context().commit();
  if (rc == kvr::errc::None) return true;
  context().rollback();
  tickFailed(action, false, w, rc);
  return false;
}

bool MultiSelect::walkAll(Action action, const std::function<bool(kvr::FileManager&)>& change) {
  WaitCursor wait;
  kvr::FileManager& w = rows();
  if (!begin(action)) return false;
  bool ok = true;
  w.set(-1);
  while (ok && w.next() == kvr::Level::Benign)
    if (change(w)) ok = w.tryUpdate() == kvr::Level::Benign;
  return finishChange(action, ok);
}

void MultiSelect::toggleCurrent() {
  if (currentRow() < 0) return;
  const bool on = model().row(currentRow()).record.buffer.size() &&
                  kvr::fieldio::toInteger(spec_.table->baseTable().fields[spec_.selectedField],
                                          model().row(currentRow()).record.buffer.data()) == 1;
  setTick(Action::Toggle, !on, true);
  after();
}

void MultiSelect::selectOne() {
  setTick(Action::SelectOne, true, false);
  after();
}

void MultiSelect::deselectOne() {
  setTick(Action::DeselectOne, false, true);
  after();
}

void MultiSelect::selectAll() {
  int hi = highestPriority();
  const bool numbered = spec_.priorityField >= 0;
  walkAll(Action::SelectAll, [&](kvr::FileManager& w) {
    setInteger(w, spec_.selectedField, 1);
    if (numbered) setInteger(w, spec_.priorityField, ++hi);
    return true;
  });
  after();
}

void MultiSelect::deselectAll() {
  walkAll(Action::DeselectAll, [&](kvr::FileManager& w) {
    if (!ticked(w) && (spec_.priorityField < 0 || integerOf(w, spec_.priorityField) == 0)) return false;
    setInteger(w, spec_.selectedField, 0);
    if (spec_.priorityField >= 0) setInteger(w, spec_.priorityField, 0);
    return true;
  });
  after();
}

void MultiSelect::setTicks(const std::function<bool(const kvr::FileManager&)>& rule) {
  int hi = highestPriority();
  const bool done = walkAll(Action::SetTicks, [&](kvr::FileManager& w) {
    const bool on = rule(w);
    if (on == ticked(w)) return false;
    setInteger(w, spec_.selectedField, on ? 1 : 0);
    if (spec_.priorityField >= 0) setInteger(w, spec_.priorityField, on ? ++hi : 0);
    return true;
  });
  if (done && spec_.priorityField >= 0) renumber();
  after();
}

void MultiSelect::recount() {
  kvr::FileManager& w = rows();
  const kvr::FileManager::Saved keep = w.save();
  int n = 0;
  if (spec_.selectedKey >= 0) {
    w.clearBuffer();
    setInteger(w, spec_.selectedField, 1);
    w.setRange(spec_.selectedKey, 1);
    while (w.next() == kvr::Level::Benign) ++n;
  } else {
    w.set(-1);
    while (w.next() == kvr::Level::Benign) n += ticked(w) ? 1 : 0;
  }
  w.restore(keep);
  count_ = n;
  countLabel_->setText(QString::fromStdString(kvr::Picture("@n6").format(static_cast<std::int64_t>(n))).trimmed());
}

void MultiSelect::after() {
  // A failure may have closed the window.
  if (!isOpen()) return;
  recount();
  refresh();
  list().setFocus();
}

bool MultiSelect::ok() {
  result_.clear();
  kvr::FileManager& w = rows();
  std::vector<kvr::FileManager::Saved> order;
  if (spec_.priorityField >= 0 && spec_.priorityKey >= 0) {
    w.set(spec_.priorityKey);
    while (w.next() == kvr::Level::Benign)
      if (ticked(w)) order.push_back(w.save());
  } else if (spec_.selectedKey >= 0) {
    w.clearBuffer();
    setInteger(w, spec_.selectedField, 1);
    w.setRange(spec_.selectedKey, 1);
    while (w.next() == kvr::Level::Benign) order.push_back(w.save());
  } else {
    w.set(-1);
    while (w.next() == kvr::Level::Benign)
      if (ticked(w)) order.push_back(w.save());
  }
  for (const auto& s : order) {
    w.restore(s);
    result_.push_back(integerOf(w, spec_.resultField));
    acceptRow(w);
  }
  if (!accepted()) {
    result_.clear();
    return false;
  }
  finish(RequestCompleted);
  return true;
}

void MultiSelect::rowActivated(int) {
  toggleCurrent();
}

}  // namespace kvr::ui
