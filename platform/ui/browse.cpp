#include "ui/browse.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

#include "core/errors.h"
#include "table/fieldio.h"
#include "ui/icons.h"
#include "ui/qtext.h"
#include "ui/settings.h"

namespace kvr::ui {

namespace {

// Shows the wait cursor while rows are read.
struct WaitCursor {
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// ---- BrowseView -------------------------------------------------------------

namespace {

// The highlighted row's cells in the columns of the heading sort take the
// sort's highlight colour instead of the selection colour.
class SortTint : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!(option->state & QStyle::State_Selected)) return;
    const QVariant tint = index.data(BrowseModel::SortHighlightRole);
    if (!tint.isValid()) return;
    option->state &= ~QStyle::State_Selected;
    option->backgroundBrush = tint.value<QColor>();
  }
};

}  // namespace

BrowseView::BrowseView(Browse& browse, QWidget* parent) : QTableView(parent), browse_(browse) {
  setItemDelegate(new SortTint(this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAlternatingRowColors(true);
  setWordWrap(false);
  setTabKeyNavigation(false);
  setContextMenuPolicy(Qt::DefaultContextMenu);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { ensureRows(); });
}

int BrowseView::visibleRows() const {
  const int h = std::max(1, verticalHeader()->defaultSectionSize());
  return std::max(1, viewport()->height() / h);
}

void BrowseView::ensureRows() {
  if (busy_ || !model()) return;
  busy_ = true;
  BrowseModel& m = browse_.model();
  for (int round = 0; round < 16; ++round) {
    const int top = verticalScrollBar()->value();
    const int visible = visibleRows();
    const int margin = std::max(visible, 8);
    if (m.rows() == 0) break;
    const int anchorRow = std::clamp(top, 0, m.rows() - 1);
    const std::int64_t anchor = m.row(anchorRow).record.rid;
    bool changed = false;
    if (top + visible + margin >= m.rows() && !m.atEnd())
      changed = m.fetchAfter();
    else if (top < margin && !m.atStart())
      changed = m.fetchBefore();
    if (!changed) break;
    const int i = m.indexOf(anchor);
    if (i >= 0) verticalScrollBar()->setValue(i);
  }
  busy_ = false;
}

QModelIndex BrowseView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  BrowseModel& m = browse_.model();
  const int col = currentIndex().isValid() ? currentIndex().column() : 0;
  const int cur = currentIndex().isValid() ? currentIndex().row() : 0;
  const int page = visibleRows();
  browse_.search_.clear();
  switch (action) {
    case MoveHome:
      browse_.goFirst();
      return m.rows() ? m.index(0, col) : QModelIndex();
    case MoveEnd:
      browse_.goLast();
      return m.rows() ? m.index(m.rows() - 1, col) : QModelIndex();
    case MoveDown:
    case MoveNext:
      if (cur >= m.rows() - 2) m.fetchAfter();
      break;
    case MoveUp:
    case MovePrevious:
      if (cur <= 1) m.fetchBefore();
      break;
    case MovePageDown:
      if (cur + page >= m.rows() - 1) m.fetchAfter();
      break;
    case MovePageUp:
      if (cur - page <= 0) m.fetchBefore();
      break;
    default:
      break;
  }
  return QTableView::moveCursor(action, modifiers);
}

void BrowseView::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (browse_.selectMode()) {
        if (browse_.selectBtn_ && browse_.selectBtn_->isEnabled()) browse_.select();
      } else if (browse_.changeBtn_ && browse_.changeBtn_->isVisible() && browse_.changeBtn_->isEnabled()) {
        browse_.changeBtn_->click();
      }
      return;
    case Qt::Key_Insert:
      if (browse_.insertBtn_ && browse_.insertBtn_->isVisible() && browse_.insertBtn_->isEnabled())
        browse_.insertBtn_->click();
      return;
    case Qt::Key_Delete:
      if (browse_.deleteBtn_ && browse_.deleteBtn_->isVisible() && browse_.deleteBtn_->isEnabled())
        browse_.deleteBtn_->click();
      return;
    case Qt::Key_Backspace:
      browse_.typed(e);
      return;
    default:
      break;
  }
  const QString t = e->text();
  if (!t.isEmpty() && t.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    browse_.typed(e);
    return;
  }
  QTableView::keyPressEvent(e);
}

void BrowseView::mousePressEvent(QMouseEvent* e) {
  browse_.search_.clear();
  QTableView::mousePressEvent(e);
}

void BrowseView::contextMenuEvent(QContextMenuEvent* e) {
  const QModelIndex i = indexAt(e->pos());
  if (i.isValid()) setCurrentIndex(i);
  browse_.showMenu(e->globalPos());
}

