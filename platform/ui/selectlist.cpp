#include "ui/selectlist.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "core/text.h"
#include "table/fieldio.h"
#include "ui/declare.h"
#include "ui/detaillist.h"
#include "ui/qtext.h"
#include "ui/settings.h"

namespace kvr::ui {

namespace {

// What the list holds while a tab's further order shows: every row of its
// scope.
constexpr int kAllRows = 1 << 20;

// A value of a row for ordering and locating: a field of the primary or of a
// joined record (buffer null when the join found nothing), or the text shown.
struct Cell {
  const kvr::FieldDef* field = nullptr;
  const void* buffer = nullptr;
  int element = 0;
  QString shown;

  bool text() const { return !field || kvr::fieldio::isText(*field); }
  // A number that typed digits compare with (not a date or a time).
  bool number() const {
    return !text() && buffer && field->type != kvr::FieldType::Date && field->type != kvr::FieldType::Time;
  }
  // The text compared: the field's (a number's digits), else the text shown.
  QString value() const {
    if (!field || !buffer || field->type == kvr::FieldType::Date || field->type == kvr::FieldType::Time) return shown;
    return toQ(kvr::fieldio::toText(*field, buffer, element));
  }
};

int sign(double d) {
  return d < 0 ? -1 : d > 0 ? 1 : 0;
}

}  // namespace

// The rows in the further order of the tab showing.
class SelectList::TabOrder : public QSortFilterProxyModel {
 public:
  TabOrder(BrowseModel& rows, QObject* parent) : QSortFilterProxyModel(parent), rows_(rows) { setSourceModel(&rows); }

  void setOrder(std::vector<SortColumn> order) {
    order_ = std::move(order);
    if (order_.empty())
      sort(-1);
    else if (sortColumn() != 0)
      sort(0, Qt::AscendingOrder);
    else
      invalidate();
  }
  bool ordered() const { return !order_.empty(); }

  int sourceRow(int row) const { return row >= 0 && row < rowCount() ? mapToSource(index(row, 0)).row() : -1; }

  // The row's value in a column (field -1) or in a field of the primary.
  Cell cell(int row, int column, int field = -1) const {
    const BrowseRow& r = rows_.row(row);
    Cell c;
    if (field >= 0) {
      c.field = &rows_.primary().baseTable().fields[field];
      c.buffer = r.record.buffer.data();
      return c;
    }
    const ColumnDef& d = rows_.column(column);
    c.shown = r.texts[column];
    if (d.compute || d.field.field < 0) return c;
    c.element = d.field.element;
    c.field = &(d.field.table ? *d.field.table : rows_.primary()).baseTable().fields[d.field.field];
    if (!d.field.table) {
      c.buffer = r.record.buffer.data();
      return c;
    }
    const auto& joins = rows_.joins();
    for (std::size_t j = 0; j < joins.size(); ++j)
      if (joins[j].table == d.field.table) {
        if (r.matched[j]) c.buffer = r.joined[j].data();
        break;
      }
    return c;
  }

  // The first row as shown whose field comes at or after the text, case
  // ignored (a number field compares the number typed); the last row when
  // none does.
  int locate(int field, const QString& text) const {
    for (int r = 0; r < rowCount(); ++r) {
      const Cell c = cell(sourceRow(r), -1, field);
      bool number = false;
      const double typed = c.number() ? text.toDouble(&number) : 0;
      const int at = number ? sign(kvr::fieldio::toNumber(*c.field, c.buffer, c.element) - typed)
                            : QString::compare(c.value().left(text.size()), text, Qt::CaseInsensitive);
      if (at >= 0) return r;
    }
    return rowCount() - 1;
  }

  // The next row as shown after `from` whose field begins with the
  // character, case ignored, going round to the top (-1 when none does).
  int step(int field, QChar ch, int from) const {
    const int n = rowCount();
    for (int k = 1; k <= n; ++k) {
      const int r = (std::max(from, -1) + k) % n;
      const QString v = cell(sourceRow(r), -1, field).value().trimmed();
      if (!v.isEmpty() && v.at(0).toUpper() == ch.toUpper()) return r;
    }
    return -1;
  }

