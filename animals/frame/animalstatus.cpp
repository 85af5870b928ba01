#include "animals/frame/animalstatus.h"

#include <limits>

#include "common/animals.h"
#include "common/growth.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "common/utilities.h"
#include "core/picture.h"
#include "core/text.h"
#include "table/range.h"
#include "tables/ADCDSC99.h"
#include "tables/ADMAHS99.h"
#include "tables/ADMAST99.h"
#include "tables/ADMILK99.h"
#include "tables/ADMSTI99.h"
#include "tables/ADOEST99.h"
#include "tables/ADPCLU99.h"
#include "tables/ADPEDIG1.h"
#include "tables/ADTDRS99.h"
#include "tables/ADWGHT99.h"
#include "tables/GDSCDE99.h"
#include "tables/GUAHAC99.h"
#include "tables/GUSCDE99.h"
#include "tables/HDGRTF99.h"
#include "tables/HDGRTP99.h"

namespace kvr::animals {

using common::Use;

namespace {

template <class T>
constexpr T highest(const T&) {
  return std::numeric_limits<T>::max();
}

// A number by a picture, left-aligned and clipped ("@n3", "@n-4").
std::string number(std::string_view picture, std::int64_t value) {
  return common::trimText(formatWith(picture, value));
}

std::string cut(std::string text, std::size_t size) {
  if (text.size() > size) text.resize(size);
  return text;
}

std::string systemCode(Context& ctx, std::uint16_t code, const StatusSettings& s, std::uint16_t errorNumber,
                       std::string_view message) {
  Use<db::GDSCDE99> codes(ctx);
  codes.rec().SCNUMBER = code;
  common::mustFetch(*codes, db::GDSCDE99::SCNUMBERK, s.procedure, errorNumber, message);
  return codes.rec().SYSCODE.str();
}

void readPregnancy(Context& ctx, const db::ADATA01A::Record& a, const StatusSettings& s, AnimalStatus& st) {
  const Date today = kvr::today();
  Use<db::ADOEST99> events(ctx);
  if (a.PREGSTATUS != 0) {
    events.rec().MATDATE = highest(events.rec().MATDATE);
    events.rec().MATTIME = highest(events.rec().MATTIME);
    for (const auto& e : range(*events, db::ADOEST99::ANIMLACTNUMBMATDATETIME2DK, a.ANIMNUMB, a.LACTNUMB)) {
      if (e.MATDATE == 0 || e.PDDATE == 0 || e.PDRESULT == 0) continue;
      st.daysInCalf = today - e.OESDATE;
      st.daysBeforeCalving = a.EXPCALFDATE - today;
      break;
    }
    st.pregnancy.text =
        st.daysInCalf != 0
            ? cut("DiC " + number("@n3", st.daysInCalf) + " DbC " + number("@n-4", st.daysBeforeCalving), 15)
            : "Pregnant";
    st.pregnancy.shade = Shade::Green;
    return;
  }
  events.rec().MATDATE = highest(events.rec().MATDATE);
  events.rec().MATTIME = highest(events.rec().MATTIME);
  for (const auto& e : range(*events, db::ADOEST99::ANIMLACTNUMBMATDATETIME2DK, a.ANIMNUMB, a.LACTNUMB))
    if (e.MATDATE != 0) ++st.matings;
  st.pregnancy.text = st.matings > 0 ? "Open (" + number("@n3", st.matings) + "m)" : "Open";
  st.pregnancy.shade = Shade::Yellow;
  if (st.inHerdCode != "000" && st.inHerdCode != "001") return;
  events->clearBuffer();
  events.rec().OESDATE = highest(events.rec().OESDATE);
  events.rec().OESTIME = highest(events.rec().OESTIME);
  const auto* heat = range(*events, db::ADOEST99::ANIMLACTNUMBOESDATETIME2DK, a.ANIMNUMB, a.LACTNUMB).first();
  if (!heat || heat->OESDATE == 0) return;
  const bool mated = heat->MATDATE != 0;
  const std::int32_t days = today - heat->OESDATE;
  const std::uint16_t impregnation = heat->IMPREGNATION;
  st.calving = mated ? CalvingField::SinceLastMating : CalvingField::SinceLastHeat;
  st.calvingValue = days;
  if (mated) systemCode(ctx, impregnation, s, s.errors.impregnationCode, "Unable to read Impregnation System Code");
}

void readLactation(Context& ctx, const db::ADATA01A::Record& a, AnimalStatus& st) {
  if (a.LASTCALFDATE == 0) return;
  {
    Use<db::ADPCLU99> lactations(ctx);
    lactations.rec().ANIMNUMB = a.ANIMNUMB;
    lactations.rec().CALFDATE = a.LASTCALFDATE;
    if (lactations->tryFetch(db::ADPCLU99::ANIMNUMBCALFDATEK) == Level::Benign) {
      const auto& l = lactations.rec();
      st.estimate305 = l.EST300DAY;
      st.efficiency = l.EFFRATIO.value();
      st.milkIsTotal = l.CMPPRED != 0;
      if (st.milkIsTotal) {
        st.milk = Dec(l.TOTMILK);
      } else {
        Use<db::ADMILK99> yields(ctx);
        yields.rec().MEASDATE = highest(yields.rec().MEASDATE);
        yields.rec().MILKING = highest(yields.rec().MILKING);
        Date day = 0;
        Dec sum;
        for (const auto& y : range(*yields, db::ADMILK99::ANIMNUMBMEASDATEMILKINGDDK, a.ANIMNUMB)) {
          if (day == 0) day = y.MEASDATE;
          if (y.MEASDATE != day) break;
          sum = sum + y.MILKYIELD.value();
        }
        st.milk = sum;
      }
    }
  }
  if (a.LACTSTATUS == 0) return;
  const Date today = kvr::today();
  st.daysInMilk = today - a.LASTCALFDATE;
  st.daysBeforeDryOff = st.daysInCalf != 0 ? a.PROJDRYDATE - today : 0;
  {
    Use<db::ADTDRS99> tests(ctx);
    tests.rec().MEASDATE = highest(tests.rec().MEASDATE);
    if (const auto* t = range(*tests, db::ADTDRS99::ANIMNUMBCALFMEASDATEDK, a.ANIMNUMB, a.LASTCALFDATE).first())
      st.lastScc = t->SOMCELL;
  }
  if (st.daysInMilk == 0) {
    st.lactationWord.text = "Lactating";
  } else {
    std::string t = "DiM " + number("@n3", st.daysInMilk);
    if (st.daysInCalf != 0) t += " DbD " + number("@n-4", st.daysBeforeDryOff);
    st.lactationWord.text = cut(t, 15);
  }
  st.lactationWord.shade = Shade::Green;
}

void readParents(Context& ctx, const db::ADATA01A::Record& a, AnimalStatus& st) {
  Use<db::ADPEDIG1> pedigree(ctx);
  pedigree.rec().ANIMNUMB = a.ANIMNUMB;
  if (pedigree->tryFetch(db::ADPEDIG1::ANIMNUMBK) != Level::Benign) return;
  auto parent = [&](std::uint32_t number, std::string& identity, std::string& name) {
    if (number == 0) return;
    Use<db::ADMAST99> animals(ctx);
    animals.rec().ANIMNUMB = number;
    if (animals->tryFetch(db::ADMAST99::ANIMNUMBK) != Level::Benign) return;
    identity = animals.rec().IDENNUMB.str();
    name = animals.rec().NAME.str();
  };
  const std::uint32_t sire = pedigree.rec().SIRENUMB, dam = pedigree.rec().GDAMNUMB;
  parent(sire, st.sireIdentity, st.sireName);
  parent(dam, st.damIdentity, st.damName);
}

void readGroupsAndComments(Context& ctx, const db::ADATA01A::Record& a, AnimalStatus& st) {
  if (a.PRODNUMB != 0) {
    Use<db::HDGRTP99> groups(ctx);
    groups.rec().GROUPNUMB = a.PRODNUMB;
    if (groups->tryFetch(db::HDGRTP99::GROUPNUMBK) == Level::Benign) st.productionGroup = groups.rec().GROUPCODE.str();
  }
  if (a.FEEDNUMB != 0) {
    Use<db::HDGRTF99> groups(ctx);
    groups.rec().GROUPNUMB = a.FEEDNUMB;
    if (groups->tryFetch(db::HDGRTF99::GROUPNUMBK) == Level::Benign) st.feedingGroup = groups.rec().GROUPCODE.str();
  }
  const std::uint16_t marks[3] = {a.BLACKMARK1, a.BLACKMARK2, a.BLACKMARK3};
  for (int i = 0; i < 3; ++i) {
    if (marks[i] == 0) continue;
    Use<db::GUSCDE99> codes(ctx);
    codes.rec().UCNUMBER = marks[i];
    if (codes->tryFetch(db::GUSCDE99::UCNUMBERK) != Level::Benign) continue;
    st.comments[i] = codes.rec().USERCODE.str();
    st.commentTexts[i] = codes.rec().UCDESCRIP.str();
  }
}

void readMasses(Context& ctx, const db::ADATA01A::Record& a, AnimalStatus& st) {
  {
    Use<db::ADWGHT99> masses(ctx);
    masses.rec().MEASDATE = highest(masses.rec().MEASDATE);
    int n = 0;
    for (const auto& m : range(*masses, db::ADWGHT99::ANIMNUMBMEASDATEDK, a.ANIMNUMB)) {
      (n == 0 ? st.latestMass : st.previousMass) = m.WEIGHT;
      if (++n == 2) break;
    }
  }
  {
    Use<db::ADCDSC99> scores(ctx);
    scores.rec().EVALDATE = highest(scores.rec().EVALDATE);
    int n = 0;
    for (const auto& c : range(*scores, db::ADCDSC99::ANIMNUMBEVALDATEDK, a.ANIMNUMB)) {
      (n == 0 ? st.latestScore : st.previousScore) = c.CONDSCORE.value();
      if (++n == 2) break;
    }
  }
  common::Get7DayMassAverages(ctx, a.ANIMNUMB, kvr::today(), st.average1to7, st.average8to14, std::nullopt,
                              std::nullopt, &st.gain3, &st.gain4, &st.gain5);
}

}  // namespace

std::string AnimalStatus::calvingPrompt() const {
  switch (calving) {
    case CalvingField::SinceLastHeat:
      return "Since Last Heat .:";
    case CalvingField::SinceLastMating:
      return "Since Last Mating .:";
    default:
      return "Exp Calf Date .:";
  }
}

std::string AnimalStatus::calvingPicture() const {
  return calving == CalvingField::ExpectedDate ? "@d06B" : "@n6B";
}

Word inHerdWord(std::string_view code) {
  code = rtrimView(code);
  if (code == "000" || code == "001" || code == "020") return {"In-Herd", Shade::Green};
  if (code == "002") return {"Test Stn", Shade::Red};
  if (code == "011") return {"Died", Shade::Red};
  if (code == "012" || code == "015") return {"Sold", Shade::Red};
  if (code == "013") return {"Culled", Shade::Red};
  if (code == "014") return {"Stolen", Shade::Red};
  return {"Not Appl", Shade::Red};
}

Word quarterWord(std::string_view letter) {
  std::string l = rtrim(letter);
  if (l == "A") return {l, Shade::Green};
  if (l == "D") return {l, Shade::Red};
  if (l == "N") return {l, Shade::Yellow};
  return {l, Shade::Default};
}

std::array<Word, 4> readQuarters(Context& ctx, const db::ADATA01A::Record& a, const StatusSettings& s) {
  std::array<Word, 4> q = {quarterWord(a.LFQSTATUS.view()), quarterWord(a.RFQSTATUS.view()),
                           quarterWord(a.LHQSTATUS.view()), quarterWord(a.RHQSTATUS.view())};
  std::uint32_t mastitis = 0;
  {
    Use<db::ADMAHS99> events(ctx);
    events.rec().AILDATE = highest(events.rec().AILDATE);
    for (const auto& e : range(*events, db::ADMAHS99::ANIMLACTNUMBAILDATEDK, a.ANIMNUMB, a.LACTNUMB)) {
      const std::uint32_t event = e.AILNUMB;
      std::uint16_t category;
      {
        Use<db::GUAHAC99> activities(ctx);
        activities.rec().AHNUMBER = e.AHNUMBER;
        common::mustFetch(*activities, db::GUAHAC99::AHNUMBERK, s.procedure, s.errors.healthActivity,
                          "Unable to read Animal Health Activity record");
        category = activities.rec().AHACODE;
      }
      if (systemCode(ctx, category, s, s.errors.activityCategory,
                     "Unable to read Animal Health Activity Category record") == "MAS") {
        mastitis = event;
        break;
      }
    }
  }
  if (mastitis == 0) return q;
  Use<db::ADMSTI99> results(ctx);
  results.rec().MASTDATE = highest(results.rec().MASTDATE);
  const auto* r = range(*results, db::ADMSTI99::AILNUMBMASTDATEDK, mastitis).first();
  if (!r) return q;
  const std::string_view marks[4] = {r->LFQSTATUS.view(), r->RFQSTATUS.view(), r->LHQSTATUS.view(),
                                     r->RHQSTATUS.view()};
  for (int i = 0; i < 4; ++i)
    if (marks[i] == "M" && q[i].text != "D") q[i] = {"M", Shade::Blue};
  return q;
}

std::string animalTitle(Context& ctx, std::string_view prefix, std::string_view identity, std::string_view name,
                        std::uint32_t family) {
  std::string t = std::string(prefix) + rtrim(identity);
  if (!rtrimView(name).empty()) t += " - " + rtrim(name);
  if (family != 0) t += " - " + common::GetCowFamilyName(ctx, family).str();
  return cut(t, 255);
}

AnimalStatus readAnimalStatus(Context& ctx, const db::ADATA01A::Record& a, std::string_view remarks, bool female,
                              const StatusSettings& s) {
  AnimalStatus st;
  st.animal = a.ANIMNUMB;
  st.herd = a.HRDNUMB;
  st.female = female;
  st.identity = a.IDENNUMB.str();
  st.name = rtrim(a.NAME.view().substr(0, 30));
  st.tattoo = a.TATNUMB.str();
  st.lactation = a.LACTNUMB;
  st.birthDate = a.BRTDATE;
  st.calvingValue = a.EXPCALFDATE;
  st.projectedDryDate = a.PROJDRYDATE;
  st.lastCalfDate = a.LASTCALFDATE;
  st.progeny = a.NUMBPROG;
  st.embryoProgeny = a.NUMBEMBPROG;
  st.category = a.CATEGORY.str();
  st.rating = a.CLSRATING.str();
  st.remarks = rtrim(remarks);

  st.inHerdCode = systemCode(ctx, a.INHRDSTATUS, s, s.errors.inHerdCode, "Unable to read Animal's In-Herd Status Code");
  st.inHerd = inHerdWord(st.inHerdCode);

  if (female) {
    st.udderScore = common::GetUdderScore(ctx, a.ANIMNUMB, a.BRDCODE.view(), &st.udderPrompt, &st.udderTip);
    st.finalClass = common::GetFinalClass(ctx, a.ANIMNUMB, a.BRDCODE.view(), &st.finalPrompt, &st.finalTip);
    st.udderTip = rtrim(st.udderTip);
    st.finalTip = rtrim(st.finalTip);
    if (a.FERTSTATUS == 0) st.fertility = {"Barren", Shade::Red};
    readPregnancy(ctx, a, s, st);
    if (a.LACTSTATUS == 0) st.lactationWord = {a.LACTNUMB > 0 ? "Dry" : "Heifer", Shade::Yellow};
    if (a.HPSTATUS != 0) st.production = {"High Prod", Shade::Magenta};
  } else {
    if (a.FERTSTATUS == 0) st.fertility = {s.sterile, Shade::Red};
    st.production = a.ACTSTATUS != 0 ? Word{s.active, Shade::Green} : Word{s.notInUse, Shade::Yellow};
  }
  readParents(ctx, a, st);
  readLactation(ctx, a, st);
  if (!female) st.lactationWord = {};
  readGroupsAndComments(ctx, a, st);
  readMasses(ctx, a, st);
  st.quarters = readQuarters(ctx, a, s);
  st.title = animalTitle(ctx, s.titlePrefix, a.IDENNUMB.view(), a.NAME.view(), a.FAMILY);
  return st;
}

}  // namespace kvr::animals
