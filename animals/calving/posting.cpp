#include "animals/calving/posting.h"

#include <algorithm>
#include <type_traits>

#include "animals/calving/calvingrules.h"
#include "animals/calving/tablework.h"
#include "animals/master/formrules.h"
#include "animals/master/formsave.h"
#include "common/codes.h"
#include "common/errorhandler.h"
#include "common/growth.h"
#include "common/posting/milkposting.h"
#include "common/posting/synopsis.h"
#include "common/reproduction.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "common/utilities.h"
#include "core/errors.h"
#include "core/picture.h"
#include "core/text.h"
#include "kvr01.h"
#include "tables/ADATA01A.h"
#include "tables/ADATA01B.h"
#include "tables/ADATA01C.h"
#include "tables/ADATA01D.h"
#include "tables/ADATA01E.h"
#include "tables/ADATA01F.h"
#include "tables/ADCALF99.h"
#include "tables/ADGRW01A.h"
#include "tables/ADGRW02A.h"
#include "tables/ADGRW03A.h"
#include "tables/ADMAST99.h"
#include "tables/ADPRD02A.h"
#include "tables/ADPRD03A.h"
#include "tables/ADPRD04A.h"
#include "tables/ADREP03A.h"
#include "tables/ADBCMP99.h"
#include "tables/GDBCDE99.h"
#include "tables/GDSCDE99.h"
#include "tables/HDATA01E.h"
#include "tables/HDHBRB99.h"

namespace kvr::animals::calving {

namespace {

using kvr::common::fatalTableError;
using kvr::db::ADATA01A;
using kvr::db::ADREP01A;

constexpr const char* kTables =
    "ADATA01A,ADATA01B,ADATA01C,ADATA01D,ADATA01E,ADATA01F,ADGRW01A,ADGRW02A,ADGRW03A,ADPRD02A,ADPRD03A,ADPRD04A,"
    "ADREP01A,ADREP03A,HDATA01E";

// A posting that must not go on: the transaction is rolled back and the
// operator told why.
struct Refused {
  std::string message;
};

template <class R>
void stamp(R& r) {
  r.USERNAME = kvr::db::runSettings().currentLogin.substr(0, 12);
  r.USERDATE = kvr::today();
  r.USERTIME = kvr::clockNow();
}

bool keeps(const std::string& reqCode) {
  return reqCode == "001" || reqCode == "002";
}

bool blank(std::string_view text) {
  return kvr::rtrimView(text).empty();
}

std::uint32_t numberOf(std::string_view text) {
  std::uint32_t v = 0;
  for (char ch : kvr::common::trimText(text)) {
    if (ch < '0' || ch > '9') return 0;
    v = v * 10 + static_cast<std::uint32_t>(ch - '0');
  }
  return v;
}

class Poster {
 public:
  Poster(kvr::Context& ctx, ADREP01A::Record& calving, CalvingPosting& p) : ctx_(ctx), c_(calving), p_(p) {}

  void run() {
    const bool et = p_.impCode == "004";
    calvingNumber_ = nextCalvingNumber();
    c_.BNOTNUMB = calvingNumber_;
    checkIdentities();
    postSire(et);
    postDam(et);
    if (keeps(p_.reqCode))
      c_.PROGNUMB =
          postProgeny(c_, p_.midmCode, p_.genCode, p_.linkToFamily, p_.familySeq, p_.structuredName,
                      p_.progenyElectronic.empty() ? c_.PROGELTNUMB.view() : std::string_view(p_.progenyElectronic),
                      c_.PROGMLKNUMB.view(), c_.PROGTRPNUMB.view(), c_.PROGTRPTYPE);
    const ADREP01A::Record main = c_;
    std::uint32_t number = calvingNumber_;
    for (FurtherCalf& f : p_.furtherCalves) postFurtherCalf(main, f, ++number);
    c_ = main;
    storeCalving(c_, p_.remarks, 83);
  }

  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  std::uint32_t nextCalvingNumber() {
    kvr::common::Use<kvr::db::ADCALF99> calvings(ctx_);
    calvings->clearBuffer();
    calvings.rec().BNOTNUMB = 0xFFFFFFFFu;
    calvings->setFrom(kvr::db::ADCALF99::BNOTNUMBK);
    return calvings->previous() == kvr::Level::Benign ? calvings.rec().BNOTNUMB + 1 : 1;
  }