// ---- GroupHeader ------------------------------------------------------------

GroupHeader::GroupHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsClickable(false);
  setHighlightSections(false);
  setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

bool GroupHeader::hasGroups() const {
  if (!model()) return false;
  for (int c = 0; c < model()->columnCount(); ++c)
    if (!model()->headerData(c, Qt::Horizontal, BrowseModel::GroupRole).toString().isEmpty()) return true;
  return false;
}

QSize GroupHeader::sizeHint() const {
  QSize s = QHeaderView::sizeHint();
  if (hasGroups()) s.setHeight(s.height() * 2);
  return s;
}

void GroupHeader::paintSection(QPainter* p, const QRect& rect, int logical) const {
  const QString group =
      model() ? model()->headerData(logical, Qt::Horizontal, BrowseModel::GroupRole).toString() : QString();
  const QString sorted =
      model() ? model()->headerData(logical, Qt::Horizontal, BrowseModel::SortRole).toString() : QString();
  // The column's direction in the heading sort at the right of its
  // heading, with its place when several columns are sorted.
  auto mark = [&](const QRect& r) {
    if (sorted.isEmpty()) return;
    QString text = sorted.endsWith(QLatin1Char('v')) ? QStringLiteral("\u25BC") : QStringLiteral("\u25B2");
    int count = 0;
    for (int c = 0; c < model()->columnCount(); ++c)
      if (!model()->headerData(c, Qt::Horizontal, BrowseModel::SortRole).toString().isEmpty()) ++count;
    if (count > 1) text += sorted.left(sorted.size() - 1);
    p->save();
    p->drawText(r.adjusted(2, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    p->restore();
  };
  if (group.isEmpty() || !hasGroups()) {
    QHeaderView::paintSection(p, rect, logical);
    mark(rect);
    return;
  }
  const int half = rect.height() / 2;
  QRect lower = rect;
  lower.setTop(rect.top() + half);
  p->save();
  QHeaderView::paintSection(p, lower, logical);
  p->restore();
  mark(lower);
  // The group heading spans its run of columns; each section paints its
  // share of it.
  int first = logical, last = logical;
  auto groupOf = [this](int c) { return model()->headerData(c, Qt::Horizontal, BrowseModel::GroupRole).toString(); };
  while (first > 0 && groupOf(first - 1) == group) --first;
  while (last + 1 < model()->columnCount() && groupOf(last + 1) == group) ++last;
  const int left = sectionViewportPosition(first);
  const int right = sectionViewportPosition(last) + sectionSize(last);
  QRect span(left, rect.top(), right - left, half);
  QRect upper(rect.left(), rect.top(), rect.width(), half);
  p->save();
  p->setClipRect(upper);
  QStyleOptionHeader opt;
  initStyleOption(&opt);
  opt.rect = span;
  opt.section = logical;
  opt.text = group;
  opt.textAlignment = Qt::AlignCenter;
  opt.position = QStyleOptionHeader::OnlyOneSection;
  style()->drawControl(QStyle::CE_Header, &opt, p, this);
  p->restore();
}

// ---- Browse -----------------------------------------------------------------

Browse::Browse(kvr::Context& context, std::string procedure, const kvr::TableDef& primary, QWidget* parent)
    : Window(context, std::move(procedure), parent), model_(std::make_unique<BrowseModel>(context, primary)) {
  main_ = new QVBoxLayout(this);
  top_ = new QVBoxLayout;
  main_->addLayout(top_);
  tabs_ = new QTabWidget(this);
  main_->addWidget(tabs_, 1);
  footer_ = new QVBoxLayout;
  main_->addLayout(footer_);
  buttonRow_ = new QHBoxLayout;
  main_->addLayout(buttonRow_);

  view_ = new BrowseView(*this);
  header_ = new GroupHeader(view_);
  view_->setHorizontalHeader(header_);
  view_->setModel(model_.get());
  header_->setStretchLastSection(true);
  header_->setSectionsClickable(true);
  connect(header_, &QHeaderView::sectionClicked, this,
          [this](int section) { headingClicked(section, QGuiApplication::keyboardModifiers()); });

  auto makeButton = [this](const QString& text, const QString& tip, std::string_view iconName) {
    return iconButton(text, tip, iconName, this);
  };
  selectBtn_ = makeButton(tr("&Select"), tr("Select the Highlighted record"), "Select.Ico");
  insertBtn_ = makeButton(tr("&Insert"), tr("Add a new record"), "Insert.Ico");
  changeBtn_ = makeButton(tr("&Change"), tr("Change the Highlighted record"), "Edit.Ico");
  deleteBtn_ = makeButton(tr("&Delete"), tr("Delete the Highlighted record"), "Delete.Ico");
  closeBtn_ = makeButton(tr("&Close"), tr("Close the Browse Window"), "Close.Ico");
  cancelBtn_ = makeButton(tr("Cancel"), tr("Cancel the Lookup Procedure and close the browse"), "Cancel.Ico");
  buttonRow_->addWidget(selectBtn_);
  buttonRow_->addWidget(insertBtn_);
  buttonRow_->addWidget(changeBtn_);
  buttonRow_->addWidget(deleteBtn_);
  buttonRow_->addStretch(1);
  buttonRow_->addWidget(closeBtn_);
  buttonRow_->addWidget(cancelBtn_);
  connect(selectBtn_, &QPushButton::clicked, this, [this] { select(); });
  connect(insertBtn_, &QPushButton::clicked, this, [this] { ask(InsertRecord); });
  connect(changeBtn_, &QPushButton::clicked, this, [this] { ask(ChangeRecord); });
  connect(deleteBtn_, &QPushButton::clicked, this, [this] { ask(DeleteRecord); });
  connect(closeBtn_, &QPushButton::clicked, this, [this] { finish(RequestCompleted); });
  connect(cancelBtn_, &QPushButton::clicked, this, [this] { finish(RequestCancelled); });

  menu_ = new QMenu(this);

  connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) {
    if (i < 0 || i >= tabCount() || i == current_) return;
    current_ = i;
    Tab& t = *tabList_[i];
    static_cast<QVBoxLayout*>(t.page->layout())->addWidget(view_, 1);
    view_->show();
    search_.clear();
    if (isOpen()) {
      // A new tab gives its own order.
      model_->setHeadingSort({});
      applyOrder(true);
      tabChanged(i);
      // The list keeps the focus (typing goes to the tab's locator).
      view_->setFocus();
    }
  });
  connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
    if (i.isValid()) rowActivated(i.row());
  });
  connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& now) {
    const int r = now.isValid() ? now.row() : -1;
    rowChanged(r);
    emit currentRowChanged(r);
  });
  connect(model_.get(), &QAbstractItemModel::modelReset, this, [this] { updateButtons(); });
  connect(model_.get(), &QAbstractItemModel::rowsInserted, this, [this] { updateButtons(); });
  connect(model_.get(), &QAbstractItemModel::rowsRemoved, this, [this] { updateButtons(); });
  connect(&TableNotifier::instance(), &TableNotifier::changed, this, [this](const kvr::TableDef* base) {
    bool mine = base == &model_->primary().baseTable();
    for (const JoinDef& j : model_->joins()) mine = mine || base == &j.table->baseTable();
    if (mine) scheduleRefresh();
  });
  resize(720, 440);
}

