#include "common/select/herdselect.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/errorhandler.h"
#include "common/procedure.h"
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

// ---- semen ------------------------------------------------------------------------------

namespace {
// The scope's text `at` as a number.
std::uint32_t numberAt(const ui::Scope& s, std::size_t at) {
  return static_cast<std::uint32_t>(std::stoul(s.at(at)));
}
}  // namespace

SelFlaskCanisterWindow::SelFlaskCanisterWindow(Context& ctx, const ui::SelectListDecl& decl, const ui::Scope& scope)
    : ui::SelectList(ctx, decl, scope), sire_(numberAt(scope, 0)) {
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
  tab(0).extras->addWidget(header);
  tab(0).extras->addStretch(1);
}

bool SelFlaskCanisterWindow::opening() {
  if (!readHeader()) return false;
  return ui::SelectList::opening();
}

bool SelFlaskCanisterWindow::readHeader() {
  Context& c = context();
  {
    Use<db::ADMAST99> sire(c);
    sire.rec().ANIMNUMB = sire_;
    if (!fetched(*sire, db::ADMAST99::ANIMNUMBK, "SelFlaskCanister", 1, "Unable to Read Master Animal record"))
      return false;
    sireIden_->setText(ui::toQ(sire.rec().IDENNUMB.str()));
  }
  auto& stock = c.access<db::ADCSS01A>();
  if (c.relate(db::ADCSS01A::def()).open() != Level::Benign) return false;
  const FileManager::Saved keep = stock.save();
  stock.rec.ANIMNUMB = sire_;
  const bool ok =
      fetched(stock, db::ADCSS01A::ANIMNUMBK, "SelFlaskCanister", 2, "Unable to Read Semen Stock Header record");
  if (ok) {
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

const ui::SelectListDecl SelHerd{
    .procedure = "SelHerd",
    .table = &db::HDATA01A::def(),
    .title = "Select Herd/Breed record",
    .tabs = {{"Tab 1", db::HDATA01A::HRDNUMBK, Locator::Incremental, db::HDATA01A::F_HRDNUMB}},
    .columns = {{"Hrd No", db::HDATA01A::F_HRDNUMB, "@n6"}, {"Herd Name", db::HDATA01A::F_HERDNAME, "@s40"}},
    .selectTip = "Select the Highlighted Herd/Breeder record",
    .detail =
        ui::DetailDecl{
            .table = &db::HDATA01B::def(),
            .key = db::HDATA01B::HRDNUMBBRDCODEK,
            .linkField = db::HDATA01B::F_HRDNUMB,
            .link = db::HDATA01A::F_HRDNUMB,
            .columns = {{"Brd", db::HDATA01B::F_BRDCODE, "@s3"},
                        {"Breed Name", of<db::GDATA01A>(db::GDATA01A::F_BREEDNAME), "@s50"},
                        {"RS", db::HDATA01B::F_REGSTATUS, "@s1"}},
            .joins = {{&db::GDATA01A::def(), db::GDATA01A::BRDCODEK,
                       ui::byField(db::HDATA01B::F_BRDCODE, db::GDATA01A::F_BRDCODE)}},
            .locatorColumn = 0,
        },
};

// The operator's responsibilities in the order of their codes; typing steps
// on the operator number that every row shares.
const ui::SelectListDecl SelHerdOperator{
    .procedure = "SelHerdOperator",
    .table = &db::GUSER06A::def(),
    .title = "Select a Herd Operator record",
    .tabs = {{"&Opr Iden", db::GUSER06A::HOPRIDENK, Locator::Incremental, db::GUSER06A::F_HOPRIDEN},
             {"Operator &Name", db::GUSER06A::HOPRNAMEK, Locator::Incremental, db::GUSER06A::F_HOPRNAME}},
    .columns = {{"Opr Iden", db::GUSER06A::F_HOPRIDEN, "@s6"},
                {"Herd Oprerator Name", db::GUSER06A::F_HOPRNAME, "@s30"}},
    .detail =
        ui::DetailDecl{
            .table = &db::GUSER06B::def(),
            .key = db::GUSER06B::HOPRNUMBK,
            .linkField = db::GUSER06B::F_HOPRNUMB,
            .link = db::GUSER06A::F_HOPRNUMB,
            .columns = {{"Res Cde", of<db::GDSCDE01>(db::GDSCDE01::F_SYSCODE), "@s3"},
                        {"Responsibility", of<db::GDSCDE01>(db::GDSCDE01::F_SCDESCRIP), "@s68"}},
            .joins = {{&db::GDSCDE01::def(), db::GDSCDE01::SCNUMBERK,
                       ui::byField(db::GUSER06B::F_RESPCODE, db::GDSCDE01::F_SCNUMBER)}},
            .orderColumn = 0,
            .locator = kStep,
            .locatorField = db::GUSER06B::F_HOPRNUMB,
            .refocus = true,
        },
};

const ui::SelectListDecl SelHerdBreed{
    .procedure = "SelHerdBreed",
    .table = &db::HDATA01B::def(),
    .title = "Select Breed in the Herd",
    .tabs = {{"Tab 1", db::HDATA01B::HRDNUMBBRDCODEK, kStep, db::HDATA01B::F_HRDNUMB}},
    .columns = {{"SA", db::HDATA01B::F_BRDCODE, "@s3"},
                {"ICAR", of<db::GDATA01A>(db::GDATA01A::F_ICARBRDCODE), "@s3"},
                {"Breed Name", of<db::GDATA01A>(db::GDATA01A::F_BREEDNAME), "@s50"}},
    .groups = {{"Breed Code", 0, 2}},
    .joins = {{&db::GDATA01A::def(), db::GDATA01A::BRDCODEK,
               ui::byField(db::HDATA01B::F_BRDCODE, db::GDATA01A::F_BRDCODE)}},
    .filter = [](const RowView& v, const ui::Scope& s) { return v.rec<db::HDATA01B>().HRDNUMB == numberAt(s, 0); },
};

const ui::SelectListDecl SelCowFamily{
    .procedure = "SelCowFamily",
    .table = &db::ADATA01C::def(),
    .title = "Browse the Cow Family records",
    .tabs = {{"Cow Family", db::ADATA01C::HRDNUMBFAMILYK, Locator::Incremental, db::ADATA01C::F_FAMILY}},
    .columns = {{"Herd", db::ADATA01C::F_HRDNUMB, "@n6"},
                {"Family", db::ADATA01C::F_FAMILY, "@s25"},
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
                {"Purchased", db::ADCSS02A::F_TOTSEMPURCH, "@n-10.1"},
                {"Cost", db::ADCSS02A::F_TOTSEMCOST, "@n-13.2"},
                {"Average", db::ADCSS02A::F_AVGSEMPRICE, "@n-11.2"},
                {"Current", db::ADCSS02A::F_CURSEMPRICE, "@n-11.2"},
                {"Avail", of<db::GDSCDE01>(db::GDSCDE01::F_SYSCODE), "@s3"}},
    .groups = {{"Total Semen", 2, 2}, {"Semen Price", 4, 2}},
    .joins = {{&db::GUSER03A::def(), db::GUSER03A::AGTNUMBK,
               ui::byField(db::ADCSS02A::F_AGTNUMB, db::GUSER03A::F_AGTNUMB)},
              {&db::GDSCDE01::def(), db::GDSCDE01::SCNUMBERK,
               ui::byField(db::ADCSS02A::F_SEMAVAIL, db::GDSCDE01::F_SCNUMBER)},
              {&db::ADATA01A::def(), db::ADATA01A::ANIMNUMBK,
               ui::byField(db::ADCSS02A::F_ANIMNUMB, db::ADATA01A::F_ANIMNUMB)}},
    .filter = [](const RowView& v, const ui::Scope& s) { return v.rec<db::ADCSS02A>().ANIMNUMB == numberAt(s, 0); },
};

const ui::SelectListDecl SelFlaskCanister{
    .procedure = "SelFlaskCanister",
    .table = &db::ADCSS01B::def(),
    .title = "Select a Flask & Canister Record",
    .tabs = {{"Tab 2", db::ADCSS01B::ANIMNUMBFLASKCANISTERK, kStep, db::ADCSS01B::F_FLASK}},
    .columns = {{"Flask", db::ADCSS01B::F_FLASK, "@s10"},
                {"Canister", db::ADCSS01B::F_CANISTER, "@s3"},
                {"Stock", db::ADCSS01B::F_SEMSTOCK, "@n-9.1"}},
    .groups = {{"Semen", 0, 3}},
    .rangeParts = 1,
    .range = rangeOf({db::ADCSS01B::F_ANIMNUMB}),
};

// The latest mating first; typing steps on the animal number that every row
// shares, within the range.
const ui::SelectListDecl SelMating{
    .procedure = "SelMating",
    .table = &db::ADREP02A::def(),
    .title = "Select a Mating Record",
    .tabs = {{"Tab 1", db::ADREP02A::ANIMLACTNUMBMATDATETIME3DK, kStep, db::ADREP02A::F_ANIMNUMB}},
    .columns = {{"Lact No", db::ADREP02A::F_LACTNUMB, "@n6"},
                {"Date", db::ADREP02A::F_OESDATE, "@d06B"},
                {"Time", db::ADREP02A::F_OESTIME, "@t01B"},
                {"Oes", of<db::GDSCDE01>(db::GDSCDE01::F_SYSCODE), "@s3"},
                {"Obs Opr", of<db::GUHOPR01>(db::GUHOPR01::F_HOPRIDEN), "@s6"},
                {"Date", db::ADREP02A::F_MATDATE, "@d06B"},
                {"Time", db::ADREP02A::F_MATTIME, "@t01B"},
                {"Imp", of<db::GDSCDE02>(db::GDSCDE02::F_SYSCODE), "@s3"},
                {"Sire Iden No", of<db::ADMAST01>(db::ADMAST01::F_IDENNUMB), "@s14"},
                {"Mat Opr", of<db::GUHOPR02>(db::GUHOPR02::F_HOPRIDEN), "@s6"},
                {"Date", db::ADREP02A::F_PDDATE, "@d06B"},
                {"PD", db::ADREP02A::F_PDRESULT, "@n3"},
                {"PD Opr", of<db::GUHOPR03>(db::GUHOPR03::F_HOPRIDEN), "@s6"},
                {"No AI's", db::ADREP02A::F_NOSERVICES, "@n6"},
                {"CiC", db::ADREP02A::F_DAYSCIC, "@n6"}},
    .groups = {{"Oestrus/Heats", 1, 4}, {"Matings", 5, 5}, {"Pregnancy Determinations", 10, 5}},
    .joins = {{&db::GUHOPR03::def(), db::GUHOPR03::HOPRNUMBK,
               ui::byField(db::ADREP02A::F_PDHOPRNUMB, db::GUHOPR03::F_HOPRNUMB)},
              {&db::GUHOPR02::def(), db::GUHOPR02::HOPRNUMBK,
               ui::byField(db::ADREP02A::F_MATHOPRNUMB, db::GUHOPR02::F_HOPRNUMB)},
              {&db::GUHOPR01::def(), db::GUHOPR01::HOPRNUMBK,
               ui::byField(db::ADREP02A::F_OESHOPRNUMB, db::GUHOPR01::F_HOPRNUMB)},
              {&db::ADMAST01::def(), db::ADMAST01::ANIMNUMBK,
               ui::byField(db::ADREP02A::F_SIRENUMB, db::ADMAST01::F_ANIMNUMB)},
              {&db::GDSCDE02::def(), db::GDSCDE02::SCNUMBERK,
               ui::byField(db::ADREP02A::F_IMPREGNATION, db::GDSCDE02::F_SCNUMBER)},
              {&db::GDSCDE01::def(), db::GDSCDE01::SCNUMBERK,
               ui::byField(db::ADREP02A::F_OESCODE, db::GDSCDE01::F_SCNUMBER)}},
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
    .columns = {{"Lact No", db::ADREP01A::F_LACTNUMB, "@n6"},
                {"Calf Date", db::ADREP01A::F_CALFDATE, "@d06B"},
                {"Prog Iden No", db::ADREP01A::F_PROGIDEN, "@s14"},
                {"Born", db::ADREP01A::F_PROGBORN, "@n2"},
                {"Gender", of<db::GDSCDE01>(db::GDSCDE01::F_SYSCODE), "@s3"}},
    .joins = {{&db::GDSCDE01::def(), db::GDSCDE01::SCNUMBERK,
               ui::byField(db::ADREP01A::F_GENDER, db::GDSCDE01::F_SCNUMBER)},
              {&db::ADATA01A::def(), db::ADATA01A::ANIMNUMBK,
               ui::byField(db::ADREP01A::F_ANIMNUMB, db::ADATA01A::F_ANIMNUMB)}},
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
  return ui::select<db::HDATA01A, ui::LinkedSelectList>(ctx, decl::SelHerd);
}

std::optional<db::GUSER06A::Record> SelHerdOperator(Context& ctx) {
  return ui::select<db::GUSER06A, ui::LinkedSelectList>(ctx, decl::SelHerdOperator);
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
  return ui::select<db::ADCSS01B, SelFlaskCanisterWindow>(ctx, decl::SelFlaskCanister, std::to_string(sire));
}

std::optional<db::ADREP02A::Record> SelMating(Context& ctx, std::uint32_t animal, std::uint16_t lactation) {
  return ui::select<db::ADREP02A, SelMatingWindow>(ctx, decl::SelMating, std::to_string(animal),
                                                   std::to_string(lactation));
}

std::optional<db::ADREP01A::Record> SelCalving(Context& ctx, std::uint32_t animal) {
  return ui::select<db::ADREP01A, RangeStepList>(ctx, decl::SelCalving, std::to_string(animal));
}

// ---- the procedures -----------------------------------------------------------

namespace {
const LibraryProcedure registration[] = {
    modalProcedure(decl::SelHerd, SelHerd),
    modalProcedure(decl::SelHerdOperator, SelHerdOperator),
    modalProcedure(decl::SelHerdBreed, [](Context& c, const ProcedureCall& a) { SelHerdBreed(c, a.number(0)); }),
    modalProcedure(decl::SelCowFamily, [](Context& c, const ProcedureCall& a) { SelCowFamily(c, a.number(0)); }),
    modalProcedure(decl::SelSemenSupplier,
                   [](Context& c, const ProcedureCall& a) { SelSemenSupplier(c, a.number(0)); }),
    modalProcedure(decl::SelFlaskCanister,
                   [](Context& c, const ProcedureCall& a) { SelFlaskCanister(c, a.number(0)); }),
    modalProcedure(decl::SelMating, [](Context& c, const ProcedureCall& a) { SelMating(c, a.number(0), a.number(1)); }),
    modalProcedure(decl::SelCalving, [](Context& c, const ProcedureCall& a) { SelCalving(c, a.number(0)); }),
};
}  // namespace

}  // namespace kvr::common
