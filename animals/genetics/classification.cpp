#include "classification.h"

#include <algorithm>
#include <array>
#include <limits>

#include "common/errorhandler.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "common/utilities.h"
#include "core/errors.h"
#include "kvr01.h"
#include "table/range.h"
#include "tables/ADGEN01B.h"
#include "tables/ADGEN01C.h"
#include "tables/ADREP01A.h"
#include "tables/GDATA04A.h"
#include "tables/HDATA01B.h"

namespace kvr::animals::genetics {

namespace {

using common::Use;

std::string clip(std::string_view s) {
  return common::trimText(s);
}

// A write that failed inside a transaction: told and logged; the caller
// returns, so the transaction is rolled back.
bool failed(Context& ctx, std::string_view procedure, std::uint16_t number, const FileManager& fm,
            std::string_view message) {
  const std::int32_t code = fm.errorCode() != 0 ? fm.errorCode() : -999;
  common::GLOBALERRORHANDLER(ctx, procedure, number, 0, code, fm.displayName(), fm.errorText(), message);
  return false;
}

// Deletes every record of the classification in the key; false (told) when
// one cannot be deleted.
template <class T>
bool deleteOf(Context& ctx, Access<T>& files, int key, std::uint32_t classification, std::string_view procedure,
              std::uint16_t number, std::string_view message) {
  files.clearBuffer();
  for (auto& r : range(files, key, classification)) {
    (void)r;
    if (files.tryDeleteRecord() != Level::Benign) return failed(ctx, procedure, number, files, message);
  }
  return true;
}

constexpr std::string_view kClassificationTables = "ADGEN01A,ADGEN01B,ADGEN01C";

// Deletes the scores, deviations and header of a classification in one
// transaction; false (nothing deleted) when it could not, told.
bool deleteWhole(Context& ctx, std::string_view procedure, std::uint16_t number, std::uint32_t classification,
                 std::string_view notDone) {
  Use<db::ADGEN01A> headers(ctx);
  Use<db::ADGEN01B> scores(ctx);
  Use<db::ADGEN01C> deviations(ctx);
  common::WriteTransaction tx(ctx, procedure, kClassificationTables);
  if (!tx.begin(number, notDone)) return false;
  if (!deleteOf(ctx, *scores, db::ADGEN01B::CLASSTRAITNUMBK, classification, procedure, 2,
                "Unable to Delete Classification record"))
    return false;
  if (!deleteOf(ctx, *deviations, db::ADGEN01C::CLASSNUMBK, classification, procedure, 3,
                "Unable to Delete Deviation record"))
    return false;
  headers->clearBuffer();
  headers.rec().CLASSNUMB = classification;
  if (headers->tryFetch(db::ADGEN01A::CLASSNUMBK) == Level::Benign && headers->tryDeleteRecord() != Level::Benign)
    return failed(ctx, procedure, 13, *headers, "Unable to Delete Classification Header record");
  tx.commit(number);
  return true;
}

}  // namespace

// ---- the classification date

std::uint32_t calvingAgeDays(std::uint16_t pubertyMonths, std::uint16_t minimumGestation) {
  // 30.4375 days a month, rounded half up to whole days.
  return (static_cast<std::uint32_t>(pubertyMonths) * 304375u + 5000u) / 10000u + minimumGestation;
}

DateFacts readDateFacts(Context& ctx, const db::ADATA01A::Record& animal) {
  DateFacts f;
  f.birth = animal.BRTDATE;
  {
    Use<db::ADGEN01A> headers(ctx);
    headers->clearBuffer();
    headers.rec().CLSDATE = std::numeric_limits<Date>::max();
    if (const auto* h = range(*headers, db::ADGEN01A::ANIMNUMBCLSDATEDK, animal.ANIMNUMB).first())
      f.latest = h->CLSDATE;
  }
  bool laterLactation = false;  // the first recorded calving is not of lactation 1
  {
    Use<db::ADREP01A> calvings(ctx);
    calvings->clearBuffer();
    if (const auto* c = range(*calvings, db::ADREP01A::ANIMNUMBCALFDATEK, animal.ANIMNUMB).first()) {
      if (c->LACTNUMB == 1)
        f.firstCalving = c->CALFDATE;
      else
        laterLactation = true;
    }
  }
  if (laterLactation) {
    Use<db::HDATA01B> parameters(ctx);
    parameters.rec().HRDNUMB = animal.HRDNUMB;
    parameters.rec().BRDCODE = animal.BRDCODE.view();
    common::mustFetch(*parameters, db::HDATA01B::HRDNUMBBRDCODEK, kClassificationForm, 2,
                      "Unable to Read Herd/Breed Parameter record");
    f.calvingAge = calvingAgeDays(parameters.rec().PUBERTYFEM, parameters.rec().MINGESTATION);
  }
  return f;
}

std::string dateRefusal(const DateFacts& f, Date date, Date today) {
  if (date == 0) return {};
  if (date > today) return "The Classification Date cannot be a date in the future";
  if (f.latest != 0 && f.latest >= date)
    return "The new Classification cannot be on or before the last\rrecorded Classification that was done on : " +
           common::dateText(f.latest);
  if (f.firstCalving != 0) {
    if (date > f.firstCalving) return {};
    return "The Classification cannot be on or before\rthe 1st recorded Calving that was on : " +
           common::dateText(f.firstCalving);
  }
  if (static_cast<std::int64_t>(date) - static_cast<std::int64_t>(f.birth) < static_cast<std::int64_t>(f.calvingAge))
    return "The Animal has not Reached a Calving age on the Classification Date\rPuberty Age + Minimum Gestation "
           "Period = Calving Age (" +
           std::to_string(f.calvingAge) + " days).";
  return {};
}

// ---- traits and scores

bool newTraitEra(bool insert, Date classificationDate) {
  return insert || classificationDate >= dateFromYmd(2005, 11, 1);
}

bool traitOffered(std::string_view breed, std::string_view traitNumber, bool newEra) {
  if (clip(breed) != "HST" || traitNumber.size() < 6 || traitNumber[5] != '2') return true;
  static constexpr std::array<std::string_view, 6> kOld = {"20140201", "20140202", "20140203",
                                                           "20140204", "20140205", "20140206"};
  static constexpr std::array<std::string_view, 6> kNew = {"20140211", "20140212", "20140213",
                                                           "20140214", "20140215", "20140216"};
  const auto& era = newEra ? kNew : kOld;
  return std::find(era.begin(), era.end(), clip(traitNumber)) != era.end();
}

OfferedTraits offeredTraits(Context& ctx, std::string_view breed, bool newEra) {
  OfferedTraits o;
  const std::string code = clip(breed);
  {
    Use<db::GDATA04A> definitions(ctx);
    definitions->clearBuffer();
    for (auto& d : range(*definitions, db::GDATA04A::BRDCODETRAITSEQNOK, code)) {
      const std::string number = clip(d.TRAITNUMB.view());
      if (!traitOffered(code, number, newEra)) continue;
      o.traits.push_back(Trait{number, d.TRAITSEQNO, clip(d.TRAITPROMPT.view()), clip(d.TRAITHELP.view()),
                               clip(d.TRAITPICT.view().substr(0, 6)), d.TRAITMIN, d.TRAITMAX});
    }
  }
  if (o.traits.size() > kMaxTraits) {
    o.refusal = "There is " + std::to_string(o.traits.size()) +
                " Linear Classification Traits defined\rand the program cater for a maximum of " +
                std::to_string(kMaxTraits) +
                " Traits.\r\rThe Data Capturing Window would have to be\radjusted first to accomodate all the traits.";
    o.traits.clear();
  } else if (o.traits.empty()) {
    o.refusal = "There is not Linear Classification Definition records for Breed: " + code;
  }
  return o;
}

std::string scoreRefusal(const Trait& t, std::uint16_t score) {
  if (score == 0) return {};
  if ((t.minimum == 0 || score >= t.minimum) && (t.maximum == 0 || score <= t.maximum)) return {};
  return "The entered value (" + std::to_string(score) + ") is outside the\rMinimum (" + std::to_string(t.minimum) +
         ") or Maximum (" + std::to_string(t.maximum) + ") value\ras defined for the Trait.";
}

// ---- writing

std::uint32_t addClassification(Context& ctx, std::uint32_t animal) {
  Use<db::ADGEN01A> use(ctx);
  auto& headers = *use;
  common::WriteTransaction tx(ctx, kClassificationForm, "ADGEN01A");
  if (!tx.begin(9, "The Classification was not added.")) return 0;
  unsigned running = 0;
  headers.clearBuffer();
  for (auto& h : range(headers, db::ADGEN01A::ANIMNUMBCLSNUMBK, animal))
    running = std::max<unsigned>(running, h.CLSNUMB);
  if (running >= kMaxRunningNumber) {
    tx.rollback();
    messageBox("Warning", kTooManyClassifications, Icon::Exclamation);
    return 0;
  }
  headers.clearBuffer();
  headers.rec.ANIMNUMB = animal;
  headers.rec.CLSNUMB = static_cast<std::uint8_t>(running + 1);
  headers.rec.CLSTYPE = "U";
  if (headers.insertNextNumber(db::ADGEN01A::CLASSNUMBK, false) != Level::Benign) {
    failed(ctx, kClassificationForm, 9, headers, "Unable to Add Classification Header record");
    return 0;
  }
  const std::uint32_t number = headers.rec.CLASSNUMB;
  tx.commit(9, "Unable to Add Classification Header record");
  return number;
}

bool saveClassification(Context& ctx, db::ADGEN01A::Record header, const std::vector<Score>& scores) {
  Use<db::ADGEN01A> useHeaders(ctx);
  Use<db::ADGEN01B> useScores(ctx);
  auto& headers = *useHeaders;
  auto& rows = *useScores;
  common::WriteTransaction tx(ctx, kClassificationForm, "ADGEN01A,ADGEN01B");
  if (!tx.begin(19, "The Classification was not saved.")) return false;
  headers.clearBuffer();
  headers.rec.CLASSNUMB = header.CLASSNUMB;
  if (headers.tryFetch(db::ADGEN01A::CLASSNUMBK) != Level::Benign)
    return failed(ctx, kClassificationForm, 10, headers, "Unable to Read the new Classification Header record");
  headers.rec.CLSDATE = header.CLSDATE;
  headers.rec.CLASSIFIER = header.CLASSIFIER.view();
  headers.rec.USERNAME = db::runSettings().currentLogin.substr(0, 12);
  headers.rec.USERDATE = today();
  headers.rec.USERTIME = clockNow();
  if (headers.tryUpdate() != Level::Benign)
    return failed(ctx, kClassificationForm, 9, headers, "Unable to Update Classification Header record");
  if (!deleteOf(ctx, rows, db::ADGEN01B::CLASSTRAITNUMBK, header.CLASSNUMB, kClassificationForm, 24,
                "Unable to Delete Linear Classification Detail record"))
    return false;
  for (const Score& s : scores) {
    rows.clearBuffer();
    rows.rec.CLASSNUMB = header.CLASSNUMB;
    rows.rec.TRAITNUMB = s.trait;
    rows.rec.CLSVALUE = s.value;
    if (rows.tryInsert() != Level::Benign)
      return failed(ctx, kClassificationForm, 22, rows, "Unable to Add Linear Classification Detail record");
  }
  tx.commit(19);
  return true;
}

bool removeClassification(Context& ctx, std::uint32_t classification) {
  return deleteWhole(ctx, kClassificationForm, 11, classification, "The unfinished Classification was not removed.");
}

bool replaceDeviations(Context& ctx, std::uint32_t classification, const std::vector<std::uint16_t>& codes) {
  if (codes.empty()) return true;
  Use<db::ADGEN01A> headers(ctx);
  Use<db::ADGEN01C> use(ctx);
  auto& deviations = *use;
  common::WriteTransaction tx(ctx, kClassificationForm, "ADGEN01C");
  if (!tx.begin(16, "The Deviations were not replaced.")) return false;
  if (!deleteOf(ctx, deviations, db::ADGEN01C::CLASSNUMBK, classification, kClassificationForm, 17,
                "Unable to Delete Deviation Record"))
    return false;
  for (std::uint16_t code : codes) {
    deviations.clearBuffer();
    deviations.rec.CLASSNUMB = classification;
    deviations.rec.DEVIATION = code;
    if (deviations.tryInsert() != Level::Benign)
      return failed(ctx, kClassificationForm, 18, deviations, "Unable to Add Deviation Record");
  }
  tx.commit(16);
  return true;
}

int DeleteClassification(Context& ctx, std::uint32_t classification) {
  {
    Use<db::ADGEN01A> headers(ctx);
    headers->clearBuffer();
    headers.rec().CLASSNUMB = classification;
    if (headers->tryFetch(db::ADGEN01A::CLASSNUMBK) != Level::Benign) {
      messageBox("", "Unable to Read Classification Header record:\r" + clip(headers->errorText()), Icon::Exclamation);
      return 3;
    }
  }
  if (messageBox("Confirm Delete...", "Are you sure you want to delete the highlighted record?", Icon::Question,
                 {std::string(button::Yes), std::string(button::No)}, 2) != 1)
    return 3;
  return deleteWhole(ctx, kDeleteClassification, 1, classification, "The Classification was not deleted.") ? 0 : 3;
}

}  // namespace kvr::animals::genetics