Browse::~Browse() {
  // Destroyed while open (its frame went): release what it holds.
  if (isOpen()) {
    model_->close();
    closeTables();
  }
  view_->setModel(nullptr);
}

Browse::Tab& Browse::addTab(const QString& label, int key, Locator locator, int locatorField, const QString& prompt) {
  auto t = std::make_unique<Tab>();
  t->label = label;
  t->key = key;
  t->locator = locator;
  t->locatorField = locatorField;
  t->prompt = prompt;
  t->rangeParts = rangeParts_;
  t->page = new QWidget;
  auto* pl = new QVBoxLayout(t->page);
  pl->setContentsMargins(6, 6, 6, 6);
  auto* row = new QHBoxLayout;
  t->promptLabel = new QLabel(prompt, t->page);
  row->addWidget(t->promptLabel);
  if (locator == Locator::Entry) {
    t->entry = new QLineEdit(t->page);
    const kvr::TableDef& b = model_->primary().baseTable();
    if (locatorField >= 0 && locatorField < b.fieldCount && kvr::fieldio::isText(b.fields[locatorField]))
      t->entry->setMaxLength(b.fields[locatorField].length);
    t->promptLabel->setBuddy(t->entry);
    row->addWidget(t->entry);
    Tab* tp = t.get();
    connect(t->entry, &QLineEdit::returnPressed, this, [this, tp] {
      locate(tp->entry->text());
      view_->setFocus();
    });
  }
  row->addStretch(1);
  if (prompt.isEmpty() && locator != Locator::Entry) t->promptLabel->hide();
  pl->addLayout(row);
  t->extras = new QHBoxLayout;
  pl->addLayout(t->extras);
  tabList_.push_back(std::move(t));
  Tab& ref = *tabList_.back();
  tabs_->addTab(ref.page, label);
  return ref;
}

