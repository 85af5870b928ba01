#include "healthrecords.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/codes.h"
#include "common/errorhandler.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "core/errors.h"
#include "kvr01.h"
#include "table/range.h"
#include "tables/ADMAHS99.h"
#include "tables/ADMSTI99.h"
#include "tables/ADMTRT99.h"
#include "tables/GDATA02A.h"
#include "tables/GDSCDE01.h"
#include "tables/GDSCDE99.h"
#include "tables/GUSER06A.h"
#include "tables/GUAHAC99.h"
#include "tables/GUDITP99.h"

namespace kvr::animals::vet {

namespace {

// The tables a new health activity writes, for the error log.
constexpr std::string_view kActivityTables = "ADMED01A,ADATA01A,ADMED01B,ADMED01C,ADMED01D,ADMED01F,GUSER02B";

std::string clip(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

String<1>* quarterStatus(db::ADATA01A::Record& a, int q) {
  switch (q) {
    case 0:
      return &a.RFQSTATUS;
    case 1:
      return &a.RHQSTATUS;
    case 2:
      return &a.LFQSTATUS;
    default:
      return &a.LHQSTATUS;
  }
}

char first(std::string_view s) {
  return s.empty() ? ' ' : s.front();
}

// The tables a transaction writes, opened before it begins (a table's file
// cannot be attached inside a transaction) and closed after it.
class OpenTables {
 public:
  OpenTables(Context& ctx, std::initializer_list<const TableDef*> tables) {
    for (const TableDef* t : tables) {
      FileManager& fm = ctx.file(*t);
      if (fm.open() == Level::Benign) opened_.push_back(&fm);
    }
  }
  ~OpenTables() {
    for (FileManager* fm : opened_) fm->close();
  }
  OpenTables(const OpenTables&) = delete;
  OpenTables& operator=(const OpenTables&) = delete;

 private:
  std::vector<FileManager*> opened_;
};

// Lowers the stock of the item by the dosage, reading the item again under
// the transaction's lock; an item that no longer exists is left alone.
void lowerStock(Context& ctx, std::string_view procedure, std::uint32_t item, const Dec& dosage, std::uint16_t number) {
  if (item == 0 || dosage <= Dec()) return;
  auto& items = ctx.access<db::GUSER02B>();
  items.open();
  items.rec.DPENNUMB = item;
  if (items.tryFetch(db::GUSER02B::DPENNUMBK) == Level::Benign) {
    const Dec left = items.rec.DPENUNITS.value() - dosage;
    if (!items.rec.DPENUNITS.set(left) || items.tryUpdate() != Level::Benign)
      common::fatalTableError(ctx, procedure, number, items,
                              "Unable to Update Dispensary Item Record (" + clip(items.rec.DPENCODE.str()) + ")");
  }
  items.close();
}

}  // namespace

std::string currentLogin() {
  return db::runSettings().currentLogin;
}

bool isMaleCode(std::string_view g) {
  return g == "002" || g == "004";
}
bool isFemaleCode(std::string_view g) {
  return g == "001" || g == "003";
}

bool mayGiveMilk(std::string_view gender, std::uint16_t lactation, std::uint16_t pregnancyStatus) {
  return !isMaleCode(gender) && (lactation > 0 || pregnancyStatus != 0);
}

Quarters recordedQuarters(const db::ADATA01A::Record& a) {
  return {first(a.RFQSTATUS.str()), first(a.RHQSTATUS.str()), first(a.LFQSTATUS.str()), first(a.LHQSTATUS.str())};
}

std::string categoryRefusal(const std::optional<std::string>& defaultCategory, std::string_view gender,
                            std::string_view category) {
  const std::string cat = clip(category);
  if (cat.empty()) return {};
  if (defaultCategory && cat != clip(*defaultCategory))
    return "Only the Default Animal Health Category: " + clip(*defaultCategory) + "\n" +
           "is allowed when animal health transactions are\n" + "to be linked to the Mating or PD transactions";
  if (isMaleCode(gender) && (cat == "MAS" || cat == "OVA" || cat == "PPE" || cat == "UDD"))
    return "The Selected Animal Health Activity Category (" + cat + ")\n" +
           "cannot be used for Male Animal Veterinary records.";
  return {};
}

std::string ailDateRefusal(Date d, const db::ADATA01A::Record& animal, bool insert) {
  if (d == 0) return {};
  if (d > today()) return "The Ailment Date cannot be a Date in the future";
  if (d < animal.BRTDATE) return "The animal cannot be sick before it was born?";
  if (insert && animal.LASTCALFDATE != 0 && d < animal.LASTCALFDATE)
    return "The Ailment Date cannot be before the Last Calf Date";
  return {};
}

std::optional<Date> addRepeat(char unit, int interval, Date from) {
  switch (unit) {
    case 'D':
      return from + interval;
    case 'W':
      return from + 7 * interval;
    case 'M':
      return from + static_cast<Date>(std::lround(interval * kAverageMonthDays));
    case 'Y':
      return from + static_cast<Date>(std::lround(interval * 365.25));
    default:
      return std::nullopt;
  }
}

FollowUp proposeFollowUp(Context& ctx, std::uint32_t animal, const db::GUSER02A::Record& activity, Date ailDate,
                         Date currentDate) {
  FollowUp f;
  const char unit = first(activity.REPUNITS.str());
  if (unit == 'N') return f;
  common::Use<db::ADMAHS99> earlier(ctx);
  int n = 0;
  earlier.rec().LACTNUMB = 0;
  earlier.rec().AILDATE = 0;
  for (const auto& r : range(*earlier, db::ADMAHS99::ANIMLACTNUMBAILDATEK, animal))
    if (r.AHNUMBER == activity.AHNUMBER) ++n;
  if (n < activity.NOREPEATS) {
    f.outcome = FollowUp::Outcome::Repeat;
    f.type = 'R';
    f.date = addRepeat(unit, activity.REPINTER, ailDate).value_or(currentDate);
  } else {
    f.outcome = n == activity.NOREPEATS ? FollowUp::Outcome::LastApplication : FollowUp::Outcome::AllApplied;
  }
  return f;
}

Moment treatmentFollowUp(char unit, int interval, Date date, Time time) {
  switch (unit) {
    case 'H': {
      const int days = interval <= 24 ? 0 : interval / 24;
      const int hours = interval <= 24 ? interval : interval % 24;
      const Time later = time + hours * kTimeHour;
      // Past midnight the time goes round the clock once: 20:00 + 6 hours
      // is 02:00 on the next day.
      if (later <= kLastTime) return {date + days, later};
      return {date + days + 1, later - kTimeDay};
    }
    case 'D':
    case 'W':
    case 'M':
      return {*addRepeat(unit, interval, date), time};
    default:
      return {};
  }
}

Dec treatmentCost(Context& ctx, std::uint32_t item, const Dec& dosage, Date date) {
  if (item == 0) return Dec::fromRaw(0, 2);
  common::Use<db::GUDITP99> purchases(ctx);
  purchases.rec().PURDATE = date;
  const auto* p = range(*purchases, db::GUDITP99::DPENNUMBPURDATEDK, item).first();
  if (!p || p->PURDATE > date) return Dec::fromRaw(0, 2);
  return dosage.multiply(p->UNITPRICE.value(), 2);
}

std::string proposeQuarterCode(std::string_view category, std::uint16_t withdrawal, char region,
                               const Quarters& statuses) {
  const bool mastitis = category == "MAS", udder = category == "UDD";
  if (withdrawal == 0) return "999";
  if (udder || (mastitis && region == 'U')) return "015";
  if (!mastitis) return region == 'U' ? "015" : "";
  // The quarters with mastitis, as bits RF 1, RH 2, LF 4, LH 8.
  int bits = 0;
  for (int q = 0; q < 4; ++q)
    if (statuses[q] == 'M') bits |= 1 << q;
  switch (bits) {
    case 0b0001:
      return "001";
    case 0b0010:
      return "002";
    case 0b0100:
      return "003";
    case 0b1000:
      return "004";
    case 0b0011:
      return "005";
    case 0b0101:
      return "006";
    case 0b1001:
      return "007";
    case 0b0110:
      return "008";
    case 0b1010:
      return "009";
    case 0b1100:
      return "010";
    case 0b0111:
      return "011";
    case 0b1011:
      return "012";
    case 0b1101:
      return "013";
    case 0b1110:
      return "014";
    case 0b1111:
      return "015";
    default:
      return "";
  }
}

std::uint16_t quarterCodeNumber(Context& ctx, std::string_view code) {
  if (code.empty()) return 0;
  common::Use<db::GDSCDE99> codes(ctx);
  codes.rec().CATEGORY = "UQTC";
  codes.rec().BRDCODE = "000";
  codes.rec().SYSCODE = code;
  if (codes->tryFetch(db::GDSCDE99::CATEGORYBREEDSYSCODEK) != Level::Benign) return 0;
  return codes.rec().SCNUMBER;
}

TreatmentLine buildLine(Context& ctx, const db::GUSER02B::Record& item, const LineAnimal& animal,
                        std::string_view category, const Quarters& statuses, Date date, Time time) {
  TreatmentLine l;
  l.item = item.DPENNUMB;
  l.code = clip(item.DPENCODE.str());
  l.description = clip(item.DPENDESC.str());
  l.dosage = item.DOSAGE.value();
  l.repeatUnit = first(item.REPUNITS.str());
  l.repeats = item.NOREPEATS;
  l.interval = item.REPINTER;
  l.meatWithdrawal = item.MEATWDRAW;
  if (item.MLKWDRAW > 0 && mayGiveMilk(animal.gender, animal.lactation, animal.pregnancyStatus)) {
    l.milkWithdrawal = item.MLKWDRAW;
    l.milkUnit = first(item.MLKWCATEG.str());
    l.milkRegion = first(item.MLKWREGION.str());
  }
  l.followUp = treatmentFollowUp(l.repeatUnit, l.interval, date, time);
  l.cost = treatmentCost(ctx, l.item, l.dosage, date);
  const std::string code = proposeQuarterCode(category, l.milkWithdrawal, l.milkRegion, statuses);
  if (const std::uint16_t number = quarterCodeNumber(ctx, code)) {
    l.quarterCode = code;
    l.quarterNumber = number;
  }
  return l;
}

namespace {
constexpr std::string_view kQuarterForWithdrawal =
    "Please Select one of the Quarter Options\nWhen the Treatment has Milk Withdrawal.";
constexpr std::string_view kNotApplicableWithout =
    "Please Select \"999 - Not Applicable\" when\nthe Treatment is does not have Milk Withdawal.";

std::string codeFit(std::string_view category, const TreatmentLine& l) {
  const bool udder = category == "MAS" || category == "UDD";
  const bool na = l.quarterCode == "999";
  if (l.milkWithdrawal > 0 && na) return std::string(kQuarterForWithdrawal);
  if (!udder && l.milkWithdrawal == 0 && !na) return std::string(kNotApplicableWithout);
  return {};
}
}  // namespace

std::string lineCheck(std::string_view category, const TreatmentLine& l) {
  const std::string item = "Dispensary Item: " + l.code + " - " + l.description;
  if (l.quarterNumber == 0)
    return "There is not a Udder Quarter Code for the Treatment Record\nof Dispensary Item: " + l.code + " - " +
           l.description;
  const std::string fit = codeFit(category, l);
  return fit.empty() ? fit : fit + "\n\n" + item;
}

std::string quarterEditCheck(std::string_view category, const TreatmentLine& l) {
  if (l.quarterCode.empty()) {
    if (category == "MAS")
      return "Please Select one of the Quarter Options\nWhen the Treatment is Applicable to Mastitis.";
    if (category == "UDD")
      return "Please Select any one of the Quarter Options\nWhen the Treatment is Applicable to the Udder.";
    return "Please Select \"999 - Not Applicable\" when the\nTreatment is Not Applicable to the Udder or Mastitis.";
  }
  return codeFit(category, l);
}

Quarters proposeMastitisQuarters(Context& ctx, std::string_view procedure, const db::ADATA01A::Record& animal) {
  Quarters proposed{'H', 'H', 'H', 'H'};
  // The lactation's last mastitis activity, newest first.
  std::uint32_t mastitisActivity = 0;
  {
    common::Use<db::ADMAHS99> activities(ctx);
    common::Use<db::GUAHAC99> reference(ctx);
    activities.rec().AILDATE = std::numeric_limits<Date>::max();
    for (const auto& a : range(*activities, db::ADMAHS99::ANIMLACTNUMBAILDATEDK, animal.ANIMNUMB, animal.LACTNUMB)) {
      reference.rec().AHNUMBER = a.AHNUMBER;
      common::mustFetch(*reference, db::GUAHAC99::AHNUMBERK, procedure, 21,
                        "Unable to read Animal Health Activity record");
      if (common::GetExtSystemCodeData(ctx, reference.rec().AHACODE).str() == "MAS") {
        mastitisActivity = a.AILNUMB;
        break;
      }
    }
  }
  Quarters earlier{' ', ' ', ' ', ' '};
  if (mastitisActivity != 0) {
    common::Use<db::ADMSTI99> results(ctx);
    results.rec().MASTDATE = std::numeric_limits<Date>::max();
    if (const auto* m = range(*results, db::ADMSTI99::AILNUMBMASTDATEDK, mastitisActivity).first())
      earlier = {first(m->RFQSTATUS.str()), first(m->RHQSTATUS.str()), first(m->LFQSTATUS.str()),
                 first(m->LHQSTATUS.str())};
  }
  const Quarters recorded = recordedQuarters(animal);
  for (int q = 0; q < 4; ++q) proposed[q] = recorded[q] == 'D' ? 'D' : earlier[q] == 'M' ? 'M' : 'H';
  return proposed;
}

Dec treatmentCostTotal(Context& ctx, std::uint32_t healthActivity) {
  Dec total = Dec::fromRaw(0, 2);
  common::Use<db::ADMTRT99> t(ctx);
  t.rec().TREATDATE = 0;
  t.rec().TREATTIME = 0;
  for (const auto& r : range(*t, db::ADMTRT99::AILNUMBTREATDATETIMEK, healthActivity))
    total = total + r.TRTCOST.value();
  return total;
}

namespace {
// The code of a system-code number; blank for 0 or a number without a code.
std::string codeOrBlank(Context& ctx, std::uint16_t number) {
  if (number == 0) return "   ";
  common::Use<db::GDSCDE99> codes(ctx);
  codes.rec().SCNUMBER = number;
  if (codes->tryFetch(db::GDSCDE99::SCNUMBERK) != Level::Benign) return "   ";
  return codes.rec().SYSCODE.str();
}
}  // namespace

std::vector<MastitisRow> mastitisRows(Context& ctx, std::string_view procedure, std::uint32_t animal) {
  std::vector<MastitisRow> rows;
  std::vector<db::ADMED01A::Record> activities;
  {
    common::Use<db::ADMAHS99> headers(ctx);
    headers.rec().LACTNUMB = std::numeric_limits<std::uint16_t>::max();
    headers.rec().AILDATE = std::numeric_limits<Date>::max();
    for (const auto& a : range(*headers, db::ADMAHS99::ANIMLACTNUMBAILDATEDK, animal)) activities.push_back(a);
  }
  for (const auto& a : activities) {
    db::GUSER02A::Record act{};
    {
      common::Use<db::GUAHAC99> reference(ctx);
      reference.rec().AHNUMBER = a.AHNUMBER;
      common::mustFetch(*reference, db::GUAHAC99::AHNUMBERK, procedure, 1,
                        "Unable to read Animal Health Activity record");
      act = reference.rec();
    }
    if (codeOrBlank(ctx, act.AHACODE) != "MAS") continue;
    std::vector<std::pair<db::ADMED01C::Record, std::string>> results;
    {
      common::Use<db::ADMSTI99> r(ctx);
      r.rec().MASTDATE = std::numeric_limits<Date>::max();
      for (const auto& m : range(*r, db::ADMSTI99::AILNUMBMASTDATEDK, a.AILNUMB)) results.emplace_back(m, r->memo(0));
    }
    for (const auto& [m, remarks] : results) {
      MastitisRow row;
      row.remarks = remarks;
      row.date = m.MASTDATE;
      row.lactation = a.LACTNUMB;
      row.activityCode = clip(act.ACTCODE.str());
      row.activityDescription = clip(act.ACTDESC.str());
      row.udderScc = m.UDDSCC;
      row.udderConductivity = m.UDDCOND;
      row.udderLactose = m.UDDLACT;
      const String<1>* st[] = {&m.RFQSTATUS, &m.RHQSTATUS, &m.LFQSTATUS, &m.LHQSTATUS};
      const String<1>* cm[] = {&m.RFQCMCT, &m.RHQCMCT, &m.LFQCMCT, &m.LHQCMCT};
      const std::uint16_t scc[] = {m.RFQSCC, m.RHQSCC, m.LFQSCC, m.LHQSCC};
      const std::uint16_t cond[] = {m.RFQCOND, m.RHQCOND, m.LFQCOND, m.LHQCOND};
      const std::uint16_t lact[] = {m.RFQLACT, m.RHQLACT, m.LFQLACT, m.LHQLACT};
      const std::uint16_t mbt[] = {m.RFQMBT, m.RHQMBT, m.LFQMBT, m.LHQMBT};
      const std::uint16_t cop[] = {m.RFQCOP, m.RHQCOP, m.LFQCOP, m.LHQCOP};
      for (std::size_t q = 0; q < 4; ++q) {
        row.status[q] = first(st[q]->str());
        row.cmct[q] = first(cm[q]->str());
        row.scc[q] = scc[q];
        row.conductivity[q] = cond[q];
        row.lactose[q] = lact[q];
        row.organisms[q] = codeOrBlank(ctx, mbt[q]);
        row.tissue[q] = codeOrBlank(ctx, cop[q]);
      }
      rows.push_back(std::move(row));
    }
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const MastitisRow& x, const MastitisRow& y) { return x.date > y.date; });
  return rows;
}

bool cystsAgree(std::uint16_t cysts, char type) {
  return type == 'N' ? cysts == 0 : cysts > 0;
}

namespace {

// Marks the animal's quarters dead that the mastitis record has dead; inside
// the caller's transaction, the animal read again there.
void markDeadQuarters(Context& ctx, std::string_view procedure, std::uint32_t animal, const db::ADMED01C::Record& m,
                      std::uint16_t number) {
  auto& animals = ctx.access<db::ADATA01A>();
  animals.open();
  animals.rec.ANIMNUMB = animal;
  common::mustFetch(animals, db::ADATA01A::ANIMNUMBK, procedure, number, "Unable to Update Animal record");
  const Quarters stored{first(m.RFQSTATUS.str()), first(m.RHQSTATUS.str()), first(m.LFQSTATUS.str()),
                        first(m.LHQSTATUS.str())};
  bool changed = false;
  for (int q = 0; q < 4; ++q) {
    String<1>& s = *quarterStatus(animals.rec, q);
    if (stored[q] == 'D' && first(s.str()) != 'D') {
      s = "D";
      changed = true;
    }
  }
  if (changed && animals.tryUpdate() != Level::Benign)
    common::fatalTableError(ctx, procedure, number, animals, "Unable to Update Animal record");
  animals.close();
}

bool hasAny(std::initializer_list<std::uint16_t> codes) {
  for (auto c : codes)
    if (c != 0) return true;
  return false;
}

template <class T>
void insertNumbered(Context& ctx, std::string_view procedure, int key, std::uint16_t number, std::string_view message,
                    const typename T::Record& r, const std::string& remarks) {
  auto& fm = ctx.access<T>();
  fm.open();
  fm.clearBuffer();
  fm.rec = r;
  if (!remarks.empty()) fm.setMemo(0, remarks);
  if (fm.insertNextNumber(key, false) != Level::Benign) common::fatalTableError(ctx, procedure, number, fm, message);
  fm.close();
}

}  // namespace

std::uint32_t storeNewActivity(Context& ctx, NewActivity& a) {
  OpenTables tables(ctx, {&db::ADMED01A::def(), &db::ADATA01A::def(), &db::ADMED01B::def(), &db::ADMED01C::def(),
                          &db::ADMED01D::def(), &db::ADMED01F::def(), &db::GUSER02B::def(), &db::GUSER02A::def(),
                          &db::GUSER06A::def(), &db::GDSCDE01::def()});
  common::WriteTransaction tx(ctx, kAdvancedForm, kActivityTables);
  if (!tx.begin(12, "The health activity was not stored.")) return 0;

  // The header: numbered here, refused by its own rules with the table's
  // message, and then nothing of the activity is written.
  auto& headers = ctx.access<db::ADMED01A>();
  headers.open();
  headers.clearBuffer();
  stamp(a.header);
  headers.rec = a.header;
  headers.setMemo(0, a.remarks);
  const int rc = headers.insertNextNumber(db::ADMED01A::AILNUMBK);
  const std::uint32_t number = headers.rec.AILNUMB;
  headers.close();
  if (rc != Level::Benign) {
    tx.rollback();
    return 0;
  }

  for (const TreatmentLine& l : a.lines) {
    db::ADMED01B::Record t{};
    t.AILNUMB = number;
    t.TREATDATE = a.treatDate;
    t.TREATTIME = a.treatTime;
    t.TREATLOC = l.quarterNumber;
    t.DPENNUMB = l.item;
    t.DOSAGE.set(l.dosage);
    t.TRTCOST.set(l.cost);
    t.HOPRNUMB = a.treatOperator;
    t.FUPDATE = l.followUp.date;
    t.FUPTIME = l.followUp.time;
    t.MLKWDRAW = l.milkWithdrawal;
    t.MLKWCATEG = std::string(1, l.milkUnit);
    t.MLKWREGION = std::string(1, l.milkRegion);
    t.MEATWDRAW = l.meatWithdrawal;
    stamp(t);
    insertNumbered<db::ADMED01B>(ctx, kAdvancedForm, db::ADMED01B::TRTNUMBK, 13, "Unable to Add Treatment Record", t,
                                 clip(l.remarks));
    lowerStock(ctx, kAdvancedForm, l.item, l.dosage, 14);
  }

  if (a.category == "MAS") {
    a.mastitis.AILNUMB = number;
    stamp(a.mastitis);
    auto& m = ctx.access<db::ADMED01C>();
    m.open();
    m.clearBuffer();
    m.rec = a.mastitis;
    m.setMemo(0, clip(a.mastitisRemarks));
    if (m.tryInsert() != Level::Benign)
      common::fatalTableError(ctx, kAdvancedForm, 15, m, "Unable to Add Mastitis Record");
    m.close();
    markDeadQuarters(ctx, kAdvancedForm, a.header.ANIMNUMB, a.mastitis, 16);
  } else if (a.category == "OVA" && hasAny({a.ovary.LOVARYSTS, a.ovary.ROVARYSTS, a.ovary.UTERUSSTS})) {
    a.ovary.AILNUMB = number;
    stamp(a.ovary);
    insertNumbered<db::ADMED01D>(ctx, kAdvancedForm, db::ADMED01D::OVANUMBK, 18, "Unable to Add Ovary Status Record",
                                 a.ovary, clip(a.ovaryRemarks));
  } else if (a.category == "PPE" && hasAny({a.postPartum.UTERUSSTS, a.postPartum.LOVARYSTS, a.postPartum.ROVARYSTS})) {
    a.postPartum.AILNUMB = number;
    stamp(a.postPartum);
    insertNumbered<db::ADMED01F>(ctx, kAdvancedForm, db::ADMED01F::PPENUMBK, 20, "Unable to Add Post Partum Record",
                                 a.postPartum, clip(a.postPartumRemarks));
  }
  tx.commit(12);
  a.header.AILNUMB = number;
  return number;
}

bool storeNewTreatment(Context& ctx, std::string_view procedure) {
  OpenTables tables(ctx, {&db::ADMED01B::def(), &db::GUSER02B::def(), &db::ADMED01A::def(), &db::GDSCDE01::def(),
                          &db::GUSER06A::def()});
  auto& t = ctx.access<db::ADMED01B>();
  common::WriteTransaction tx(ctx, procedure, "ADMED01B,GUSER02B");
  if (!tx.begin(4, "The treatment was not stored.")) return false;
  stamp(t.rec);
  if (t.insertNextNumber(db::ADMED01B::TRTNUMBK) != Level::Benign) {
    tx.rollback();
    return false;
  }
  lowerStock(ctx, procedure, t.rec.DPENNUMB, t.rec.DOSAGE.value(), 5);
  tx.commit(4);
  return true;
}

bool storeMastitis(Context& ctx, bool insert) {
  OpenTables tables(ctx, {&db::ADMED01C::def(), &db::ADATA01A::def(), &db::ADMED01A::def(), &db::ADMAHS99::def()});
  auto& m = ctx.access<db::ADMED01C>();
  common::WriteTransaction tx(ctx, kMastitisForm, "ADATA01A,ADMED01C");
  if (!tx.begin(4, "The mastitis record was not stored.")) return false;
  stamp(m.rec);
  if ((insert ? m.insert() : m.update()) != Level::Benign) {
    tx.rollback();
    return false;
  }
  if (insert) {
    const auto rec = m.rec;
    const auto saved = m.save();
    db::ADMED01A::Record header{};
    {
      common::Use<db::ADMAHS99> headers(ctx);
      headers.rec().AILNUMB = rec.AILNUMB;
      common::mustFetch(*headers, db::ADMAHS99::AILNUMBK, kMastitisForm, 5, "Unable to Update Animal record");
      header = headers.rec();
    }
    markDeadQuarters(ctx, kMastitisForm, header.ANIMNUMB, rec, 5);
    m.restore(saved);
  }
  tx.commit(4);
  return true;
}

bool storeOvary(Context& ctx, NewOvary& o) {
  OpenTables tables(ctx, {&db::ADMED01D::def(), &db::ADMED01E::def(), &db::ADMED01A::def(), &db::GUSER06A::def()});
  common::WriteTransaction tx(ctx, kOvaryForm, "ADMED01D,ADMED01E");
  if (!tx.begin(8, "The ovary examination was not stored.")) return false;
  auto& exams = ctx.access<db::ADMED01D>();
  exams.open();
  exams.clearBuffer();
  stamp(o.exam);
  exams.rec = o.exam;
  exams.setMemo(0, clip(o.remarks));
  const int rc = exams.insertNextNumber(db::ADMED01D::OVANUMBK);
  o.exam.OVANUMB = exams.rec.OVANUMB;
  exams.close();
  if (rc != Level::Benign) {
    tx.rollback();
    return false;
  }
  for (auto& s : o.substances) {
    s.OVANUMB = o.exam.OVANUMB;
    insertNumbered<db::ADMED01E>(ctx, kOvaryForm, db::ADMED01E::FOLNUMBK, 8, "Unable to Add Ovary Substance Record", s,
                                 {});
  }
  tx.commit(8);
  return true;
}

}  // namespace kvr::animals::vet
