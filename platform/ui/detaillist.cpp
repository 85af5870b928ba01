#include "ui/detaillist.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QSortFilterProxyModel>

#include <algorithm>

#include "core/errors.h"
#include "ui/browse.h"

namespace kvr::ui {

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

DetailList::DetailList(kvr::Context& ctx, const kvr::TableDef& table, QWidget* parent)
    : QTableView(parent), ctx_(ctx), table_(table), model_(std::make_unique<BrowseModel>(ctx, table)) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAlternatingRowColors(true);
  setWordWrap(false);
  setTabKeyNavigation(false);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  auto* header = new GroupHeader(this);
  setHorizontalHeader(header);
  header->setStretchLastSection(true);
  // A relation seldom holds more than a handful of rows; one page holds them.
  model_->setPageSize(1000);
  setModel(model_.get());
}

DetailList::~DetailList() {
  close();
}

int DetailList::addColumn(const QString& heading, FieldRef field, std::string_view picture) {
  ColumnDef c;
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

int DetailList::join(const kvr::TableDef& table, int key, std::vector<JoinDef::Link> links) {
  JoinDef j;
  j.table = &table;
  j.key = key;
  j.links = std::move(links);
  return model_->addJoin(std::move(j));
}

void DetailList::setOrder(int key, int parts, std::function<void(kvr::FileManager&)> fill) {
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
  if (ctx_.file(table_).open() != kvr::Level::Benign) return false;
  for (const JoinDef& j : model_->joins()) ctx_.file(*j.table).open();
  if (!model_->open()) {
    kvr::messageBox("Browse", "The list cannot be read:|" + model_->errorText(), Icon::Exclamation);
    for (const JoinDef& j : model_->joins()) ctx_.file(*j.table).close();
    ctx_.file(table_).close();
    return false;
  }
  opened_ = true;
  return true;
}

void DetailList::close() {
  if (!opened_) return;
  model_->close();
  for (const JoinDef& j : model_->joins()) ctx_.file(*j.table).close();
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

int DetailList::rows() const {
  return model_->rows();
}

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

}  // namespace kvr::ui
