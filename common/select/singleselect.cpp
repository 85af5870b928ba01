#include "common/select/singleselect.h"

#include <QLabel>
#include <QVBoxLayout>

#include <array>
#include <utility>

#include "common/codes.h"
#include "common/errorhandler.h"
#include "common/select/selectbase.h"
#include "common/tableuse.h"
#include "core/text.h"
#include "tables/GDSCDE01.h"
#include "tables/GDSCDE02.h"
#include "tables/GDSCDE99.h"
#include "ui/qtext.h"

namespace kvr::common {

using ui::FieldRef;
using ui::Locator;
using ui::RowView;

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

void showRemarks(ui::Browse& w, QPlainTextEdit* box, int row) {
  QString text;
  if (row >= 0 && row < w.model().rows()) {
    const auto& memos = w.model().row(row).record.memos;
    if (!memos.empty()) text = ui::toQ(memos.front());
  }
  if (box->toPlainText() != text) box->setPlainText(text);
}

}  // namespace

// ---- breeds ------------------------------------------------------------------

SelBreedCodeWindow::SelBreedCodeWindow(Context& ctx) : SelectList(ctx, "SelBreedCode", db::GDATA01A::def()) {
  using T = db::GDATA01A;
  setWindowTitle("Select a Breed Code record");
  addTab("Breed Code", T::BRDCODEK, Locator::Incremental, T::F_BRDCODE);
  addTab("Breed Name", T::BREEDNAMEK, Locator::Incremental, T::F_BREEDNAME);
  addTab("Specie", T::SPECIECODEK, Locator::Incremental, T::F_SPECIECODE);
  group("Breed Code");
  addColumn("SA", T::F_BRDCODE, "@s3");
  addColumn("ICAR", T::F_ICARBRDCODE, "@s3");
  group("");
  addColumn("Breed Name", T::F_BREEDNAME, "@s50");
  group("Specie");
  addColumn("Code", T::F_SPECIECODE, "@s3");
  group("");
}

