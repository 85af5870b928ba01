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

SelHerdBreedWindow::SelHerdBreedWindow(Context& ctx, std::uint16_t herd)
    : ui::SelectList(ctx, "SelHerdBreed", db::HDATA01B::def()) {
  using B = db::HDATA01B;
  setWindowTitle("Select Breed in the Herd");
  join(db::GDATA01A::def(), db::GDATA01A::BRDCODEK, ui::byField(B::F_BRDCODE, db::GDATA01A::F_BRDCODE));
  setFilter([herd](const RowView& v) { return v.rec<B>().HRDNUMB == herd; });
  addTab("Tab 1", B::HRDNUMBBRDCODEK, Locator::Step, B::F_HRDNUMB);
  group("Breed Code");
  addColumn("SA", B::F_BRDCODE, "@s3");
  addColumn("ICAR", FieldRef{&db::GDATA01A::def(), db::GDATA01A::F_ICARBRDCODE, 0}, "@s3");
  group("");
  addColumn("Breed Name", FieldRef{&db::GDATA01A::def(), db::GDATA01A::F_BREEDNAME, 0}, "@s50");
}

SelCowFamilyWindow::SelCowFamilyWindow(Context& ctx, std::uint16_t herd)
    : ui::SelectList(ctx, "SelCowFamily", db::ADATA01C::def()) {
  using F = db::ADATA01C;
  setWindowTitle("Browse the Cow Family records");
  setRange(1, [herd](FileManager& f) { f.setFieldText(F::F_HRDNUMB, std::to_string(herd)); });
  addTab("Cow Family", F::HRDNUMBFAMILYK, Locator::Incremental, F::F_FAMILY);
  addColumn("Herd", F::F_HRDNUMB, "@n6");
  addColumn("Family", F::F_FAMILY, "@s25");
  addColumn("Seq No", F::F_SEQNO, "@n6");
}

// ---- semen ------------------------------------------------------------------------------

SelSemenSupplierWindow::SelSemenSupplierWindow(Context& ctx, std::uint32_t sire)
    : ui::SelectList(ctx, "SelSemenSupplier", db::ADCSS02A::def()) {
  using S = db::ADCSS02A;
  setWindowTitle("Select a Semen Supplier");
  join(db::GUSER03A::def(), db::GUSER03A::AGTNUMBK, ui::byField(S::F_AGTNUMB, db::GUSER03A::F_AGTNUMB));
  join(db::GDSCDE01::def(), db::GDSCDE01::SCNUMBERK, ui::byField(S::F_SEMAVAIL, db::GDSCDE01::F_SCNUMBER));
  join(db::ADATA01A::def(), db::ADATA01A::ANIMNUMBK, ui::byField(S::F_ANIMNUMB, db::ADATA01A::F_ANIMNUMB));
  setFilter([sire](const RowView& v) { return v.rec<S>().ANIMNUMB == sire; });
  // The sire's identity number orders the rows: the same on every row shown,
  // so the rows come in the order they were recorded.
  addTab("Tab 1", -1);
  addColumn("Iden No", FieldRef{&db::ADATA01A::def(), db::ADATA01A::F_IDENNUMB, 0}, "@s14");
  addColumn("Supplier", FieldRef{&db::GUSER03A::def(), db::GUSER03A::F_SEMAGENT, 0}, "@s6");
  group("Total Semen");
  addColumn("Purchased", S::F_TOTSEMPURCH, "@n-10.1");
  addColumn("Cost", S::F_TOTSEMCOST, "@n-13.2");
  group("Semen Price");
  addColumn("Average", S::F_AVGSEMPRICE, "@n-11.2");
  addColumn("Current", S::F_CURSEMPRICE, "@n-11.2");
  group("");
  addColumn("Avail", FieldRef{&db::GDSCDE01::def(), db::GDSCDE01::F_SYSCODE, 0}, "@s3");
}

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

