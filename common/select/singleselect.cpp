#include "common/select/singleselect.h"

#include <array>
#include <utility>

#include "common/codes.h"
#include "common/errorhandler.h"
#include "common/procedure.h"
#include "common/tableuse.h"
#include "core/text.h"
#include "tables/GDSCDE01.h"
#include "tables/GDSCDE02.h"
#include "tables/GDSCDE99.h"
#include "ui/qtext.h"

namespace kvr::common {

// ---- breeds ------------------------------------------------------------------

namespace {
using ui::Locator;
constexpr Locator kIncremental = Locator::Incremental;
}  // namespace

namespace decl {

const ui::SelectListDecl SelBreedCode{
    .procedure = "SelBreedCode",
    .table = &db::GDATA01A::def(),
    .title = "Select a Breed Code record",
    .tabs =
        {{"Breed Code", db::GDATA01A::BRDCODEK, kIncremental, db::GDATA01A::F_BRDCODE},
         {"Breed Name", db::GDATA01A::BREEDNAMEK, kIncremental, db::GDATA01A::F_BREEDNAME},
         // The breeds of a species in the order of their ICAR codes.
         {"Specie", db::GDATA01A::SPECIECODEK, kIncremental, db::GDATA01A::F_SPECIECODE, {}, {{3, false}, {1, false}}}},
    .columns = {{"SA", db::GDATA01A::F_BRDCODE, "@s3"},
                {"ICAR", db::GDATA01A::F_ICARBRDCODE, "@s3"},
                {"Breed Name", db::GDATA01A::F_BREEDNAME, "@s50"},
                {"Code", db::GDATA01A::F_SPECIECODE, "@s3"}},
    .groups = {{"Breed Code", 0, 2}, {"Specie", 3, 1}},
};

const ui::SelectListDecl SelICARBreedCode{
    .procedure = "SelICARBreedCode",
    .table = &db::GDATA01A::def(),
    .title = "Select an ICAR Breed Code record",
    .tabs = {{"Breed Code", db::GDATA01A::ICARBRDCODEK, kIncremental, db::GDATA01A::F_ICARBRDCODE},
             {"Breed Name", db::GDATA01A::BREEDNAMEK, kIncremental, db::GDATA01A::F_BREEDNAME}},
    .columns = {{"ICAR", db::GDATA01A::F_ICARBRDCODE, "@s3"},
                {"SA", db::GDATA01A::F_BRDCODE, "@s3"},
                {"Breed Name", db::GDATA01A::F_BREEDNAME, "@s50"},
                {"Code", db::GDATA01A::F_SPECIECODE, "@s3"}},
    .groups = {{"Breed Code", 0, 2}, {"Specie", 3, 1}},
};

// ---- system and user codes ----------------------------------------------------------

// The codes of one category and breed ("000": the codes common to all
// breeds); the title is the category's description. The scope is a filter,
// so that the locator, which works on the category (the first field of both
// keys), searches as it always did.
const ui::SelectListDecl SelSystemCode{
    .procedure = "SelSystemCode",
    .table = &db::GDATA02A::def(),
    .titleOf =
        [](const ui::Scope& s) { return ui::toQ(rtrim(GETSYSTEMCODECATDESCRIPTION(rtrim(s.at(0))).substr(0, 50))); },
    .tabs = {{"Code", db::GDATA02A::CATEGORYBREEDSYSCODEK, kIncremental, db::GDATA02A::F_CATEGORY},
             {"Description", db::GDATA02A::CATEGORYBREEDSCDESCRIPK, kIncremental, db::GDATA02A::F_CATEGORY}},
    .columns = {{"Code", db::GDATA02A::F_SYSCODE, "@s3"}, {"Description", db::GDATA02A::F_SCDESCRIP, "@s68"}},
    .groups = {{"System Defined Code", 0, 2}},
    .filter =
        [](const ui::RowView& v, const ui::Scope& s) {
          return v.rec<db::GDATA02A>().CATEGORY == rtrim(s.at(0)) && v.rec<db::GDATA02A>().BRDCODE == rtrim(s.at(1));
        },
};

// Both tabs show the codes of the category in code order.
const ui::SelectListDecl SelUserCode{
    .procedure = "SelUserCode",
    .table = &db::GUSER01A::def(),
    .titleOf = [](const ui::Scope& s) { return ui::toQ(userCodeListTitle(s.at(0))); },
    .tabs = {{"Code", db::GUSER01A::CATEGORYUSERCODEK, kIncremental, db::GUSER01A::F_CATEGORY},
             {"Description", db::GUSER01A::CATEGORYUSERCODEK, kIncremental, db::GUSER01A::F_CATEGORY}},
    .columns = {{"Code", db::GUSER01A::F_USERCODE, "@s3"}, {"Description", db::GUSER01A::F_UCDESCRIP, "@s68"}},
    .groups = {{"User Defined Code", 0, 2}},
    .filter = [](const ui::RowView& v, const ui::Scope& s) { return v.rec<db::GUSER01A>().CATEGORY == rtrim(s.at(0)); },
};

// Exported but called by no window of the system: there is no table of body
// parts, so it lists what it was bound to, the landscape print settings.
const ui::SelectListDecl SelBodyPart{
    .procedure = "SelBodyPart",
    .table = &db::GDATA05A::def(),
    .title = "Browse the Body Part records",
    .tabs = {{"&Body Part", -1}, {"Body Part &Description", -1}},
    .columns = {{"Body Part", db::GDATA05A::F_PRTWIDTH, "@s16"},
                {"Body Part Description", db::GDATA05A::F_UDRWIDTH, "@s68"}},
};

// ---- groups ---------------------------------------------------------------------

const ui::SelectListDecl SelProductionGroup{
    .procedure = "SelProductionGroup",
    .table = &db::HDATA06A::def(),
    .title = "Select a Production Group record",
    .tabs = {{"Group Code", db::HDATA06A::GROUPCODEK, kIncremental, db::HDATA06A::F_GROUPCODE},
             {"Production Group Description", db::HDATA06A::GROUPDESCK, kIncremental, db::HDATA06A::F_GROUPDESC}},
    .columns = {{"Grp Code", db::HDATA06A::F_GROUPCODE, "@s8"},
                {"M/D", db::HDATA06A::F_MILKINGS, "@n1"},
                {"Production Group Description", db::HDATA06A::F_GROUPDESC, "@s68"}},
};

const ui::SelectListDecl SelFeedingGroup{
    .procedure = "SelFeedingGroup",
    .table = &db::HDATA07A::def(),
    .title = "Select a Feeding Group record",
    .tabs = {{"Group Code", db::HDATA07A::GROUPCODEK, kIncremental, db::HDATA07A::F_GROUPCODE},
             {"Feeding Group Description", db::HDATA07A::GROUPDESCK, kIncremental, db::HDATA07A::F_GROUPDESC}},
    .columns = {{"Grp Code", db::HDATA07A::F_GROUPCODE, "@s8"},
                {"Feeding Group Description", db::HDATA07A::F_GROUPDESC, "@s68"}},
};

// ---- semen agents ------------------------------------------------------------------

const ui::SelectListDecl SelSemenSupplierAgent{
    .procedure = "SelSemenSupplierAgent",
    .table = &db::GUSER03A::def(),
    .title = "Select a Semen Supplier/Agent",
    .tabs = {{"Tab 1", db::GUSER03A::SEMAGENTK, kIncremental, db::GUSER03A::F_SEMAGENT}},
    .columns = {{"Agent", db::GUSER03A::F_SEMAGENT, "@s6"},
                {"Company Name", db::GUSER03A::F_COMPNAME, "@s45"},
                {"Contact Person", db::GUSER03A::F_CONTACTPER, "@s45"},
                {"Tel Number", db::GUSER03A::F_TELNUMBER, "@s20"},
                {"Cell Number", db::GUSER03A::F_CELLNUMBER, "@s20"}},
};

// ---- health activities -------------------------------------------------------------

// Within the one category the list shows, the category code is the same on
// every row: the order by category code, then activity code, is the
// activity-code order of the category's key.
const ui::SelectListDecl SelHealthActivity{
    .procedure = "SelHealthActivity",
    .table = &db::GUSER02A::def(),
    .title = "Select an Animal Health Activity",
    .tabs = {{"Category", db::GUSER02A::AHACODEACTCODEK},
             {"Activity Code", db::GUSER02A::ACTCODEK, kIncremental, db::GUSER02A::F_ACTCODE},
             {"Activity Description", db::GUSER02A::ACTDESCK, kIncremental, db::GUSER02A::F_ACTDESC}},
    .columns = {{"Category", ui::FieldRef{&db::GDSCDE01::def(), db::GDSCDE01::F_SYSCODE, 0}, "@s3"},
                {"Act Code", db::GUSER02A::F_ACTCODE, "@s6"},
                {"Activity Description", db::GUSER02A::F_ACTDESC, "@s68"},
                {"Treatment Group", ui::FieldRef{&db::GDSCDE02::def(), db::GDSCDE02::F_SCDESCRIP, 0}, "@s68"},
                {"RS", db::GUSER02A::F_SPECIES, "@n1"},
                {"RA", db::GUSER02A::F_REPUNITS, "@s1"},
                {"Rp Int", db::GUSER02A::F_REPINTER, "@n6"},
                {"No Rep", db::GUSER02A::F_NOREPEATS, "@n6"}},
    .joins = {{&db::GDSCDE01::def(), db::GDSCDE01::SCNUMBERK,
               ui::byField(db::GUSER02A::F_AHACODE, db::GDSCDE01::F_SCNUMBER)},
              {&db::GDSCDE02::def(), db::GDSCDE02::SCNUMBERK,
               ui::byField(db::GUSER02A::F_TREATGROUP, db::GDSCDE02::F_SCNUMBER)}},
    .remarks = "Any remarks related to the activity",
};

// ---- dispensary items ------------------------------------------------------------

const ui::SelectListDecl SelDispensaryItem{
    .procedure = "SelDispensaryItem",
    .table = &db::GUSER02B::def(),
    .title = "Select a Dispensary Item",
    .tabs = {{"Dispe&nsary Item", db::GUSER02B::DPENCODEK, kIncremental, db::GUSER02B::F_DPENCODE},
             {"Ite&m Description", db::GUSER02B::DPENDESCK, kIncremental, db::GUSER02B::F_DPENDESC}},
    .columns = {{"Code", db::GUSER02B::F_DPENCODE, "@s6"},
                {"Description", db::GUSER02B::F_DPENDESC, "@s68"},
                {"Units", db::GUSER02B::F_DPENUNITS, "@n-10.1"},
                {"Dosage", db::GUSER02B::F_DOSAGE, "@n8.1"},
                {"Milk", db::GUSER02B::F_MLKWDRAW, "@n6"},
                {"C", db::GUSER02B::F_MLKWCATEG, "@s1"},
                {"R", db::GUSER02B::F_MLKWREGION, "@s1"},
                {"Meat", db::GUSER02B::F_MEATWDRAW, "@n6"},
                {"RU", db::GUSER02B::F_REPUNITS, "@s1"},
                {"Rp Int", db::GUSER02B::F_REPINTER, "@n6"},
                {"No Rep", db::GUSER02B::F_NOREPEATS, "@n6"}},
    .groups = {{"Item", 0, 1},
               {"Dispensary Item", 1, 1},
               {"Stock", 2, 1},
               {"Deafult", 3, 1},
               {"Withdrawal", 4, 4},
               {"Follow-Up Treatments", 8, 3}},
    .remarks = "Any remarks related to the dispensary item",
};

// ---- buyers and sellers ------------------------------------------------------------

const ui::SelectListDecl SelBuyer{
    .procedure = "SelBuyer",
    .table = &db::GUSER04A::def(),
    .title = "Browse the Buyer records",
    .tabs = {{"&Code", db::GUSER04A::BUYERCODEK, kIncremental, db::GUSER04A::F_BUYERCODE},
             {"&Name", db::GUSER04A::BUYERNAMEK, kIncremental, db::GUSER04A::F_BUYERNAME}},
    .columns = {{"Code", db::GUSER04A::F_BUYERCODE, "@s6"},
                {"Name", db::GUSER04A::F_BUYERNAME, "@s40"},
                {"Tel Number", db::GUSER04A::F_TELNUMBER, "@s20"}},
    .groups = {{"Buyer", 0, 2}},
};

const ui::SelectListDecl SelSeller{
    .procedure = "SelSeller",
    .table = &db::GUSER05A::def(),
    .title = "Browse the Seller records",
    .tabs = {{"&Code", db::GUSER05A::SELLERCODEK, kIncremental, db::GUSER05A::F_SELLERCODE},
             {"&Name", db::GUSER05A::SELLERNAMEK, kIncremental, db::GUSER05A::F_SELLERNAME}},
    .columns = {{"Code", db::GUSER05A::F_SELLERCODE, "@s6"},
                {"Name", db::GUSER05A::F_SELLERNAME, "@s30"},
                {"Tel Number", db::GUSER05A::F_TELNUMBER, "@s20"}},
    .groups = {{"Seller", 0, 2}},
};

// ---- accessory equipment ------------------------------------------------------------

// The send definitions of one send group ("MILK_MACHINE", "REGIS_AUTH" ...).
const ui::SelectListDecl SelAccessaryEquipment{
    .procedure = "SelAccessaryEquipment",
    .table = &db::GDATA06A::def(),
    .title = "Select External Accessary Equipment",
    .tabs = {{"Tab 1", db::GDATA06A::SENDNAMEVERK, Locator::Step, db::GDATA06A::F_SENDNAME}},
    .columns = {{"Equipment Name", db::GDATA06A::F_SENDNAME, "@s24"}, {"Version", db::GDATA06A::F_SENDVER, "@s8"}},
    .filter = [](const ui::RowView& v,
                 const ui::Scope& s) { return v.rec<db::GDATA06A>().SENDGROUP == rtrim(s.at(0)); },
    .headingSort = false,
};

// ---- feeding -------------------------------------------------------------------------

const ui::SelectListDecl SelFeedingRation{
    .procedure = "SelFeedingRation",
    .table = &db::GUSER17A::def(),
    .title = "Select a Feeding Ration record",
    .tabs = {{"Code", db::GUSER17A::FRATIDENK, kIncremental, db::GUSER17A::F_FRATIDEN},
             {"Description", db::GUSER17A::FRATDESCK, kIncremental, db::GUSER17A::F_FRATDESC}},
    .columns = {{"Code", db::GUSER17A::F_FRATIDEN, "@s6"}, {"Description", db::GUSER17A::F_FRATDESC, "@s68"}},
    .groups = {{"Feeding Ration", 0, 2}},
};

const ui::SelectListDecl SelFeedingMaterialSupplier{
    .procedure = "SelFeedingMaterialSupplier",
    .table = &db::GUSER15A::def(),
    .title = "Select a Feeding Material Supplier...",
    .tabs = {{"Tab 1", db::GUSER15A::SUPCODEK, kIncremental, db::GUSER15A::F_SUPCODE}},
    .columns = {{"Code", db::GUSER15A::F_SUPCODE, "@s6"},
                {"Company Name", db::GUSER15A::F_SUPCOMP, "@s45"},
                {"Contact Person", db::GUSER15A::F_SUPCONT, "@s45"},
                {"Tel Number", db::GUSER15A::F_TELNUMBER, "@s20"},
                {"Cell Number", db::GUSER15A::F_CELLNUMBER, "@s20"}},
    .groups = {{"Supplier", 0, 1}},
};

const ui::SelectListDecl SelFeedingMaterial{
    .procedure = "SelFeedingMaterial",
    .table = &db::GUSER16A::def(),
    .title = "Select a Feeding Material record",
    .tabs = {{"Code", db::GUSER16A::MATCODEK, kIncremental, db::GUSER16A::F_MATCODE},
             {"Description", db::GUSER16A::MATDESCK, kIncremental, db::GUSER16A::F_MATDESC}},
    .columns = {{"Code", db::GUSER16A::F_MATCODE, "@s8"},
                {"Description", db::GUSER16A::F_MATDESC, "@s68"},
                {"Tonnage", db::GUSER16A::F_TONNAGE, "@n-15.4"}},
    .groups = {{"Feeding Material", 0, 2}, {"Available", 2, 1}},
};

const ui::SelectListDecl SelFeedingMaterialBuyer{
    .procedure = "SelFeedingMaterialBuyer",
    .table = &db::GUSER15B::def(),
    .title = "Select a Feeding Material Buyer...",
    .tabs = {{"Tab 1", db::GUSER15B::BUYCODEK, kIncremental, db::GUSER15B::F_BUYCODE}},
    .columns = {{"Code", db::GUSER15B::F_BUYCODE, "@s6"},
                {"Company Name", db::GUSER15B::F_BUYCOMP, "@s45"},
                {"Contact Person", db::GUSER15B::F_BUYCONT, "@s45"},
                {"Tel Number", db::GUSER15B::F_TELNUMBER, "@s20"},
                {"Cell Number", db::GUSER15B::F_CELLNUMBER, "@s20"}},
    .groups = {{"Buyer", 0, 1}},
};

}  // namespace decl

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

// ---- the health activity list's own logic ---------------------------------------------

SelHealthActivityWindow::SelHealthActivityWindow(Context& ctx, const ui::SelectListDecl& decl, const ui::Scope& scope)
    : ui::SelectList(ctx, decl, scope), category_(scope.at(0).substr(0, 3)) {
  setFilter([this](const ui::RowView& v) { return v.rec<db::GUSER02A>().AHACODE == ahaCode_; });
}

QPlainTextEdit* SelHealthActivityWindow::remarks() const {
  return findChild<QPlainTextEdit*>(QStringLiteral("remarks"));
}

bool SelHealthActivityWindow::opening() {
  // The category's internal number, which the list's filter compares with.
  Use<db::GDSCDE99> codes(context());
  codes.rec().CATEGORY = "AHAC";
  codes.rec().BRDCODE = "000";
  codes.rec().SYSCODE = category_;
  if (!fetched(*codes, db::GDSCDE99::CATEGORYBREEDSYSCODEK, "SelHealthActivity", 1,
               "Unable to Read Animal Health Category record"))
    return false;
  ahaCode_ = codes.rec().SCNUMBER;
  return ui::SelectList::opening();
}

// ---- the calls -------------------------------------------------------------------------

std::optional<db::GDATA01A::Record> SelBreedCode(Context& ctx) {
  return ui::select<db::GDATA01A>(ctx, decl::SelBreedCode);
}

std::optional<db::GDATA02A::Record> SelSystemCode(Context& ctx, std::string_view category, std::string_view breed) {
  return ui::select<db::GDATA02A>(ctx, decl::SelSystemCode, category, breed);
}

std::optional<db::GDATA05A::Record> SelBodyPart(Context& ctx) {
  return ui::select<db::GDATA05A>(ctx, decl::SelBodyPart);
}

std::optional<db::GUSER01A::Record> SelUserCode(Context& ctx, std::string_view category) {
  return ui::select<db::GUSER01A>(ctx, decl::SelUserCode, category);
}

std::optional<db::HDATA06A::Record> SelProductionGroup(Context& ctx) {
  return ui::select<db::HDATA06A>(ctx, decl::SelProductionGroup);
}

std::optional<db::HDATA07A::Record> SelFeedingGroup(Context& ctx) {
  return ui::select<db::HDATA07A>(ctx, decl::SelFeedingGroup);
}

std::optional<db::GUSER03A::Record> SelSemenSupplierAgent(Context& ctx) {
  return ui::select<db::GUSER03A>(ctx, decl::SelSemenSupplierAgent);
}

std::optional<db::GUSER02A::Record> SelHealthActivity(Context& ctx, std::string_view category) {
  return ui::select<db::GUSER02A, SelHealthActivityWindow>(ctx, decl::SelHealthActivity, category);
}

std::optional<db::GUSER02B::Record> SelDispensaryItem(Context& ctx) {
  return ui::select<db::GUSER02B>(ctx, decl::SelDispensaryItem);
}

std::optional<db::GUSER04A::Record> SelBuyer(Context& ctx) {
  return ui::select<db::GUSER04A>(ctx, decl::SelBuyer);
}

std::optional<db::GUSER05A::Record> SelSeller(Context& ctx) {
  return ui::select<db::GUSER05A>(ctx, decl::SelSeller);
}

std::optional<db::GDATA06A::Record> SelAccessaryEquipment(Context& ctx, std::string_view sendGroup) {
  return ui::select<db::GDATA06A>(ctx, decl::SelAccessaryEquipment, sendGroup);
}

std::optional<db::GDATA01A::Record> SelICARBreedCode(Context& ctx) {
  return ui::select<db::GDATA01A>(ctx, decl::SelICARBreedCode);
}

std::optional<db::GUSER17A::Record> SelFeedingRation(Context& ctx) {
  return ui::select<db::GUSER17A>(ctx, decl::SelFeedingRation);
}

std::optional<db::GUSER15A::Record> SelFeedingMaterialSupplier(Context& ctx) {
  return ui::select<db::GUSER15A>(ctx, decl::SelFeedingMaterialSupplier);
}

std::optional<db::GUSER16A::Record> SelFeedingMaterial(Context& ctx) {
  return ui::select<db::GUSER16A>(ctx, decl::SelFeedingMaterial);
}

std::optional<db::GUSER15B::Record> SelFeedingMaterialBuyer(Context& ctx) {
  return ui::select<db::GUSER15B>(ctx, decl::SelFeedingMaterialBuyer);
}

// ---- the procedures -----------------------------------------------------------

namespace {
const LibraryProcedure registration[] = {
    modalProcedure(decl::SelBreedCode, SelBreedCode),
    modalProcedure(decl::SelICARBreedCode, SelICARBreedCode),
    modalProcedure(decl::SelSystemCode,
                   [](Context& c, const ProcedureCall& a) { SelSystemCode(c, a.arg(0), a.arg(1)); }),
    modalProcedure(decl::SelUserCode, [](Context& c, const ProcedureCall& a) { SelUserCode(c, a.arg(0)); }),
    modalProcedure(decl::SelBodyPart, SelBodyPart),
    modalProcedure(decl::SelProductionGroup, SelProductionGroup),
    modalProcedure(decl::SelFeedingGroup, SelFeedingGroup),
    modalProcedure(decl::SelSemenSupplierAgent, SelSemenSupplierAgent),
    modalProcedure(decl::SelHealthActivity, [](Context& c, const ProcedureCall& a) { SelHealthActivity(c, a.arg(0)); }),
    modalProcedure(decl::SelDispensaryItem, SelDispensaryItem),
    modalProcedure(decl::SelBuyer, SelBuyer),
    modalProcedure(decl::SelSeller, SelSeller),
    modalProcedure(decl::SelAccessaryEquipment,
                   [](Context& c, const ProcedureCall& a) { SelAccessaryEquipment(c, a.arg(0)); }),
    modalProcedure(decl::SelFeedingRation, SelFeedingRation),
    modalProcedure(decl::SelFeedingMaterialSupplier, SelFeedingMaterialSupplier),
    modalProcedure(decl::SelFeedingMaterial, SelFeedingMaterial),
    modalProcedure(decl::SelFeedingMaterialBuyer, SelFeedingMaterialBuyer),
};
}  // namespace

}  // namespace kvr::common
