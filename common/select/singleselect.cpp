#include "common/select/singleselect.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

#include "common/codes.h"
#include "common/errorhandler.h"
#include "common/tableuse.h"
#include "core/text.h"
#include "table/fieldio.h"
#include "tables/GDSCDE01.h"
#include "tables/GDSCDE02.h"
#include "tables/GDSCDE99.h"
#include "ui/qtext.h"

namespace kvr::common {

using ui::FieldRef;
using ui::Locator;
using ui::RowView;

// ---- the selection list -------------------------------------------------------------

namespace {

// What the list holds while a tab's further order shows: every row of its
// scope.
constexpr int kAllRows = 1 << 20;

// A value of a row for ordering and locating: a field of the primary or of a
// joined record (buffer null when the join found nothing), or the text shown.
struct Cell {
  const FieldDef* field = nullptr;
  const void* buffer = nullptr;
  int element = 0;
  QString shown;

  bool text() const { return !field || fieldio::isText(*field); }
  // A number that typed digits compare with (not a date or a time).
  bool number() const { return !text() && buffer && field->type != FieldType::Date && field->type != FieldType::Time; }
  // The text compared: the field's (a number's digits), else the text shown.
  QString value() const {
    if (!field || !buffer || field->type == FieldType::Date || field->type == FieldType::Time) return shown;
    return ui::toQ(fieldio::toText(*field, buffer, element));
  }
};

int sign(double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

}  // namespace

// The rows in the further order of the tab showing.
class SingleSelectList::TabOrder : public QSortFilterProxyModel {
 public:
  TabOrder(ui::BrowseModel& rows, QObject* parent) : QSortFilterProxyModel(parent), rows_(rows) {
    setSourceModel(&rows);
  }

  void setOrder(std::vector<ui::SortColumn> order) {
    order_ = std::move(order);
    if (order_.empty())
      sort(-1);
    else if (sortColumn() != 0)
      sort(0, Qt::AscendingOrder);
    else
      invalidate();
  }
  bool ordered() const { return !order_.empty(); }

  int sourceRow(int row) const {
    return row >= 0 && row < rowCount() ? mapToSource(index(row, 0)).row() : -1;
  }

  // The row's value in a column (field -1) or in a field of the primary.
  Cell cell(int row, int column, int field = -1) const {
    const ui::BrowseRow& r = rows_.row(row);
    Cell c;
    if (field >= 0) {
      c.field = &rows_.primary().baseTable().fields[field];
      c.buffer = r.record.buffer.data();
      return c;
    }
    const ui::ColumnDef& d = rows_.column(column);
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
      const int at = number ? sign(fieldio::toNumber(*c.field, c.buffer, c.element) - typed)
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
    for (const ui::SortColumn& s : order_) {
      const int c = compare(cell(a.row(), s.column), cell(b.row(), s.column));
      if (c != 0) return s.descending ? c > 0 : c < 0;
    }
    return false;
  }

 private:
  static int compare(const Cell& a, const Cell& b) {
    if (a.text()) return QString::compare(a.value(), b.value(), Qt::CaseInsensitive);
    if (!a.buffer || !b.buffer) return a.buffer == b.buffer ? 0 : a.buffer ? 1 : -1;
    return sign(fieldio::toNumber(*a.field, a.buffer, a.element) - fieldio::toNumber(*b.field, b.buffer, b.element));
  }

