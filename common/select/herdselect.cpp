#include "common/select/herdselect.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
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
    : SelectList(ctx, std::move(procedure), primary) {
  detailTabs_ = new QTabWidget(this);
  detail_ = new DetailList(ctx, detail);
  auto* page = new QWidget;
  auto* l = new QVBoxLayout(page);
  l->setContentsMargins(6, 6, 6, 6);
  l->addWidget(detail_);
  detailTabs_->addTab(page, detailTab);
  footer()->addWidget(detailTabs_);
}

bool LinkedSelectList::opening() {
  if (!SelectList::opening()) return false;
  if (!detail_->open()) {
    SelectList::closing(ui::RequestCancelled);
    return false;
  }
  return true;
}

bool LinkedSelectList::closing(int response) {
  if (response == ui::RequestCompleted) detail_->loadCurrent();
  const bool ok = SelectList::closing(response);
  detail_->close();
  return ok;
}

void LinkedSelectList::rowChanged(int row) {
  link_ = row >= 0 && row < model().rows() ? linkOf(model().row(row).record) : 0;
  detail_->reload();
  if (refocus_) list().setFocus();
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

  DetailList& d = detail();
  d.join(db::GDATA01A::def(), db::GDATA01A::BRDCODEK, {{FieldRef{nullptr, B::F_BRDCODE, 0}, db::GDATA01A::F_BRDCODE}});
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
  d.join(db::GDSCDE01::def(), db::GDSCDE01::SCNUMBERK,
         {{FieldRef{nullptr, R::F_RESPCODE, 0}, db::GDSCDE01::F_SCNUMBER}});
  d.setOrder(R::HOPRNUMBK, 1, [this](FileManager& f) { f.setFieldText(R::F_HOPRNUMB, std::to_string(link())); });
  const int code = d.addColumn("Res Cde", FieldRef{&db::GDSCDE01::def(), db::GDSCDE01::F_SYSCODE, 0}, "@s3");
  d.addColumn("Responsibility", FieldRef{&db::GDSCDE01::def(), db::GDSCDE01::F_SCDESCRIP, 0}, "@s68");
  // The operator's responsibilities in the order of their codes.
  d.sortByColumn(code);
}

std::int64_t SelHerdOperatorWindow::linkOf(const FileManager::Saved& row) const {
  return integerOf(db::GUSER06A::def(), db::GUSER06A::F_HOPRNUMB, row);
}

// ---- the breeds and families of one herd ----------------------------------------------

SelHerdBreedWindow::SelHerdBreedWindow(Context& ctx, std::uint16_t herd)
    : SelectList(ctx, "SelHerdBreed", db::HDATA01B::def()), herd_(herd) {
  using B = db::HDATA01B;
  setWindowTitle("Select Breed in the Herd");
  join(db::GDATA01A::def(), db::GDATA01A::BRDCODEK, {{FieldRef{nullptr, B::F_BRDCODE, 0}, db::GDATA01A::F_BRDCODE}});
  setFilter([this](const RowView& v) { return v.rec<B>().HRDNUMB == herd_; });
  addTab("Tab 1", B::HRDNUMBBRDCODEK, Locator::Step, B::F_HRDNUMB);
  group("Breed Code");
  addColumn("SA", B::F_BRDCODE, "@s3");
  addColumn("ICAR", FieldRef{&db::GDATA01A::def(), db::GDATA01A::F_ICARBRDCODE, 0}, "@s3");
  group("");
  addColumn("Breed Name", FieldRef{&db::GDATA01A::def(), db::GDATA01A::F_BREEDNAME, 0}, "@s50");
}

SelCowFamilyWindow::SelCowFamilyWindow(Context& ctx, std::uint16_t herd)
    : SelectList(ctx, "SelCowFamily", db::ADATA01C::def()), herd_(herd) {
  using F = db::ADATA01C;
  setWindowTitle("Browse the Cow Family records");
  setRange(1, [this](FileManager& f) { f.setFieldText(F::F_HRDNUMB, std::to_string(herd_)); });
  addTab("Cow Family", F::HRDNUMBFAMILYK, Locator::Incremental, F::F_FAMILY);
  addColumn("Herd", F::F_HRDNUMB, "@n6");
  addColumn("Family", F::F_FAMILY, "@s25");
  addColumn("Seq No", F::F_SEQNO, "@n6");
}

// ---- semen ------------------------------------------------------------------------------