  // The identity numbers of the calves kept, against the animals and the
  // calvings stored by now (another station may have taken one since the
  // form checked it) and against each other.
  void checkIdentities() {
    std::vector<std::pair<std::uint16_t, std::string>> seen;
    auto check = [&](std::uint16_t herd, std::string_view identityText) {
      const std::string identity = kvr::rtrim(std::string(identityText));
      const auto same = std::make_pair(herd, identity);
      if (std::find(seen.begin(), seen.end(), same) != seen.end())
        throw Refused{"There is already a Multi-Calf Record with this Identity Number"};
      seen.push_back(same);
      kvr::common::Use<kvr::db::ADMAST99> animals(ctx_);
      animals->clearBuffer();
      animals.rec().HRDNUMB = herd;
      animals.rec().IDENNUMB = identity;
      if (animals->tryFetch(kvr::db::ADMAST99::HRDIDENNUMBK) == kvr::Level::Benign)
        throw Refused{"There is already a Animal with this Identity Number"};
      kvr::common::Use<kvr::db::ADCALF99> calvings(ctx_);
      calvings->clearBuffer();
      calvings.rec().PROGHRDNUMB = herd;
      calvings.rec().PROGIDEN = identity;
      if (calvings->tryFetch(kvr::db::ADCALF99::PROGHRDNUMBIDENK) == kvr::Level::Benign)
        throw Refused{"There is already a Calf with this Identity Number"};
    };
    if (keeps(p_.reqCode)) check(c_.PROGHRDNUMB, c_.PROGIDEN.view());
    for (const FurtherCalf& f : p_.furtherCalves)
      if (keeps(f.reqCode)) check(f.row.PROGHRDNUMB, f.row.PROGIDEN.view());
  }

  ADATA01A::Record& readAnimal(std::uint32_t number, const char* missing) {
    auto& a = ctx_.access<ADATA01A>();
    a.clearBuffer();
    a.rec.ANIMNUMB = number;
    if (a.tryFetch(ADATA01A::ANIMNUMBK) != kvr::Level::Benign) throw Refused{missing};
    return a.rec;
  }
  void updateAnimal(std::uint16_t error) {
    auto& a = ctx_.access<ADATA01A>();
    if (a.tryUpdate() != kvr::Level::Benign)
      fatalTableError(ctx_, kFormProcedure, error, a, "Unable to Update Animal record");
  }

  void postSire(bool et) {
    if (c_.SIRENUMB == 0) return;
    auto& s = readAnimal(c_.SIRENUMB, "Unable to read Sire record");
    s.NUMBPROG = static_cast<std::uint16_t>(s.NUMBPROG + c_.PROGBORN);
    s.FERTSTATUS = 1;
    if (et) s.NUMBEMBPROG = static_cast<std::uint16_t>(s.NUMBEMBPROG + c_.PROGBORN);
    updateAnimal(30);
  }