int Browse::addColumn(const QString& heading, int field, std::string_view picture, int element) {
  return addColumn(heading, FieldRef{nullptr, field, element}, picture);
}

int Browse::addColumn(const QString& heading, FieldRef field, std::string_view picture) {
  ColumnDef c;
  c.heading = heading;
  c.group = group_;
  c.field = field;
  c.picture = kvr::Picture(picture);
  return model_->addColumn(std::move(c));
}

int Browse::addComputed(const QString& heading, std::function<std::string(const RowView&)> text, int width,
                        std::string_view picture) {
  ColumnDef c;
  c.heading = heading;
  c.group = group_;
  c.compute = std::move(text);
  c.picture = kvr::Picture(picture);
  c.width = width;
  return model_->addColumn(std::move(c));
}

void Browse::setColumnIcon(int column, std::function<std::string(const RowView&)> icon, bool iconOnly) {
  ColumnDef& c = model_->column(column);
  c.icon = std::move(icon);
  c.iconOnly = iconOnly;
}

int Browse::join(const kvr::TableDef& table, int key, std::vector<JoinDef::Link> links) {
  JoinDef j;
  j.table = &table;
  j.key = key;
  j.links = std::move(links);
  return model_->addJoin(std::move(j));
}

void Browse::setFilter(std::function<bool(const RowView&)> filter) {
  filter_ = std::move(filter);
  if (isOpen()) {
    applyFilter();
    refresh();
  }
}

void Browse::setRange(int parts, std::function<void(kvr::FileManager&)> fill) {
  for (auto& t : tabList_) t->rangeParts = parts;
  rangeParts_ = parts;
  model_->setRangeValues(std::move(fill));
  if (isOpen()) applyOrder(true);
}

void Browse::setCondition(int tab, int id, std::function<bool(const RowView&)> condition) {
  if (tab < 0 || tab >= tabCount()) return;
  tabList_[tab]->conditions[id] = std::move(condition);
  if (tab == current_ && isOpen()) applyFilter();
}

void Browse::removeCondition(int tab, int id) {
  if (tab < 0 || tab >= tabCount()) return;
  tabList_[tab]->conditions.erase(id);
  if (tab == current_ && isOpen()) applyFilter();
}

void Browse::clearConditions(int tab) {
  if (tab < 0 || tab >= tabCount()) return;
  tabList_[tab]->conditions.clear();
  if (tab == current_ && isOpen()) applyFilter();
}

void Browse::setButtons(int buttons) {
  buttons_ = buttons;
  updateButtons();
}

void Browse::setRequestItems(int insertItem, int changeItem, int deleteItem) {
  insertItem_ = insertItem;
  changeItem_ = changeItem;
  deleteItem_ = deleteItem;
  if (insertItem) guard(insertBtn_, insertItem);
  if (changeItem) guard(changeBtn_, changeItem);
  if (deleteItem) guard(deleteBtn_, deleteItem);
}

QAction* Browse::addMenuItem(const QString& text, const QString& name, std::function<void()> handler) {
  QAction* a = menu_->addAction(text);
  a->setObjectName(name);
  connect(a, &QAction::triggered, this, [handler] {
    if (handler) handler();
  });
  return a;
}

QAction* Browse::addMenuItem(const QString& text, const QString& name, QAbstractButton* mirrored) {
  QAction* a = menu_->addAction(text);
  a->setObjectName(name);
  QPointer<QAbstractButton> b(mirrored);
  connect(a, &QAction::triggered, this, [b] {
    if (b && b->isEnabled()) b->click();
  });
  mirrors_.emplace_back(a, b);
  return a;
}

QAction* Browse::addMenuSeparator(const QString& name) {
  QAction* a = menu_->addSeparator();
  a->setObjectName(name);
  return a;
}

QMenu* Browse::addSubMenu(const QString& text) {
  return menu_->addMenu(text);
}

QToolBar* Browse::toolBar() {
  if (!toolbar_) {
    toolbar_ = new QToolBar(this);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    main_->insertWidget(0, toolbar_);
  }
  return toolbar_;
}

QAction* Browse::addToolButton(const QString& label, const QString& tip, std::function<void()> handler,
                               std::string_view iconName) {
  QAction* a = toolBar()->addAction(icon(iconName), label);
  a->setToolTip(tip);
  connect(a, &QAction::triggered, this, [a, handler] {
    // The button is off while its procedure starts.
    a->setEnabled(false);
    if (handler) handler();
    a->setEnabled(true);
  });
  return a;
}

