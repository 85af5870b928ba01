#include "common/select/selectbase.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPalette>
#include <QPushButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSortFilterProxyModel>

#include <algorithm>
#include <cctype>

#include "core/text.h"
#include "table/fieldio.h"
#include "ui/dialog.h"
#include "ui/icons.h"
#include "ui/qtext.h"

namespace kvr::common {

bool haltGuard(const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const ProgramHalted&) {
    return false;
  }
}

bool sameText(std::string_view a, std::string_view b) { return rtrimView(a) == rtrimView(b); }

std::string upperText(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string zeroFillCode(std::string_view code) {
  std::string t = rtrim(code);
  std::size_t first = t.find_first_not_of(' ');
  std::string digits = first == std::string::npos ? std::string() : t.substr(first);
  if (digits.empty() || digits.size() > 3 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return t;
  return std::string(3 - digits.size(), '0') + digits;
}

// ---- DetailList ----------------------------------------------------------------

namespace {

// Orders the rows by the text shown, as the column heading sort does.
class TextOrder : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

 protected:
  bool lessThan(const QModelIndex& a, const QModelIndex& b) const override {
    const int c = QString::compare(a.data().toString(), b.data().toString(), Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a.row() < b.row();
  }
};

}  // namespace

DetailList::DetailList(Context& ctx, const TableDef& table, QWidget* parent)
    : QTableView(parent), ctx_(ctx), table_(table), model_(std::make_unique<ui::BrowseModel>(ctx, table)) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAlternatingRowColors(true);
  setWordWrap(false);
  setTabKeyNavigation(false);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  auto* header = new ui::GroupHeader(this);
  setHorizontalHeader(header);
  header->setStretchLastSection(true);
  // A relation seldom holds more than a handful of rows; one page holds them.
  model_->setPageSize(1000);
  setModel(model_.get());
}

DetailList::~DetailList() { close(); }

int DetailList::addColumn(const QString& heading, ui::FieldRef field, std::string_view picture) {
  ui::ColumnDef c;
  c.heading = heading;
  c.group = group_;
  c.field = field;
  c.picture = Picture(picture);
  const int i = model_->addColumn(std::move(c));
  const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
  int chars = model_->column(i).picture.width();
  if (chars <= 0) chars = 10;
  setColumnWidth(i, std::max(digit * std::min(chars, 60) + 14, fontMetrics().horizontalAdvance(heading) + 14));
  return i;
}

int DetailList::join(const TableDef& table, int key, std::vector<ui::JoinDef::Link> links) {
  ui::JoinDef j;
  j.table = &table;
  j.key = key;
  j.links = std::move(links);
  return model_->addJoin(std::move(j));
}

void DetailList::setOrder(int key, int parts, std::function<void(FileManager&)> fill) {
  model_->setRangeValues(std::move(fill));
  model_->setOrder(key, parts);
}

void DetailList::sortByColumn(int column) {
  if (!proxy_) {
    proxy_ = new TextOrder(this);
    proxy_->setSourceModel(model_.get());
    setModel(proxy_);
  }
  proxy_->sort(column, Qt::AscendingOrder);
}

bool DetailList::open() {
  if (opened_) return true;
  if (ctx_.file(table_).open() != Level::Benign) return false;
  for (const ui::JoinDef& j : model_->joins()) ctx_.file(*j.table).open();
  if (!model_->open()) {
    messageBox("Browse", "The list cannot be read:|" + model_->errorText(), Icon::Exclamation);
    for (const ui::JoinDef& j : model_->joins()) ctx_.file(*j.table).close();
    ctx_.file(table_).close();
    return false;
  }
  opened_ = true;
  return true;
}

void DetailList::close() {
  if (!opened_) return;
  model_->close();
  for (const ui::JoinDef& j : model_->joins()) ctx_.file(*j.table).close();
  ctx_.file(table_).close();
  opened_ = false;
}

void DetailList::reload() {
  search_.clear();
  if (!opened_) return;
  model_->first();
  if (rows() > 0) setCurrentRow(0);
  scrollToTop();
}

int DetailList::rows() const { return model_->rows(); }

int DetailList::currentRow() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.row() : -1;
}

void DetailList::setCurrentRow(int row) {
  if (row < 0 || row >= rows()) return;
  setCurrentIndex(model()->index(row, 0));
}

int DetailList::sourceRow(int row) const {
  if (row < 0) return -1;
  if (!proxy_) return row;
  return proxy_->mapToSource(proxy_->index(row, 0)).row();
}

QString DetailList::text(int row, int column) const {
  return model()->data(model()->index(row, column), Qt::DisplayRole).toString();
}

bool DetailList::loadCurrent() {
  const int r = sourceRow(currentRow());
  if (r < 0) return false;
  return model_->loadRow(r, ctx_);
}