  void postDam(bool et) {
    const std::uint32_t damNumber = c_.ANIMNUMB;
    auto& dam = readAnimal(damNumber, "Unable to read Dam record");
    kvr::db::HDATA01B::Record hb{};
    {
      kvr::common::Use<kvr::db::HDHBRB99> herdBreed(ctx_);
      herdBreed.rec().HRDNUMB = dam.HRDNUMB;
      herdBreed.rec().BRDCODE = dam.BRDCODE.view();
      if (herdBreed->tryFetch(kvr::db::HDHBRB99::HRDNUMBBRDCODEK) != kvr::Level::Benign)
        throw Refused{"Unable to read Herd/Breed Parameter record"};
      hb = herdBreed.rec();
    }
    const kvr::Date lastCalf = dam.LASTCALFDATE;
    if (p_.abortion && lastCalf != 0) closeLactation(dam);
    auto& damRec = readAnimal(damNumber, "Unable to read Dam record");
    if (lastCalf != 0) {
      deleteRange<kvr::db::ADPRD03A>(
          ctx_, kFormProcedure, kvr::db::ADPRD03A::ANIMNUMBCALFMEASDATETIMEK, 2,
          [&](auto& r) {
            r.ANIMNUMB = damNumber;
            r.CALFDATE = lastCalf;
          },
          kEveryRecord, 36, "Unable to Delete Daily Milk Yield records");
      deleteRange<kvr::db::ADPRD04A>(
          ctx_, kFormProcedure, kvr::db::ADPRD04A::ANIMNUMBCALFMEASDATEK, 2,
          [&](auto& r) {
            r.ANIMNUMB = damNumber;
            r.CALFDATE = lastCalf;
          },
          kEveryRecord, 37, "Unable to Delete Test-Day result record");
    }
    auto clearRecommendations = [&](const char* type, std::uint16_t error) {
      deleteRange<kvr::db::ADREP03A>(
          ctx_, kFormProcedure, kvr::db::ADREP03A::ANIMNUMBRECOTYPEDATEK, 2,
          [&](auto& r) {
            r.ANIMNUMB = damNumber;
            r.RECOTYPE = type;
          },
          [&](auto& r) { return r.RECODATE <= c_.CALFDATE; }, error, "Unable to Delete Sire Recommendation record");
    };
    if (p_.clearNormalRecommendations) clearRecommendations("N", 38);
    if (p_.clearFlushingRecommendations) clearRecommendations("F", 39);

    auto& a = damRec;
    const std::string regStatus = kvr::rtrim(hb.REGSTATUS.view());
    const bool keepsLactations = regStatus == "G" || regStatus == "R";
    a.LACTSTATUS = keepsLactations ? 1 : 0;
    a.OMRSTATUS = keepsLactations ? hb.OMRINDIC : 0;
    if (a.FERTSTATUS == 0 && p_.clearBarren) {
      a.FERTSTATUS = 1;
      auto& master = ctx_.access<ADATA01A>();
      master.setMemo(0, kvr::common::STRIPMEMOTEXT(1, master.memo(0), kMarkerBarren));
    }
    a.PREGSTATUS = 0;
    a.NUMBPROG = static_cast<std::uint16_t>(a.NUMBPROG + c_.PROGBORN);
    a.LACTNUMB = c_.LACTNUMB;
    a.LASTCALFDATE = c_.CALFDATE;
    a.PROJDRYDATE = 0;
    a.EXPCALFDATE = 0;
    if (a.LACTNUMB == 1)
      for (auto* q : {&a.RFQSTATUS, &a.RHQSTATUS, &a.LFQSTATUS, &a.LHQSTATUS})
        if (kvr::rtrim(q->view()) == "N") *q = "A";
    a.PRODNUMB = c_.DAMPGNUMB;
    a.PGDATE = c_.DAMPGDATE;
    if (c_.DAMFGNUMB != a.FEEDNUMB) {
      a.FEEDNUMB = c_.DAMFGNUMB;
      a.FGDATE = c_.DAMFGDATE;
      addFeedingGroup(damNumber, c_.LACTNUMB, c_.DAMFGNUMB, c_.DAMFGDATE, 40);
    }
    if (c_.DAMWISA != a.WISA) {
      a.WISA = c_.DAMWISA;
      a.WISADATE = c_.DAMWISADATE;
    }
    a.ELTNUMB = p_.damElectronic.empty() ? c_.DAMELTNUMB.view() : std::string_view(p_.damElectronic);
    a.MLKNUMB = c_.DAMMLKNUMB.view();
    a.TRPTYPE = c_.DAMTRPTYPE;
    a.TRPNUMB = c_.DAMTRPNUMB.view();
    a.ACTNUMB = c_.DAMACTNUMB.view();
    if (!blank(a.MLKNUMB.view()) || !blank(a.TRPNUMB.view()) || !blank(a.ELTNUMB.view())) a.EMMIDENDATE = kvr::today();
    damFamily_ = a.FAMILY;
    updateAnimal(41);

    if (et && c_.GDAMNUMB != 0) {
      auto& donor = readAnimal(c_.GDAMNUMB, "Unable to read Biological Dam record");
      donor.NUMBEMBPROG = static_cast<std::uint16_t>(donor.NUMBEMBPROG + c_.PROGBORN);
      updateAnimal(43);
    }
    if (keepsLactations) {
      auto& lact = ctx_.access<kvr::db::ADPRD02A>();
      lact.clearBuffer();
      lact.rec.ANIMNUMB = damNumber;
      lact.rec.CALFDATE = c_.CALFDATE;
      lact.rec.ANIMAGE = c_.DAMAGE.view();
      lact.rec.LACTNUMB = c_.LACTNUMB;
      if (lact.tryInsert() != kvr::Level::Benign)
        fatalTableError(ctx_, kFormProcedure, 44, lact, "Unable to Add Completed Lactation record");
    }
    addProductionGroup(damNumber, c_.LACTNUMB, c_.DAMPGNUMB, c_.DAMPGDATE, 45);
    if (c_.DAMMASS != 0) putMass(damNumber, c_.DAMWMEASDATE, c_.DAMMASS, c_.DAMMHOPRNUMB, 46, 47);
    if (c_.DAMHEIGHT != 0) putHeight(damNumber, c_.DAMHMEASDATE, c_.DAMHEIGHT, c_.DAMHHOPRNUMB, 48);
    if (!c_.DAMCONDS.isZero()) {
      auto& cs = ctx_.access<kvr::db::ADGRW03A>();
      cs.clearBuffer();
      cs.rec.ANIMNUMB = damNumber;
      cs.rec.EVALDATE = c_.DAMCSEVALDATE;
      const bool found = cs.tryFetch(kvr::db::ADGRW03A::ANIMNUMBEVALDATEK) == kvr::Level::Benign;
      cs.rec.CONDSCORE.set(c_.DAMCONDS.value());
      cs.rec.HOPRNUMB = c_.DAMCSHOPRNUMB;
      stamp(cs.rec);
      if ((found ? cs.tryUpdate() : cs.tryInsert()) != kvr::Level::Benign)
        fatalTableError(ctx_, kFormProcedure, 49, cs, "Unable to Add Condition Score record");
    }
  }