  ui::BrowseModel& rows_;
  std::vector<ui::SortColumn> order_;
};

SingleSelectList::SingleSelectList(Context& ctx, std::string procedure, const TableDef& primary)
    : SelectList(ctx, std::move(procedure), primary) {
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
  connect(this, &ui::Browse::currentRowChanged, this, [this](int row) { followList(row); });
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

SingleSelectList::~SingleSelectList() = default;

QTableView& SingleSelectList::shownList() {
  if (sortedShown()) return *sorted_;
  return list();
}

bool SingleSelectList::sortedShown() const { return !sorted_->isHidden(); }

void SingleSelectList::setTabOrder(int tab, std::vector<ui::SortColumn> order) { tabOrders_[tab] = std::move(order); }

void SingleSelectList::focusList() { shownList().setFocus(); }

void SingleSelectList::opened() {
  // Watches the keys typed into the list after any locator of the window's
  // own (see eventFilter).
  if (!watching_) list().installEventFilter(this);
  watching_ = true;
  SelectList::opened();
}

bool SingleSelectList::closing(int response) {
  if (sortedShown())
    for (int c = 0; c < model().columns(); ++c) list().setColumnWidth(c, sorted_->columnWidth(c));
  return SelectList::closing(response);
}

void SingleSelectList::tabChanged(int tab) {
  const auto it = tabOrders_.find(tab);
  order_->setOrder(it != tabOrders_.end() ? it->second : std::vector<ui::SortColumn>{});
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

void SingleSelectList::showTabOrder() {
  search_.clear();
  const bool show = order_->ordered() && !model().headingSorted();
  if (show == sortedShown()) return;
  if (show) {
    const ui::Browse::Tab& t = tab(currentTab());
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

int SingleSelectList::shownRow(int row) const {
  if (row < 0 || row >= order_->sourceModel()->rowCount()) return -1;
  return order_->mapFromSource(order_->sourceModel()->index(row, 0)).row();
}

void SingleSelectList::followList(int row) {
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

bool SingleSelectList::eventFilter(QObject* watched, QEvent* e) {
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
  if (watched != sorted_ || e->type() != QEvent::KeyPress) return SelectList::eventFilter(watched, e);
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

void SingleSelectList::typed(QKeyEvent* e) {
  const ui::Browse::Tab& t = tab(currentTab());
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

namespace {

// The remarks box under a list: the memo of the highlighted row, never
// written to the table.
QPlainTextEdit* addRemarks(ui::Browse& w, const QString& tip) {
  auto* label = new QLabel(QStringLiteral("Remarks .:"), &w);
  auto* box = new QPlainTextEdit(&w);
  box->setReadOnly(true);
  box->setToolTip(tip);
  box->setFocusPolicy(Qt::NoFocus);
  box->setFixedHeight(box->fontMetrics().lineSpacing() * 4 + 12);
  label->setBuddy(box);
  w.footer()->addWidget(label);
  w.footer()->addWidget(box);
  return box;
}

// Puts the highlighted row into the record buffers of the list's tables and
// shows the remarks memo of `table` from them.
void showRemarks(ui::Browse& w, QPlainTextEdit* box, const TableDef& table, int row) {
  QString text;
  if (row >= 0 && row < w.model().rows() && w.isOpen()) {
    w.model().loadRow(row, w.context());
    text = ui::toQ(w.context().file(table).memo(0));
  }
  if (box->toPlainText() != text) box->setPlainText(text);
}

}  // namespace

// ---- breeds ------------------------------------------------------------------

SelBreedCodeWindow::SelBreedCodeWindow(Context& ctx) : SingleSelectList(ctx, "SelBreedCode", db::GDATA01A::def()) {
  using T = db::GDATA01A;
  setWindowTitle("Select a Breed Code record");
  addTab("Breed Code", T::BRDCODEK, Locator::Incremental, T::F_BRDCODE);
  addTab("Breed Name", T::BREEDNAMEK, Locator::Incremental, T::F_BREEDNAME);
  addTab("Specie", T::SPECIECODEK, Locator::Incremental, T::F_SPECIECODE);
  group("Breed Code");
  addColumn("SA", T::F_BRDCODE, "@s3");
  const int icar = addColumn("ICAR", T::F_ICARBRDCODE, "@s3");
  group("");
  addColumn("Breed Name", T::F_BREEDNAME, "@s50");
  group("Specie");
  const int specie = addColumn("Code", T::F_SPECIECODE, "@s3");
  group("");
  // The breeds of a species in the order of their ICAR codes.
  setTabOrder(2, {{specie, false}, {icar, false}});
}

SelICARBreedCodeWindow::SelICARBreedCodeWindow(Context& ctx)
    : SingleSelectList(ctx, "SelICARBreedCode", db::GDATA01A::def()) {
  using T = db::GDATA01A;
  setWindowTitle("Select an ICAR Breed Code record");
  addTab("Breed Code", T::ICARBRDCODEK, Locator::Incremental, T::F_ICARBRDCODE);
  addTab("Breed Name", T::BREEDNAMEK, Locator::Incremental, T::F_BREEDNAME);
  group("Breed Code");
  addColumn("ICAR", T::F_ICARBRDCODE, "@s3");
  addColumn("SA", T::F_BRDCODE, "@s3");
  group("");
  addColumn("Breed Name", T::F_BREEDNAME, "@s50");
  group("Specie");
  addColumn("Code", T::F_SPECIECODE, "@s3");
  group("");
}

// ---- system and user codes ----------------------------------------------------------

SelSystemCodeWindow::SelSystemCodeWindow(Context& ctx, std::string_view category, std::string_view breed)
    : SingleSelectList(ctx, "SelSystemCode", db::GDATA02A::def()), category_(rtrim(category)) {
  using T = db::GDATA02A;
  std::string title = GETSYSTEMCODECATDESCRIPTION(category_);
  if (title.size() > 50) title.resize(50);
  setWindowTitle(ui::toQ(rtrim(title)));
  // The scope is a filter, so that the locator, which works on the category
  // (the first field of both keys), searches as it always did.
  setFilter([category = category_, breed = rtrim(breed)](const RowView& v) {
    const auto& r = v.rec<T>();
    return r.CATEGORY == category && r.BRDCODE == breed;
  });
  addTab("Code", T::CATEGORYBREEDSYSCODEK, Locator::Incremental, T::F_CATEGORY);
  addTab("Description", T::CATEGORYBREEDSCDESCRIPK, Locator::Incremental, T::F_CATEGORY);
  group("System Defined Code");
  addColumn("Code", T::F_SYSCODE, "@s3");
  addColumn("Description", T::F_SCDESCRIP, "@s68");
  group("");
}

std::string userCodeListTitle(std::string_view category) {
  static const std::array<std::pair<const char*, const char*>, 20> titles{{
      {"ATT", "Select a User Attention Code"},
      {"BLK", "Select a Animal Black Mark Code"},
      {"CIR", "Select a Mortality Reason - Circulatory System"},
      {"CLS", "Select an Ovary - Corpus Luteam Status Code"},
      {"DIG", "Select a Mortality Reason - Digestive System"},
      {"EAE", "Select a Mortality Reason - Eye and Ear"},
      {"END", "Select a Mortality Reason - Endocrine System"},
      {"FOL", "Select an Ovary - Follicle Status Code"},
      {"GEN", "Select a Mortality Reason - Generalized Conditions"},
      {"IMM", "Select a Mortality Reason - Immune System"},
      {"ITG", "Select a Mortality Reason - Integumentary System"},
      {"MET", "Select a Mortality Reason - Metabolic Disorders"},
      {"MUS", "Select a Mortality Reason - Musculoskeletal System"},
      {"NER", "Select a Mortality Reason - Nervous System"},
      {"OVA", "Select an Ovary Status Code"},
      {"REP", "Select a Mortality Reason - Reproductive System"},
      {"RES", "Select a Mortality Reason - Respiratory System"},
      {"URN", "Select a Mortality Reason - Urinary System"},
      {"UTS", "Select an Uterus Status Code"},
      {"WIA", "Select a Where-is-Animal Code"},
  }};
  for (const auto& [code, title] : titles)
    if (sameText(category, code)) return title;
  return "Unknown User Code Category: " + rtrim(category);
}

SelUserCodeWindow::SelUserCodeWindow(Context& ctx, std::string_view category)
    : SingleSelectList(ctx, "SelUserCode", db::GUSER01A::def()) {
  using T = db::GUSER01A;
  setWindowTitle(ui::toQ(userCodeListTitle(category)));
  setFilter([category = rtrim(category)](const RowView& v) { return v.rec<T>().CATEGORY == category; });
  // Both tabs show the codes in code order.
  addTab("Code", T::CATEGORYUSERCODEK, Locator::Incremental, T::F_CATEGORY);
  addTab("Description", T::CATEGORYUSERCODEK, Locator::Incremental, T::F_CATEGORY);
  group("User Defined Code");
  addColumn("Code", T::F_USERCODE, "@s3");
  addColumn("Description", T::F_UCDESCRIP, "@s68");
  group("");
}

// ---- body parts ------------------------------------------------------------------

SelBodyPartWindow::SelBodyPartWindow(Context& ctx) : SingleSelectList(ctx, "SelBodyPart", db::GDATA05A::def()) {
  using T = db::GDATA05A;
  setWindowTitle("Browse the Body Part records");
  addTab("&Body Part", -1);
  addTab("Body Part &Description", -1);
  addColumn("Body Part", T::F_PRTWIDTH, "@s16");
  addColumn("Body Part Description", T::F_UDRWIDTH, "@s68");
}

// ---- groups ---------------------------------------------------------------------

SelProductionGroupWindow::SelProductionGroupWindow(Context& ctx)
    : SingleSelectList(ctx, "SelProductionGroup", db::HDATA06A::def()) {
  using T = db::HDATA06A;
  setWindowTitle("Select a Production Group record");
  addTab("Group Code", T::GROUPCODEK, Locator::Incremental, T::F_GROUPCODE);
  addTab("Production Group Description", T::GROUPDESCK, Locator::Incremental, T::F_GROUPDESC);
  addColumn("Grp Code", T::F_GROUPCODE, "@s8");
  addColumn("M/D", T::F_MILKINGS, "@n1");
  addColumn("Production Group Description", T::F_GROUPDESC, "@s68");
}

SelFeedingGroupWindow::SelFeedingGroupWindow(Context& ctx)
    : SingleSelectList(ctx, "SelFeedingGroup", db::HDATA07A::def()) {
  using T = db::HDATA07A;
  setWindowTitle("Select a Feeding Group record");
  addTab("Group Code", T::GROUPCODEK, Locator::Incremental, T::F_GROUPCODE);
  addTab("Feeding Group Description", T::GROUPDESCK, Locator::Incremental, T::F_GROUPDESC);
  addColumn("Grp Code", T::F_GROUPCODE, "@s8");
  addColumn("Feeding Group Description", T::F_GROUPDESC, "@s68");
}

// ---- semen agents ------------------------------------------------------------------

SelSemenSupplierAgentWindow::SelSemenSupplierAgentWindow(Context& ctx)
    : SingleSelectList(ctx, "SelSemenSupplierAgent", db::GUSER03A::def()) {
  using T = db::GUSER03A;
  setWindowTitle("Select a Semen Supplier/Agent");
  addTab("Tab 1", T::SEMAGENTK, Locator::Incremental, T::F_SEMAGENT);
  addColumn("Agent", T::F_SEMAGENT, "@s6");
  addColumn("Company Name", T::F_COMPNAME, "@s45");
  addColumn("Contact Person", T::F_CONTACTPER, "@s45");
  addColumn("Tel Number", T::F_TELNUMBER, "@s20");
  addColumn("Cell Number", T::F_CELLNUMBER, "@s20");
}

// ---- health activities -------------------------------------------------------------

SelHealthActivityWindow::SelHealthActivityWindow(Context& ctx, std::string_view category)
    : SingleSelectList(ctx, "SelHealthActivity", db::GUSER02A::def()), category_(category.substr(0, 3)) {
  using T = db::GUSER02A;
  setWindowTitle("Select an Animal Health Activity");
  join(db::GDSCDE01::def(), db::GDSCDE01::SCNUMBERK, byField(T::F_AHACODE, db::GDSCDE01::F_SCNUMBER));
  join(db::GDSCDE02::def(), db::GDSCDE02::SCNUMBERK, byField(T::F_TREATGROUP, db::GDSCDE02::F_SCNUMBER));
  setFilter([this](const RowView& v) { return v.rec<T>().AHACODE == ahaCode_; });
  // Within the one category the list shows, the category code is the same on
  // every row: the order by category code, then activity code, is the
  // activity-code order of the category's key.
  addTab("Category", T::AHACODEACTCODEK);
  addTab("Activity Code", T::ACTCODEK, Locator::Incremental, T::F_ACTCODE);
  addTab("Activity Description", T::ACTDESCK, Locator::Incremental, T::F_ACTDESC);
  addColumn("Category", FieldRef{&db::GDSCDE01::def(), db::GDSCDE01::F_SYSCODE, 0}, "@s3");
  addColumn("Act Code", T::F_ACTCODE, "@s6");
  addColumn("Activity Description", T::F_ACTDESC, "@s68");
  addColumn("Treatment Group", FieldRef{&db::GDSCDE02::def(), db::GDSCDE02::F_SCDESCRIP, 0}, "@s68");
  addColumn("RS", T::F_SPECIES, "@n1");
  addColumn("RA", T::F_REPUNITS, "@s1");
  addColumn("Rp Int", T::F_REPINTER, "@n6");
  addColumn("No Rep", T::F_NOREPEATS, "@n6");
  remarks_ = addRemarks(*this, "Any remarks related to the activity");
}

bool SelHealthActivityWindow::opening() {
  // The category's internal number, which the list's filter compares with.
  Use<db::GDSCDE99> codes(context());
  codes.rec().CATEGORY = "AHAC";
  codes.rec().BRDCODE = "000";
  codes.rec().SYSCODE = category_;
  if (codes->tryFetch(db::GDSCDE99::CATEGORYBREEDSYSCODEK) == Level::Benign) {
    ahaCode_ = codes.rec().SCNUMBER;
  } else {
    const int code = codes->errorCode() ? codes->errorCode() : errc::RecordNotFound;
    const std::string table = codes->displayName(), text = codes->errorText();
    haltGuard([&] {
      GLOBALERRORHANDLER(context(), "SelHealthActivity", 1, 1, code, table, text,
                         "Unable to Read Animal Health Category record");
    });
    return false;
  }
  return SingleSelectList::opening();
}

void SelHealthActivityWindow::rowChanged(int row) {
  showRemarks(*this, remarks_, db::GUSER02A::def(), row);
  focusList();
}

// ---- dispensary items ------------------------------------------------------------

SelDispensaryItemWindow::SelDispensaryItemWindow(Context& ctx)
    : SingleSelectList(ctx, "SelDispensaryItem", db::GUSER02B::def()) {
  using T = db::GUSER02B;
  setWindowTitle("Select a Dispensary Item");
  addTab("Dispe&nsary Item", T::DPENCODEK, Locator::Incremental, T::F_DPENCODE);
  addTab("Ite&m Description", T::DPENDESCK, Locator::Incremental, T::F_DPENDESC);
  group("Item");
  addColumn("Code", T::F_DPENCODE, "@s6");
  group("Dispensary Item");
  addColumn("Description", T::F_DPENDESC, "@s68");
  group("Stock");
  addColumn("Units", T::F_DPENUNITS, "@n-10.1");
  group("Deafult");
  addColumn("Dosage", T::F_DOSAGE, "@n8.1");
  group("Withdrawal");
  addColumn("Milk", T::F_MLKWDRAW, "@n6");
  addColumn("C", T::F_MLKWCATEG, "@s1");
  addColumn("R", T::F_MLKWREGION, "@s1");
  addColumn("Meat", T::F_MEATWDRAW, "@n6");
  group("Follow-Up Treatments");
  addColumn("RU", T::F_REPUNITS, "@s1");
  addColumn("Rp Int", T::F_REPINTER, "@n6");
  addColumn("No Rep", T::F_NOREPEATS, "@n6");
  group("");
  remarks_ = addRemarks(*this, "Any remarks related to the dispensary item");
}

void SelDispensaryItemWindow::rowChanged(int row) {
  showRemarks(*this, remarks_, db::GUSER02B::def(), row);
  focusList();
}

// ---- buyers and sellers ------------------------------------------------------------

SelBuyerWindow::SelBuyerWindow(Context& ctx) : SingleSelectList(ctx, "SelBuyer", db::GUSER04A::def()) {
  using T = db::GUSER04A;
  setWindowTitle("Browse the Buyer records");
  addTab("&Code", T::BUYERCODEK, Locator::Incremental, T::F_BUYERCODE);
  addTab("&Name", T::BUYERNAMEK, Locator::Incremental, T::F_BUYERNAME);
  group("Buyer");
  addColumn("Code", T::F_BUYERCODE, "@s6");
  addColumn("Name", T::F_BUYERNAME, "@s40");
  group("");
  addColumn("Tel Number", T::F_TELNUMBER, "@s20");
}

SelSellerWindow::SelSellerWindow(Context& ctx) : SingleSelectList(ctx, "SelSeller", db::GUSER05A::def()) {
  using T = db::GUSER05A;
  setWindowTitle("Browse the Seller records");
  addTab("&Code", T::SELLERCODEK, Locator::Incremental, T::F_SELLERCODE);
  addTab("&Name", T::SELLERNAMEK, Locator::Incremental, T::F_SELLERNAME);
  group("Seller");
  addColumn("Code", T::F_SELLERCODE, "@s6");
  addColumn("Name", T::F_SELLERNAME, "@s30");
  group("");
  addColumn("Tel Number", T::F_TELNUMBER, "@s20");
}

// ---- accessory equipment ------------------------------------------------------------

SelAccessaryEquipmentWindow::SelAccessaryEquipmentWindow(Context& ctx, std::string_view sendGroup)
    : SingleSelectList(ctx, "SelAccessaryEquipment", db::GDATA06A::def()) {
  using T = db::GDATA06A;
  setWindowTitle("Select External Accessary Equipment");
  setHeadingSortEnabled(false);
  setFilter([group = rtrim(sendGroup)](const RowView& v) { return v.rec<T>().SENDGROUP == group; });
  addTab("Tab 1", T::SENDNAMEVERK, Locator::Step, T::F_SENDNAME);
  addColumn("Equipment Name", T::F_SENDNAME, "@s24");
  addColumn("Version", T::F_SENDVER, "@s8");
}

// ---- feeding -------------------------------------------------------------------------

SelFeedingRationWindow::SelFeedingRationWindow(Context& ctx)
    : SingleSelectList(ctx, "SelFeedingRation", db::GUSER17A::def()) {
  using T = db::GUSER17A;
  setWindowTitle("Select a Feeding Ration record");
  addTab("Code", T::FRATIDENK, Locator::Incremental, T::F_FRATIDEN);
  addTab("Description", T::FRATDESCK, Locator::Incremental, T::F_FRATDESC);
  group("Feeding Ration");
  addColumn("Code", T::F_FRATIDEN, "@s6");
  addColumn("Description", T::F_FRATDESC, "@s68");
  group("");
}

SelFeedingMaterialSupplierWindow::SelFeedingMaterialSupplierWindow(Context& ctx)
    : SingleSelectList(ctx, "SelFeedingMaterialSupplier", db::GUSER15A::def()) {
  using T = db::GUSER15A;
  setWindowTitle("Select a Feeding Material Supplier...");
  addTab("Tab 1", T::SUPCODEK, Locator::Incremental, T::F_SUPCODE);
  group("Supplier");
  addColumn("Code", T::F_SUPCODE, "@s6");
  group("");
  addColumn("Company Name", T::F_SUPCOMP, "@s45");
  addColumn("Contact Person", T::F_SUPCONT, "@s45");
  addColumn("Tel Number", T::F_TELNUMBER, "@s20");
  addColumn("Cell Number", T::F_CELLNUMBER, "@s20");
}

SelFeedingMaterialWindow::SelFeedingMaterialWindow(Context& ctx)
    : SingleSelectList(ctx, "SelFeedingMaterial", db::GUSER16A::def()) {
  using T = db::GUSER16A;
  setWindowTitle("Select a Feeding Material record");
  addTab("Code", T::MATCODEK, Locator::Incremental, T::F_MATCODE);
  addTab("Description", T::MATDESCK, Locator::Incremental, T::F_MATDESC);
  group("Feeding Material");
  addColumn("Code", T::F_MATCODE, "@s8");
  addColumn("Description", T::F_MATDESC, "@s68");
  group("Available");
  addColumn("Tonnage", T::F_TONNAGE, "@n-15.4");
  group("");
}

SelFeedingMaterialBuyerWindow::SelFeedingMaterialBuyerWindow(Context& ctx)
    : SingleSelectList(ctx, "SelFeedingMaterialBuyer", db::GUSER15B::def()) {
  using T = db::GUSER15B;
  setWindowTitle("Select a Feeding Material Buyer...");
  addTab("Tab 1", T::BUYCODEK, Locator::Incremental, T::F_BUYCODE);
  group("Buyer");
  addColumn("Code", T::F_BUYCODE, "@s6");
  group("");
  addColumn("Company Name", T::F_BUYCOMP, "@s45");
  addColumn("Contact Person", T::F_BUYCONT, "@s45");
  addColumn("Tel Number", T::F_TELNUMBER, "@s20");
  addColumn("Cell Number", T::F_CELLNUMBER, "@s20");
}

// ---- the calls -------------------------------------------------------------------------

std::optional<db::GDATA01A::Record> SelBreedCode(Context& ctx) {
  return selectRecord<db::GDATA01A, SelBreedCodeWindow>(ctx);
}

std::optional<db::GDATA02A::Record> SelSystemCode(Context& ctx, std::string_view category, std::string_view breed) {
  return selectRecord<db::GDATA02A, SelSystemCodeWindow>(ctx, category, breed);
}

std::optional<db::GDATA05A::Record> SelBodyPart(Context& ctx) {
  return selectRecord<db::GDATA05A, SelBodyPartWindow>(ctx);
}

std::optional<db::GUSER01A::Record> SelUserCode(Context& ctx, std::string_view category) {
  return selectRecord<db::GUSER01A, SelUserCodeWindow>(ctx, category);
}

std::optional<db::HDATA06A::Record> SelProductionGroup(Context& ctx) {
  return selectRecord<db::HDATA06A, SelProductionGroupWindow>(ctx);
}

std::optional<db::HDATA07A::Record> SelFeedingGroup(Context& ctx) {
  return selectRecord<db::HDATA07A, SelFeedingGroupWindow>(ctx);
}

std::optional<db::GUSER03A::Record> SelSemenSupplierAgent(Context& ctx) {
  return selectRecord<db::GUSER03A, SelSemenSupplierAgentWindow>(ctx);
}

std::optional<db::GUSER02A::Record> SelHealthActivity(Context& ctx, std::string_view category) {
  return selectRecord<db::GUSER02A, SelHealthActivityWindow>(ctx, category);
}

std::optional<db::GUSER02B::Record> SelDispensaryItem(Context& ctx) {
  return selectRecord<db::GUSER02B, SelDispensaryItemWindow>(ctx);
}

std::optional<db::GUSER04A::Record> SelBuyer(Context& ctx) {
  return selectRecord<db::GUSER04A, SelBuyerWindow>(ctx);
}

std::optional<db::GUSER05A::Record> SelSeller(Context& ctx) {
  return selectRecord<db::GUSER05A, SelSellerWindow>(ctx);
}

std::optional<db::GDATA06A::Record> SelAccessaryEquipment(Context& ctx, std::string_view sendGroup) {
  return selectRecord<db::GDATA06A, SelAccessaryEquipmentWindow>(ctx, sendGroup);
}

std::optional<db::GDATA01A::Record> SelICARBreedCode(Context& ctx) {
  return selectRecord<db::GDATA01A, SelICARBreedCodeWindow>(ctx);
}

std::optional<db::GUSER17A::Record> SelFeedingRation(Context& ctx) {
  return selectRecord<db::GUSER17A, SelFeedingRationWindow>(ctx);
}

std::optional<db::GUSER15A::Record> SelFeedingMaterialSupplier(Context& ctx) {
  return selectRecord<db::GUSER15A, SelFeedingMaterialSupplierWindow>(ctx);
}

std::optional<db::GUSER16A::Record> SelFeedingMaterial(Context& ctx) {
  return selectRecord<db::GUSER16A, SelFeedingMaterialWindow>(ctx);
}

std::optional<db::GUSER15B::Record> SelFeedingMaterialBuyer(Context& ctx) {
  return selectRecord<db::GUSER15B, SelFeedingMaterialBuyerWindow>(ctx);
}

}  // namespace kvr::common