SelICARBreedCodeWindow::SelICARBreedCodeWindow(Context& ctx)
    : SelectList(ctx, "SelICARBreedCode", db::GDATA01A::def()) {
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
    : SelectList(ctx, "SelSystemCode", db::GDATA02A::def()), category_(rtrim(category)), breed_(rtrim(breed)) {
  using T = db::GDATA02A;
  std::string title = GETSYSTEMCODECATDESCRIPTION(category_);
  if (title.size() > 50) title.resize(50);
  setWindowTitle(ui::toQ(rtrim(title)));
  // The scope is a filter, so that the locator, which works on the category
  // (the first field of both keys), searches as it always did.
  setFilter([this](const RowView& v) {
    const auto& r = v.rec<T>();
    return r.CATEGORY == category_ && r.BRDCODE == breed_;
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
    : SelectList(ctx, "SelUserCode", db::GUSER01A::def()), category_(rtrim(category)) {
  using T = db::GUSER01A;
  setWindowTitle(ui::toQ(userCodeListTitle(category_)));
  setFilter([this](const RowView& v) { return v.rec<T>().CATEGORY == category_; });
  // Both tabs show the codes in code order.
  addTab("Code", T::CATEGORYUSERCODEK, Locator::Incremental, T::F_CATEGORY);
  addTab("Description", T::CATEGORYUSERCODEK, Locator::Incremental, T::F_CATEGORY);
  group("User Defined Code");
  addColumn("Code", T::F_USERCODE, "@s3");
  addColumn("Description", T::F_UCDESCRIP, "@s68");
  group("");
}

// ---- body parts ------------------------------------------------------------------

SelBodyPartWindow::SelBodyPartWindow(Context& ctx) : SelectList(ctx, "SelBodyPart", db::GDATA05A::def()) {
  using T = db::GDATA05A;
  setWindowTitle("Browse the Body Part records");
  addTab("&Body Part", -1);
  addTab("Body Part &Description", -1);
  addColumn("Body Part", T::F_PRTWIDTH, "@s16");
  addColumn("Body Part Description", T::F_UDRWIDTH, "@s68");
}

// ---- groups ---------------------------------------------------------------------

SelProductionGroupWindow::SelProductionGroupWindow(Context& ctx)
    : SelectList(ctx, "SelProductionGroup", db::HDATA06A::def()) {
  using T = db::HDATA06A;
  setWindowTitle("Select a Production Group record");
  addTab("Group Code", T::GROUPCODEK, Locator::Incremental, T::F_GROUPCODE);
  addTab("Production Group Description", T::GROUPDESCK, Locator::Incremental, T::F_GROUPDESC);
  addColumn("Grp Code", T::F_GROUPCODE, "@s8");
  addColumn("M/D", T::F_MILKINGS, "@n1");
  addColumn("Production Group Description", T::F_GROUPDESC, "@s68");
}

SelFeedingGroupWindow::SelFeedingGroupWindow(Context& ctx) : SelectList(ctx, "SelFeedingGroup", db::HDATA07A::def()) {
  using T = db::HDATA07A;
  setWindowTitle("Select a Feeding Group record");
  addTab("Group Code", T::GROUPCODEK, Locator::Incremental, T::F_GROUPCODE);
  addTab("Feeding Group Description", T::GROUPDESCK, Locator::Incremental, T::F_GROUPDESC);
  addColumn("Grp Code", T::F_GROUPCODE, "@s8");
  addColumn("Feeding Group Description", T::F_GROUPDESC, "@s68");
}

// ---- semen agents ------------------------------------------------------------------

SelSemenSupplierAgentWindow::SelSemenSupplierAgentWindow(Context& ctx)
    : SelectList(ctx, "SelSemenSupplierAgent", db::GUSER03A::def()) {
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
    : SelectList(ctx, "SelHealthActivity", db::GUSER02A::def()), category_(category.substr(0, 3)) {
  using T = db::GUSER02A;
  setWindowTitle("Select an Animal Health Activity");
  join(db::GDSCDE01::def(), db::GDSCDE01::SCNUMBERK, {{FieldRef{nullptr, T::F_AHACODE, 0}, db::GDSCDE01::F_SCNUMBER}});
  join(db::GDSCDE02::def(), db::GDSCDE02::SCNUMBERK,
       {{FieldRef{nullptr, T::F_TREATGROUP, 0}, db::GDSCDE02::F_SCNUMBER}});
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
  return SelectList::opening();
}

void SelHealthActivityWindow::rowChanged(int row) { showRemarks(*this, remarks_, row); }

// ---- dispensary items ------------------------------------------------------------

SelDispensaryItemWindow::SelDispensaryItemWindow(Context& ctx)
    : SelectList(ctx, "SelDispensaryItem", db::GUSER02B::def()) {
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

void SelDispensaryItemWindow::rowChanged(int row) { showRemarks(*this, remarks_, row); }

// ---- buyers and sellers ------------------------------------------------------------

SelBuyerWindow::SelBuyerWindow(Context& ctx) : SelectList(ctx, "SelBuyer", db::GUSER04A::def()) {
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

SelSellerWindow::SelSellerWindow(Context& ctx) : SelectList(ctx, "SelSeller", db::GUSER05A::def()) {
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
    : SelectList(ctx, "SelAccessaryEquipment", db::GDATA06A::def()), sendGroup_(rtrim(sendGroup)) {
  using T = db::GDATA06A;
  setWindowTitle("Select External Accessary Equipment");
  setFilter([this](const RowView& v) { return v.rec<T>().SENDGROUP == sendGroup_; });
  addTab("Tab 1", T::SENDNAMEVERK, Locator::Step, T::F_SENDNAME);
  addColumn("Equipment Name", T::F_SENDNAME, "@s24");
  addColumn("Version", T::F_SENDVER, "@s8");
}

// ---- feeding -------------------------------------------------------------------------

SelFeedingRationWindow::SelFeedingRationWindow(Context& ctx)
    : SelectList(ctx, "SelFeedingRation", db::GUSER17A::def()) {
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
    : SelectList(ctx, "SelFeedingMaterialSupplier", db::GUSER15A::def()) {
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
    : SelectList(ctx, "SelFeedingMaterial", db::GUSER16A::def()) {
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
    : SelectList(ctx, "SelFeedingMaterialBuyer", db::GUSER15B::def()) {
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
  SelBreedCodeWindow w(ctx);
  return chooseRecord<db::GDATA01A>(ctx, w);
}

std::optional<db::GDATA02A::Record> SelSystemCode(Context& ctx, std::string_view category, std::string_view breed) {
  SelSystemCodeWindow w(ctx, category, breed);
  return chooseRecord<db::GDATA02A>(ctx, w);
}

std::optional<db::GDATA05A::Record> SelBodyPart(Context& ctx) {
  SelBodyPartWindow w(ctx);
  return chooseRecord<db::GDATA05A>(ctx, w);
}

std::optional<db::GUSER01A::Record> SelUserCode(Context& ctx, std::string_view category) {
  SelUserCodeWindow w(ctx, category);
  return chooseRecord<db::GUSER01A>(ctx, w);
}

std::optional<db::HDATA06A::Record> SelProductionGroup(Context& ctx) {
  SelProductionGroupWindow w(ctx);
  return chooseRecord<db::HDATA06A>(ctx, w);
}

std::optional<db::HDATA07A::Record> SelFeedingGroup(Context& ctx) {
  SelFeedingGroupWindow w(ctx);
  return chooseRecord<db::HDATA07A>(ctx, w);
}

std::optional<db::GUSER03A::Record> SelSemenSupplierAgent(Context& ctx) {
  SelSemenSupplierAgentWindow w(ctx);
  return chooseRecord<db::GUSER03A>(ctx, w);
}

std::optional<db::GUSER02A::Record> SelHealthActivity(Context& ctx, std::string_view category) {
  SelHealthActivityWindow w(ctx, category);
  return chooseRecord<db::GUSER02A>(ctx, w);
}

std::optional<db::GUSER02B::Record> SelDispensaryItem(Context& ctx) {
  SelDispensaryItemWindow w(ctx);
  return chooseRecord<db::GUSER02B>(ctx, w);
}

std::optional<db::GUSER04A::Record> SelBuyer(Context& ctx) {
  SelBuyerWindow w(ctx);
  return chooseRecord<db::GUSER04A>(ctx, w);
}

std::optional<db::GUSER05A::Record> SelSeller(Context& ctx) {
  SelSellerWindow w(ctx);
  return chooseRecord<db::GUSER05A>(ctx, w);
}

std::optional<db::GDATA06A::Record> SelAccessaryEquipment(Context& ctx, std::string_view sendGroup) {
  SelAccessaryEquipmentWindow w(ctx, sendGroup);
  return chooseRecord<db::GDATA06A>(ctx, w);
}

std::optional<db::GDATA01A::Record> SelICARBreedCode(Context& ctx) {
  SelICARBreedCodeWindow w(ctx);
  return chooseRecord<db::GDATA01A>(ctx, w);
}

std::optional<db::GUSER17A::Record> SelFeedingRation(Context& ctx) {
  SelFeedingRationWindow w(ctx);
  return chooseRecord<db::GUSER17A>(ctx, w);
}

std::optional<db::GUSER15A::Record> SelFeedingMaterialSupplier(Context& ctx) {
  SelFeedingMaterialSupplierWindow w(ctx);
  return chooseRecord<db::GUSER15A>(ctx, w);
}

std::optional<db::GUSER16A::Record> SelFeedingMaterial(Context& ctx) {
  SelFeedingMaterialWindow w(ctx);
  return chooseRecord<db::GUSER16A>(ctx, w);
}

std::optional<db::GUSER15B::Record> SelFeedingMaterialBuyer(Context& ctx) {
  SelFeedingMaterialBuyerWindow w(ctx);
  return chooseRecord<db::GUSER15B>(ctx, w);
}

}  // namespace kvr::common