  // An abortion of a lactating dam ends her running lactation the day before.
  void closeLactation(const ADATA01A::Record& damIn) {
    const ADATA01A::Record dam = damIn;
    const std::uint16_t days = static_cast<std::uint16_t>(c_.CALFDATE - dam.LASTCALFDATE - 1);
    if (!kvr::common::PstDailyMilkingsBackgound(ctx_, dam.ANIMNUMB, 1, days, 1))
      throw Refused{"The daily milk yields of the running lactation could not be posted."};
    auto& lact = ctx_.access<kvr::db::ADPRD02A>();
    lact.clearBuffer();
    lact.rec.ANIMNUMB = dam.ANIMNUMB;
    lact.rec.CALFDATE = dam.LASTCALFDATE;
    if (lact.tryFetch(kvr::db::ADPRD02A::ANIMNUMBCALFDATEK) != kvr::Level::Benign)
      throw Refused{"Unable to Read Lactation Record for Calf Date: " +
                    kvr::Picture("@d06").format(static_cast<std::int64_t>(dam.LASTCALFDATE))};
    kvr::common::BuildGraphSynopsis(ctx_, dam.ANIMNUMB, dam.LASTCALFDATE, kvr::rtrim(dam.IDENNUMB.view()));
    lact.rec.CMPPRED = 1;
    lact.rec.DRYDATE = c_.CALFDATE - 1;
    lact.rec.TERMCODE = kvr::common::GetIntSystemCodeData(ctx_, "LTRC", "000", "005");
    stamp(lact.rec);
    if (lact.tryUpdate() != kvr::Level::Benign)
      fatalTableError(ctx_, kFormProcedure, 35, lact, "Unable to Update Completed Lactation record");
  }

  template <class T>
  void addGroupHistory(std::uint32_t animal, std::uint16_t lact, std::uint32_t group, kvr::Date date,
                       std::uint16_t error) {
    auto& h = ctx_.access<T>();
    h.clearBuffer();
    h.rec.ANIMNUMB = animal;
    h.rec.LACTNUMB = lact;
    if constexpr (std::is_same_v<T, kvr::db::ADATA01E>) {
      h.rec.PRODNUMB = group;
      h.rec.PGDATE = date;
      h.rec.PGTIME = kvr::clockNow();
    } else {
      h.rec.FEEDNUMB = group;
      h.rec.FGDATE = date;
      h.rec.FGTIME = kvr::clockNow();
    }
    if (h.tryInsert() != kvr::Level::Benign)
      fatalTableError(ctx_, kFormProcedure, error, h,
                      std::is_same_v<T, kvr::db::ADATA01E> ? "Unable to Add Production Group Change History Record"
                                                           : "Unable to Add Feeding Group Change History Record");
  }
  void addProductionGroup(std::uint32_t animal, std::uint16_t lact, std::uint32_t group, kvr::Date date,
                          std::uint16_t error) {
    addGroupHistory<kvr::db::ADATA01E>(animal, lact, group, date, error);
  }
  void addFeedingGroup(std::uint32_t animal, std::uint16_t lact, std::uint32_t group, kvr::Date date,
                       std::uint16_t error) {
    addGroupHistory<kvr::db::ADATA01F>(animal, lact, group, date, error);
  }
  // A weighing of the same date is updated, not added twice.
  void putMass(std::uint32_t animal, kvr::Date date, std::uint16_t mass, std::uint16_t oper, std::uint16_t updateError,
               std::uint16_t addError) {
    const std::int16_t adg = kvr::common::CALCADG(ctx_, animal, mass, date);
    auto& w = ctx_.access<kvr::db::ADGRW01A>();
    w.clearBuffer();
    w.rec.ANIMNUMB = animal;
    w.rec.MEASDATE = date;
    const bool found = w.tryFetch(kvr::db::ADGRW01A::ANIMNUMBMEASDATEK) == kvr::Level::Benign;
    w.rec.WEIGHT = mass;
    w.rec.ADG = adg;
    w.rec.HOPRNUMB = oper;
    stamp(w.rec);
    if (found ? w.tryUpdate() != kvr::Level::Benign : w.tryInsert() != kvr::Level::Benign)
      fatalTableError(ctx_, kFormProcedure, found ? updateError : addError, w,
                      found ? "Unable to Update Mass record" : "Unable to Add Mass record");
  }
  // A height of the same date is updated, not added twice.
  void putHeight(std::uint32_t animal, kvr::Date date, std::uint16_t height, std::uint16_t oper, std::uint16_t error) {
    auto& h = ctx_.access<kvr::db::ADGRW02A>();
    h.clearBuffer();
    h.rec.ANIMNUMB = animal;
    h.rec.MEASDATE = date;
    const bool found = h.tryFetch(kvr::db::ADGRW02A::ANIMNUMBMEASDATEK) == kvr::Level::Benign;
    h.rec.HEIGHT = height;
    h.rec.HOPRNUMB = oper;
    stamp(h.rec);
    if ((found ? h.tryUpdate() : h.tryInsert()) != kvr::Level::Benign)
      fatalTableError(ctx_, kFormProcedure, error, h, "Unable to Add Height record");
  }