 protected:
  bool lessThan(const QModelIndex& a, const QModelIndex& b) const override {
    for (const SortColumn& s : order_) {
      const int c = compare(cell(a.row(), s.column), cell(b.row(), s.column));
      if (c != 0) return s.descending ? c > 0 : c < 0;
    }
    return false;
  }

 private:
  static int compare(const Cell& a, const Cell& b) {
    if (a.text()) return QString::compare(a.value(), b.value(), Qt::CaseInsensitive);
    if (!a.buffer || !b.buffer) return a.buffer == b.buffer ? 0 : a.buffer ? 1 : -1;
    return sign(kvr::fieldio::toNumber(*a.field, a.buffer, a.element) -
                kvr::fieldio::toNumber(*b.field, b.buffer, b.element));
  }

  BrowseModel& rows_;
  std::vector<SortColumn> order_;
};

SelectList::SelectList(kvr::Context& ctx, std::string procedure, const kvr::TableDef& primary, QWidget* parent)
    : Browse(ctx, std::move(procedure), primary, parent) {
  setButtons(SelectButton | CancelButton);
  // The list always opens at its first row and is read once.
  setRefreshOnActivate(false);
  order_ = new TabOrder(model(), this);
  // The rows in a tab's further order show in a plain list of the same make
  // as a second list, in the place of the framework's list, which keeps the
  // highlighted row (and so reads, selects and loads as it always does).
  sorted_ = new DetailList(ctx, primary, this);
  sorted_->setModel(order_);
  sorted_->setContextMenuPolicy(Qt::CustomContextMenu);
  sorted_->hide();
  sorted_->installEventFilter(this);
  sorted_->viewport()->installEventFilter(this);
  // A click on its headings sorts the list as on the framework's list.
  sorted_->horizontalHeader()->setSectionsClickable(true);
  connect(sorted_->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { headingClicked(column, QGuiApplication::keyboardModifiers()); });
  connect(sorted_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& now) {
    if (syncing_ || !now.isValid()) return;
    syncing_ = true;
    setCurrentRow(order_->sourceRow(now.row()));
    syncing_ = false;
  });
  connect(this, &Browse::currentRowChanged, this, [this](int row) { followList(row); });
  // The highlight never rests in a hidden column, where the arrow keys would
  // not move it.
  connect(list().selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& now) {
    if (!now.isValid() || !list().isColumnHidden(now.column())) return;
    for (int c = 0; c < model().columns(); ++c)
      if (!list().isColumnHidden(c)) {
        list().selectionModel()->setCurrentIndex(model().index(now.row(), c), QItemSelectionModel::NoUpdate);
        return;
      }
  });
  // A heading sort set or cleared (the rows are read again) hides or shows
  // the tab's further order.
  connect(&model(), &QAbstractItemModel::modelReset, this, [this] { showTabOrder(); });
  connect(sorted_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
    if (i.isValid()) rowActivated(currentRow());
  });
  connect(sorted_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    const QModelIndex i = sorted_->indexAt(pos);
    if (i.isValid()) sorted_->setCurrentIndex(i);
    // The list's own popup menu, with its items in step with the buttons.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(-1, -1), sorted_->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(&list(), &menu);
  });
}

SelectList::SelectList(kvr::Context& ctx, const ListDecl& decl, const Scope& scope, QWidget* parent)
    : SelectList(ctx, decl.procedure, *decl.table, parent) {
  declare(*this, decl, scope);
}

SelectList::~SelectList() = default;

bool SelectList::choose() {
  context().globalRequest = SelectRecord;
  return run() == RequestCompleted;
}

QTableView& SelectList::shownList() {
  if (sortedShown()) return *sorted_;
  return list();
}

bool SelectList::sortedShown() const {
  return !sorted_->isHidden();
}

