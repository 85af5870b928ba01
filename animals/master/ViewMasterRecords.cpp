#include <QLineEdit>

#include "animals/master/masterwindows.h"
#include "animals/master/reading.h"
#include "tables/HDGRTP99.h"
#include "animals/master/topics.h"
#include "common/animals.h"
#include "common/codes.h"
#include "common/tableuse.h"
#include "common/utilities.h"
#include "core/library.h"
#include "core/text.h"
#include "login/procedures.h"
#include "tables/ADMAST01.h"
#include "tables/ADPEDIG1.h"
#include "tables/GDATA01A.h"
#include "tables/HDATA01A.h"
#include "tables/HDATA01B.h"
#include "tables/HDGRTF99.h"
#include "ui/qtext.h"

namespace kvr::animals {

using common::Use;

namespace {

// A structured identity part in its display picture (numbers with leading
// zeros to the part's length); as stored when the length does not fit.
std::string idPart(const std::string& value, bool numeric, int length, int maxLength) {
  const std::string v = common::trimText(value);
  if (length < 1 || length > maxLength) return v;
  if (!numeric) return v.substr(0, static_cast<std::size_t>(length));
  if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos) return v;
  return std::string(v.size() < static_cast<std::size_t>(length) ? length - v.size() : 0, '0') + v;
}

}  // namespace

MasterRecordTexts masterRecordTexts(Context& ctx, const db::ADATA01A::Record& a) {
  MasterRecordTexts t;
  t.title = animalTitle("View Detail for: ", a);
  {
    Use<db::ADPEDIG1> pedigree(ctx);
    pedigree.rec().ANIMNUMB = a.ANIMNUMB;
    if (pedigree->tryFetch(db::ADPEDIG1::ANIMNUMBK) == Level::Benign) {
      const std::uint32_t parents[3] = {pedigree.rec().SIRENUMB, pedigree.rec().GDAMNUMB, pedigree.rec().SDAMNUMB};
      for (int i = 0; i < 3; ++i) {
        if (parents[i] == 0) continue;
        Use<db::ADMAST01> parent(ctx);
        parent.rec().ANIMNUMB = parents[i];
        if (parent->tryFetch(db::ADMAST01::ANIMNUMBK) != Level::Benign) continue;
        t.parentIdentity[i] = rtrim(parent.rec().IDENNUMB.str());
        t.parentName[i] = rtrim(parent.rec().NAME.str()).substr(0, 30);
      }
    }
  }
  {
    Use<db::HDATA01A> herd(ctx);
    herd.rec().HRDNUMB = a.HRDNUMB;
    if (herd->tryFetch(db::HDATA01A::HRDNUMBK) == Level::Benign) t.herdName = rtrim(herd.rec().HERDNAME.str());
  }
  if (!a.BRDCODE.blank()) {
    Use<db::GDATA01A> breed(ctx);
    breed.rec().BRDCODE = a.BRDCODE.str();
    if (breed->tryFetch(db::GDATA01A::BRDCODEK) == Level::Benign) t.breedName = rtrim(breed.rec().BREEDNAME.str());
    Use<db::HDATA01B> herdBreed(ctx);
    herdBreed.rec().HRDNUMB = a.HRDNUMB;
    herdBreed.rec().BRDCODE = a.BRDCODE.str();
    if (a.STRUCTIDNO == "S" && herdBreed->tryFetch(db::HDATA01B::HRDNUMBBRDCODEK) == Level::Benign) {
      const auto& h = herdBreed.rec();
      // A later part overwrites an earlier one at the same position.
      const struct {
        int position, length, max;
        std::string value;
        bool numeric;
      } parts[] = {{h.IDNOHDM, h.LGTHHDM, 4, a.HDM.str(), false},
                   {h.IDNOYEAR, h.LGTHYEAR, 4, a.YEAR.str(), true},
                   {h.IDNOSEQNO, h.LGTHSEQNO, 4, a.SEQNUMB.str(), true},
                   {h.IDNOSEQNOH, h.LGTHSEQNOH, 6, a.SEQNOHRD.str(), true}};
      for (const auto& p : parts)
        if (p.position >= 1 && p.position <= 3) t.idParts[p.position - 1] = idPart(p.value, p.numeric, p.length, p.max);
    }
  }
  t.familyName = familyNameOf(ctx, a.FAMILY);
  const std::uint16_t codes[11] = {a.GENDER,   a.REGSTATUS,  a.IDNMETHOD, a.HBSECTION,   a.COLOUR,     a.COUNTRY,
                                   a.HORNPOLL, a.EYEPIGMENT, a.EASEMILK,  a.TEMPERAMENT, a.INHRDSTATUS};
  for (int i = 0; i < 11; ++i) t.codes[i] = systemCodeOf(ctx, codes[i], &t.descriptions[i]);
  t.wisaCode = userCodeOf(ctx, a.WISA, &t.wisaDescription);
  const std::uint16_t marks[3] = {a.BLACKMARK1, a.BLACKMARK2, a.BLACKMARK3};
  for (int i = 0; i < 3; ++i) t.blackMarks[i] = userCodeOf(ctx, marks[i], &t.blackMarkDescriptions[i]);
  t.prodGroup = groupCodeOf<db::HDGRTP99>(ctx, a.PRODNUMB, &t.prodGroupDescription);
  t.feedGroup = groupCodeOf<db::HDGRTF99>(ctx, a.FEEDNUMB, &t.feedGroupDescription);
  return t;
}