  // The calf in `r` becomes an animal; its number.
  std::uint32_t postProgeny(const ADREP01A::Record& r, const std::string& midmCode, const std::string& genCode,
                            bool link, std::uint16_t familySeq, const std::string& structName,
                            std::string_view electronic, std::string_view milkMachine, std::string_view transponder,
                            std::uint8_t transponderType) {
    const bool et = p_.impCode == "004";
    const bool answer = genCode != "002" || damFamily_ == 0 || link;
    const std::uint16_t herd = r.PROGHRDNUMB;
    const std::uint16_t year = static_cast<std::uint16_t>(kvr::yearOf(r.CALFDATE));
    const bool structured = kvr::rtrim(r.STRUCTIDNO.view()) == "S";
    auto yearCounter = [&] {
      master::raiseSequenceCounter(ctx_, kFormProcedure, herd, year, numberOf(r.PROGSEQNUMB.view()), 51, 50);
    };
    auto herdCounter = [&] {
      master::raiseSequenceCounter(ctx_, kFormProcedure, herd, 9999, numberOf(r.PROGSEQNOHRD.view()), 53, 52);
    };
    if (midmCode == "001") {
      yearCounter();
      if (structured && p_.identityHerdSeqAt != 0) herdCounter();
    } else if (structured) {
      if (p_.identitySeqAt != 0)
        yearCounter();
      else if (p_.identityHerdSeqAt != 0)
        herdCounter();
    }
    if (!blank(structName) && p_.nameSeqAt != 0 && damFamily_ != 0 && answer) {
      auto& fam = ctx_.access<kvr::db::ADATA01C>();
      fam.clearBuffer();
      fam.rec.CFAMNUMB = damFamily_;
      if (fam.tryFetch(kvr::db::ADATA01C::CFAMNUMBK) == kvr::Level::Benign && familySeq > fam.rec.SEQNO) {
        fam.rec.SEQNO = familySeq;
        if (fam.tryUpdate() != kvr::Level::Benign)
          fatalTableError(ctx_, kFormProcedure, 58, fam, "Unable to Update Cow Family record");
      }
    }
    const std::uint32_t number = master::takeAnimalNumber(ctx_, herd);

    auto& m = ctx_.access<ADATA01A>();
    m.clearBuffer();
    auto& a = m.rec;
    a.ANIMNUMB = number;
    a.HRDNUMB = herd;
    a.STRUCTIDNO = r.STRUCTIDNO.view();
    a.IDENNUMB = r.PROGIDEN.view();
    a.HDM = r.PROGHDM.view();
    a.YEAR = r.PROGYEAR.view();
    a.SEQNUMB = r.PROGSEQNUMB.view();
    a.SEQNOHRD = r.PROGSEQNOHRD.view();
    a.TATNUMB = r.TATNUMB.view();
    a.ELTNUMB = std::string(electronic);
    a.MLKNUMB = std::string(milkMachine);
    a.TRPTYPE = transponderType;
    a.TRPNUMB = std::string(transponder);
    a.FAMILY = answer ? damFamily_ : 0;
    a.NAME = r.PROGNAME.view();
    a.BRTDATE = r.CALFDATE;
    a.BRDCODE = r.BRDCODE.view();
    a.GENDER = r.GENDER;
    const std::string req = kvr::rtrim(kvr::common::GetExtSystemCodeData(ctx_, r.REQREGSTS).view());
    a.REGSTATUS = kvr::common::GetIntSystemCodeData(ctx_, "REGC", "000", req == "001" ? "002" : "004");
    a.IDNMETHOD = r.MATIDM;
    a.HBSECTION = kvr::common::GetIntSystemCodeData(ctx_, "HBSC", kvr::rtrim(r.BRDCODE.view()), "999");
    a.COLOUR = r.COLOUR;
    a.COUNTRY = r.COUNTRY;
    a.INHRDSTATUS = kvr::common::GetIntSystemCodeData(ctx_, "CANC", "000", "000");
    a.HORNPOLL = r.HORNPOLL;
    a.EYEPIGMENT = r.EYEPIGMENT;
    a.PRODNUMB = r.PROGPGNUMB;
    a.PGDATE = r.PROGPGNUMB > 0 ? r.CALFDATE : 0;
    a.FEEDNUMB = r.PROGFGNUMB;
    a.FGDATE = r.PROGFGNUMB > 0 ? r.CALFDATE : 0;
    a.WISA = r.PROGWISA;
    a.WISADATE = r.PROGWISA > 0 ? r.CALFDATE : 0;
    a.FERTSTATUS = 1;
    a.RFQSTATUS = a.RHQSTATUS = a.LFQSTATUS = a.LHQSTATUS = "N";
    stamp(a);
    if (et) a.NAMEEXT = "ET";
    if (!blank(a.MLKNUMB.view()) || !blank(a.TRPNUMB.view()) || !blank(a.ELTNUMB.view())) a.EMMIDENDATE = kvr::today();
    if (m.tryInsert() != kvr::Level::Benign)
      fatalTableError(ctx_, kFormProcedure, 60, m, "Unable to Add Animal record");

    auto& ped = ctx_.access<kvr::db::ADATA01B>();
    ped.clearBuffer();
    ped.rec.ANIMNUMB = number;
    ped.rec.SIRENUMB = r.SIRENUMB;
    ped.rec.GDAMNUMB = r.GDAMNUMB;
    ped.rec.SDAMNUMB = et ? r.ANIMNUMB : 0;
    if (ped.tryInsert() != kvr::Level::Benign)
      fatalTableError(ctx_, kFormProcedure, 61, ped, "Unable to Add Pedigree record");

    writeComposition(r, number);
    if (r.PROGPGNUMB != 0) addProductionGroup(number, 0, r.PROGPGNUMB, r.CALFDATE, 77);
    if (r.PROGFGNUMB != 0) addFeedingGroup(number, 0, r.PROGFGNUMB, r.CALFDATE, 78);
    if (r.BRTMASS != 0) putMass(number, r.BRTWMEASDATE, r.BRTMASS, r.BRTMHOPRNUMB, 79, 79);
    if (r.BRTHEIGHT != 0) putHeight(number, r.BRTHMEASDATE, r.BRTHEIGHT, r.BRTHHOPRNUMB, 80);
    return number;
  }