void SelectList::setTabOrder(int tab, std::vector<SortColumn> order) {
  tabOrders_[tab] = std::move(order);
}

void SelectList::focusList() {
  shownList().setFocus();
}

void SelectList::opened() {
  // Watches the keys typed into the list after any locator of the window's
  // own (see eventFilter).
  if (!watching_) list().installEventFilter(this);
  watching_ = true;
  Browse::opened();
}

bool SelectList::closing(int response) {
  if (sortedShown())
    for (int c = 0; c < model().columns(); ++c) list().setColumnWidth(c, sorted_->columnWidth(c));
  return Browse::closing(response);
}

void SelectList::tabChanged(int tab) {
  const auto it = tabOrders_.find(tab);
  order_->setOrder(it != tabOrders_.end() ? it->second : std::vector<SortColumn>{});
  if (order_->ordered() && model().pageSize() < kAllRows) {
    pageSize_ = model().pageSize();
    model().setPageSize(kAllRows);
    goFirst();
  } else if (!order_->ordered() && model().pageSize() >= kAllRows) {
    model().setPageSize(pageSize_);
    goFirst();
  }
  showTabOrder();
}

void SelectList::showTabOrder() {
  search_.clear();
  const bool show = order_->ordered() && !model().headingSorted();
  if (show == sortedShown()) return;
  if (show) {
    const Browse::Tab& t = tab(currentTab());
    if (sorted_->parentWidget() != t.page) {
      if (QWidget* old = sorted_->parentWidget(); old && old->layout()) old->layout()->removeWidget(sorted_);
      static_cast<QVBoxLayout*>(t.page->layout())->addWidget(sorted_, 1);
    }
    for (int c = 0; c < model().columns(); ++c) sorted_->setColumnWidth(c, list().columnWidth(c));
    const bool focused = list().hasFocus();
    list().setFocusProxy(sorted_);
    list().hide();
    sorted_->show();
    if (focused) sorted_->setFocus();
    followList(currentRow());
  } else {
    for (int c = 0; c < model().columns(); ++c) list().setColumnWidth(c, sorted_->columnWidth(c));
    const bool focused = sorted_->hasFocus();
    list().setFocusProxy(nullptr);
    sorted_->hide();
    list().show();
    if (focused) list().setFocus();
  }
}

int SelectList::shownRow(int row) const {
  if (row < 0 || row >= order_->sourceModel()->rowCount()) return -1;
  return order_->mapFromSource(order_->sourceModel()->index(row, 0)).row();
}

void SelectList::followList(int row) {
  // The framework's list moved (it read its rows again): the rows in the
  // tab's order follow it.
  if (syncing_ || !sortedShown()) return;
  const int shown = shownRow(row);
  syncing_ = true;
  if (shown >= 0) {
    sorted_->setCurrentIndex(order_->index(shown, 0));
    sorted_->scrollTo(sorted_->currentIndex());
  }
  syncing_ = false;
}

bool SelectList::eventFilter(QObject* watched, QEvent* e) {
  if (watched == &list() && e->type() == QEvent::KeyPress && model().headingSorted() && currentTab() >= 0 &&
      tab(currentTab()).locator == Locator::Step) {
    // A step locator of the window's own (one that keeps within a range)
    // gives way to the heading sort: the key steps on the sorted column.
    const auto* k = static_cast<QKeyEvent*>(e);
    const QString t = k->text();
    if (t.isEmpty() || !t.at(0).isPrint() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
    const int row = model().stepText(t.at(0), currentRow());
    if (row >= 0) {
      setCurrentRow(row);
      list().scrollTo(list().currentIndex());
    }
    return true;
  }
  if (watched == sorted_->viewport() && e->type() == QEvent::MouseButtonPress) search_.clear();
  if (watched != sorted_ || e->type() != QEvent::KeyPress) return Browse::eventFilter(watched, e);
  auto* k = static_cast<QKeyEvent*>(e);
  if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
    if (selectMode() && selectButton()->isEnabled()) select();
    return true;
  }
  const QString t = k->text();
  if (k->key() == Qt::Key_Backspace ||
      (!t.isEmpty() && t.at(0).isPrint() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))) {
    typed(k);
    return true;
  }
  search_.clear();
  return false;
}

