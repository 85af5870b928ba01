// The lactation and reproduction record upgrades: the coded days in milk of
// completed lactations re-encoded, the services before each pregnancy
// diagnosis counted, and the semen usage of every bull's stock recounted.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "common/codes.h"
#include "common/transaction.h"
#include "core/text.h"
#include "maintenance/utility/run.h"
#include "tables/ADCSS01A.h"
#include "tables/ADOEST99.h"
#include "tables/ADPRD02A.h"
#include "tables/ADREP02A.h"
#include "tables/GDSCDE99.h"

namespace kvr::utility {

using namespace kvr::db;

namespace {

int memoIndex(const TableDef& def, const char* name) {
  for (int m = 0; m < def.memoCount; ++m)
    if (std::strcmp(def.memos[m].name, name) == 0) return m;
  return -1;
}

}  // namespace

std::string recodeDaysInMilk(std::string_view old) {
  // The test days before the closing NUL; a text without one is not in the
  // old form and is left as it is.
  const auto first = old.find_first_not_of(' ');
  old = first == std::string_view::npos ? std::string_view() : old.substr(first);
  const auto end = old.find('\0');
  if (end == std::string_view::npos || end == 0) return {};
  std::vector<int> days;
  for (std::size_t i = 0; i < end; ++i) days.push_back(std::max(0, (static_cast<unsigned char>(old[i]) - 33) * 2));
  std::sort(days.begin(), days.end());
  std::string out;
  for (int d : days) out += static_cast<char>(static_cast<unsigned char>(std::min(255, (d + 4) / 4)));
  out += '\0';
  return out;
}

void ResetCodedDaysInMilk(Run& run) {
  Open<ADPRD02A> lactations(run);
  const int memo = memoIndex(lactations->base(), "CTDDAYS");
  run.begin("Reset Coded Days in Milk on Completed Lactations", 256);
  kvr::common::WriteTransaction tx(run.ctx(), kProcedure, "ADPRD02A");
  tx.begin(94);
  lactations->clearBuffer();
  lactations->set(ADPRD02A::ANIMNUMBCALFDATEK);
  while (nextOrEnd(run, *lactations, 100, "Unable to Read Completed Lactation Record")) {
    if (run.tick(true)) {
      tx.commit(95);
      tx.begin(95);
    }
    if (lactations.rec().CMPPRED == 0) continue;
    const std::string recoded = recodeDaysInMilk(lactations->memo(memo));
    if (recoded.empty()) continue;
    lactations->setMemo(memo, recoded);
    if (lactations->tryUpdate() != Level::Benign)
      run.fail(*lactations, 100, "Unable to Update Completed Lactation Record");
  }
  tx.commit(94);
  run.end();
}

std::int16_t GetPregnancyStatus(Context& ctx, std::uint32_t animal, std::uint16_t lactation, kvr::Date date) {
  // The alias has its own buffer and position: the caller's reading of the
  // matings is not disturbed.
  auto& matings = ctx.access<ADOEST99>();
  if (matings.open() != Level::Benign) return 0;
  std::int16_t services = 0;
  matings.clearBuffer();
  matings.rec.ANIMNUMB = animal;
  matings.rec.LACTNUMB = lactation;
  // From the latest mating on or before the date back to the earliest, then
  // the records without a mating date.
  matings.rec.MATDATE = date;
  matings.rec.MATTIME = std::numeric_limits<decltype(matings.rec.MATTIME)>::max();
  matings.setRange(ADOEST99::ANIMLACTNUMBMATDATETIME2DK, 2);
  while (matings.next() == Level::Benign) {
    const auto& m = matings.rec;
    if (m.MATDATE == 0 || m.MATDATE > date) continue;
    if (kvr::common::GetExtSystemCodeData(ctx, m.IMPREGNATION) != std::string_view("007")) ++services;
  }
  matings.close();
  return services;
}

void CountServicesBeforePD(Run& run) {
  Open<ADREP02A> records(run);
  Open<ADOEST99> earlier(run);
  Open<GDSCDE99> codes(run);
  run.begin("Count the Number of Services Preceding each PD", 1024);
  kvr::common::WriteTransaction tx(run.ctx(), kProcedure, "ADREP02A");
  tx.begin(90);
  auto& r = records.rec();
  records->clearBuffer();
  records->set(ADREP02A::OESNUMBK);
  while (nextOrEnd(run, *records, 91, "Unable to Read Reproduction Record")) {
    run.tick(true);
    if (r.PDDATE == 0) continue;
    const auto services = static_cast<std::uint16_t>(GetPregnancyStatus(run.ctx(), r.ANIMNUMB, r.LACTNUMB, r.PDDATE));
    // Written only when it differs: the same count again would only make
    // other stations' changes to the record look outdated.
    if (r.NOSERVICES == services) continue;
    r.NOSERVICES = services;
    if (records->tryUpdate() != Level::Benign) run.fail(*records, 91, "Unable to Update Reproduction Record");
  }
  tx.commit(90);
  run.end();
}

void RecalcSemenUsageStatistics(Run& run) {
  Open<ADCSS01A> stocks(run);
  Open<ADREP02A> matings(run);
  Open<GDSCDE99> codes(run);
  run.begin("Re-Calculate Semen Usage Statistics", static_cast<std::uint32_t>(stocks->records()));
  kvr::common::WriteTransaction tx(run.ctx(), kProcedure, "ADCSS01A");
  tx.begin(79);
  auto& s = stocks.rec();
  auto& m = matings.rec();
  stocks->clearBuffer();
  stocks->set(ADCSS01A::ANIMNUMBK);
  while (nextOrEnd(run, *stocks, 80, "Unable to Read Semen Stock Header Record")) {
    run.tick();
    // Straws in hundredths.
    std::int64_t used = 0, used007 = 0;
    std::uint32_t transfers = 0, byInsemination = 0, byTransfer = 0;
    matings->clearBuffer();
    m.SIRENUMB = s.ANIMNUMB;
    matings->setRange(ADREP02A::SIRENUMBK, 1);
    while (nextOrEnd(run, *matings, 80, "Unable to Read Reproduction Record")) {
      if (m.MATDATE == 0 || m.IMPREGNATION == 0) continue;
      const std::string code(kvr::common::GetExtSystemCodeData(run.ctx(), m.IMPREGNATION).view());
      const bool positive = m.PDDATE != 0 && m.PDRESULT != 0;
      if (code == "003" || code == "006" || code == "007") {
        used += m.NOSTRAWS.raw;
        if (code == "007")
          used007 += m.NOSTRAWS.raw;
        else if (positive)
          ++byInsemination;
      } else if (code == "004") {
        ++transfers;
        if (positive) ++byTransfer;
      }
    }
    if (s.SEMUSED.raw == used && s.SEMUSEDEF.raw == used007 && s.EMBRYOTRP == transfers &&
        s.POSCONAI == byInsemination && s.POSCONET == byTransfer)
      continue;
    // A total that its field cannot hold is refused, never cut.
    if (used > decltype(s.SEMUSED)::maxRaw || used007 > decltype(s.SEMUSEDEF)::maxRaw || transfers > 65535 ||
        byInsemination > 65535 || byTransfer > 65535)
      run.fail(*stocks, 80, "Unable to Update Semen Stock Header Record");
    s.SEMUSED.setRaw(used);
    s.SEMUSEDEF.setRaw(used007);
    s.EMBRYOTRP = static_cast<std::uint16_t>(transfers);
    s.POSCONAI = static_cast<std::uint16_t>(byInsemination);
    s.POSCONET = static_cast<std::uint16_t>(byTransfer);
    if (stocks->tryUpdate() != Level::Benign) run.fail(*stocks, 80, "Unable to Update Semen Stock Header Record");
  }
  tx.commit(79);
  run.end();
}

}  // namespace kvr::utility