void Browse::selectTab(int index) {
  if (index >= 0 && index < tabCount()) tabs_->setCurrentIndex(index);
}

int Browse::currentRow() const {
  const QModelIndex i = view_->currentIndex();
  return i.isValid() ? i.row() : -1;
}

void Browse::setCurrentRow(int row) {
  if (row < 0 || row >= model_->rows()) return;
  // A hidden column cannot hold the highlight (the arrow keys would stop).
  int col = std::max(0, view_->currentIndex().column());
  for (int c = 0; view_->isColumnHidden(col) && c < model_->columns(); ++c) col = c;
  view_->setCurrentIndex(model_->index(row, col));
}

QPushButton* Browse::addButton(const QString& text, const QString& tip, std::function<void()> pressed,
                               std::string_view iconName, int tab) {
  QPushButton* b = iconButton(text, tip, iconName, this);
  if (tab >= 0 && tab < tabCount()) {
    // The tab's own controls stand at its left.
    QHBoxLayout* row = tabList_[tab]->extras;
    if (row->count() == 0) row->addStretch(1);
    row->insertWidget(row->count() - 1, b);
  } else {
    buttonRow_->insertWidget(buttonRow_->indexOf(closeBtn_) - 1, b);
  }
  connect(b, &QPushButton::clicked, this, [pressed = std::move(pressed)] {
    if (pressed) pressed();
  });
  return b;
}

bool Browse::openTables() {
  kvr::Context& c = context();
  if (c.relate(model_->primary()).open() != kvr::Level::Benign) return false;
  int opened = 0;
  for (const JoinDef& j : model_->joins()) {
    if (c.file(*j.table).open() != kvr::Level::Benign) {
      for (const JoinDef& k : model_->joins()) {
        if (opened-- == 0) break;
        c.file(*k.table).close();
      }
      c.relate(model_->primary()).close();
      return false;
    }
    ++opened;
  }
  for (const kvr::TableDef* t : used_) {
    if (c.file(*t).open() != kvr::Level::Benign) {
      tablesOpen_ = true;
      closeTables();
      return false;
    }
    ++usedOpen_;
  }
  tablesOpen_ = true;
  return true;
}

void Browse::closeTables() {
  if (!tablesOpen_) return;
  kvr::Context& c = context();
  for (; usedOpen_ > 0; --usedOpen_) c.file(*used_[usedOpen_ - 1]).close();
  for (const JoinDef& j : model_->joins()) c.file(*j.table).close();
  c.relate(model_->primary()).close();
  tablesOpen_ = false;
}

bool Browse::opening() {
  if (!openTables()) return false;
  if (!model_->open()) {
    kvr::messageBox("Browse", "The list cannot be read:|" + model_->errorText(), Icon::Exclamation);
    closeTables();
    return false;
  }
  if (tabList_.empty()) {
    addTab(QString(), model_->primary().baseTable().keyCount ? 0 : -1);
    tabs_->tabBar()->hide();
  }
  if (menu_->actions().isEmpty()) {
    if (selectMode() || (buttons_ & SelectButton)) addMenuItem(tr("&Select"), QStringLiteral("Select"), selectBtn_);
    if (buttons_ & InsertButton) addMenuItem(tr("&Insert"), QStringLiteral("Insert"), insertBtn_);
    if (buttons_ & ChangeButton) addMenuItem(tr("&Change"), QStringLiteral("Change"), changeBtn_);
    if (buttons_ & DeleteButton) addMenuItem(tr("&Delete"), QStringLiteral("Delete"), deleteBtn_);
  }
  current_ = -1;
  tabs_->setCurrentIndex(0);
  if (current_ != 0) {
    current_ = 0;
    static_cast<QVBoxLayout*>(tabList_[0]->page->layout())->addWidget(view_, 1);
  }
  sizeColumns();
  restoreListFormat();
  return true;
}

void Browse::opened() {
  restoreHeadingSort();
  applyOrder(true);
  tabChanged(current_);
  if (selectMode() && selectBtn_) {
    selectBtn_->setDefault(true);
  }
  view_->setFocus();
}

std::optional<std::vector<SortColumn>> keptHeadingSort(std::string_view procedure, std::string_view key, int columns) {
  std::vector<SortColumn> sort;
  const QStringList parts =
      QString::fromStdString(readSetting(procedure, key)).split(QLatin1Char(','), Qt::SkipEmptyParts);
  for (const QString& p : parts) {
    bool ok = false;
    const int c = p.left(p.size() - 1).toInt(&ok);
    if (!ok || c < 0 || c >= columns || !(p.endsWith(QLatin1Char('A')) || p.endsWith(QLatin1Char('D'))))
      return std::nullopt;
    sort.push_back({c, p.endsWith(QLatin1Char('D'))});
  }
  return sort;
}