void SelectList::typed(QKeyEvent* e) {
  const Browse::Tab& t = tab(currentTab());
  if (t.locator == Locator::None || t.locatorField < 0) return;
  int row = -1;
  if (t.locator == Locator::Step) {
    if (e->key() == Qt::Key_Backspace || e->text().isEmpty()) return;
    row = order_->step(t.locatorField, e->text().at(0), sorted_->currentRow());
  } else {
    if (e->key() == Qt::Key_Backspace)
      search_.chop(1);
    else
      search_ += e->text();
    row = search_.isEmpty() ? 0 : order_->locate(t.locatorField, search_);
  }
  if (row < 0 || row >= order_->rowCount()) return;
  sorted_->setCurrentIndex(order_->index(row, 0));
  sorted_->scrollTo(sorted_->currentIndex(), QAbstractItemView::PositionAtTop);
}

// ---- two linked lists ---------------------------------------------------------

LinkedSelectList::LinkedSelectList(kvr::Context& ctx, const ListDecl& decl, const Scope& scope)
    : SelectList(ctx, decl, scope), decl_(decl.detail.value()) {
  auto* tabs = new QTabWidget(this);
  detail_ = new DetailList(ctx, *decl_.table);
  auto* page = new QWidget;
  auto* l = new QVBoxLayout(page);
  l->setContentsMargins(6, 6, 6, 6);
  l->addWidget(detail_);
  tabs->addTab(page, decl_.tab);
  footer()->addWidget(tabs);

  declare(*detail_, decl_);
  detail_->setOrder(decl_.key, 1,
                    [this](kvr::FileManager& f) { f.setFieldText(decl_.linkField, std::to_string(link_)); });
  if (decl_.orderColumn >= 0) detail_->sortByColumn(decl_.orderColumn);
  QHeaderView* h = detail_->horizontalHeader();
  h->setSectionsClickable(true);
  connect(h, &QHeaderView::sectionClicked, this,
          [this](int column) { detailHeadingClicked(column, QGuiApplication::keyboardModifiers()); });
  detail_->installEventFilter(this);
  detail_->viewport()->installEventFilter(this);
}

const std::vector<SortColumn>& LinkedSelectList::detailHeadingSort() const {
  return detail_->browseModel().headingSort();
}

int LinkedSelectList::detailSourceRow(int row) const {
  if (row < 0) return -1;
  auto* order = qobject_cast<QSortFilterProxyModel*>(detail_->model());
  return order ? order->mapToSource(order->index(row, 0)).row() : row;
}

void LinkedSelectList::detailHeadingClicked(int column, Qt::KeyboardModifiers modifiers) {
  const BrowseModel& m = detail_->browseModel();
  if (column < 0 || column >= m.columns()) return;
  setDetailHeadingSort(headingSortAfterClick(m.headingSort(), column, modifiers));
}

void LinkedSelectList::applyDetailSort(std::vector<SortColumn> sort) {
  BrowseModel& m = detail_->browseModel();
  m.setHeadingSort(std::move(sort));
  // The list's own order after its key gives way to a heading sort.
  if (auto* order = qobject_cast<QSortFilterProxyModel*>(detail_->model()))
    order->sort(m.headingSorted() ? -1 : decl_.orderColumn);
  detailSearch_.clear();
  detail_->horizontalHeader()->viewport()->update();
}