  void writeComposition(const ADREP01A::Record& r, std::uint32_t number) {
    const std::string breed = kvr::rtrim(r.BRDCODE.view());
    const auto shares = master::parentShares(ctx_, r.SIRENUMB, r.GDAMNUMB);
    const auto rows = master::compositionFor(shares, r.SIRENUMB != 0 && r.GDAMNUMB != 0, breed);
    auto& comp = ctx_.access<kvr::db::ADATA01D>();
    for (const master::BreedShare& s : rows) {
      comp.clearBuffer();
      comp.rec.ANIMNUMB = number;
      comp.rec.BRDCODE = s.breed;
      comp.rec.PERCENTAGE.set(s.percentage);
      if (comp.tryInsert() != kvr::Level::Benign)
        fatalTableError(ctx_, kFormProcedure, 68, comp, "Unable to Add Breed Composition record");
    }
    if (!master::isCrossbredCode(breed) || rows.empty() || r.SIRENUMB == 0 || r.GDAMNUMB == 0) return;
    const auto lead = std::max_element(rows.begin(), rows.end(),
                                       [](const auto& x, const auto& y) { return x.percentage < y.percentage; });
    kvr::common::Use<kvr::db::HDHBRB99> hb(ctx_);
    hb.rec().HRDNUMB = r.PROGHRDNUMB;
    hb.rec().BRDCODE = lead->breed;
    if (hb->tryFetch(kvr::db::HDHBRB99::HRDNUMBBRDCODEK) != kvr::Level::Benign) return;
    const kvr::Dec threshold = hb.rec().PBPERCENTAGE.value();
    if (lead->percentage < threshold) return;
    std::string breedName = lead->breed;
    {
      kvr::common::Use<kvr::db::GDBCDE99> breeds(ctx_);
      breeds.rec().BRDCODE = lead->breed;
      if (breeds->tryFetch(kvr::db::GDBCDE99::BRDCODEK) == kvr::Level::Benign)
        breedName = kvr::rtrim(breeds.rec().BREEDNAME.view());
    }
    warnings_.push_back(kvr::rtrim(r.PROGIDEN.view()) + " is " + lead->percentage.normalized().toString() + "% " +
                        breedName + " and the Minimum Required Pure Bred Percentage is " +
                        threshold.normalized().toString() + ".\r\r" +
                        "Edit it's Master Animal record in order to Upgrade to a Pure " + breedName + " Animal.\r" +
                        "This must be done before the animal calves in case of female animals\r" +
                        "or before it is used in mating activities in case of male animals.");
  }

