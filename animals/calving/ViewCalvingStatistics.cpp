// The calvings of one animal, read-only, for the other topics' browses.
#include "animals/frame/animalview.h"
#include "core/library.h"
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

template <class T>
ui::JoinDecl codeJoin(int field) {
  return {&T::def(), T::SCNUMBERK, ui::byField(field, T::F_SCNUMBER)};
}
template <class T>
ui::FieldRef codeOf() {
  return ui::FieldRef{&T::def(), T::F_SYSCODE, 0};
}

const AnimalViewDecl kView{
    .procedure = "ViewCalvingStatistics",
    .titlePrefix = "View Calving Statistics for: ",
    .list = {.table = &C::def(),
             .tabs = {{"Calvings", C::ANIMNUMBCALFDATEPROGIDENDK, ui::Locator::Step, C::F_CALFDATE}},
             .columns = {{"Calf Date", C::F_CALFDATE, "@d06B"},
                         {"No", C::F_LACTNUMB, "@n3"},
                         {"Sts", C::F_BNOTFLAG, "@s1"},
                         {"Identity No", C::F_PROGIDEN, "@s14"},
                         {"Born", C::F_PROGBORN, "@n2"},
                         {"Sire", ui::FieldRef{&db::ADMAST01::def(), db::ADMAST01::F_IDENNUMB, 0}, "@s14"},
                         {"Biological Dam", ui::FieldRef{&db::ADMAST02::def(), db::ADMAST02::F_IDENNUMB, 0}, "@s14"},
                         {"Breed", C::F_BRDCODE, "@s3"},
                         {"Gender", codeOf<db::GDSCDE01>(), "@s3"},
                         {"Birth", codeOf<db::GDSCDE04>(), "@s3"},
                         {"Dyst", codeOf<db::GDSCDE05>(), "@s3"},
                         {"Service", codeOf<db::GDSCDE06>(), "@s3"},
                         {"Age", C::F_DAMAGE, "@s6"},
                         {"ICP", C::F_DAMICP, "@n6"},
                         {"Dry", C::F_DAMDRY, "@n6"},
                         {"Gest", C::F_GESTATION, "@n6"},
                         {"Mass", C::F_BRTMASS, "@n2"},
                         {"Height", C::F_BRTHEIGHT, "@n3"}},
             .groups = {{"Lact", 1, 1},
                        {"BN", 2, 1},
                        {"Progeny's", 3, 1},
                        {"Prog", 4, 1},
                        {"Identity Numbers of Parents", 5, 2},
                        {"Progeny Codes", 7, 2},
                        {"Calving Status Codes", 9, 3},
                        {"Dam's Information", 12, 4},
                        {"Progeny", 16, 2}},
             .joins = {{&db::ADMAST01::def(), db::ADMAST01::ANIMNUMBK,
                        ui::byField(C::F_SIRENUMB, db::ADMAST01::F_ANIMNUMB)},
                       {&db::ADMAST02::def(), db::ADMAST02::ANIMNUMBK,
                        ui::byField(C::F_GDAMNUMB, db::ADMAST02::F_ANIMNUMB)},
                       codeJoin<db::GDSCDE01>(C::F_GENDER),
                       codeJoin<db::GDSCDE04>(C::F_BRTSTATUS),
                       codeJoin<db::GDSCDE05>(C::F_DYSTOKIA),
                       codeJoin<db::GDSCDE06>(C::F_IMPREGNATION)},
             .remarks = "Any remarks with regard to the birth",
             .tip = "Browsing Calving Records"},
};

const LibraryProcedure registration = viewProcedure(kView);

}  // namespace

}  // namespace kvr::animals::calving
