// The animal identity and progeny count upgrades: the tattoo number of an
// animal identified by tattoo split into its structured identity (herd
// designation mark, year, sequence number), and every animal's progeny and
// embryo-progeny counts recounted from the calvings.
#include <algorithm>
#include <string>
#include <vector>

#include "common/transaction.h"
#include "common/utilities.h"
#include "core/text.h"
#include "maintenance/utility/run.h"
#include "tables/ADATA01A.h"
#include "tables/ADMAST99.h"
#include "tables/ADREP01A.h"
#include "tables/GDATA02A.h"
#include "tables/HDATA01B.h"
#include "tables/HDATA01D.h"

namespace kvr::utility {

using namespace kvr::db;

namespace {

// The external code of a system-code number (blanks for 0); a number that is
// not in the table halts with `number` and `message` unless `mayBeMissing`,
// which gives blanks.
std::string systemCode(Run& run, Access<GDATA02A>& codes, std::uint16_t code, std::uint16_t number,
                       std::string_view message, bool mayBeMissing = false) {
  if (code == 0) return {};
  codes.clearBuffer();
  codes.rec.SCNUMBER = code;
  if (codes.tryFetch(GDATA02A::SCNUMBERK) == Level::Benign) return std::string(codes.rec.SYSCODE.view());
  if (mayBeMissing) return {};
  run.fail(codes, number, message);
}

std::string twoDigitYear(kvr::Date birth) {
  const int y = kvr::yearOf(birth) % 100;
  return std::string(1, static_cast<char>('0' + y / 10)) + static_cast<char>('0' + y % 10);
}

}  // namespace

void UpdateInternalTattooNumbers(Run& run) {
  Open<ADATA01A> animals(run);
  Open<ADMAST99> others(run);
  Open<ADREP01A> calvings(run);
  Open<GDATA02A> codes(run);
  Open<HDATA01B> herdBreeds(run);
  Open<HDATA01D> marks(run);
  run.begin("Update the Internal Tattoo Numbers", 256);
  kvr::common::WriteTransaction tx(run.ctx(), kProcedure, "ADATA01A,ADREP01A");
  tx.begin(81);
  // The duplicates found in a portion are shown once it is committed, so that
  // no lock is held while the operator reads them.
  std::vector<std::string> duplicates;
  auto showDuplicates = [&] {
    for (const std::string& d : duplicates) run.warn(d);
    duplicates.clear();
  };
  auto& a = animals.rec();
  animals->clearBuffer();
  animals->set(ADATA01A::ANIMNUMBK);
  while (nextOrEnd(run, *animals, 0, "Unable to Read Master Animal Record")) {
    if (run.tick(true)) {
      tx.commit(82);
      showDuplicates();
      tx.begin(82);
    }
    const std::string identity(a.IDENNUMB.view());
    // An animal without identification method is not identified by tattoo.
    if (a.IDNMETHOD == 0 ||
        systemCode(run, *codes, a.IDNMETHOD, 83, "Unable to Read Id Method for: " + identity) != "001")
      continue;
    if (a.TATNUMB.blank() || !a.HDM.blank() || !a.YEAR.blank() || a.BRTDATE == 0) continue;
    herdBreeds->clearBuffer();
    herdBreeds.rec().HRDNUMB = a.HRDNUMB;
    herdBreeds.rec().BRDCODE = a.BRDCODE;
    if (herdBreeds->tryFetch(HDATA01B::HRDNUMBBRDCODEK) != Level::Benign)
      run.fail(*herdBreeds, 84, "Unable to read Herd/Breed record for: " + identity);
    // The designation mark in force at the birth: the last one activated on
    // or before it, unless it had ended before it.
    std::string mark;
    marks->clearBuffer();
    marks.rec().BRDNUMB = herdBreeds.rec().BRDNUMB;
    marks->setRange(HDATA01D::BRDNUMBACTDATEK, 1);
    bool found = false;
    kvr::Date ended = 0;
    while (nextOrEnd(run, *marks, 84, "Unable to read Herd Designation Mark record for: " + identity) &&
           marks.rec().ACTDATE <= a.BRTDATE) {
      found = true;
      mark = std::string(marks.rec().HDM.view());
      ended = marks.rec().ENDDATE;
    }
    if (!found || (ended != 0 && ended < a.BRTDATE)) mark.clear();
    const std::string year = twoDigitYear(a.BRTDATE);
    const std::string prefix = mark + year;
    const std::string tattoo(a.TATNUMB.view());
    if (tattoo.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string sequence = kvr::common::LEFTPADSTRING(tattoo.substr(prefix.size(), 4), "0", 4);
    others->clearBuffer();
    others.rec().HDM = mark;
    others.rec().YEAR = year;
    others.rec().SEQNUMB = sequence;
    if (others->tryFetch(ADMAST99::HDMYEARSEQNUMBK) == Level::Benign) {
      duplicates.push_back("Duplicated Tattoo Number for Following Animals:\n\n" + identity + " (" + tattoo + ")\t" +
                           std::string(others.rec().IDENNUMB.view()) + " (" + std::string(others.rec().TATNUMB.view()) +
                           ")");
      continue;
    }
    a.HDM = mark;
    a.YEAR = year;
    a.SEQNUMB = sequence;
    if (animals->tryUpdate() != Level::Benign) run.fail(*animals, 85, "Unable to Update Master Animal Record");
    calvings->clearBuffer();
    calvings.rec().PROGNUMB = a.ANIMNUMB;
    calvings->setRange(ADREP01A::PROGNUMBK, 1);
    if (nextOrEnd(run, *calvings, 86, "Unable to Update Calving Record") &&
        (calvings.rec().PROGHDM != std::string_view(mark) || calvings.rec().PROGYEAR != std::string_view(year))) {
      calvings.rec().PROGHDM = mark;
      calvings.rec().PROGYEAR = year;
      calvings.rec().PROGSEQNUMB = sequence;
      if (calvings->tryUpdate() != Level::Benign) run.fail(*calvings, 86, "Unable to Update Calving Record");
    }
  }
  tx.commit(81);
  showDuplicates();
  run.end();
}

void CountProgenyPerAnimal(Run& run) {
  Open<ADATA01A> animals(run);
  Open<ADREP01A> calvings(run);
  Open<GDATA02A> codes(run);
  kvr::common::WriteTransaction tx(run.ctx(), kProcedure, "ADATA01A");
  tx.begin(75);
  run.begin("Count the Number of Progeny for Each Animal...", static_cast<std::uint32_t>(animals->records()));
  auto& a = animals.rec();
  auto& c = calvings.rec();
  animals->clearBuffer();
  animals->set(ADATA01A::ANIMNUMBK);
  while (nextOrEnd(run, *animals, 0, "Unable to Read Master Animal Record")) {
    run.tick();
    if (run.counter() % 256 == 0) {
      tx.commit(76);
      tx.begin(76);
    }
    const std::uint32_t animal = a.ANIMNUMB;
    const bool dam =
        systemCode(run, *codes, a.GENDER, 77, "Unable to Read Animal's Gender System Code record") == "001";
    std::uint32_t progeny = 0, embryo = 0;
    calvings->clearBuffer();
    if (dam) {
      c.GDAMNUMB = animal;
      calvings->setRange(ADREP01A::GDAMNUMBK, 1);
      while (nextOrEnd(run, *calvings, 77, "Unable to Read Calving Record"))
        ++(c.ANIMNUMB != animal ? embryo : progeny);
    } else {
      c.SIRENUMB = animal;
      calvings->setRange(ADREP01A::SIRENUMBK, 1);
      while (nextOrEnd(run, *calvings, 77, "Unable to Read Calving Record")) {
        ++progeny;
        if (systemCode(run, *codes, c.IMPREGNATION, 77, {}, true) == "004") ++embryo;
      }
    }
    progeny = std::min<std::uint32_t>(progeny, 65535);
    embryo = std::min<std::uint32_t>(embryo, 65535);
    if (a.NUMBPROG == progeny && a.NUMBEMBPROG == embryo) continue;
    a.NUMBPROG = static_cast<std::uint16_t>(progeny);
    a.NUMBEMBPROG = static_cast<std::uint16_t>(embryo);
    if (animals->tryUpdate() != Level::Benign) run.fail(*animals, 78, "Unable to Update Master Animal Record");
  }
  tx.commit(75);
  run.end();
}

}  // namespace kvr::utility