  void storeCalving(ADREP01A::Record& r, const std::string& remarks, std::uint16_t error) {
    for (auto* f : {&r.DAMELTNUMB, &r.PROGELTNUMB, &r.DAMTRPNUMB, &r.PROGTRPNUMB}) *f = "";
    for (auto* f : {&r.DAMMLKNUMB, &r.PROGMLKNUMB, &r.DAMACTNUMB}) *f = "";
    r.DAMTRPTYPE = 0;
    r.PROGTRPTYPE = 0;
    stamp(r);
    auto& t = ctx_.access<ADREP01A>();
    t.clearBuffer();
    t.rec = r;
    t.setMemo(0, remarks);
    if (t.tryInsert() != kvr::Level::Benign)
      fatalTableError(ctx_, kFormProcedure, error, t, "Unable to Add Calving record");
  }

  void postFurtherCalf(const ADREP01A::Record& main, FurtherCalf& f, std::uint32_t number) {
    ADREP01A::Record r = main;
    const auto& m = f.row;
    r.BNOTNUMB = number;
    r.PROGHRDNUMB = m.PROGHRDNUMB;
    r.STRUCTIDNO = m.STRUCTIDNO.view();
    r.PROGIDEN = m.PROGIDEN.view();
    r.PROGNAME = m.PROGNAME.view();
    r.PROGHDM = m.PROGHDM.view();
    r.PROGYEAR = m.PROGYEAR.view();
    r.PROGSEQNUMB = m.PROGSEQNUMB.view();
    r.PROGSEQNOHRD = m.PROGSEQNOHRD.view();
    r.PROGPGNUMB = m.PROGPGNUMB;
    r.PROGFGNUMB = m.PROGFGNUMB;
    r.PROGWISA = m.PROGWISA;
    r.TATNUMB = m.TATNUMB.view();
    r.BRTMASS = m.BRTMASS;
    r.BRTWMEASDATE = m.BRTWMEASDATE;
    r.BRTMHOPRNUMB = m.BRTMHOPRNUMB;
    r.BRTHEIGHT = m.BRTHEIGHT;
    r.BRTHMEASDATE = m.BRTHMEASDATE;
    r.BRTHHOPRNUMB = m.BRTHHOPRNUMB;
    r.GENDER = m.GENDER;
    r.COLOUR = m.COLOUR;
    r.BRTSTATUS = m.BRTSTATUS;
    r.CALFIDM = m.CALFIDM;
    r.MATIDM = m.MATIDM;
    r.HORNPOLL = m.HORNPOLL;
    r.EYEPIGMENT = m.EYEPIGMENT;
    r.REQREGSTS = m.REQREGSTS;
    r.PROGNUMB = 0;
    if (keeps(f.reqCode))
      r.PROGNUMB =
          postProgeny(r, p_.midmCode, f.genCode, f.linkToFamily, m.FAMSEQNUMB, std::string(m.STRUCTNAME.view()),
                      m.PROGELTNUMB.view(), m.PROGMLKNUMB.view(), m.PROGTRPNUMB.view(), m.PROGTRPTYPE);
    storeCalving(r, f.remarks, 94);
  }