namespace {

ui::Binding text(const std::string& value) {
  return ui::Binding::custom([&value] { return value; }, [](std::string_view, std::string*) { return true; });
}

}  // namespace

ViewMasterRecords::ViewMasterRecords(Context& ctx, std::uint32_t animal)
    : View(ctx, "ViewMasterRecords"), animalNumber_(animal) {
  setWindowTitle("View Detail for: ");
  auto& a = animal_;
  auto& t = texts_;
  auto var = [](auto& v) { return ui::Binding::var(v); };
  auto pair = [&](const QString& prompt, const std::string& code, const std::string& description) {
    addDisplay(prompt, text(code));
    addDisplay({}, text(description));
  };
  addTab("&General");
  addDisplay("Herd Number .:", var(a.HRDNUMB), "@n6");
  addDisplay({}, text(t.herdName));
  addDisplay("Breed Code .:", var(a.BRDCODE), "@s3");
  addDisplay({}, text(t.breedName));
  addDisplay("Identity Number .:", var(a.IDENNUMB), "@s14");
  for (int i = 0; i < 3; ++i) addDisplay({}, text(t.idParts[i]));
  addOption({}, var(a.STRUCTIDNO), {{"Structured", "S"}, {"Free Format", "F"}});
  addDisplay("Name .:", var(a.NAME), "@s65");
  addDisplay("Name Ext .:", var(a.NAMEEXT), "@s20");
  const char* prompts[10] = {
      "Gender Code .:",  "Registration Status .:", "Identification Method .:", "Herdbook Section .:", "Colour Code .:",
      "Country Code .:", "Horn/Poll Status .:",    "Eye Pigmentation .:",      "Ease of Milk .:",     "Temperament .:"};
  for (int i = 0; i < 10; ++i) pair(prompts[i], t.codes[i], t.descriptions[i]);
  pair("In Herd Status .:", t.codes[10], t.descriptions[10]);
  addDisplay({}, var(a.OUTDATE), "@d06B");
  pair("Where-is-Animal .:", t.wisaCode, t.wisaDescription);
  addDisplay({}, var(a.WISADATE), "@d06B");
  pair("Production Group Code .:", t.prodGroup, t.prodGroupDescription);
  addDisplay({}, var(a.PGDATE), "@d06B");
  pair("Feeding Group Code .:", t.feedGroup, t.feedGroupDescription);
  addDisplay({}, var(a.FGDATE), "@d06B");
  addDisplay("Cow Family .:", text(t.familyName));
  addDisplay("Birth Date .:", var(a.BRTDATE), "@d06B");

  addTab("&Status");
  addDisplay("Identity Number .:", var(a.IDENNUMB), "@s14");
  addCheck("Pregnancy Status .:", var(a.PREGSTATUS));
  addCheck("Lactation Status .:", var(a.LACTSTATUS));
  addCheck("Fertility Status .:", var(a.FERTSTATUS));
  addCheck("High Producer .:", var(a.HPSTATUS));
  addCheck("Active Breeding Sire .:", var(a.ACTSTATUS));
  addCheck("Official Milk Recording Status .:", var(a.OMRSTATUS));
  addCheck("Veterinary Status .:", var(a.VETSTATUS));
  beginGroup("Udder Quarter Status");
  const std::vector<std::pair<QString, std::string>> states = {{"Active", "A"}, {"Dead", "D"}, {"Not Applicable", "N"}};
  addOption("RF .:", var(a.RFQSTATUS), states);
  addOption("RH .:", var(a.RHQSTATUS), states);
  addOption("LF .:", var(a.LFQSTATUS), states);
  addOption("LH .:", var(a.LHQSTATUS), states);
  endGroup();
  addDisplay("Category .:", var(a.CATEGORY), "@s4");
  addDisplay("Classification Rating .:", var(a.CLSRATING), "@s6");
  addDisplay("Number of Progeny .:", var(a.NUMBPROG), "@n6");
  addDisplay("Number of Embryo Progeny .:", var(a.NUMBEMBPROG), "@n6");
  addDisplay("Lactation No .:", var(a.LACTNUMB), "@n6");
  addDisplay("Last Calf Date .:", var(a.LASTCALFDATE), "@d06B");
  addDisplay("Projected Dry Date .:", var(a.PROJDRYDATE), "@d06B");
  addDisplay("Expected Calf Date .:", var(a.EXPCALFDATE), "@d06B");
  addDisplay("Rand Value .:", var(a.RANDVALUE), "@n10.2B");
  addDisplay("Endocrine Treatments .:", var(a.NOSTEROIDS), "@n6");
  addDisplay("Date of Last Endocrine App .:", var(a.STERDATE), "@d06B");
  addDisplay("Inspection Date .:", var(a.INSDATE), "@d06B");

  addTab("&Numbers");
  addDisplay("Identity Number .:", var(a.IDENNUMB), "@s14");
  addDisplay("DNA/Blood Number .:", var(a.BLDNUMB), "@s15");
  addDisplay("Registration Number .:", var(a.REGNUMB), "@s15");
  addDisplay("Milk Recording Number .:", var(a.PTSNUMB), "@s15");
  addDisplay("Tattoo Number .:", var(a.TATNUMB), "@s12");
  addDisplay("Brand Number .:", var(a.BNDNUMB), "@s10");
  addDisplay("International Registration Number .:", var(a.INTNUMB), "@s15");
  addDisplay("NAAB Number .:", var(a.NAABNUMB), "@s15");
  addDisplay("Milk Machine Identity .:", var(a.MLKNUMB), "@s15");
  addDisplay("Transponder Number .:", var(a.TRPNUMB), "@s20");
  addDisplay("Activity Tag Number .:", var(a.ACTNUMB), "@s15");
  addDisplay("Electronic Number .:", var(a.ELTNUMB), "@s24");
  const char* parents[3] = {
      "Sire's Identity Number .:", "Biological Dam's Identity Number .:", "Surrogate Dam's Identity Number .:"};
  for (int i = 0; i < 3; ++i) pair(parents[i], t.parentIdentity[i], t.parentName[i]);
  for (int i = 0; i < 3; ++i)
    pair(QString("Black Mark/Comment No. %1 .:").arg(i + 1), t.blackMarks[i], t.blackMarkDescriptions[i]);
  addDisplay("Last Modified by: Name .:", var(a.USERNAME), "@s12");
  addDisplay("on Date .:", var(a.USERDATE), "@d06B");
  addDisplay("at Time .:", var(a.USERTIME), "@t01B");
  closeButton()->setText("Cl&ose");
  closeButton()->setToolTip("Close the View Window");
}

bool ViewMasterRecords::load() {
  if (animalNumber_ == 0) return false;
  if (!readAnimalOrTell(context(), animalNumber_, animal_)) return false;
  texts_ = masterRecordTexts(context(), animal_);
  setWindowTitle(ui::toQ(texts_.title));
  return true;
}

namespace {
QWidget* start(Context& ctx, const ProcedureCall& call) {
  return openWindow<ViewMasterRecords>(ctx, call.animal.value_or(0));
}
const LibraryProcedure procedure(lib::kvr41(), "ViewMasterRecords", "Access", start);
}  // namespace

}  // namespace kvr::animals