void keepHeadingSort(std::string_view procedure, std::string_view key, const std::vector<SortColumn>& sort) {
  QStringList parts;
  for (const SortColumn& c : sort)
    parts << QString::number(c.column) + (c.descending ? QLatin1Char('D') : QLatin1Char('A'));
  writeSetting(procedure, key, parts.join(QLatin1Char(',')).toStdString());
}

bool Browse::closing(int) {
  saveListFormat();
  if (headingSortEnabled_) keepHeadingSort(procedure(), "SortHeader", model_->headingSort());
  model_->close();
  closeTables();
  return true;
}

void Browse::activated() {
  if (refreshOnActivate_ && !inForm_) refresh();
}

void Browse::applyOrder(bool reread) {
  if (current_ < 0 || current_ >= tabCount()) return;
  const Tab& t = *tabList_[current_];
  model_->setOrder(t.key, t.rangeParts, t.reversed);
  applyFilter();
  if (reread) {
    WaitCursor wait;
    {
      BrowseView::Hold hold(*view_);
      model_->first();
      view_->doItemsLayout();
      if (model_->rows()) setCurrentRow(0);
      view_->scrollToTop();
    }
    view_->ensureRows();
  }
}

void Browse::applyFilter() {
  std::vector<std::function<bool(const RowView&)>> all;
  if (filter_) all.push_back(filter_);
  if (current_ >= 0 && current_ < tabCount())
    for (auto& [id, c] : tabList_[current_]->conditions)
      if (c) all.push_back(c);
  if (all.empty())
    model_->setFilter({});
  else
    model_->setFilter([all](const RowView& v) {
      for (const auto& f : all)
        if (!f(v)) return false;
      return true;
    });
}

void Browse::updateButtons() {
  const bool rows = model_->rows() > 0;
  selectBtn_->setVisible((buttons_ & SelectButton) || selectMode());
  selectBtn_->setEnabled(selectMode() && rows);
  auto show = [this](QPushButton* b, int flag) {
    // A button hidden by the rights stays hidden.
    if (!(buttons_ & flag))
      b->hide();
    else if (!b->property("kvrHiddenByRights").toBool())
      b->setVisible(true);
  };
  show(insertBtn_, InsertButton);
  show(changeBtn_, ChangeButton);
  show(deleteBtn_, DeleteButton);
  show(closeBtn_, CloseButton);
  show(cancelBtn_, CancelButton);
  changeBtn_->setEnabled(rows);
  deleteBtn_->setEnabled(rows);
}

void Browse::typed(QKeyEvent* e) {
  if (current_ < 0) return;
  Tab& t = *tabList_[current_];
  const bool back = e->key() == Qt::Key_Backspace;
  switch (t.locator) {
    case Locator::None:
      return;
    case Locator::Entry:
      if (t.entry) {
        t.entry->setFocus();
        if (back)
          t.entry->backspace();
        else
          t.entry->insert(e->text());
      }
      return;
    case Locator::Incremental:
      if (back)
        search_.chop(1);
      else
        search_ += e->text();
      if (search_.isEmpty())
        goFirst();
      else {
        const QString keep = search_;
        locate(search_);
        search_ = keep;
      }
      return;
    case Locator::Step: {
      if (back || e->text().isEmpty()) return;
      const QChar c = e->text().at(0);
      if (model_->headingSorted()) {
        const int r = model_->stepText(c, currentRow());
        if (r >= 0) {
          setCurrentRow(r);
          view_->scrollTo(view_->currentIndex());
        }
        return;
      }
      const kvr::TableDef& b = model_->primary().baseTable();
      if (t.locatorField < 0 || t.locatorField >= b.fieldCount) return;
      const kvr::FieldDef& f = b.fields[t.locatorField];
      auto startsWith = [&](int r) {
        const QString v = toQ(kvr::fieldio::toText(f, model_->row(r).record.buffer.data()));
        return !v.isEmpty() && v.at(0).toUpper() == c.toUpper();
      };
      int cur = currentRow();
      if (cur >= 0 && startsWith(cur)) {
        if (cur + 1 >= model_->rows()) model_->fetchAfter();
        cur = currentRow();
        if (cur + 1 < model_->rows() && startsWith(cur + 1)) {
          setCurrentRow(cur + 1);
          view_->scrollTo(view_->currentIndex());
          return;
        }
      }
      locate(QString(c));
      cur = currentRow();
      if (cur >= 0 && !startsWith(cur) && c.toLower() != c.toUpper()) {
        const bool keepCase = t.upperCase;
        t.upperCase = false;
        locate(QString(c.toLower()));
        t.upperCase = keepCase;
      }
      return;
    }
  }
}

