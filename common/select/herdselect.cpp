#include "common/select/herdselect.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/errorhandler.h"
#include "common/tableuse.h"
#include "core/picture.h"
#include "core/text.h"
#include "table/fieldio.h"
#include "tables/ADATA01A.h"
#include "tables/ADCSS01A.h"
#include "tables/ADMAST01.h"
#include "tables/ADMAST99.h"
#include "tables/GDATA01A.h"
#include "tables/GDSCDE01.h"
#include "tables/GDSCDE02.h"
#include "tables/GUHOPR01.h"
#include "tables/GUHOPR02.h"
#include "tables/GUHOPR03.h"
#include "tables/GUSER03A.h"
#include "tables/GUSER06B.h"
#include "ui/qtext.h"
#include "ui/settings.h"

namespace kvr::common {

using ui::FieldRef;
using ui::Locator;
using ui::RowView;

namespace {

std::int64_t integerOf(const TableDef& t, int field, const FileManager::Saved& row) {
  if (row.buffer.empty()) return 0;
  return fieldio::toInteger(t.baseTable().fields[field], row.buffer.data());
}

}  // namespace

// ---- two linked lists -------------------------------------------------------------

LinkedSelectList::LinkedSelectList(Context& ctx, std::string procedure, const TableDef& primary, const TableDef& detail,
                                   const QString& detailTab)
    : ui::SelectList(ctx, std::move(procedure), primary) {
  detailTabs_ = new QTabWidget(this);
  detail_ = new DetailList(ctx, detail);
  auto* page = new QWidget;
  auto* l = new QVBoxLayout(page);
  l->setContentsMargins(6, 6, 6, 6);
  l->addWidget(detail_);
  detailTabs_->addTab(page, detailTab);
  footer()->addWidget(detailTabs_);
}

void LinkedSelectList::useHeadingSorts(int orderColumn) {
  detailOrder_ = orderColumn;
  if (orderColumn >= 0) detail_->sortByColumn(orderColumn);
  if (detailSorts_) return;
  detailSorts_ = true;
  QHeaderView* h = detail_->horizontalHeader();
  h->setSectionsClickable(true);
  connect(h, &QHeaderView::sectionClicked, this,
          [this](int column) { detailHeadingClicked(column, QGuiApplication::keyboardModifiers()); });
  detail_->installEventFilter(this);
  detail_->viewport()->installEventFilter(this);
}

void LinkedSelectList::setDetailLocator(ui::Locator kind, int field) {
  detailLocator_ = kind;
  detailField_ = field;
}

int LinkedSelectList::detailSourceRow(int row) const {
  if (row < 0) return -1;
  auto* order = qobject_cast<QSortFilterProxyModel*>(detail_->model());
  return order ? order->mapToSource(order->index(row, 0)).row() : row;
}

void LinkedSelectList::detailHeadingClicked(int column, Qt::KeyboardModifiers modifiers) {
  const ui::BrowseModel& m = detail_->browseModel();
  if (column < 0 || column >= m.columns()) return;
  std::vector<ui::SortColumn> sort = ui::headingSortAfterClick(m.headingSort(), column, modifiers);
  setDetailHeadingSort(std::move(sort));
}

void LinkedSelectList::applyDetailSort(std::vector<ui::SortColumn> sort) {
  ui::BrowseModel& m = detail_->browseModel();
  m.setHeadingSort(std::move(sort));
  // The list's own order after its key gives way to a heading sort.
  if (auto* order = qobject_cast<QSortFilterProxyModel*>(detail_->model()))
    order->sort(m.headingSorted() ? -1 : detailOrder_);
  detailSearch_.clear();
  detail_->horizontalHeader()->viewport()->update();
}

void LinkedSelectList::setDetailHeadingSort(std::vector<ui::SortColumn> sort) {
  const ui::BrowseModel& m = detail_->browseModel();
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
  if (!ui::SelectList::opening()) return false;
  if (!detail_->open()) {
    ui::SelectList::closing(ui::RequestCancelled);
    return false;
  }
  return true;
}

void LinkedSelectList::opened() {
  if (detailSorts_) {
    // The kept sort of the second list, before its rows are first read.
    std::vector<ui::SortColumn> sort;
    const QStringList parts = ui::toQ(ui::readSetting(procedure(), "SortHeader2")).split(',', Qt::SkipEmptyParts);
    for (const QString& p : parts) {
      bool ok = false;
      const int c = p.left(p.size() - 1).toInt(&ok);
      if (!ok || !(p.endsWith('A') || p.endsWith('D'))) {
        sort.clear();
        break;
      }
      sort.push_back({c, p.endsWith('D')});
    }
    applyDetailSort(std::move(sort));
  }
  ui::SelectList::opened();
}

bool LinkedSelectList::closing(int response) {
  if (response == ui::RequestCompleted) detail_->loadCurrent();
  if (detailSorts_) {
    QStringList parts;
    for (const ui::SortColumn& c : detailHeadingSort())
      parts << QString::number(c.column) + (c.descending ? QLatin1Char('D') : QLatin1Char('A'));
    ui::writeSetting(procedure(), "SortHeader2", ui::fromQ(parts.join(',')));
  }
  const bool ok = ui::SelectList::closing(response);
  detail_->close();
  return ok;
}

void LinkedSelectList::rowChanged(int row) {
  link_ = row >= 0 && row < model().rows() ? linkOf(model().row(row).record) : 0;
  detailSearch_.clear();
  detail_->reload();
  if (refocus_) focusList();
}

bool LinkedSelectList::eventFilter(QObject* watched, QEvent* e) {
  if (detailSorts_ && watched == detail_->viewport() && e->type() == QEvent::MouseButtonPress) detailSearch_.clear();
  if (!detailSorts_ || watched != detail_ || e->type() != QEvent::KeyPress)
    return ui::SelectList::eventFilter(watched, e);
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
  if (!detail_->browseModel().headingSorted() && detailField_ < 0) return false;
  detailTyped(k);
  return true;
}

void LinkedSelectList::detailTyped(QKeyEvent* e) {
  if (detailLocator_ == ui::Locator::None) return;
  const ui::BrowseModel& m = detail_->browseModel();
  const bool back = e->key() == Qt::Key_Backspace;
  int row = -1;
  if (detailLocator_ == ui::Locator::Step) {
    if (back || e->text().isEmpty()) return;
    const QChar c = e->text().at(0).toUpper();
    if (m.headingSorted()) {
      row = m.stepText(c, detail_->currentRow());
    } else {
      // Steps on the field, round to the top.
      const FieldDef& f = m.primary().baseTable().fields[detailField_];
      const int n = detail_->rows(), from = std::max(detail_->currentRow(), -1);
      for (int k = 1; k <= n && row < 0; ++k) {
        const int r = (from + k) % n;
        const std::string v = rtrim(fieldio::toText(f, m.row(detailSourceRow(r)).record.buffer.data()));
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

SelHerdWindow::SelHerdWindow(Context& ctx)
    : LinkedSelectList(ctx, "SelHerd", db::HDATA01A::def(), db::HDATA01B::def(), "Tab 2") {
  using H = db::HDATA01A;
  using B = db::HDATA01B;
  setWindowTitle("Select Herd/Breed record");
  selectButton()->setToolTip("Select the Highlighted Herd/Breeder record");
  addTab("Tab 1", H::HRDNUMBK, Locator::Incremental, H::F_HRDNUMB);
  addColumn("Hrd No", H::F_HRDNUMB, "@n6");
  addColumn("Herd Name", H::F_HERDNAME, "@s40");

  useHeadingSorts();
  DetailList& d = detail();
  d.join(db::GDATA01A::def(), db::GDATA01A::BRDCODEK, ui::byField(B::F_BRDCODE, db::GDATA01A::F_BRDCODE));
  d.setOrder(B::HRDNUMBBRDCODEK, 1, [this](FileManager& f) { f.setFieldText(B::F_HRDNUMB, std::to_string(link())); });
  d.setLocatorColumn(d.addColumn("Brd", B::F_BRDCODE, "@s3"));
  d.addColumn("Breed Name", FieldRef{&db::GDATA01A::def(), db::GDATA01A::F_BREEDNAME, 0}, "@s50");
  d.addColumn("RS", B::F_REGSTATUS, "@s1");
}

std::int64_t SelHerdWindow::linkOf(const FileManager::Saved& row) const {
  return integerOf(db::HDATA01A::def(), db::HDATA01A::F_HRDNUMB, row);
}

SelHerdOperatorWindow::SelHerdOperatorWindow(Context& ctx)
    : LinkedSelectList(ctx, "SelHerdOperator", db::GUSER06A::def(), db::GUSER06B::def(), "Tab 2") {
  using O = db::GUSER06A;
  using R = db::GUSER06B;
  setWindowTitle("Select a Herd Operator record");
  refocus_ = true;
  addTab("&Opr Iden", O::HOPRIDENK, Locator::Incremental, O::F_HOPRIDEN);
  addTab("Operator &Name", O::HOPRNAMEK, Locator::Incremental, O::F_HOPRNAME);
  addColumn("Opr Iden", O::F_HOPRIDEN, "@s6");
  addColumn("Herd Oprerator Name", O::F_HOPRNAME, "@s30");

  DetailList& d = detail();
  d.join(db::GDSCDE01::def(), db::GDSCDE01::SCNUMBERK, ui::byField(R::F_RESPCODE, db::GDSCDE01::F_SCNUMBER));
  d.setOrder(R::HOPRNUMBK, 1, [this](FileManager& f) { f.setFieldText(R::F_HOPRNUMB, std::to_string(link())); });
  const int code = d.addColumn("Res Cde", FieldRef{&db::GDSCDE01::def(), db::GDSCDE01::F_SYSCODE, 0}, "@s3");
  d.addColumn("Responsibility", FieldRef{&db::GDSCDE01::def(), db::GDSCDE01::F_SCDESCRIP, 0}, "@s68");
  // The operator's responsibilities in the order of their codes; typing
  // steps on the operator number that every row shares.
  useHeadingSorts(code);
  setDetailLocator(Locator::Step, R::F_HOPRNUMB);
}

std::int64_t SelHerdOperatorWindow::linkOf(const FileManager::Saved& row) const {
  return integerOf(db::GUSER06A::def(), db::GUSER06A::F_HOPRNUMB, row);
}

// ---- the breeds and families of one herd ----------------------------------------------

// ---- semen ------------------------------------------------------------------------------

SelFlaskCanisterWindow::SelFlaskCanisterWindow(Context& ctx, std::uint32_t sire)
    : ui::SelectList(ctx, "SelFlaskCanister", db::ADCSS01B::def()), sire_(sire) {
  using D = db::ADCSS01B;
  setWindowTitle("Select a Flask & Canister Record");
  setRange(1, [this](FileManager& f) { f.setFieldText(D::F_ANIMNUMB, std::to_string(sire_)); });
  Tab& t = addTab("Tab 2", D::ANIMNUMBFLASKCANISTERK, Locator::Step, D::F_FLASK);
  auto* header = new QWidget;
  auto* form = new QFormLayout(header);
  form->setContentsMargins(0, 0, 0, 0);
  auto field = [&](const QString& prompt, int chars) {
    auto* e = new QLineEdit;
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (chars + 1) + 12);
    form->addRow(prompt, e);
    return e;
  };
  sireIden_ = field("Sire Identity .:", 14);
  strawIden_ = field("Straw Identity .:", 20);
  strawColour_ = field("Straw Colour .:", 20);
  totalStock_ = field("Total Stock .:", 9);
  totalStock_->setAlignment(Qt::AlignRight);
  t.extras->addWidget(header);
  t.extras->addStretch(1);
  group("Semen");
  addColumn("Flask", D::F_FLASK, "@s10");
  addColumn("Canister", D::F_CANISTER, "@s3");
  addColumn("Stock", D::F_SEMSTOCK, "@n-9.1");
  group("");
}

bool SelFlaskCanisterWindow::opening() {
  if (!readHeader()) return false;
  return ui::SelectList::opening();
}

bool SelFlaskCanisterWindow::readHeader() {
  Context& c = context();
  bool ok = true;
  auto fail = [&](FileManager& fm, std::uint16_t number, const char* message) {
    const int code = fm.errorCode() ? fm.errorCode() : errc::RecordNotFound;
    const std::string table = fm.displayName(), text = fm.errorText();
    haltGuard([&] { GLOBALERRORHANDLER(c, "SelFlaskCanister", number, 1, code, table, text, message); });
    ok = false;
  };
  {
    Use<db::ADMAST99> sire(c);
    sire.rec().ANIMNUMB = sire_;
    if (sire->tryFetch(db::ADMAST99::ANIMNUMBK) != Level::Benign) {
      fail(*sire, 1, "Unable to Read Master Animal record");
      return false;
    }
    sireIden_->setText(ui::toQ(sire.rec().IDENNUMB.str()));
  }
  auto& stock = c.access<db::ADCSS01A>();
  if (c.relate(db::ADCSS01A::def()).open() != Level::Benign) return false;
  const FileManager::Saved keep = stock.save();
  stock.rec.ANIMNUMB = sire_;
  if (stock.tryFetch(db::ADCSS01A::ANIMNUMBK) != Level::Benign) {
    fail(stock, 2, "Unable to Read Semen Stock Header record");
  } else {
    strawIden_->setText(ui::toQ(stock.rec.STRAWIDEN.str()));
    strawColour_->setText(ui::toQ(stock.rec.STRAWCOLOUR.str()));
    totalStock_->setText(ui::toQ(Picture("@n-9.1").format(stock.rec.SEMSTOCK.value())).trimmed());
  }
  stock.restore(keep);
  c.relate(db::ADCSS01A::def()).close();
  return ok;
}

// ---- matings and calvings ----------------------------------------------------------------

namespace {
constexpr Locator kStep = Locator::Step;
// The scope's text `at` as a number.
std::uint32_t numberAt(const ui::Scope& s, std::size_t at) { return static_cast<std::uint32_t>(std::stoul(s.at(at))); }
// A range whose fixed key fields take the scope's texts in turn.
auto rangeOf(std::vector<int> fields) {
  return [fields](FileManager& f, const ui::Scope& s) {
    for (std::size_t i = 0; i < fields.size(); ++i) f.setFieldText(fields[i], s.at(i));
  };
}
template <class T>
FieldRef of(int field) {
  return FieldRef{&T::def(), field, 0};
}
}  // namespace

namespace decl {

const ui::SelectListDecl SelHerdBreed{
    .procedure = "SelHerdBreed",
    .table = &db::HDATA01B::def(),
    .title = "Select Breed in the Herd",
    .tabs = {{"Tab 1", db::HDATA01B::HRDNUMBBRDCODEK, kStep, db::HDATA01B::F_HRDNUMB}},
    .columns = {{"SA", db::HDATA01B::F_BRDCODE, "@s3"}, {"ICAR", of<db::GDATA01A>(db::GDATA01A::F_ICARBRDCODE), "@s3"},
                {"Breed Name", of<db::GDATA01A>(db::GDATA01A::F_BREEDNAME), "@s50"}},
    .groups = {{"Breed Code", 0, 2}},
    .joins = {{&db::GDATA01A::def(), db::GDATA01A::BRDCODEK, ui::byField(db::HDATA01B::F_BRDCODE, db::GDATA01A::F_BRDCODE)}},
    .filter = [](const RowView& v, const ui::Scope& s) { return v.rec<db::HDATA01B>().HRDNUMB == numberAt(s, 0); },
};

const ui::SelectListDecl SelCowFamily{
    .procedure = "SelCowFamily",
    .table = &db::ADATA01C::def(),
    .title = "Browse the Cow Family records",
    .tabs = {{"Cow Family", db::ADATA01C::HRDNUMBFAMILYK, Locator::Incremental, db::ADATA01C::F_FAMILY}},
    .columns = {{"Herd", db::ADATA01C::F_HRDNUMB, "@n6"}, {"Family", db::ADATA01C::F_FAMILY, "@s25"},
                {"Seq No", db::ADATA01C::F_SEQNO, "@n6"}},
    .rangeParts = 1,
    .range = rangeOf({db::ADATA01C::F_HRDNUMB}),
};

// The sire's identity number orders the rows: the same on every row shown,
// so the rows come in the order they were recorded.
const ui::SelectListDecl SelSemenSupplier{
    .procedure = "SelSemenSupplier",
    .table = &db::ADCSS02A::def(),
    .title = "Select a Semen Supplier",
    .tabs = {{"Tab 1", -1}},
    .columns = {{"Iden No", of<db::ADATA01A>(db::ADATA01A::F_IDENNUMB), "@s14"},
                {"Supplier", of<db::GUSER03A>(db::GUSER03A::F_SEMAGENT), "@s6"},
                {"Purchased", db::ADCSS02A::F_TOTSEMPURCH, "@n-10.1"}, {"Cost", db::ADCSS02A::F_TOTSEMCOST, "@n-13.2"},
                {"Average", db::ADCSS02A::F_AVGSEMPRICE, "@n-11.2"}, {"Current", db::ADCSS02A::F_CURSEMPRICE, "@n-11.2"},
                {"Avail", of<db::GDSCDE01>(db::GDSCDE01::F_SYSCODE), "@s3"}},
    .groups = {{"Total Semen", 2, 2}, {"Semen Price", 4, 2}},
    .joins = {{&db::GUSER03A::def(), db::GUSER03A::AGTNUMBK, ui::byField(db::ADCSS02A::F_AGTNUMB, db::GUSER03A::F_AGTNUMB)},
              {&db::GDSCDE01::def(), db::GDSCDE01::SCNUMBERK, ui::byField(db::ADCSS02A::F_SEMAVAIL, db::GDSCDE01::F_SCNUMBER)},
              {&db::ADATA01A::def(), db::ADATA01A::ANIMNUMBK, ui::byField(db::ADCSS02A::F_ANIMNUMB, db::ADATA01A::F_ANIMNUMB)}},
    .filter = [](const RowView& v, const ui::Scope& s) { return v.rec<db::ADCSS02A>().ANIMNUMB == numberAt(s, 0); },
};

// The latest mating first; typing steps on the animal number that every row
// shares, within the range.
const ui::SelectListDecl SelMating{
    .procedure = "SelMating",
    .table = &db::ADREP02A::def(),
    .title = "Select a Mating Record",
    .tabs = {{"Tab 1", db::ADREP02A::ANIMLACTNUMBMATDATETIME3DK, kStep, db::ADREP02A::F_ANIMNUMB}},
    .columns = {{"Lact No", db::ADREP02A::F_LACTNUMB, "@n6"}, {"Date", db::ADREP02A::F_OESDATE, "@d06B"},
                {"Time", db::ADREP02A::F_OESTIME, "@t01B"}, {"Oes", of<db::GDSCDE01>(db::GDSCDE01::F_SYSCODE), "@s3"},
                {"Obs Opr", of<db::GUHOPR01>(db::GUHOPR01::F_HOPRIDEN), "@s6"},
                {"Date", db::ADREP02A::F_MATDATE, "@d06B"}, {"Time", db::ADREP02A::F_MATTIME, "@t01B"},
                {"Imp", of<db::GDSCDE02>(db::GDSCDE02::F_SYSCODE), "@s3"},
                {"Sire Iden No", of<db::ADMAST01>(db::ADMAST01::F_IDENNUMB), "@s14"},
                {"Mat Opr", of<db::GUHOPR02>(db::GUHOPR02::F_HOPRIDEN), "@s6"},
                {"Date", db::ADREP02A::F_PDDATE, "@d06B"}, {"PD", db::ADREP02A::F_PDRESULT, "@n3"},
                {"PD Opr", of<db::GUHOPR03>(db::GUHOPR03::F_HOPRIDEN), "@s6"},
                {"No AI's", db::ADREP02A::F_NOSERVICES, "@n6"}, {"CiC", db::ADREP02A::F_DAYSCIC, "@n6"}},
    .groups = {{"Oestrus/Heats", 1, 4}, {"Matings", 5, 5}, {"Pregnancy Determinations", 10, 5}},
    .joins = {{&db::GUHOPR03::def(), db::GUHOPR03::HOPRNUMBK, ui::byField(db::ADREP02A::F_PDHOPRNUMB, db::GUHOPR03::F_HOPRNUMB)},
              {&db::GUHOPR02::def(), db::GUHOPR02::HOPRNUMBK, ui::byField(db::ADREP02A::F_MATHOPRNUMB, db::GUHOPR02::F_HOPRNUMB)},
              {&db::GUHOPR01::def(), db::GUHOPR01::HOPRNUMBK, ui::byField(db::ADREP02A::F_OESHOPRNUMB, db::GUHOPR01::F_HOPRNUMB)},
              {&db::ADMAST01::def(), db::ADMAST01::ANIMNUMBK, ui::byField(db::ADREP02A::F_SIRENUMB, db::ADMAST01::F_ANIMNUMB)},
              {&db::GDSCDE02::def(), db::GDSCDE02::SCNUMBERK, ui::byField(db::ADREP02A::F_IMPREGNATION, db::GDSCDE02::F_SCNUMBER)},
              {&db::GDSCDE01::def(), db::GDSCDE01::SCNUMBERK, ui::byField(db::ADREP02A::F_OESCODE, db::GDSCDE01::F_SCNUMBER)}},
    .rangeParts = 2,
    .range = rangeOf({db::ADREP02A::F_ANIMNUMB, db::ADREP02A::F_LACTNUMB}),
};

// The earliest calving first; typing steps on the animal number that every
// row shares, within the range.
const ui::SelectListDecl SelCalving{
    .procedure = "SelCalving",
    .table = &db::ADREP01A::def(),
    .title = "Select a Calving Record",
    .tabs = {{"Tab 1", db::ADREP01A::ANIMNUMBCALFDATEK, kStep, db::ADREP01A::F_ANIMNUMB}},
    .columns = {{"Lact No", db::ADREP01A::F_LACTNUMB, "@n6"}, {"Calf Date", db::ADREP01A::F_CALFDATE, "@d06B"},
                {"Prog Iden No", db::ADREP01A::F_PROGIDEN, "@s14"}, {"Born", db::ADREP01A::F_PROGBORN, "@n2"},
                {"Gender", of<db::GDSCDE01>(db::GDSCDE01::F_SYSCODE), "@s3"}},
    .joins = {{&db::GDSCDE01::def(), db::GDSCDE01::SCNUMBERK, ui::byField(db::ADREP01A::F_GENDER, db::GDSCDE01::F_SCNUMBER)},
              {&db::ADATA01A::def(), db::ADATA01A::ANIMNUMBK, ui::byField(db::ADREP01A::F_ANIMNUMB, db::ADATA01A::F_ANIMNUMB)}},
    .rangeParts = 1,
    .range = rangeOf({db::ADREP01A::F_ANIMNUMB}),
};

}  // namespace decl

// ---- lists stepping within their range ---------------------------------------------------

RangeStepList::RangeStepList(Context& ctx, const ui::SelectListDecl& decl, const ui::Scope& scope)
    : ui::SelectList(ctx, decl, scope) {
  installRangeStepLocator(*this, decl.tabs.at(0).locatorField);
}

SelMatingWindow::SelMatingWindow(Context& ctx, const ui::SelectListDecl& decl, const ui::Scope& scope)
    : RangeStepList(ctx, decl, scope) {
  setColumnIcon(pdColumn_, [](const RowView& v) -> std::string {
    switch (v.rec<db::ADREP02A>().PDRESULT) {
      case 1:
        return "~Ok2.Ico";
      case 0:
        return "~CancButt.Ico";
      default:
        return "";
    }
  });
}

// ---- the calls -------------------------------------------------------------------------

std::optional<db::HDATA01A::Record> SelHerd(Context& ctx) {
  return selectRecord<db::HDATA01A, SelHerdWindow>(ctx);
}

std::optional<db::GUSER06A::Record> SelHerdOperator(Context& ctx) {
  return selectRecord<db::GUSER06A, SelHerdOperatorWindow>(ctx);
}

std::optional<db::HDATA01B::Record> SelHerdBreed(Context& ctx, std::uint16_t herd) {
  return ui::select<db::HDATA01B>(ctx, decl::SelHerdBreed, std::to_string(herd));
}

std::optional<db::ADATA01C::Record> SelCowFamily(Context& ctx, std::uint16_t herd) {
  return ui::select<db::ADATA01C>(ctx, decl::SelCowFamily, std::to_string(herd));
}

std::optional<db::ADCSS02A::Record> SelSemenSupplier(Context& ctx, std::uint32_t sire) {
  return ui::select<db::ADCSS02A>(ctx, decl::SelSemenSupplier, std::to_string(sire));
}

std::optional<db::ADCSS01B::Record> SelFlaskCanister(Context& ctx, std::uint32_t sire) {
  return selectRecord<db::ADCSS01B, SelFlaskCanisterWindow>(ctx, sire);
}

std::optional<db::ADREP02A::Record> SelMating(Context& ctx, std::uint32_t animal, std::uint16_t lactation) {
  return ui::select<db::ADREP02A, SelMatingWindow>(ctx, decl::SelMating, std::to_string(animal), std::to_string(lactation));
}

std::optional<db::ADREP01A::Record> SelCalving(Context& ctx, std::uint32_t animal) {
  return ui::select<db::ADREP01A, RangeStepList>(ctx, decl::SelCalving, std::to_string(animal));
}

}  // namespace kvr::common