  kvr::Context& ctx_;
  ADREP01A::Record& c_;
  CalvingPosting& p_;
  std::uint32_t calvingNumber_ = 0;
  std::uint32_t damFamily_ = 0;
  std::vector<std::string> warnings_;
};

}  // namespace

void askFamilyLinks(kvr::Context& ctx, const ADREP01A::Record& calving, CalvingPosting& posting) {
  std::uint32_t family = 0;
  {
    kvr::common::Use<kvr::db::ADMAST99> dam(ctx);
    dam.rec().ANIMNUMB = calving.ANIMNUMB;
    if (dam->tryFetch(kvr::db::ADMAST99::ANIMNUMBK) == kvr::Level::Benign) family = dam.rec().FAMILY;
  }
  auto ask = [&](const std::string& genCode, std::string_view identity, bool& answer) {
    answer = true;
    if (genCode != "002" || family == 0) return;
    answer = kvr::messageBox(
                 "Question",
                 "Must the Bull Calf (" + kvr::rtrim(std::string(identity)) + ") be Linked to the Dam's Cow Family?",
                 kvr::Icon::Exclamation, {std::string(kvr::button::Yes), std::string(kvr::button::No)}, 2) == 1;
  };
  if (keeps(posting.reqCode)) ask(posting.genCode, calving.PROGIDEN.view(), posting.linkToFamily);
  for (FurtherCalf& f : posting.furtherCalves)
    if (keeps(f.reqCode)) ask(f.genCode, f.row.PROGIDEN.view(), f.linkToFamily);
}

bool postCalving(kvr::Context& ctx, ADREP01A::Record& calving, CalvingPosting& posting) {
  using namespace kvr::db;
  master::OpenTables tables(
      ctx, {&ADATA01A::def(), &ADATA01B::def(), &ADATA01C::def(), &ADATA01D::def(), &ADATA01E::def(), &ADATA01F::def(),
            &ADGRW01A::def(), &ADGRW02A::def(), &ADGRW03A::def(), &ADPRD02A::def(), &ADPRD03A::def(), &ADPRD04A::def(),
            &ADREP01A::def(), &ADREP03A::def(), &HDATA01E::def(), &ADMAST99::def(), &ADCALF99::def(), &HDHBRB99::def(),
            &GDBCDE99::def(), &GDSCDE99::def(), &ADBCMP99::def()});
  ADREP01A::Record work = calving;
  Poster poster(ctx, work, posting);
  std::string refusal;
  {
    kvr::common::WriteTransaction tx(ctx, kFormProcedure, kTables);
    if (!tx.begin(27, "The calving was not saved.")) return false;
    try {
      poster.run();
    } catch (const Refused& r) {
      tx.rollback();
      refusal = r.message;
    }
    if (refusal.empty()) tx.commit(27);
  }
  if (!refusal.empty()) {
    kvr::messageBox("Warning", refusal, kvr::Icon::Exclamation);
    return false;
  }
  calving = work;
  for (const std::string& w : poster.warnings()) kvr::messageBox("Warning", w, kvr::Icon::Exclamation);
  if (posting.impCode == "004" && calving.EMBNUMB != 0) kvr::common::CNTEMBRYOGENDERS(ctx, calving.EMBNUMB);
  return true;
}

bool saveChangedCalving(kvr::Context& ctx, ADREP01A::Record& calving, const std::string& remarks) {
  for (auto* f : {&calving.DAMELTNUMB, &calving.PROGELTNUMB, &calving.DAMTRPNUMB, &calving.PROGTRPNUMB}) *f = "";
  for (auto* f : {&calving.DAMMLKNUMB, &calving.PROGMLKNUMB, &calving.DAMACTNUMB}) *f = "";
  calving.DAMTRPTYPE = 0;
  calving.PROGTRPTYPE = 0;
  stamp(calving);
  auto& t = ctx.access<ADREP01A>();
  t.open();
  t.clearBuffer();
  t.rec.BNOTNUMB = calving.BNOTNUMB;
  bool saved = false;
  if (t.tryFetch(ADREP01A::BNOTNUMBK) == kvr::Level::Benign) {
    t.rec = calving;
    t.setMemo(0, remarks);
    saved = t.tryUpdate() == kvr::Level::Benign;
  }
  if (!saved) kvr::messageBox("Warning", "Unable to Update Calving record", kvr::Icon::Exclamation);
  t.close();
  return saved;
}

}  // namespace kvr::animals::calving