void Browse::locate(const QString& text) {
  if (current_ < 0) return;
  const Tab& t = *tabList_[current_];
  if (model_->headingSorted()) {
    // The locator searches the sorted column.
    if (t.locator == Locator::None) return;
    const int row = model_->locateText(text);
    if (row >= 0) {
      setCurrentRow(row);
      view_->scrollTo(view_->currentIndex(), QAbstractItemView::PositionAtTop);
    }
    return;
  }
  if (t.locatorField < 0) return;
  const std::string value = fromQ(t.upperCase ? text.toUpper() : text);
  const int field = t.locatorField;
  WaitCursor wait;
  {
    BrowseView::Hold hold(*view_);
    const int row = model_->locate([&](kvr::FileManager& f) { f.setFieldText(field, value); });
    if (row < 0) return;
    const std::int64_t rid = model_->row(row).record.rid;
    model_->fetchBefore();
    view_->doItemsLayout();
    const int now = model_->indexOf(rid);
    setCurrentRow(now);
    view_->scrollTo(view_->currentIndex(), QAbstractItemView::PositionAtTop);
  }
  view_->ensureRows();
}

void Browse::goFirst() {
  WaitCursor wait;
  {
    BrowseView::Hold hold(*view_);
    model_->first();
    view_->doItemsLayout();
    if (model_->rows()) setCurrentRow(0);
    view_->scrollToTop();
  }
  view_->ensureRows();
}

void Browse::goLast() {
  WaitCursor wait;
  {
    BrowseView::Hold hold(*view_);
    model_->last();
    view_->doItemsLayout();
    if (model_->rows()) setCurrentRow(model_->rows() - 1);
    view_->scrollToBottom();
  }
  view_->ensureRows();
}

bool Browse::loadCurrent() {
  const int r = currentRow();
  if (r < 0) return false;
  model_->loadRow(r, context());
  return true;
}

int Browse::callForm() {
  if (!form_) return RequestCancelled;
  return form_(context());
}

bool Browse::ask(int request) {
  int item = 0;
  switch (request) {
    case InsertRecord:
      item = insertItem_;
      break;
    case ChangeRecord:
      item = changeItem_;
      break;
    case DeleteRecord:
      item = deleteItem_;
      break;
    default:
      break;
  }
  // The rights of the request are asked again at every request.
  if (item && !allowed(item, true)) {
    applyRights();
    return false;
  }
  if (request != InsertRecord && !loadCurrent()) return false;
  const int row = currentRow();
  const int offset = row >= 0 ? row - view_->verticalScrollBar()->value() : 0;
  kvr::Context& c = context();
  c.globalRequest = request;
  c.globalResponse = 0;
  inForm_ = true;
  const int answer = callForm();
  inForm_ = false;
  c.globalRequest = 0;
  const int response = c.globalResponse ? c.globalResponse : answer;
  if (response == RequestCompleted) {
    WaitCursor wait;
    BrowseView::Hold hold(*view_);
    int now = -1;
    const kvr::FileManager::Saved written = c.file(model_->primary()).save();
    if (request == InsertRecord)
      now = model_->reloadFrom(written, true);
    else if (request == DeleteRecord || row < 0 || written.rid != model_->row(row).record.rid)
      now = model_->reload(std::max(row, 0));
    else if (model_->sameKeyValues(row, written))
      now = model_->reload(row);  // still in its place
    else
      now = model_->reloadFrom(written);  // moved in the order
    if (now >= 0) {
      const std::int64_t rid = model_->row(now).record.rid;
      model_->fetchBefore();
      placeRow(model_->indexOf(rid), offset);
    }
  }
  view_->setFocus();
  return response == RequestCompleted;
}

void Browse::rowActivated(int) {
  if (selectMode()) {
    if (selectBtn_->isEnabled()) select();
  } else if (!changeBtn_->isHidden() && changeBtn_->isEnabled()) {
    changeBtn_->click();
  }
}

void Browse::placeRow(int row, int offset) {
  if (row < 0) {
    if (model_->rows()) setCurrentRow(0);
    return;
  }
  view_->doItemsLayout();
  setCurrentRow(row);
  view_->verticalScrollBar()->setValue(std::max(0, row - std::max(0, offset)));
  QTimer::singleShot(0, view_, [v = QPointer<BrowseView>(view_)] {
    if (v) v->ensureRows();
  });
}

