#include "animals/reproduction/postings.h"

#include <algorithm>
#include <limits>

#include "animals/veterinary/healthrecords.h"
#include "common/errorhandler.h"
#include "common/growth.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "common/utilities.h"
#include "core/errors.h"
#include "table/range.h"
#include "tables/ADATA01E.h"
#include "tables/ADATA01F.h"
#include "tables/ADCSS01A.h"
#include "tables/ADCSS01B.h"
#include "tables/ADCSS02A.h"
#include "tables/ADGRW01A.h"
#include "tables/ADGRW02A.h"
#include "tables/ADGRW03A.h"

namespace kvr::animals::repro {

using vet::stamp;

namespace {

template <class T>
void addRecord(Context& ctx, std::string_view procedure, std::uint16_t number, std::string_view message,
               const typename T::Record& r) {
  auto& fm = ctx.access<T>();
  fm.open();
  fm.clearBuffer();
  fm.rec = r;
  if (fm.tryInsert() != Level::Benign) common::fatalTableError(ctx, procedure, number, fm, message);
  fm.close();
}

}  // namespace

void reachTables(Context& ctx, std::initializer_list<const TableDef*> tables) {
  for (const TableDef* t : tables) {
    FileManager& fm = ctx.file(*t);
    if (fm.open() == Level::Benign) fm.close();
  }
}

std::string plainNumber(const Dec& value) {
  std::string s = value.toString();
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

std::optional<Dec> postSemenStock(Context& ctx, std::string_view procedure, std::uint32_t stockDetail,
                                  std::uint32_t sire, const Dec& straws, bool flushing) {
  if (stockDetail != 0) {
    auto& details = ctx.access<db::ADCSS01B>();
    details.open();
    details.rec.STKNUMB = stockDetail;
    common::mustFetch(details, db::ADCSS01B::STKNUMBK, procedure, 40, "Unable to Read Semen Stock - Detail record");
    if (!details.rec.SEMSTOCK.set(details.rec.SEMSTOCK.value() - straws) || details.tryUpdate() != Level::Benign)
      common::fatalTableError(ctx, procedure, 41, details, "Unable to Update Semen Stock - Detail record");
    details.close();
  }
  auto& headers = ctx.access<db::ADCSS01A>();
  headers.open();
  headers.rec.ANIMNUMB = sire;
  if (headers.tryFetch(db::ADCSS01A::ANIMNUMBK) != Level::Benign) {
    headers.close();
    if (stockDetail != 0)
      common::fatalTableError(ctx, procedure, 42, headers, "Unable to Read Semen Stock - Header record");
    return std::nullopt;
  }
  auto& h = headers.rec;
  bool fits = h.SEMSTOCK.set(h.SEMSTOCK.value() - straws) && h.SEMUSED.set(h.SEMUSED.value() + straws);
  if (flushing) fits = fits && h.SEMUSEDEF.set(h.SEMUSEDEF.value() + straws);
  if (!fits || headers.tryUpdate() != Level::Benign)
    common::fatalTableError(ctx, procedure, 43, headers, "Unable to Update Semen Stock - Header record");
  const Dec stock = h.SEMSTOCK.value();
  headers.close();
  return stock;
}

namespace {

// Adds `count` to a counter of the sire's stock header, when he has one.
template <class Member>
void countOnHeader(Context& ctx, std::string_view procedure, std::uint32_t sire, int count, Member member) {
  auto& headers = ctx.access<db::ADCSS01A>();
  headers.open();
  headers.rec.ANIMNUMB = sire;
  if (headers.tryFetch(db::ADCSS01A::ANIMNUMBK) == Level::Benign) {
    auto& counter = headers.rec.*member;
    counter = static_cast<std::uint16_t>(std::max(0, int(counter) + count));
    if (headers.tryUpdate() != Level::Benign)
      common::fatalTableError(ctx, procedure, 44, headers, "Unable to Update Semen Stock record");
  }
  headers.close();
}

}  // namespace

void countEmbryoTransfer(Context& ctx, std::string_view procedure, std::uint32_t sire, int count) {
  countOnHeader(ctx, procedure, sire, count, &db::ADCSS01A::Record::EMBRYOTRP);
}

void countConception(Context& ctx, std::string_view procedure, std::uint32_t sire, int count) {
  countOnHeader(ctx, procedure, sire, count, &db::ADCSS01A::Record::POSCONAI);
}

int reorderLevel(Context& ctx, std::uint32_t sire, const db::HDATA01B::Record& params, std::uint16_t limitedCode) {
  common::Use<db::ADCSS02A> agents(ctx);
  for (auto& a : range(*agents, db::ADCSS02A::ANIMNUMBK, sire))
    if (limitedCode != 0 && a.SEMAVAIL == limitedCode) return params.SSLREORDER;
  return params.SSREORDER;
}

void warnBelowReorder(const Dec& stock, int level) {
  if (stock >= Dec::fromRaw(level, 0)) return;
  messageBox(
      "Warning",
      "The Semen Stock (" + plainNumber(stock) + ") for this Sire is below\nthe Re-Order Level... Remember to Order !!",
      Icon::Exclamation);
}

void addGrowthRecords(Context& ctx, std::string_view procedure, const db::ADATA01A::Record& animal, Date date,
                      const GrowthAtEvent& g) {
  if (g.mass > 0) {
    db::ADGRW01A::Record r{};
    r.ANIMNUMB = animal.ANIMNUMB;
    r.MEASDATE = date;
    r.WEIGHT = g.mass;
    r.ADG = common::CALCADG(ctx, animal.ANIMNUMB, g.mass, date);
    r.ADA = common::CalcADA(ctx, animal.ANIMNUMB, animal.LACTNUMB, animal.GENDER, animal.BRTDATE, g.mass, date);
    r.HOPRNUMB = g.massOperator;
    stamp(r);
    addRecord<db::ADGRW01A>(ctx, procedure, 45, "Unable to Add Mass record", r);
  }
  if (g.height > 0) {
    db::ADGRW02A::Record r{};
    r.ANIMNUMB = animal.ANIMNUMB;
    r.MEASDATE = date;
    r.HEIGHT = g.height;
    r.HOPRNUMB = g.heightOperator;
    stamp(r);
    addRecord<db::ADGRW02A>(ctx, procedure, 46, "Unable to Add Height record", r);
  }
  if (g.condition > Dec()) {
    db::ADGRW03A::Record r{};
    r.ANIMNUMB = animal.ANIMNUMB;
    r.EVALDATE = date;
    r.CONDSCORE.set(g.condition);
    r.HOPRNUMB = g.conditionOperator;
    stamp(r);
    addRecord<db::ADGRW03A>(ctx, procedure, 47, "Unable to Add Condition Score", r);
  }
}

std::string clearBarrenStatus(db::ADATA01A::Record& animal, std::string_view remarks) {
  animal.FERTSTATUS = 1;
  return common::STRIPMEMOTEXT(1, remarks, kBarrenMarker);
}

void changeGroups(Context& ctx, std::string_view procedure, db::ADATA01A::Record& animal, const GroupChange& g) {
  const bool production = g.production != animal.PRODNUMB;
  const bool feeding = g.feeding != animal.FEEDNUMB;
  // A group emptied moves the animal out of its group; the history keeps
  // only the groups it entered (a history row must name a group).
  if (production) {
    animal.PRODNUMB = g.production;
    animal.PGDATE = g.productionDate;
    if (g.production != 0) {
      db::ADATA01E::Record h{};
      h.ANIMNUMB = animal.ANIMNUMB;
      h.LACTNUMB = animal.LACTNUMB;
      h.PRODNUMB = g.production;
      h.PGDATE = g.productionDate;
      h.PGTIME = clockNow();
      addRecord<db::ADATA01E>(ctx, procedure, 48, "Unable to Add Production Group Change History Record", h);
    }
  }
  if (feeding) {
    animal.FEEDNUMB = g.feeding;
    animal.FGDATE = g.feedingDate;
    if (g.feeding != 0) {
      db::ADATA01F::Record h{};
      h.ANIMNUMB = animal.ANIMNUMB;
      h.LACTNUMB = animal.LACTNUMB;
      h.FEEDNUMB = g.feeding;
      h.FGDATE = g.feedingDate;
      h.FGTIME = clockNow();
      addRecord<db::ADATA01F>(ctx, procedure, 49, "Unable to Add Feeding Group Change History Record", h);
    }
  }
}

Recommendation recommendedSire(const db::ADREP03A::Record& r, int n, int a1, int a2, int a3, bool fourth) {
  if (n < a1) return {r.SIRENUMB1, r.RECOCODE1};
  if (n < a1 + a2)
    return r.SIRENUMB2 != 0 ? Recommendation{r.SIRENUMB2, r.RECOCODE2} : Recommendation{r.SIRENUMB1, r.RECOCODE1};
  if (fourth && n >= a1 + a2 + a3 && r.SIRENUMB4 != 0) return {r.SIRENUMB4, r.RECOCODE4};
  if (r.SIRENUMB3 != 0) return {r.SIRENUMB3, r.RECOCODE3};
  if (r.SIRENUMB2 != 0) return {r.SIRENUMB2, r.RECOCODE2};
  return {r.SIRENUMB1, r.RECOCODE1};
}

std::optional<db::ADREP03A::Record> newestRecommendation(Context& ctx, std::uint32_t animal, std::optional<char> type) {
  common::Use<db::ADREP03A> recommendations(ctx);
  recommendations.rec().RECODATE = std::numeric_limits<Date>::max();
  if (type) {
    const auto* r =
        range(*recommendations, db::ADREP03A::ANIMNUMBRECOTYPEDATEDK, animal, std::string(1, *type)).first();
    if (r) return *r;
    return std::nullopt;
  }
  const auto* r = range(*recommendations, db::ADREP03A::ANIMNUMBRECODATEDK, animal).first();
  if (r) return *r;
  return std::nullopt;
}

}  // namespace kvr::animals::repro