void DetailList::keyPressEvent(QKeyEvent* e) {
  const QString t = e->text();
  if (locatorColumn_ >= 0 &&
      (e->key() == Qt::Key_Backspace ||
       (!t.isEmpty() && t.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))))) {
    if (e->key() == Qt::Key_Backspace)
      search_.chop(1);
    else
      search_ += t;
    for (int r = 0; r < rows(); ++r)
      if (QString::compare(text(r, locatorColumn_).trimmed(), search_, Qt::CaseInsensitive) >= 0) {
        setCurrentRow(r);
        return;
      }
    if (rows() > 0) setCurrentRow(rows() - 1);
    return;
  }
  search_.clear();
  QTableView::keyPressEvent(e);
}

void takeFormRow(QFormLayout* form, QWidget* w) {
  int row = -1;
  QFormLayout::ItemRole role;
  form->getWidgetPosition(w, &row, &role);
  if (row < 0) return;
  QFormLayout::TakeRowResult r = form->takeRow(row);
  for (QLayoutItem* item : {r.labelItem, r.fieldItem}) {
    if (!item) continue;
    if (item->widget() && item->widget() != w) delete item->widget();
    delete item;
  }
}

// ---- the step locator of a ranged list -----------------------------------------------

namespace {

class RangeStep : public QObject {
 public:
  RangeStep(ui::Browse& browse, int field) : QObject(&browse), browse_(browse), field_(field) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    const QString t = k->text();
    if (t.isEmpty() || !t.at(0).isPrint() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
    const QChar c = t.at(0).toUpper();
    ui::BrowseModel& m = browse_.model();
    const FieldDef& f = m.primary().baseTable().fields[field_];
    auto startsWith = [&](int r) {
      const QString v = ui::toQ(rtrim(fieldio::toText(f, m.row(r).record.buffer.data()))).trimmed();
      return !v.isEmpty() && v.at(0).toUpper() == c;
    };
    const int cur = browse_.currentRow();
    if (cur + 1 >= m.rows()) m.fetchAfter();
    for (int r = cur + 1; r < m.rows(); ++r)
      if (startsWith(r)) {
        browse_.setCurrentRow(r);
        browse_.list().scrollTo(browse_.list().currentIndex());
        return true;
      }
    for (int r = 0; r <= cur && r < m.rows(); ++r)
      if (startsWith(r)) {
        browse_.setCurrentRow(r);
        browse_.list().scrollTo(browse_.list().currentIndex());
        return true;
      }
    return true;
  }

 private:
  ui::Browse& browse_;
  int field_;
};

}  // namespace

void installRangeStepLocator(ui::Browse& browse, int field) {
  browse.list().installEventFilter(new RangeStep(browse, field));
}

// ---- the transaction of a work ---------------------------------------------------------

bool logoutTables(Context& ctx, std::string_view procedure, std::uint16_t number, std::string_view tables,
                  std::string_view notDone) {
  const int rc = ctx.beginTransaction(5);
  if (rc == errc::Locked) {
    lockNotGranted(ctx, procedure, number, tables, "Locked", "Unable to Logout Relevant Table(s)", notDone);
    return false;
  }
  GLOBALERRORHANDLER(ctx, procedure, number, 1, rc, tables, rc ? "The transaction was not begun" : "",
                     "Unable to Logout Relevant Table(s)");
  return true;
}

void commitTables(Context& ctx, std::string_view procedure, std::uint16_t number, std::string_view tables) {
  if (ctx.commit() != errc::None)
    GLOBALERRORHANDLER(ctx, procedure, number, 1, -999, tables, "The transaction could not be committed",
                       "Unable to Logout Relevant Table(s)");
}

// ---- the look of controls not in use and the filter windows' buttons --------------------

namespace {
const QColor kInactive(0, 255, 255);
}

bool showsInactive(const QWidget* w) {
  return w && w->autoFillBackground() && w->palette().color(QPalette::Window) == kInactive;
}

QPushButton* addFilterButtons(ui::Dialog& w, const QString& filterTip, const QString& eraseTip,
                              std::string_view eraseIcon, const QString& cancelTip, std::function<void()> erase,
                              bool eraseAfterFilter) {
  QPushButton* e = w.addButton(QStringLiteral("Erase Filter Settings"), eraseTip, std::move(erase), eraseIcon);
  if (eraseAfterFilter) {
    w.buttonRow()->removeWidget(e);
    w.buttonRow()->insertWidget(w.buttonRow()->indexOf(w.okButton()) + 1, e);
  }
  w.okButton()->setText(QStringLiteral("&Filter"));
  w.okButton()->setToolTip(filterTip);
  w.okButton()->setIcon(ui::icon("Filter.Ico"));
  w.cancelButton()->setToolTip(cancelTip);
  return e;
}

}  // namespace kvr::common