void Browse::select() {
  if (!selectMode() || currentRow() < 0) return;
  model_->loadRow(currentRow(), context());
  finish(RequestCompleted);
}

void Browse::refresh() {
  if (!isOpen()) return;
  WaitCursor wait;
  BrowseView::Hold hold(*view_);
  const int row = currentRow();
  if (row < 0 || model_->rows() == 0) {
    model_->first();
    if (model_->rows()) setCurrentRow(0);
    return;
  }
  const int offset = row - view_->verticalScrollBar()->value();
  const int now = model_->reload(row);
  if (now < 0) return;
  const std::int64_t rid = model_->row(now).record.rid;
  model_->fetchBefore();
  placeRow(model_->indexOf(rid), offset);
}

void Browse::scheduleRefresh() {
  if (inForm_ || !isOpen() || refreshPending_) return;
  refreshPending_ = true;
  QTimer::singleShot(0, this, [this] {
    refreshPending_ = false;
    if (isOpen() && !inForm_) refresh();
  });
}

void Browse::showMenu(const QPoint& globalPos) {
  menuOpening();
  for (auto& [action, button] : mirrors_)
    action->setEnabled(button && button->isEnabled() &&
                       (!button->isHidden() || button->property("kvrHiddenByRights").toBool()));
  if (!menu_->actions().isEmpty()) menu_->popup(globalPos);
}

void Browse::sizeColumns() {
  const QFontMetrics fm = view_->fontMetrics();
  const int digit = fm.horizontalAdvance(QLatin1Char('0'));
  for (int c = 0; c < model_->columns(); ++c) {
    const ColumnDef& d = model_->column(c);
    int chars = d.width > 0 ? d.width : d.picture.width();
    if (chars <= 0) chars = 10;
    int px = digit * std::min(chars, 60) + 14;
    if (d.icon) px += 20;
    px = std::max(px, fm.horizontalAdvance(d.heading) + 14);
    view_->setColumnWidth(c, px);
  }
}

void Browse::setHeadingSortEnabled(bool on) {
  headingSortEnabled_ = on;
  header_->setSectionsClickable(on);
  if (!on && model_->headingSorted()) setHeadingSort({});
}

void Browse::headingClicked(int column, Qt::KeyboardModifiers modifiers) {
  if (!headingSortEnabled_ || column < 0 || column >= model_->columns()) return;
  std::vector<SortColumn> sort = headingSortAfterClick(model_->headingSort(), column, modifiers);
  setHeadingSort(std::move(sort));
}

void Browse::setHeadingSort(std::vector<SortColumn> sort) {
  search_.clear();
  const std::int64_t rid = currentRow() >= 0 ? model_->row(currentRow()).record.rid : 0;
  model_->setHeadingSort(std::move(sort));
  header_->viewport()->update();
  if (!isOpen()) return;
  WaitCursor wait;
  {
    BrowseView::Hold hold(*view_);
    // The highlighted row stays highlighted in the new order.
    const int row = currentRow();
    int now = row >= 0 ? model_->reload(row) : -1;
    if (now < 0) {
      model_->first();
      now = model_->rows() ? 0 : -1;
    }
    if (now >= 0) model_->fetchBefore();  // rows above it too, in the key's order
    view_->doItemsLayout();
    const int at = rid != 0 ? model_->indexOf(rid) : -1;
    if (at >= 0)
      setCurrentRow(at);
    else if (model_->rows())
      setCurrentRow(0);
    view_->scrollTo(view_->currentIndex());
  }
  view_->ensureRows();
}

void Browse::restoreHeadingSort() {
  if (!headingSortEnabled_) return;
  if (auto sort = keptHeadingSort(procedure(), "SortHeader", model_->columns()))
    model_->setHeadingSort(std::move(*sort));
}

void Browse::restoreListFormat() {
  const std::string f = readSetting(procedure(), "ListFormat");
  if (f.empty()) return;
  const QStringList parts = QString::fromStdString(f).split(QLatin1Char(','));
  if (parts.size() != model_->columns()) return;
  for (int c = 0; c < parts.size(); ++c) {
    bool ok = false;
    const int w = parts[c].toInt(&ok);
    if (ok && w > 0 && w < 4000) view_->setColumnWidth(c, w);
  }
}

void Browse::saveListFormat() {
  QStringList parts;
  for (int c = 0; c < model_->columns(); ++c) parts << QString::number(view_->columnWidth(c));
  writeSetting(procedure(), "ListFormat", parts.join(QLatin1Char(',')).toStdString());
}

}  // namespace kvr::ui
