#include "cancellation.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>

#include "common/errorhandler.h"
#include "common/posting/milkposting.h"
#include "common/posting/synopsis.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "common/utilities.h"
#include "core/errors.h"
#include "kvr01.h"
#include "table/range.h"
#include "tables/ADHIS01B.h"
#include "tables/ADHIS01C.h"
#include "tables/ADHIS01D.h"
#include "tables/ADHIST99.h"
#include "tables/ADMILK99.h"
#include "tables/ADTDRS99.h"
#include "tables/HDATA01B.h"
#include "tables/ADPRD02A.h"
#include "tables/ADPRD03A.h"
#include "tables/ADPRD04A.h"
#include "tables/ADREP01A.h"
#include "tables/GDATA02A.h"
#include "tables/GDSCDE99.h"

namespace kvr::animals::history {

namespace {

std::function<void(std::string_view)>& stepHook() {
  static std::function<void(std::string_view)> hook;
  return hook;
}
void step(std::string_view name) {
  if (stepHook()) stepHook()(name);
}

std::string clip(std::string_view s) {
  return common::trimText(s);
}

bool among(std::string_view code, std::initializer_list<std::string_view> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The system code with that number, when the table has it.
struct Code {
  bool found = false;
  std::string category, code, description;
};
Code systemCode(Context& ctx, std::uint16_t number) {
  Code c;
  if (number == 0) return c;
  common::Use<db::GDSCDE99> codes(ctx);
  codes.rec().SCNUMBER = number;
  if (codes->tryFetch(db::GDSCDE99::SCNUMBERK) != Level::Benign) return c;
  c.found = true;
  c.category = clip(codes.rec().CATEGORY.view());
  c.code = clip(codes.rec().SYSCODE.view());
  c.description = clip(codes.rec().SCDESCRIP.view());
  return c;
}

std::uint16_t codeNumber(Context& ctx, std::string_view category, std::string_view breed, std::string_view code,
                         std::string* description = nullptr) {
  common::Use<db::GDSCDE99> codes(ctx);
  codes.rec().CATEGORY = category;
  codes.rec().BRDCODE = breed;
  codes.rec().SYSCODE = code;
  if (codes->tryFetch(db::GDSCDE99::CATEGORYBREEDSYSCODEK) != Level::Benign) return 0;
  if (description) *description = clip(codes.rec().SCDESCRIP.view());
  return codes.rec().SCNUMBER;
}

// A write that failed inside the work: its transaction is rolled back, the
// failure logged and told, and the work ends with nothing written.
bool failed(Context& ctx, std::uint16_t number, const FileManager& fm, std::string_view message) {
  const std::int32_t code = fm.errorCode() != 0 ? fm.errorCode() : -999;
  common::GLOBALERRORHANDLER(ctx, kCancellationForm, number, 0, code, fm.displayName(), fm.errorText(), message);
  return false;
}
bool missing(Context& ctx, std::uint16_t number, std::string_view table, std::string_view message) {
  common::GLOBALERRORHANDLER(ctx, kCancellationForm, number, 0, errc::RecordNotFound, table, "Record Not Found",
                             message);
  return false;
}

// The tables a transaction writes, opened before it begins and closed after.
class Opened {
 public:
  Opened(Context& ctx, std::initializer_list<const TableDef*> tables) {
    for (const TableDef* t : tables) {
      FileManager& fm = ctx.file(*t);
      if (fm.open() == Level::Benign) files_.push_back(&fm);
    }
  }
  ~Opened() {
    for (FileManager* fm : files_) fm->close();
  }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;

 private:
  std::vector<FileManager*> files_;
};

// The date of the animal's latest daily milking in any lactation (0: none).
Date latestMilking(Context& ctx, std::uint32_t animal) {
  common::Use<db::ADMILK99> milkings(ctx);
  milkings.rec().MEASDATE = std::numeric_limits<Date>::max();
  milkings.rec().MILKING = std::numeric_limits<decltype(milkings.rec().MILKING)>::max();
  const auto* m = range(*milkings, db::ADMILK99::ANIMNUMBMEASDATEMILKINGDDK, animal).first();
  return m ? m->MEASDATE : 0;
}

// Deletes every record of the key range; false (the work rolled back and
// the failure told) when one cannot be deleted.
template <class T, class... V>
bool deleteRange(Context& ctx, std::uint16_t number, std::string_view message, int key, const V&... fixed) {
  auto& files = ctx.access<T>();
  files.clearBuffer();
  for (auto& r : range(files, key, fixed...)) {
    (void)r;
    if (files.tryDeleteRecord() != Level::Benign) return failed(ctx, number, files, message);
  }
  return true;
}

constexpr std::string_view kCompletionTables = "ADATA01A,ADHIS01B,ADPRD02A,ADPRD03A,ADPRD04A,ADREP01A";
constexpr std::string_view kReasonTables = "ADHIS01A,ADHIS01B";

}  // namespace

void setCompletionStepHook(std::function<void(std::string_view)> hook) {
  stepHook() = std::move(hook);
}

// ---- codes

bool isReinstatement(std::string_view code) {
  return code == "000" || code == "001";
}
bool isLeavingCode(std::string_view code) {
  return !code.empty() && !among(code, {"000", "001", "020", "999"});
}
bool isCancelledStatus(std::string_view code) {
  return among(code, {"011", "012", "013", "014", "015"});
}

std::string normalCode(std::string_view typed) {
  std::string c = clip(typed);
  if (c.empty()) return "000";
  if (std::all_of(c.begin(), c.end(), [](unsigned char ch) { return std::isdigit(ch); }) && c.size() < 3)
    c.insert(0, 3 - c.size(), '0');
  return c;
}

std::string cancelCodeRefusal(std::string_view code, bool insert, std::string_view gender, bool participant,
                              std::string_view inHerdStatus) {
  if (code == "999") return "The 'Not Applicable' Cancellation Code is not Allowed";
  if (!insert) return {};
  if (code == "015" && gender == "001" && participant)
    return "Cancellation Code \"015\" cannot be used for an Animal that is a Milk Recording Participant";
  if (isCancelledStatus(inHerdStatus) && isCancelledStatus(code))
    return "The Animal is Already Cancelled !\rIt cannot be cancelled again...";
  return {};
}

bool asksReinstatement(std::string_view code, std::string_view inHerdStatus) {
  return isCancelledStatus(inHerdStatus) && among(code, {"000", "001", "002"});
}

bool endsLactation(std::string_view code, const db::ADATA01A::Record& animal) {
  return animal.LACTSTATUS != 0 && !among(code, {"000", "001", "020"}) && !code.empty();
}

// ---- the date

DateCheck checkTransactionDate(Context& ctx, const db::ADATA01A::Record& animal, std::string_view code, Date date,
                               bool insert) {
  DateCheck d;
  if (date == 0) return d;
  if (date > today()) {
    d.refusal = "The Historical Transaction Cannot be a date in the Future";
    return d;
  }
  if (date < animal.BRTDATE) {
    d.refusal = "The Historical Transaction Cannot be before the Animal's Birth Date";
    return d;
  }
  if (!insert) return d;
  {
    common::Use<db::ADHIST99> earlier(ctx);
    earlier.rec().TRNDATE = std::numeric_limits<Date>::max();
    // The transaction being added has no date yet and sorts last.
    for (const auto& h : range(*earlier, db::ADHIST99::ANIMNUMBTRNDATEDK, animal.ANIMNUMB)) {
      if (h.TRNDATE == 0) continue;
      if (date < h.TRNDATE) {
        d.refusal = "The Historical Transaction Cannot be before previously recorded History records";
        return d;
      }
      break;
    }
  }
  if (!endsLactation(code, animal)) return d;
  d.endsLactation = true;
  common::Use<db::ADPRD02A> lactations(ctx);
  lactations.rec().ANIMNUMB = animal.ANIMNUMB;
  lactations.rec().CALFDATE = animal.LASTCALFDATE;
  if (lactations->tryFetch(db::ADPRD02A::ANIMNUMBCALFDATEK) != Level::Benign) {
    d.refusal =
        "There is not a Un-Official Lactation record for the Current Lactation.\r\rEnter Daily Milkings for at least "
        "two days and Post it to create a lactation\rrecord for the animal before she can be cancelled in order to "
        "terminate the\rlactation properly...\r\rOtherwise the Animal record can be Edited to switch the Lactating "
        "Status flag off.";
    return d;
  }
  if (date < animal.LASTCALFDATE) {
    d.refusal = "The Dry-off Date cannot be before the Last Calf Date";
    return d;
  }
  d.lactationDays = static_cast<std::uint16_t>(date - animal.LASTCALFDATE);
  {
    common::Use<db::ADPRD04A> tests(ctx);
    tests.rec().MEASDATE = std::numeric_limits<Date>::max();
    if (const auto* t =
            range(*tests, db::ADPRD04A::ANIMNUMBCALFMEASDATEDK, animal.ANIMNUMB, animal.LASTCALFDATE).first();
        t && date < t->MEASDATE) {
      d.refusal = "The Dry-off Date cannot be a date before\rthe Last Test-Day Measuring Date: " +
                  common::dateText(t->MEASDATE);
      return d;
    }
  }
  if (const Date last = latestMilking(ctx, animal.ANIMNUMB); last != 0 && date < last)
    d.refusal = "The Dry-off Date cannot be a date before\rthe Last Measure Date: " + common::dateText(last);
  return d;
}

// ---- termination reasons

Termination defaultTermination(Context& ctx, std::string_view cancelCode, std::uint16_t days,
                               std::uint16_t herdBreedDefault) {
  Termination t;
  std::string code;
  if (cancelCode == "011")
    code = "004";
  else if (cancelCode == "012")
    code = "003";
  else if (cancelCode == "013")
    code = "060";
  else if (cancelCode == "014")
    code = "045";
  if (!code.empty()) {
    t.number = codeNumber(ctx, "LTRC", "000", code, &t.description);
    if (t.number != 0)
      t.code = code;
    else
      t.description.clear();
    return t;
  }
  const std::uint16_t number = days < 240 ? 2 : days <= 270 ? 11 : herdBreedDefault;
  const Code c = systemCode(ctx, number);
  if (c.found && c.category == "LTRC") {
    t.number = number;
    t.code = c.code;
    t.description = c.description;
  }
  return t;
}

std::string terminationRefusal(std::string_view cancelCode, std::string_view ltr) {
  struct Allowed {
    std::string_view code;
    std::vector<std::string_view> reasons;
    std::string_view message;
  };
  static const std::array<Allowed, 4> kAllowed{{
      {"011",
       {"004", "040", "041", "042", "043", "044", "048"},
       "Use one of the Following Termination Reasons for an Animal that died\r\r\"004\", \"040\", \"041\", \"042\", "
       "\"043\", \"044\" or \"048\""},
      {"012",
       {"003", "010", "022", "036", "037", "038", "049"},
       "Use one of the Following Termination Reasons for an Animal that was Sold\r\r\"003\", \"010\", \"022\", "
       "\"036\", \"037\", \"038\" or \"049\""},
      {"013",
       {"013", "014", "015", "016", "017", "018", "019", "023", "024", "032", "033", "034", "060"},
       "Use one of the Following Termination Reasons for an Animal that was Culled\r\r\"013\", \"014\", \"015\", "
       "\"016\", \"017\", \"018\", \"019\", \"023\", \"024\", \"032\", \"033\", \"034\" or \"060\""},
      {"014",
       {"045", "046"},
       "Use one of the Following Termination Reasons for an Animal that was Stolen\r\r\"045\" or \"046\""},
  }};
  for (const auto& a : kAllowed)
    if (a.code == cancelCode)
      return std::find(a.reasons.begin(), a.reasons.end(), ltr) == a.reasons.end() ? std::string(a.message)
                                                                                   : std::string();
  return {};
}

// ---- reasons

std::string barrenReasons(std::string_view remarks) {
  static constexpr std::string_view kTitle = "Reason(s) for marking an Animal Barren:";
  const std::string block = clip(common::STRIPMEMOTEXT(0, remarks, "\"/ " + std::string(kTitle)));
  return block.find(kTitle) == std::string::npos ? std::string() : block;
}

std::vector<std::string> barrenCodes(std::string_view text) {
  std::vector<std::string> codes;
  std::size_t at = text.find('[');
  while (at != std::string_view::npos && at + 3 < text.size()) {
    codes.emplace_back(text.substr(at + 1, 3));
    at = text.find('[', at + 4);
  }
  return codes;
}

bool replaceWithCullingReasons(Context& ctx, std::uint32_t transaction, const std::vector<std::string>& codes) {
  // Every code is found before anything is written.
  std::vector<std::uint16_t> numbers;
  for (const auto& c : codes) {
    const std::uint16_t n = codeNumber(ctx, "CULC", "000", c);
    if (n == 0) return missing(ctx, 28, "GDSCDE99", "Unable to Read Culling System Code record");
    numbers.push_back(n);
  }
  Opened open(ctx, {&db::ADHIS01A::def(), &db::ADHIS01B::def()});
  auto& reasons = ctx.access<db::ADHIS01B>();
  common::WriteTransaction tx(ctx, kCancellationForm, kReasonTables);
  if (!tx.begin(25, "The culling reasons were not replaced.")) return false;
  if (!deleteRange<db::ADHIS01B>(ctx, 26, "Unable to Delete Cancellation/Culling Reason", db::ADHIS01B::HISNUMBK,
                                 transaction))
    return false;
  for (std::uint16_t n : numbers) {
    reasons.clearBuffer();
    reasons.rec.HISNUMB = transaction;
    reasons.rec.CULLREASON = n;
    if (reasons.tryInsert() != Level::Benign) return failed(ctx, 27, reasons, "Unable to Add Culling Reason record");
  }
  tx.commit(25);
  return true;
}

std::string checkReasons(Context& ctx, std::uint32_t transaction, std::string_view code,
                         std::vector<std::string>* told) {
  const bool died = code == "011";
  if (!died && code != "013") return {};
  const std::string_view category = died ? "MOCC" : "CULC";
  auto& reasons = ctx.access<db::ADHIS01B>();
  reasons.open();
  bool kept = false;
  for (auto& r : range(reasons, db::ADHIS01B::HISNUMBK, transaction)) {
    const Code c = systemCode(ctx, r.CULLREASON);
    if (c.found && c.category == category) {
      kept = true;
      continue;
    }
    if (told)
      told->push_back(
          died ? "The Mortality Category with Code: " + c.code + "\ris not a Mortality Category record... was deleted"
               : "The Culling Reason with Code: " + c.code + "\ris not a Culling Category record... was deleted");
    if (reasons.tryDeleteRecord() != Level::Benign) {
      failed(ctx, died ? 9 : 11, reasons, "Unable to Delete Cancellation/Culling Reason");
      reasons.close();
      return "Unable to Delete Cancellation/Culling Reason";
    }
  }
  reasons.close();
  if (kept) return {};
  return died ? "At least one Mortality Reason is Compulsory\rwhen the Cancellation Reason is \"Animal Died\""
              : "At least one Culling Reason is Compulsory\rwhen the Cancellation Reason is \"Animal Culled\"";
}

std::string storeReason(Context& ctx, std::string_view procedure, bool insert, std::uint32_t transaction,
                        std::uint16_t reason, std::uint16_t userReason, std::string_view remarks) {
  const bool mortality = procedure == kMortalityForm;
  if (reason == 0) return mortality ? "A Mortality Category is required" : "A Culling Reason is required";
  auto& reasons = ctx.access<db::ADHIS01B>();
  reasons.open();
  if (insert) reasons.clearBuffer();
  reasons.rec.HISNUMB = transaction;
  reasons.rec.CULLREASON = reason;
  reasons.rec.MORTREASON = mortality ? userReason : 0;
  reasons.setMemo(0, remarks);
  const int rc = insert ? reasons.insert() : reasons.update();
  reasons.close();
  return rc == Level::Benign ? std::string() : reasons.errorText();
}

// ---- transaction records

std::uint32_t addTransaction(Context& ctx, std::uint32_t animal) {
  Opened open(ctx, {&db::ADHIS01A::def()});
  auto& history = ctx.access<db::ADHIS01A>();
  common::WriteTransaction tx(ctx, kCancellationForm, "ADHIS01A");
  if (!tx.begin(6, "The historical transaction was not added.")) return 0;
  history.clearBuffer();
  history.rec.ANIMNUMB = animal;
  history.rec.CNOTTYPE = "N";
  history.rec.CNOTFLAG = "U";
  if (history.insertNextNumber(db::ADHIS01A::HISNUMBK, false) != Level::Benign) {
    failed(ctx, 6, history, "Unable to Add History record");
    return 0;
  }
  const std::uint32_t number = history.rec.HISNUMB;
  tx.commit(6, "Unable to Add History record");
  return number;
}

bool removeTransaction(Context& ctx, std::uint32_t transaction) {
  Opened open(ctx, {&db::ADHIS01A::def(), &db::ADHIS01B::def()});
  auto& history = ctx.access<db::ADHIS01A>();
  common::WriteTransaction tx(ctx, kCancellationForm, kReasonTables);
  if (!tx.begin(2, "The unfinished historical transaction was not removed.")) return false;
  if (!deleteRange<db::ADHIS01B>(ctx, 3, "Unable to Delete Cancellation/Culling Reason", db::ADHIS01B::HISNUMBK,
                                 transaction))
    return false;
  history.clearBuffer();
  history.rec.HISNUMB = transaction;
  if (history.tryFetch(db::ADHIS01A::HISNUMBK) == Level::Benign && history.tryDeleteRecord() != Level::Benign)
    return failed(ctx, 4, history, "Unable to Delete History Header record");
  tx.commit(2);
  return true;
}

// ---- completion

std::optional<std::string> remarksWithIdentities(const db::ADATA01A::Record& a, std::string_view remarks) {
  std::string memo = clip(remarks);
  const std::pair<std::string_view, std::string> lines[] = {{"MM No. was: ", clip(a.MLKNUMB.view())},
                                                            {"Trans No. was: ", clip(a.TRPNUMB.view())},
                                                            {"Act Tag No. was: ", clip(a.ACTNUMB.view())},
                                                            {"Elec No. was: ", clip(a.ELTNUMB.view())}};
  for (const auto& [label, number] : lines) {
    if (number.empty()) continue;
    if (!memo.empty()) memo += "\r\n";
    memo += std::string(label) + number;
  }
  if (memo.size() > 1024) return std::nullopt;
  return memo;
}

namespace {

db::ADATA01A::Record readAnimal(Context& ctx, std::uint32_t animal, bool* found, std::string* remarks) {
  common::Use<db::ADATA01A> animals(ctx);
  animals.rec().ANIMNUMB = animal;
  *found = animals->tryFetch(db::ADATA01A::ANIMNUMBK) == Level::Benign;
  if (remarks) *remarks = animals->memo(0);
  return animals.rec();
}

}  // namespace

std::string completionRefusal(Context& ctx, const Completion& c) {
  const std::string code = systemCode(ctx, c.record.CANCODE).code;
  if (c.record.CANCODE == 0 || code.empty()) return "A Cancellation Code is required";
  if (!c.insert) return {};
  if (isLeavingCode(code) && c.record.TRNDATE == 0) return std::string(kLeavingNeedsDate);
  bool found = false;
  std::string remarks;
  const auto animal = readAnimal(ctx, c.record.ANIMNUMB, &found, &remarks);
  if (!found) return "Unable to read Animal record";
  if (isLeavingCode(code) && !remarksWithIdentities(animal, remarks)) return std::string(kIdentitiesDoNotFit);
  return {};
}

bool complete(Context& ctx, Completion& c) {
  if (const std::string refusal = completionRefusal(ctx, c); !refusal.empty()) {
    common::warn(refusal);
    return false;
  }
  auto& h = c.record;
  const std::string code = systemCode(ctx, h.CANCODE).code;
  Opened open(ctx, {&db::ADATA01A::def(), &db::ADHIS01A::def(), &db::ADHIS01B::def(), &db::ADPRD02A::def(),
                    &db::ADPRD03A::def(), &db::ADPRD04A::def(), &db::ADREP01A::def(), &db::GDSCDE99::def(),
                    &db::HDATA01B::def(), &db::ADMILK99::def(), &db::ADTDRS99::def()});
  auto& animals = ctx.access<db::ADATA01A>();
  auto& history = ctx.access<db::ADHIS01A>();
  try {
    common::WriteTransaction tx(ctx, kCancellationForm, c.insert ? kCompletionTables : "ADHIS01A");
    if (!tx.begin(13, "The historical transaction was not completed.")) return false;

    animals.clearBuffer();
    animals.rec.ANIMNUMB = h.ANIMNUMB;
    if (animals.tryFetch(db::ADATA01A::ANIMNUMBK) != Level::Benign)
      return failed(ctx, 16, animals, "Unable to read Animal record");
    h.MLKNUMB = animals.rec.MLKNUMB.view();

    if (c.insert) {
      const bool termLact = endsLactation(code, animals.rec);
      bool posted = false;
      if (termLact) {
        // The daily milkings are posted up to the transaction date, inside
        // this transaction.
        posted = latestMilking(ctx, h.ANIMNUMB) != 0;
        if (posted) {
          if (!common::PstDailyMilkingsBackgound(ctx, h.ANIMNUMB, 1, c.lactationDays, 1)) {
            if (ctx.inTransaction()) ctx.rollback();
            return false;
          }
          step("posting");
          animals.clearBuffer();
          animals.rec.ANIMNUMB = h.ANIMNUMB;
          if (animals.tryFetch(db::ADATA01A::ANIMNUMBK) != Level::Benign)
            return failed(ctx, 16, animals, "Unable to read Animal record");
        }
        auto& lactations = ctx.access<db::ADPRD02A>();
        lactations.clearBuffer();
        lactations.rec.ANIMNUMB = h.ANIMNUMB;
        lactations.rec.CALFDATE = animals.rec.LASTCALFDATE;
        if (lactations.tryFetch(db::ADPRD02A::ANIMNUMBCALFDATEK) != Level::Benign)
          return failed(ctx, 7, lactations, "Unable to Re-read Completed Lactation record");
        lactations.rec.LACTLENGTH = c.lactationDays;
        common::BuildGraphSynopsis(ctx, h.ANIMNUMB, animals.rec.LASTCALFDATE, clip(animals.rec.IDENNUMB.view()));
        lactations.rec.CMPPRED = 1;
        lactations.rec.DRYDATE = h.TRNDATE;
        lactations.rec.TERMCODE = c.terminationReason;
        lactations.rec.USERNAME = db::runSettings().currentLogin;
        lactations.rec.USERDATE = today();
        lactations.rec.USERTIME = clockNow();
        if (lactations.tryUpdate() != Level::Benign)
          return failed(ctx, 18, lactations, "Unable to Update Completed Lactation record");
        step("lactation");
      }

      // The master record.
      if (code != "020" && code != "999") {
        auto& a = animals.rec;
        a.INHRDSTATUS = h.CANCODE;
        if (isReinstatement(code)) {
          a.OUTDATE = 0;
          if (code == "001") {
            a.REGSTATUS = codeNumber(ctx, "REGC", "000", "004");
            if (a.REGSTATUS == 0)
              return missing(ctx, 14, "GDSCDE99", "Unable to Read Commercial Animal System Code record");
            a.HBSECTION = codeNumber(ctx, "HBSC", clip(a.BRDCODE.view()), "091");
            if (a.HBSECTION == 0)
              return missing(ctx, 15, "GDSCDE99", "Unable to Read Commercial Herdbook Section System Code record");
          }
        } else {
          a.OUTDATE = h.TRNDATE;
          a.PRODNUMB = 0;
          a.PGDATE = 0;
          a.FEEDNUMB = 0;
          a.FGDATE = 0;
          a.WISA = 0;
          a.WISADATE = 0;
          a.EMMIDENDATE = 0;
          animals.setMemo(0, *remarksWithIdentities(a, animals.memo(0)));
          a.MLKNUMB = "";
          a.TRPNUMB = "";
          a.ACTNUMB = "";
          a.ELTNUMB = "";
          if ((code == "011" || code == "013") && a.PREGSTATUS != 0) {
            a.PREGSTATUS = 0;
            a.EXPCALFDATE = 0;
          }
        }
        if (termLact) {
          a.LACTSTATUS = 0;
          a.PROJDRYDATE = 0;
        }
        if (animals.tryUpdate() != Level::Benign)
          return failed(ctx, 16, animals, "Unable to Update Master Animal record");
        step("master");
      }

      // A non-participant's milkings and test days of the ended lactation.
      if (termLact && posted && animals.rec.OMRSTATUS == 0) {
        if (!deleteRange<db::ADPRD03A>(ctx, 20, "Unable to Delete Daily Production record",
                                       db::ADPRD03A::ANIMNUMBCALFMEASDATETIMEK, h.ANIMNUMB, animals.rec.LASTCALFDATE))
          return false;
        step("milkings");
        if (!deleteRange<db::ADPRD04A>(ctx, 21, "Unable to Delete Test-Day Results",
                                       db::ADPRD04A::ANIMNUMBCALFMEASDATEK, h.ANIMNUMB, animals.rec.LASTCALFDATE))
          return false;
        step("test days");
      }

      // The reasons that only a death or a culling keeps.
      if (code != "011" && code != "013") {
        if (!deleteRange<db::ADHIS01B>(ctx, 17, "Unable to Delete Cancellation/Culling Reason", db::ADHIS01B::HISNUMBK,
                                       h.HISNUMB))
          return false;
        step("reasons");
      }

      // The registration follow-up of the animal's own birth.
      if (isLeavingCode(code)) {
        const Code status = systemCode(ctx, animals.rec.REGSTATUS);
        if (animals.rec.REGSTATUS != 0 && !status.found)
          return missing(ctx, 22, "GDSCDE99", "Unable to Read Registration Status System Code record");
        if (status.code == "002") {
          auto& births = ctx.access<db::ADREP01A>();
          births.clearBuffer();
          births.rec.PROGNUMB = h.ANIMNUMB;
          if (births.tryFetch(db::ADREP01A::PROGNUMBK) == Level::Benign &&
              (births.rec.BNOTFLAG.view() == "U" || births.rec.BNOTFLAG.view() == "R")) {
            births.rec.REQREGSTS = codeNumber(ctx, "REQC", "000", "003");
            if (births.rec.REQREGSTS == 0)
              return missing(ctx, 23, "GDSCDE99",
                             "Unable to Read Recorded Birth (Progeny Discarded) System Code record");
            if (births.tryUpdate() != Level::Benign) return failed(ctx, 24, births, "Unable to Update Calving record");
            h.CNOTTYPE = "N";
            h.CNOTFLAG = "A";
            step("birth");
          }
        }
      }
    }

    // The history record itself.
    if (among(code, {"000", "020", "999"})) {
      h.CNOTTYPE = "N";
      h.CNOTFLAG = "A";
    }
    h.USERNAME = db::runSettings().currentLogin;
    h.USERDATE = today();
    h.USERTIME = clockNow();
    history.clearBuffer();
    history.rec.HISNUMB = h.HISNUMB;
    if (history.tryFetch(db::ADHIS01A::HISNUMBK) != Level::Benign)
      return failed(ctx, 6, history, "Unable to Update History record");
    history.rec = h;
    history.setMemo(0, c.remarks);
    if (history.tryUpdate() != Level::Benign) return failed(ctx, 6, history, "Unable to Update History record");
    step("history");
    tx.commit(13, "Unable to Update History record");
    return true;
  } catch (const common::ProgramHalted&) {
    if (ctx.inTransaction()) ctx.rollback();
    return false;
  }
}

}  // namespace kvr::animals::history
