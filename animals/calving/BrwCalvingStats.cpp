// The calvings of one female beside her status panel.
#include <string>

#include "animals/calving/ChkCalvingRefInt.h"
#include "animals/calving/BrwCalvingStats.h"
#include "core/library.h"
#include "login/procedures.h"
#include "tables/ADMAST01.h"
#include "tables/ADMAST02.h"
#include "tables/ADREP01A.h"
#include "tables/GDSCDE01.h"
#include "tables/GDSCDE04.h"
#include "tables/GDSCDE05.h"
#include "tables/GDSCDE06.h"

namespace kvr::animals::calving {

namespace {

using C = db::ADREP01A;
constexpr const char* kBrowse = "BrwCalvingStats";
constexpr const char* kForm = "UpdCalvingStats";

TopicSettings browseSettings() {
  TopicSettings s;
  s.procedure = kBrowse;
  s.titlePrefix = "Update Calvings for: ";
  s.acceptedGenders = {"001"};
  s.genderMessage = "Only Female animals can Calf";
  s.femaleGenders = {"001"};
  s.stepping = Stepping::FemaleOnly;
  s.lookupListType = "F";
  s.errors = {.genderOnOpening = 1, .animalOnChange = 3, .genderOnChange = 4, .inHerdGuard = 5, .status = {6, 7, 8, 9}};
  s.accessItems = {"InsertBtn", "EditBtn", "DeleteBtn"};
  s.ownView = "ViewCalvingStatistics";
  return s;
}

// A system code of the row through its look-up.
template <class T>
ui::FieldRef codeOf() {
  return ui::FieldRef{&T::def(), T::F_SYSCODE, 0};
}

}  // namespace

BrwCalvingStats::BrwCalvingStats(Context& ctx, const ProcedureCall& call)
    : TopicBrowse(ctx, call, browseSettings(), C::def()) {
  addTab(QStringLiteral("Calvings"), C::ANIMNUMBCALFDATEPROGIDENDK, ui::Locator::Step, C::F_CALFDATE);
  join(db::ADMAST01::def(), db::ADMAST01::ANIMNUMBK, {{{&C::def(), C::F_SIRENUMB, 0}, db::ADMAST01::F_ANIMNUMB}});
  join(db::ADMAST02::def(), db::ADMAST02::ANIMNUMBK, {{{&C::def(), C::F_GDAMNUMB, 0}, db::ADMAST02::F_ANIMNUMB}});
  join(db::GDSCDE01::def(), db::GDSCDE01::SCNUMBERK, {{{&C::def(), C::F_GENDER, 0}, db::GDSCDE01::F_SCNUMBER}});
  join(db::GDSCDE04::def(), db::GDSCDE04::SCNUMBERK, {{{&C::def(), C::F_BRTSTATUS, 0}, db::GDSCDE04::F_SCNUMBER}});
  join(db::GDSCDE05::def(), db::GDSCDE05::SCNUMBERK, {{{&C::def(), C::F_DYSTOKIA, 0}, db::GDSCDE05::F_SCNUMBER}});
  join(db::GDSCDE06::def(), db::GDSCDE06::SCNUMBERK, {{{&C::def(), C::F_IMPREGNATION, 0}, db::GDSCDE06::F_SCNUMBER}});
  addColumn(QStringLiteral("Calf Date"), C::F_CALFDATE, "@d06B");
  group(QStringLiteral("Lact"));
  addColumn(QStringLiteral("No"), C::F_LACTNUMB, "@n3");
  group(QStringLiteral("BN"));
  addColumn(QStringLiteral("Sts"), C::F_BNOTFLAG, "@s1");
  group(QStringLiteral("Progeny's"));
  addColumn(QStringLiteral("Identity No"), C::F_PROGIDEN, "@s14");
  group(QStringLiteral("Prog"));
  addColumn(QStringLiteral("Born"), C::F_PROGBORN, "@n2");
  group(QStringLiteral("Identity Numbers of Parents"));
  addColumn(QStringLiteral("Sire"), ui::FieldRef{&db::ADMAST01::def(), db::ADMAST01::F_IDENNUMB, 0}, "@s14");
  addColumn(QStringLiteral("Biological Dam"), ui::FieldRef{&db::ADMAST02::def(), db::ADMAST02::F_IDENNUMB, 0}, "@s14");
  group(QStringLiteral("Progeny Codes"));
  addColumn(QStringLiteral("Breed"), C::F_BRDCODE, "@s3");
  addColumn(QStringLiteral("Gender"), codeOf<db::GDSCDE01>(), "@s3");
  group(QStringLiteral("Calving Status Codes"));
  addColumn(QStringLiteral("Birth"), codeOf<db::GDSCDE04>(), "@s3");
  addColumn(QStringLiteral("Dyst"), codeOf<db::GDSCDE05>(), "@s3");
  addColumn(QStringLiteral("Service"), codeOf<db::GDSCDE06>(), "@s3");
  group(QStringLiteral("Dam's Information"));
  addColumn(QStringLiteral("Age"), C::F_DAMAGE, "@s6");
  addColumn(QStringLiteral("ICP"), C::F_DAMICP, "@n6");
  addColumn(QStringLiteral("Dry"), C::F_DAMDRY, "@n6");
  addColumn(QStringLiteral("Gest"), C::F_GESTATION, "@n6");
  addColumn(QStringLiteral("Mass"), C::F_DAMMASS, "@n5");
  addColumn(QStringLiteral("BCS"), C::F_DAMCONDS, "@n3.1");
  addColumn(QStringLiteral("Height"), C::F_DAMHEIGHT, "@n5");
  group(QStringLiteral("Progeny"));
  addColumn(QStringLiteral("Mass"), C::F_BRTMASS, "@n2");
  addColumn(QStringLiteral("Height"), C::F_BRTHEIGHT, "@n3");
  group(QString());
  setRequestItems(2, 3, 4);
  // A calving is deleted with its dam's records by the delete check; the
  // calving form, where it is built, inserts and changes.
  setForm([this](Context& c) {
    if (c.globalRequest == ui::DeleteRecord) {
      const std::uint32_t number = c.access<C>().rec.BNOTNUMB;
      c.globalRequest = 0;
      c.globalResponse = ChkCalvingRefInt(c, number) == 0 ? ui::RequestCompleted : ui::RequestCancelled;
      return c.globalResponse;
    }
    const auto form = procedures().find(kForm);
    if (!form) return static_cast<int>(ui::RequestCancelled);
    ProcedureCall call;
    call.args = {std::to_string(c.globalRequest)};
    call.animal = animal();
    form->start(c, call);
    return c.globalResponse;
  });
}

namespace {

const LibraryProcedure registration(lib::kvr41(), kBrowse, "Access|InsertBtn|EditBtn|DeleteBtn",
                                    [](Context& ctx, const ProcedureCall& call) -> QWidget* {
                                      auto* w = new BrwCalvingStats(ctx, call);
                                      if (!w->open()) {
                                        delete w;
                                        return nullptr;
                                      }
                                      return w;
                                    });

}  // namespace

}  // namespace kvr::animals::calving
