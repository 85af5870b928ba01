#include "animals/reproduction/cyclepost.h"

#include <limits>

#include "animals/reproduction/checks.h"
#include "animals/reproduction/derivations.h"
#include "animals/veterinary/healthrecords.h"
#include "common/errorhandler.h"
#include "common/codes.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "common/utilities.h"
#include "core/errors.h"
#include "core/text.h"
#include "table/range.h"
#include "tables/ADATA01E.h"
#include "tables/ADATA01F.h"
#include "tables/ADCALF99.h"
#include "tables/ADCSS01A.h"
#include "tables/ADCSS01B.h"
#include "tables/ADCSS02A.h"
#include "tables/ADGRW01A.h"
#include "tables/ADGRW02A.h"
#include "tables/ADGRW03A.h"
#include "tables/ADMAST99.h"
#include "tables/ADOEST99.h"
#include "tables/ADWGHT99.h"
#include "tables/GDSCDE99.h"
#include "tables/HDATA06A.h"
#include "tables/HDATA07A.h"
#include "tables/HDHBRB99.h"

namespace kvr::animals::repro {

namespace {

constexpr std::string_view kMatingTables = "ADREP02A,ADATA01A,ADCSS01A,ADCSS01B,ADOEST99,ADGRW01A,ADGRW02A,ADGRW03A";
constexpr std::string_view kDiagnosisTables = "ADREP02A,ADATA01A,ADATA01E,ADATA01F,ADCSS01A,ADCSS01B";
constexpr std::string_view kHeatTables = "ADREP02A,ADATA01A,ADOEST99";

bool yes(std::string_view text) {
  return messageBox("Question", text, Icon::Question, {std::string(button::Yes), std::string(button::No)}, 1) == 1;
}

// Adds the cycle record numbered inside the transaction; the number, 0 when
// the table's own rules refused it (told).
std::uint32_t addCycle(Context& ctx, db::ADREP02A::Record& cycle, int memo, const std::string& remarks) {
  auto& cycles = ctx.access<db::ADREP02A>();
  cycles.open();
  cycles.clearBuffer();
  cycles.rec = cycle;
  if (!remarks.empty()) cycles.setMemo(memo, remarks);
  const int rc = cycles.insertNextNumber(db::ADREP02A::OESNUMBK);
  cycle.OESNUMB = cycles.rec.OESNUMB;
  cycles.close();
  return rc == Level::Benign ? cycle.OESNUMB : 0;
}

// The animal read again inside the transaction, into the ADATA01A buffer.
Access<db::ADATA01A>& masterInTransaction(Context& ctx, std::string_view procedure, std::uint32_t animal) {
  auto& animals = ctx.access<db::ADATA01A>();
  animals.open();
  animals.rec.ANIMNUMB = animal;
  common::mustFetch(animals, db::ADATA01A::ANIMNUMBK, procedure, 60, "Unable to read Master Animal record");
  return animals;
}

void clearPregnancy(db::ADATA01A::Record& a) {
  a.PREGSTATUS = 0;
  a.PROJDRYDATE = 0;
  a.EXPCALFDATE = 0;
}

void clearRechecks(Context& ctx, std::string_view procedure, const std::vector<std::uint32_t>& cycles) {
  if (cycles.empty()) return;
  auto& others = ctx.access<db::ADOEST99>();
  others.open();
  for (std::uint32_t number : cycles) {
    others.rec.OESNUMB = number;
    if (others.tryFetch(db::ADOEST99::OESNUMBK) != Level::Benign) continue;  // deleted meanwhile
    others.rec.RECHECK = 0;
    if (others.tryUpdate() != Level::Benign)
      common::fatalTableError(ctx, procedure, 61, others, "Unable to Update Mating table record");
  }
  others.close();
}

}  // namespace

bool askClearBarren() {
  return yes("Must the Barren Status of the Animal be Cleared");
}

std::vector<std::uint32_t> askClearRechecks(Context& ctx, std::uint32_t animal, std::uint16_t lactation) {
  std::vector<std::pair<std::uint32_t, Date>> flagged;
  {
    common::Use<db::ADOEST99> cycles(ctx);
    cycles.rec().PDDATE = std::numeric_limits<Date>::max();
    for (auto& c : range(*cycles, db::ADOEST99::ANIMLACTNUMBPDDATE1DK, animal, lactation))
      if (c.PDDATE != 0 && c.RECHECK != 0) flagged.emplace_back(c.OESNUMB, c.PDDATE);
  }
  std::vector<std::uint32_t> cleared;
  for (auto [number, date] : flagged)
    if (yes("The Re-Check flag was set on PD Date: " + dateText(date) + "\n\n" +
            "       Must the Re-Check Flag be Cleared"))
      cleared.push_back(number);
  return cleared;
}

std::uint32_t storeNewMating(Context& ctx, NewMating& m, const db::HDATA01B::Record& params) {
  // Tables first used inside the transaction are reached before it begins.
  reachTables(ctx, {&db::ADREP02A::def(), &db::ADATA01A::def(), &db::ADCSS01A::def(), &db::ADCSS01B::def(),
                    &db::ADCSS02A::def(), &db::ADOEST99::def(), &db::ADGRW01A::def(), &db::ADGRW02A::def(),
                    &db::ADGRW03A::def(), &db::ADMAST99::def(), &db::GDSCDE99::def(), &db::HDHBRB99::def(),
                    &db::ADCALF99::def(), &db::ADWGHT99::def()});
  std::optional<Dec> stockLeft;
  std::uint32_t number = 0;
  {
    common::WriteTransaction tx(ctx, kNewMating, kMatingTables);
    if (!tx.begin(62, "The mating was not stored.")) return 0;
    auto& c = m.cycle;
    if (c.OESCODE == 0) c.OESCODE = m.generatedHeatCode;
    if (c.OESCODE == m.generatedHeatCode) c.OESHOPRNUMB = 0;
    c.OESUSERNAME = c.MATUSERNAME = vet::currentLogin();
    c.OESUSERDATE = c.MATUSERDATE = today();
    c.OESUSERTIME = c.MATUSERTIME = clockNow();
    number = addCycle(ctx, c, kMatingRemarks, m.remarks);
    if (number == 0) {
      tx.rollback();
      return 0;
    }
    auto& animals = masterInTransaction(ctx, kNewMating, c.ANIMNUMB);
    db::ADATA01A::Record& a = animals.rec;
    const bool wasPregnant = a.PREGSTATUS != 0;
    const bool barren = a.FERTSTATUS == 0;
    if (wasPregnant) clearPregnancy(a);
    if (barren && m.clearBarren) animals.setMemo(0, clearBarrenStatus(a, animals.memo(0)));
    if ((wasPregnant || (barren && m.clearBarren)) && animals.tryUpdate() != Level::Benign)
      common::fatalTableError(ctx, kNewMating, 63, animals, "Unable to Update Master Animal record");
    const db::ADATA01A::Record animal = a;
    animals.close();
    if (m.stockDetail != 0) {
      stockLeft =
          postSemenStock(ctx, kNewMating, m.stockDetail, c.SIRENUMB, c.NOSTRAWS.value(), m.impregnation == "007");
    }
    if (m.impregnation == "004") countEmbryoTransfer(ctx, kNewMating, c.SIRENUMB, 1);
    addGrowthRecords(ctx, kNewMating, animal, c.MATDATE, m.growth);
    clearRechecks(ctx, kNewMating, m.clearRechecks);
    tx.commit(62);
  }
  if (stockLeft) warnBelowReorder(*stockLeft, reorderLevel(ctx, m.cycle.SIRENUMB, params, m.limitedSemenCode));
  return number;
}

std::uint32_t storeNewDiagnosis(Context& ctx, NewDiagnosis& d, const db::HDATA01B::Record& params) {
  reachTables(ctx, {&db::ADREP02A::def(), &db::ADATA01A::def(), &db::ADATA01E::def(), &db::ADATA01F::def(),
                    &db::ADCSS01A::def(), &db::ADCSS01B::def(), &db::ADCSS02A::def(), &db::HDATA06A::def(),
                    &db::HDATA07A::def()});
  std::optional<Dec> stockLeft;
  std::uint32_t number = 0;
  {
    common::WriteTransaction tx(ctx, kNewDiagnosis, kDiagnosisTables);
    if (!tx.begin(66, "The pregnancy diagnosis was not stored.")) return 0;
    auto& c = d.cycle;
    c.OESUSERNAME = c.MATUSERNAME = c.PDUSERNAME = vet::currentLogin();
    c.OESUSERDATE = c.MATUSERDATE = c.PDUSERDATE = today();
    c.OESUSERTIME = c.MATUSERTIME = c.PDUSERTIME = clockNow();
    number = addCycle(ctx, c, kPdRemarks, d.remarks);
    if (number == 0) {
      tx.rollback();
      return 0;
    }
    auto& animals = masterInTransaction(ctx, kNewDiagnosis, c.ANIMNUMB);
    db::ADATA01A::Record& a = animals.rec;
    a.PREGSTATUS = 1;
    if (a.FERTSTATUS == 0 && d.clearBarren) animals.setMemo(0, clearBarrenStatus(a, animals.memo(0)));
    a.EXPCALFDATE = expectedCalving(c.MATDATE, params);
    a.PROJDRYDATE = projectedDryOff(a.EXPCALFDATE, a, params);
    changeGroups(ctx, kNewDiagnosis, a, GroupChange{c.PGNUMB, c.FGNUMB, c.PGDATE, c.FGDATE});
    if (animals.tryUpdate() != Level::Benign)
      common::fatalTableError(ctx, kNewDiagnosis, 67, animals, "Unable to Update Master Animal record");
    animals.close();
    if (d.impregnation == "003" || d.impregnation == "006") countConception(ctx, kNewDiagnosis, c.SIRENUMB, 1);
    if (d.stockDetail != 0)
      stockLeft = postSemenStock(ctx, kNewDiagnosis, d.stockDetail, c.SIRENUMB, c.NOSTRAWS.value(), false);
    tx.commit(66);
  }
  if (stockLeft) warnBelowReorder(*stockLeft, reorderLevel(ctx, d.cycle.SIRENUMB, params, d.limitedSemenCode));
  return number;
}

bool deleteMating(Context& ctx) {
  reachTables(ctx, {&db::ADREP02A::def(), &db::ADATA01A::def(), &db::ADCSS01A::def(), &db::GDSCDE99::def(),
                    &db::ADOEST99::def()});
  auto& cycles = ctx.access<db::ADREP02A>();
  cycles.open();
  common::WriteTransaction tx(ctx, kMatingEdit, "ADREP02A,ADATA01A,ADCSS01A");
  if (!tx.begin(68, "The mating was not deleted.")) {
    cycles.close();
    return false;
  }
  auto& c = cycles.rec;
  const std::string code(rtrim(common::GetExtSystemCodeData(ctx, c.IMPREGNATION).str()));
  const bool conceived = c.PDDATE != 0 && c.PDRESULT != 0 && (code == "003" || code == "006");
  const std::uint32_t sire = c.SIRENUMB;
  c.MATDATE = 0;
  c.MATTIME = 0;
  c.IMPREGNATION = c.UTERUSSTATUS = c.MATHOPRNUMB = c.RECOCODE = 0;
  c.SIRENUMB = c.GDAMNUMB = c.EMBNUMB = 0;
  c.EMBRYOAGE = 0;
  c.NOSTRAWS.set(Dec());
  c.BATNUMB = "";
  c.MATUSERNAME = "";
  c.MATUSERDATE = 0;
  c.MATUSERTIME = 0;
  c.PDDATE = 0;
  c.PDRESULT = 0;
  c.PDHOPRNUMB = c.NOSERVICES = c.DAYSCIC = 0;
  c.PDUSERNAME = "";
  c.PDUSERDATE = 0;
  c.PDUSERTIME = 0;
  cycles.setMemo(kMatingRemarks, "");
  cycles.setMemo(kPdRemarks, "");
  const int rc = cycles.update();  // a record changed since it was read is refused (told)
  const std::uint32_t animal = c.ANIMNUMB;
  cycles.close();
  if (rc != Level::Benign) {
    tx.rollback();
    return false;
  }
  auto& animals = masterInTransaction(ctx, kMatingEdit, animal);
  if (animals.rec.PREGSTATUS != 0) {
    clearPregnancy(animals.rec);
    if (animals.tryUpdate() != Level::Benign)
      common::fatalTableError(ctx, kMatingEdit, 69, animals, "Unable to Update Master Animal record");
  }
  animals.close();
  if (conceived) countConception(ctx, kMatingEdit, sire, -1);
  tx.commit(68);
  return true;
}

std::uint32_t storeNewHeat(Context& ctx, NewHeat& h) {
  reachTables(ctx, {&db::ADREP02A::def(), &db::ADATA01A::def(), &db::ADOEST99::def()});
  common::WriteTransaction tx(ctx, kHeatForm, kHeatTables);
  if (!tx.begin(64, "The heat was not stored.")) return 0;
  auto& c = h.cycle;
  c.OESUSERNAME = vet::currentLogin();
  c.OESUSERDATE = today();
  c.OESUSERTIME = clockNow();
  const std::uint32_t number = addCycle(ctx, c, kHeatRemarks, h.remarks);
  if (number == 0) {
    tx.rollback();
    return 0;
  }
  auto& animals = masterInTransaction(ctx, kHeatForm, c.ANIMNUMB);
  if (animals.rec.PREGSTATUS != 0 && h.heatCode != "003") {
    clearPregnancy(animals.rec);
    if (animals.tryUpdate() != Level::Benign)
      common::fatalTableError(ctx, kHeatForm, 65, animals, "Unable to Update Master Animal record");
  }
  animals.close();
  clearRechecks(ctx, kHeatForm, h.clearRechecks);
  tx.commit(64);
  return number;
}

Annotated annotateNominatedSire(std::string_view remarks, std::string_view identity, std::string_view name) {
  const std::string id = rtrim(identity);
  const std::string clipped = rtrim(remarks);
  if (id.empty()) return {rtrim(common::STRIPMEMOTEXT(1, remarks, kNominatedMarker))};
  if (clipped.find(id) != std::string::npos) return {std::string(remarks)};
  std::string bare = rtrim(common::STRIPMEMOTEXT(1, remarks, kNominatedMarker));
  std::string text = bare;
  if (!text.empty() && text.back() != '\n') text += "\r\n";
  text += std::string(kNominatedMarker) + "\r\n" + id + " - " + rtrim(name) + " \\\"\r\n";
  if (text.size() <= 1024) return {text};
  messageBox("Warning",
             "There is not enough place in the Remarks field\nto add the Nominated Service Sire Information.\n\n"
             "Length of Original Remarks = " +
                 std::to_string(bare.size()) + "\nLength with Nominated Sire = " + std::to_string(text.size()) +
                 "\nMaximum Length allowed is 1024 Characters",
             Icon::Exclamation);
  return {bare, true};
}

}  // namespace kvr::animals::repro