SelMatingWindow::SelMatingWindow(Context& ctx, std::uint32_t animal, std::uint16_t lactation)
    : ui::SelectList(ctx, "SelMating", db::ADREP02A::def()) {
  using M = db::ADREP02A;
  setWindowTitle("Select a Mating Record");
  join(db::GUHOPR03::def(), db::GUHOPR03::HOPRNUMBK, ui::byField(M::F_PDHOPRNUMB, db::GUHOPR03::F_HOPRNUMB));
  join(db::GUHOPR02::def(), db::GUHOPR02::HOPRNUMBK, ui::byField(M::F_MATHOPRNUMB, db::GUHOPR02::F_HOPRNUMB));
  join(db::GUHOPR01::def(), db::GUHOPR01::HOPRNUMBK, ui::byField(M::F_OESHOPRNUMB, db::GUHOPR01::F_HOPRNUMB));
  join(db::ADMAST01::def(), db::ADMAST01::ANIMNUMBK, ui::byField(M::F_SIRENUMB, db::ADMAST01::F_ANIMNUMB));
  join(db::GDSCDE02::def(), db::GDSCDE02::SCNUMBERK, ui::byField(M::F_IMPREGNATION, db::GDSCDE02::F_SCNUMBER));
  join(db::GDSCDE01::def(), db::GDSCDE01::SCNUMBERK, ui::byField(M::F_OESCODE, db::GDSCDE01::F_SCNUMBER));
  setRange(2, [animal, lactation](FileManager& f) {
    f.setFieldText(M::F_ANIMNUMB, std::to_string(animal));
    f.setFieldText(M::F_LACTNUMB, std::to_string(lactation));
  });
  // The latest mating first; typing steps on the animal number that every
  // row shares, within the range.
  addTab("Tab 1", M::ANIMLACTNUMBMATDATETIME3DK, Locator::Step, M::F_ANIMNUMB);
  installRangeStepLocator(*this, M::F_ANIMNUMB);
  addColumn("Lact No", M::F_LACTNUMB, "@n6");
  group("Oestrus/Heats");
  addColumn("Date", M::F_OESDATE, "@d06B");
  addColumn("Time", M::F_OESTIME, "@t01B");
  addColumn("Oes", FieldRef{&db::GDSCDE01::def(), db::GDSCDE01::F_SYSCODE, 0}, "@s3");
  addColumn("Obs Opr", FieldRef{&db::GUHOPR01::def(), db::GUHOPR01::F_HOPRIDEN, 0}, "@s6");
  group("Matings");
  addColumn("Date", M::F_MATDATE, "@d06B");
  addColumn("Time", M::F_MATTIME, "@t01B");
  addColumn("Imp", FieldRef{&db::GDSCDE02::def(), db::GDSCDE02::F_SYSCODE, 0}, "@s3");
  addColumn("Sire Iden No", FieldRef{&db::ADMAST01::def(), db::ADMAST01::F_IDENNUMB, 0}, "@s14");
  addColumn("Mat Opr", FieldRef{&db::GUHOPR02::def(), db::GUHOPR02::F_HOPRIDEN, 0}, "@s6");
  group("Pregnancy Determinations");
  addColumn("Date", M::F_PDDATE, "@d06B");
  pdColumn_ = addColumn("PD", M::F_PDRESULT, "@n3");
  setColumnIcon(pdColumn_, [](const RowView& v) -> std::string {
    switch (v.rec<M>().PDRESULT) {
      case 1:
        return "~Ok2.Ico";
      case 0:
        return "~CancButt.Ico";
      default:
        return "";
    }
  });
  addColumn("PD Opr", FieldRef{&db::GUHOPR03::def(), db::GUHOPR03::F_HOPRIDEN, 0}, "@s6");
  addColumn("No AI's", M::F_NOSERVICES, "@n6");
  addColumn("CiC", M::F_DAYSCIC, "@n6");
  group("");
}

SelCalvingWindow::SelCalvingWindow(Context& ctx, std::uint32_t animal)
    : ui::SelectList(ctx, "SelCalving", db::ADREP01A::def()) {
  using C = db::ADREP01A;
  setWindowTitle("Select a Calving Record");
  join(db::GDSCDE01::def(), db::GDSCDE01::SCNUMBERK, ui::byField(C::F_GENDER, db::GDSCDE01::F_SCNUMBER));
  join(db::ADATA01A::def(), db::ADATA01A::ANIMNUMBK, ui::byField(C::F_ANIMNUMB, db::ADATA01A::F_ANIMNUMB));
  setRange(1, [animal](FileManager& f) { f.setFieldText(C::F_ANIMNUMB, std::to_string(animal)); });
  // The earliest calving first; typing steps on the animal number that every
  // row shares, within the range.
  addTab("Tab 1", C::ANIMNUMBCALFDATEK, Locator::Step, C::F_ANIMNUMB);
  installRangeStepLocator(*this, C::F_ANIMNUMB);
  addColumn("Lact No", C::F_LACTNUMB, "@n6");
  addColumn("Calf Date", C::F_CALFDATE, "@d06B");
  addColumn("Prog Iden No", C::F_PROGIDEN, "@s14");
  addColumn("Born", C::F_PROGBORN, "@n2");
  addColumn("Gender", FieldRef{&db::GDSCDE01::def(), db::GDSCDE01::F_SYSCODE, 0}, "@s3");
}

// ---- the calls -------------------------------------------------------------------------

std::optional<db::HDATA01A::Record> SelHerd(Context& ctx) {
  return selectRecord<db::HDATA01A, SelHerdWindow>(ctx);
}

std::optional<db::GUSER06A::Record> SelHerdOperator(Context& ctx) {
  return selectRecord<db::GUSER06A, SelHerdOperatorWindow>(ctx);
}

std::optional<db::HDATA01B::Record> SelHerdBreed(Context& ctx, std::uint16_t herd) {
  return selectRecord<db::HDATA01B, SelHerdBreedWindow>(ctx, herd);
}

std::optional<db::ADATA01C::Record> SelCowFamily(Context& ctx, std::uint16_t herd) {
  return selectRecord<db::ADATA01C, SelCowFamilyWindow>(ctx, herd);
}

std::optional<db::ADCSS02A::Record> SelSemenSupplier(Context& ctx, std::uint32_t sire) {
  return selectRecord<db::ADCSS02A, SelSemenSupplierWindow>(ctx, sire);
}

std::optional<db::ADCSS01B::Record> SelFlaskCanister(Context& ctx, std::uint32_t sire) {
  return selectRecord<db::ADCSS01B, SelFlaskCanisterWindow>(ctx, sire);
}

std::optional<db::ADREP02A::Record> SelMating(Context& ctx, std::uint32_t animal, std::uint16_t lactation) {
  return selectRecord<db::ADREP02A, SelMatingWindow>(ctx, animal, lactation);
}

std::optional<db::ADREP01A::Record> SelCalving(Context& ctx, std::uint32_t animal) {
  return selectRecord<db::ADREP01A, SelCalvingWindow>(ctx, animal);
}

}  // namespace kvr::common
