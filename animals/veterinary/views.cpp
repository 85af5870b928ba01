#include "views.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "animals/veterinary/healthrecords.h"
#include "animals/veterinary/vetlookups.h"
#include "common/codes.h"
#include "common/errorhandler.h"
#include "common/procedure.h"
#include "common/select/multipleselect.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "common/worktables.h"
#include "core/library.h"
#include "tables/ADMED01A.h"
#include "tables/GDSCDE01.h"
#include "tables/GUAHAC99.h"
#include "tables/GUSER02A.h"
#include "tables/WRKTAB11.h"

namespace kvr::animals::vet {

namespace {

using H = db::ADMED01A;
using W = db::WRKTAB11;
constexpr std::string_view kMastitisViewName = "ViewMastitisStatistics";
constexpr std::string_view kVeterinaryViewName = "ViewVeterinaryStatistics";

// The rows of the animal's mastitis results, in the view context's own rows
// of work table 11.
bool gatherMastitis(Context& ctx, std::uint32_t animal) {
  if (!common::EMPTYWORKTABLE11(ctx, kMastitisViewName)) return false;
  const auto rows = mastitisRows(ctx, kMastitisViewName, animal);
  auto& w = ctx.access<W>();
  w.open();
  for (const auto& r : rows) {
    w.clearBuffer();
    w.rec.MLKWCATEG = "N";  // not used by the view; its rule wants a value
    w.rec.ACTCODE = r.activityCode;
    w.rec.ACTDESC = r.activityDescription;
    w.rec.MASTDATE = r.date;
    w.rec.LACTNUMB = r.lactation;
    w.rec.UDDSCC = r.udderScc;
    w.rec.UDDCOND = r.udderConductivity;
    w.rec.UDDLACT = r.udderLactose;
    String<1>* status[] = {&w.rec.RFQSTATUS, &w.rec.RHQSTATUS, &w.rec.LFQSTATUS, &w.rec.LHQSTATUS};
    String<1>* cmct[] = {&w.rec.RFQCMCT, &w.rec.RHQCMCT, &w.rec.LFQCMCT, &w.rec.LHQCMCT};
    std::uint16_t* scc[] = {&w.rec.RFQSCC, &w.rec.RHQSCC, &w.rec.LFQSCC, &w.rec.LHQSCC};
    std::uint16_t* cond[] = {&w.rec.RFQCOND, &w.rec.RHQCOND, &w.rec.LFQCOND, &w.rec.LHQCOND};
    std::uint16_t* lact[] = {&w.rec.RFQLACT, &w.rec.RHQLACT, &w.rec.LFQLACT, &w.rec.LHQLACT};
    String<3>* mbt[] = {&w.rec.RFQMBT, &w.rec.RHQMBT, &w.rec.LFQMBT, &w.rec.LHQMBT};
    String<3>* cop[] = {&w.rec.RFQCOP, &w.rec.RHQCOP, &w.rec.LFQCOP, &w.rec.LHQCOP};
    for (std::size_t q = 0; q < 4; ++q) {
      *status[q] = std::string(1, r.status[q]);
      *cmct[q] = std::string(1, r.cmct[q]);
      *scc[q] = r.scc[q];
      *cond[q] = r.conductivity[q];
      *lact[q] = r.lactose[q];
      *mbt[q] = r.organisms[q];
      *cop[q] = r.tissue[q];
    }
    w.setMemo(0, r.remarks);
    if (w.insertNextNumber(W::INTNUMBK, false) != Level::Benign)
      common::fatalTableError(ctx, kMastitisViewName, 3, w, "Unable to Add Work Table record");
  }
  w.close();
  return true;
}

ui::ListDecl mastitisList() {
  ui::ListDecl l{.table = &W::def(), .tabs = {{"Mastitis", W::MASTDATEDK, ui::Locator::Step, W::F_MASTDATE}}};
  l.columns = {{"Date", W::F_MASTDATE, "@d06B"}, {"No", W::F_LACTNUMB, "@n3"},  {"RF", W::F_RFQSTATUS, "@s1"},
               {"RH", W::F_RHQSTATUS, "@s1"},    {"LF", W::F_LFQSTATUS, "@s1"}, {"LH", W::F_LHQSTATUS, "@s1"},
               {"Udd", W::F_UDDSCC, "@n6"},      {"RF", W::F_RFQSCC, "@n6"},    {"RH", W::F_RHQSCC, "@n6"},
               {"LF", W::F_LFQSCC, "@n6"},       {"LH", W::F_LHQSCC, "@n6"},    {"Udd", W::F_UDDCOND, "@n6"},
               {"RF", W::F_RFQCOND, "@n6"},      {"RH", W::F_RHQCOND, "@n6"},   {"LF", W::F_LFQCOND, "@n6"},
               {"LH", W::F_LHQCOND, "@n6"},      {"Udd", W::F_UDDLACT, "@n3"},  {"RF", W::F_RFQLACT, "@n3"},
               {"RH", W::F_RHQLACT, "@n3"},      {"LF", W::F_LFQLACT, "@n3"},   {"LH", W::F_LHQLACT, "@n3"},
               {"RF", W::F_RFQCMCT, "@s1"},      {"RH", W::F_RHQCMCT, "@s1"},   {"LF", W::F_LFQCMCT, "@s1"},
               {"LH", W::F_LHQCMCT, "@s1"},      {"RF", W::F_RFQMBT, "@s3"},    {"RH", W::F_RHQMBT, "@s3"},
               {"LF", W::F_LFQMBT, "@s3"},       {"LH", W::F_LHQMBT, "@s3"},    {"RF", W::F_RFQCOP, "@s3"},
               {"RH", W::F_RHQCOP, "@s3"},       {"LF", W::F_LFQCOP, "@s3"},    {"LH", W::F_LHQCOP, "@s3"}};
  l.groups = {{"Mastitis", 0, 1},
              {"Lact", 1, 1},
              {"Quarter Status", 2, 4},
              {"Somatic Cell Count {K}", 6, 5},
              {"Conductivity Readings", 11, 5},
              {"Lactose Percentage", 16, 5},
              {"CMC Test", 21, 4},
              {"Microscopic Organisms", 25, 4},
              {"Udder Tissue", 29, 4}};
  l.remarks = "Any remarks with regard to the Mastitis Statistic";
  l.tip = "Browsing Mastitis Records";
  return l;
}

ui::ListDecl activityList() {
  ui::ListDecl l{.table = &H::def(),
                 .tabs = {{"Activity", H::ANIMLACTNUMBAILDATEDK, ui::Locator::Step, H::F_LACTNUMB}}};
  l.joins = {
      {&db::GUSER02A::def(), db::GUSER02A::AHNUMBERK, {{{&H::def(), H::F_AHNUMBER, 0}, db::GUSER02A::F_AHNUMBER}}},
      {&db::GDSCDE01::def(),
       db::GDSCDE01::SCNUMBERK,
       {{{&db::GUSER02A::def(), db::GUSER02A::F_AHACODE, 0}, db::GDSCDE01::F_SCNUMBER}}}};
  l.columns = {{"Date", H::F_AILDATE, "@d06B"},
               {"No", H::F_LACTNUMB, "@n6"},
               {"Cat", ui::FieldRef{&db::GDSCDE01::def(), db::GDSCDE01::F_SYSCODE, 0}, "@s3"},
               {"Code", ui::FieldRef{&db::GUSER02A::def(), db::GUSER02A::F_ACTCODE, 0}, "@s6"},
               {"T", H::F_FUPTYPE, "@s1"},
               {"Date", H::F_FUPDATE, "@d06B"}};
  l.groups = {{"Ailment", 0, 1}, {"Lact", 1, 1}, {"Health Activity", 2, 2}, {"Follow-Up", 4, 2}};
  l.remarks = "Any remarks with regard to health incident";
  return l;
}

}  // namespace

const AnimalViewDecl kMastitisView{.procedure = std::string(kMastitisViewName),
                                   .titlePrefix = "View Mastitis Statistics for: ",
                                   .list = mastitisList(),
                                   .gather = gatherMastitis,
                                   .release = [](Context& ctx) { common::EMPTYWORKTABLE11(ctx, kMastitisViewName); }};

const AnimalViewDecl kVeterinaryView{.procedure = std::string(kVeterinaryViewName),
                                     .titlePrefix = "View Veterinary Statistics for: ",
                                     .list = activityList()};

VeterinaryView::VeterinaryView(Context& ctx, std::uint32_t animal, QWidget* parent)
    : AnimalView(ctx, kVeterinaryView, animal, parent) {
  details_ = new HealthDetails(ctx, true, this);
  footer()->addWidget(details_);
  filter_ = addButton(QStringLiteral("Set Filter"), QStringLiteral("Filter the Animal Health Activity records"), [] {});
  details_->attach(*this, std::string(kVeterinaryViewName), 5, filter_);
  addButton(QStringLiteral("Refresh"), QStringLiteral("Refresh the window"), [this] {
    refresh();
    goFirst();
    details_->showHighlighted();
  });
}

void VeterinaryView::rowChanged(int) {
  details_->showHighlighted();
}

namespace {
const LibraryProcedure registration[] = {
    viewProcedure(kMastitisView),
    common::modalProcedure(lib::kvr41(), std::string(kVeterinaryViewName), [](Context& ctx, const ProcedureCall& call) {
      if (call.animal.value_or(0) == 0) return;
      VeterinaryView view(ctx, *call.animal);
      view.run();
    })};
}  // namespace

}  // namespace kvr::animals::vet