void LinkedSelectList::setDetailHeadingSort(std::vector<SortColumn> sort) {
  const BrowseModel& m = detail_->browseModel();
  const int from = detailSourceRow(detail_->currentRow());
  const std::int64_t rid = from >= 0 && from < m.rows() ? m.row(from).record.rid : 0;
  applyDetailSort(std::move(sort));
  if (!isOpen()) return;
  detail_->reload();
  // The highlighted row stays highlighted.
  const int at = rid ? m.indexOf(rid) : -1;
  if (at < 0) return;
  auto* order = qobject_cast<QSortFilterProxyModel*>(detail_->model());
  detail_->setCurrentRow(order ? order->mapFromSource(m.index(at, 0)).row() : at);
}

bool LinkedSelectList::opening() {
  if (!SelectList::opening()) return false;
  if (!detail_->open()) {
    SelectList::closing(RequestCancelled);
    return false;
  }
  return true;
}

void LinkedSelectList::opened() {
  // The kept sort of the second list, before its rows are first read.
  const auto kept = keptHeadingSort(procedure(), "SortHeader2", detail_->browseModel().columns());
  applyDetailSort(kept.value_or(std::vector<SortColumn>{}));
  SelectList::opened();
}

bool LinkedSelectList::closing(int response) {
  if (response == RequestCompleted) detail_->loadCurrent();
  keepHeadingSort(procedure(), "SortHeader2", detailHeadingSort());
  const bool ok = SelectList::closing(response);
  detail_->close();
  return ok;
}

void LinkedSelectList::rowChanged(int row) {
  link_ = 0;
  if (row >= 0 && row < model().rows()) {
    const kvr::FileManager::Saved& r = model().row(row).record;
    if (!r.buffer.empty())
      link_ = kvr::fieldio::toInteger(model().primary().baseTable().fields[decl_.link], r.buffer.data());
  }
  detailSearch_.clear();
  detail_->reload();
  if (decl_.refocus) focusList();
}

bool LinkedSelectList::eventFilter(QObject* watched, QEvent* e) {
  if (watched == detail_->viewport() && e->type() == QEvent::MouseButtonPress) detailSearch_.clear();
  if (watched != detail_ || e->type() != QEvent::KeyPress) return SelectList::eventFilter(watched, e);
  auto* k = static_cast<QKeyEvent*>(e);
  const QString t = k->text();
  const bool typing = k->key() == Qt::Key_Backspace || (!t.isEmpty() && t.at(0).isPrint() &&
                                                        !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)));
  if (!typing) {
    detailSearch_.clear();
    return false;
  }
  // Unsorted and without a locator field, the list's own locator column
  // searches.
  if (!detail_->browseModel().headingSorted() && decl_.locatorField < 0) return false;
  detailTyped(k);
  return true;
}

void LinkedSelectList::detailTyped(QKeyEvent* e) {
  if (decl_.locator == Locator::None) return;
  const BrowseModel& m = detail_->browseModel();
  const bool back = e->key() == Qt::Key_Backspace;
  int row = -1;
  if (decl_.locator == Locator::Step) {
    if (back || e->text().isEmpty()) return;
    const QChar c = e->text().at(0).toUpper();
    if (m.headingSorted()) {
      row = m.stepText(c, detail_->currentRow());
    } else {
      // Steps on the field, round to the top.
      const kvr::FieldDef& f = m.primary().baseTable().fields[decl_.locatorField];
      const int n = detail_->rows(), from = std::max(detail_->currentRow(), -1);
      for (int k = 1; k <= n && row < 0; ++k) {
        const int r = (from + k) % n;
        const std::string v = kvr::rtrim(kvr::fieldio::toText(f, m.row(detailSourceRow(r)).record.buffer.data()));
        if (!v.empty() && QChar(v[0]).toUpper() == c) row = r;
      }
    }
  } else {
    if (back)
      detailSearch_.chop(1);
    else
      detailSearch_ += e->text();
    // Typed text searches the first heading-sorted column.
    row = detailSearch_.isEmpty() ? 0 : m.headingSorted() ? m.locateText(detailSearch_) : -1;
  }
  if (row >= 0) detail_->setCurrentRow(row);
}

}  // namespace kvr::ui