SelSemenSupplierWindow::SelSemenSupplierWindow(Context& ctx, std::uint32_t sire)
    : SelectList(ctx, "SelSemenSupplier", db::ADCSS02A::def()), sire_(sire) {
  using S = db::ADCSS02A;
  setWindowTitle("Select a Semen Supplier");
  join(db::GUSER03A::def(), db::GUSER03A::AGTNUMBK, {{FieldRef{nullptr, S::F_AGTNUMB, 0}, db::GUSER03A::F_AGTNUMB}});
  join(db::GDSCDE01::def(), db::GDSCDE01::SCNUMBERK, {{FieldRef{nullptr, S::F_SEMAVAIL, 0}, db::GDSCDE01::F_SCNUMBER}});
  join(db::ADATA01A::def(), db::ADATA01A::ANIMNUMBK, {{FieldRef{nullptr, S::F_ANIMNUMB, 0}, db::ADATA01A::F_ANIMNUMB}});
  setFilter([this](const RowView& v) { return v.rec<S>().ANIMNUMB == sire_; });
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
    : SelectList(ctx, "SelFlaskCanister", db::ADCSS01B::def()), sire_(sire) {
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
  return SelectList::opening();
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
    : SelectList(ctx, "SelMating", db::ADREP02A::def()), animal_(animal), lactation_(lactation) {
  using M = db::ADREP02A;
  setWindowTitle("Select a Mating Record");
  auto link = [](int from, int to) { return std::vector<ui::JoinDef::Link>{{FieldRef{nullptr, from, 0}, to}}; };
  join(db::GUHOPR03::def(), db::GUHOPR03::HOPRNUMBK, link(M::F_PDHOPRNUMB, db::GUHOPR03::F_HOPRNUMB));
  join(db::GUHOPR02::def(), db::GUHOPR02::HOPRNUMBK, link(M::F_MATHOPRNUMB, db::GUHOPR02::F_HOPRNUMB));
  join(db::GUHOPR01::def(), db::GUHOPR01::HOPRNUMBK, link(M::F_OESHOPRNUMB, db::GUHOPR01::F_HOPRNUMB));
  join(db::ADMAST01::def(), db::ADMAST01::ANIMNUMBK, link(M::F_SIRENUMB, db::ADMAST01::F_ANIMNUMB));
  join(db::GDSCDE02::def(), db::GDSCDE02::SCNUMBERK, link(M::F_IMPREGNATION, db::GDSCDE02::F_SCNUMBER));
  join(db::GDSCDE01::def(), db::GDSCDE01::SCNUMBERK, link(M::F_OESCODE, db::GDSCDE01::F_SCNUMBER));
  setRange(2, [this](FileManager& f) {
    f.setFieldText(M::F_ANIMNUMB, std::to_string(animal_));
    f.setFieldText(M::F_LACTNUMB, std::to_string(lactation_));
  });
  // The latest mating first; typing searches the animal number that every
  // row shares.
  addTab("Tab 1", M::ANIMLACTNUMBMATDATETIME3DK);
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
    : SelectList(ctx, "SelCalving", db::ADREP01A::def()), animal_(animal) {
  using C = db::ADREP01A;
  setWindowTitle("Select a Calving Record");
  join(db::GDSCDE01::def(), db::GDSCDE01::SCNUMBERK, {{FieldRef{nullptr, C::F_GENDER, 0}, db::GDSCDE01::F_SCNUMBER}});
  join(db::ADATA01A::def(), db::ADATA01A::ANIMNUMBK, {{FieldRef{nullptr, C::F_ANIMNUMB, 0}, db::ADATA01A::F_ANIMNUMB}});
  setRange(1, [this](FileManager& f) { f.setFieldText(C::F_ANIMNUMB, std::to_string(animal_)); });
  // The earliest calving first.
  addTab("Tab 1", C::ANIMNUMBCALFDATEK);
  installRangeStepLocator(*this, C::F_ANIMNUMB);
  addColumn("Lact No", C::F_LACTNUMB, "@n6");
  addColumn("Calf Date", C::F_CALFDATE, "@d06B");
  addColumn("Prog Iden No", C::F_PROGIDEN, "@s14");
  addColumn("Born", C::F_PROGBORN, "@n2");
  addColumn("Gender", FieldRef{&db::GDSCDE01::def(), db::GDSCDE01::F_SYSCODE, 0}, "@s3");
}

// ---- the calls -------------------------------------------------------------------------

std::optional<db::HDATA01A::Record> SelHerd(Context& ctx) {
  SelHerdWindow w(ctx);
  return chooseRecord<db::HDATA01A>(ctx, w);
}

std::optional<db::GUSER06A::Record> SelHerdOperator(Context& ctx) {
  SelHerdOperatorWindow w(ctx);
  return chooseRecord<db::GUSER06A>(ctx, w);
}

std::optional<db::HDATA01B::Record> SelHerdBreed(Context& ctx, std::uint16_t herd) {
  SelHerdBreedWindow w(ctx, herd);
  return chooseRecord<db::HDATA01B>(ctx, w);
}

std::optional<db::ADATA01C::Record> SelCowFamily(Context& ctx, std::uint16_t herd) {
  SelCowFamilyWindow w(ctx, herd);
  return chooseRecord<db::ADATA01C>(ctx, w);
}

std::optional<db::ADCSS02A::Record> SelSemenSupplier(Context& ctx, std::uint32_t sire) {
  SelSemenSupplierWindow w(ctx, sire);
  return chooseRecord<db::ADCSS02A>(ctx, w);
}

std::optional<db::ADCSS01B::Record> SelFlaskCanister(Context& ctx, std::uint32_t sire) {
  SelFlaskCanisterWindow w(ctx, sire);
  return chooseRecord<db::ADCSS01B>(ctx, w);
}

std::optional<db::ADREP02A::Record> SelMating(Context& ctx, std::uint32_t animal, std::uint16_t lactation) {
  SelMatingWindow w(ctx, animal, lactation);
  return chooseRecord<db::ADREP02A>(ctx, w);
}

std::optional<db::ADREP01A::Record> SelCalving(Context& ctx, std::uint32_t animal) {
  SelCalvingWindow w(ctx, animal);
  return chooseRecord<db::ADREP01A>(ctx, w);
}

}  // namespace kvr::common
