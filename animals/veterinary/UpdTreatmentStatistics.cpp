#include "UpdTreatmentStatistics.h"

#include "animals/veterinary/healthrecords.h"
#include "animals/veterinary/vetlookups.h"
#include "common/codes.h"
#include "common/errorhandler.h"
#include "common/procedure.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "common/utilities.h"
#include "core/errors.h"
#include "kvr01.h"
#include "login/procedures.h"
#include "table/range.h"
#include "tables/ADMAHS99.h"
#include "tables/ADMED01B.h"
#include "tables/ADMTRT99.h"
#include "tables/GDSCDE99.h"
#include "tables/GUAHAC99.h"
#include "tables/GUSER06A.h"
#include "tables/HDATA01B.h"

namespace kvr::animals::vet {

namespace {
using T = db::ADMED01B;
std::string clipped(std::string_view s) {
  return std::string(kvr::rtrimView(s));
}
}  // namespace

TreatmentForm::TreatmentForm(Context& ctx, std::uint32_t animal, std::uint32_t healthActivity, std::optional<Date> date,
                             QWidget* parent)
    : ui::Form(ctx, std::string(kTreatmentForm), T::def(), parent),
      animalNumber_(animal),
      activityNumber_(healthActivity),
      date_(date) {
  setTitles({}, {}, {}, QStringLiteral("View Record"));
  addTab(QStringLiteral("Tab 1"));
  auto name = [](ui::Field& f, const char* n) -> ui::Field& {
    f.control()->setObjectName(n);
    return f;
  };
  name(addEntry(QStringLiteral("Treatment Date .:"), bind(T::F_TREATDATE), "@d06B"), "date")
      .setTip(QStringLiteral("Date of the treatment"))
      .onAccept([this] { return dateAccepted(); });
  name(addEntry(QStringLiteral("Treatment Time .:"), bind(T::F_TREATTIME), "@t01B"), "time")
      .setTip(QStringLiteral("Time of the treatment"));
  name(addLookup(QStringLiteral("Dispensary Item .:"), ui::Binding::var(itemCode_),
                 dispensaryItemLookup(bind(T::F_DPENNUMB)), "@s6"),
       "item")
      .setAlwaysAccept(true)
      .setTip(QStringLiteral("Dispensary item code"))
      .onAccept([this] { return endsOperation([this] { return itemAccepted(); }); });
  name(addEntry(QStringLiteral("Dosage .:"), bind(T::F_DOSAGE), "@n8.1"), "dosage")
      .setAlwaysAccept(true)
      .setTip(QStringLiteral("Dosage of the dispensary item administered"))
      .onAccept([this] { return dosageAccepted(); });
  name(addEntry(QStringLiteral("Treatment Cost .:"), bind(T::F_TRTCOST), "@n-10.2"), "cost")
      .setTip(QStringLiteral("Treatment Cost"));
  name(addLookup(QStringLiteral("Udder Treatment .:"), ui::Binding::var(quarterCode_),
                 systemCodeLookup(bind(T::F_TREATLOC), "UQTC"), "@s3"),
       "quarter")
      .setAlwaysAccept(true)
      .setTip(QStringLiteral("Quarter Identification Code"))
      .onAccept([this] { return quarterAccepted(); });
  name(addLookup(QStringLiteral("Herd Operator Iden .:"), ui::Binding::var(operator_),
                 operatorLookup(bind(T::F_HOPRNUMB)), "@s6"),
       "operator")
      .setAlwaysAccept(true)
      .setTip(QStringLiteral("Herd operator identification code"))
      .onAccept([this] {
        return operatorHolds(context(), static_cast<std::uint16_t>(std::stoul(file().fieldText(T::F_HOPRNUMB))),
                             {"007"}, kNoTreatmentResponsibility);
      });
  name(addEntry(QStringLiteral("Milk Withdrawal .:"), bind(T::F_MLKWDRAW), "@n6"), "milk")
      .setTip(QStringLiteral("Milk withdraw period"));
  name(addOption(QStringLiteral("Milk Withdrawal Category .:"), bind(T::F_MLKWCATEG),
                 {{" Milkings", "M"}, {" Days", "D"}, {" Not Applicable", "N"}}),
       "milkUnit")
      .setTip(QStringLiteral("Milk Withdrawal Category {Milkings or Days}"));
  name(addOption(QStringLiteral("Milk Withdrawal Region .:"), bind(T::F_MLKWREGION),
                 {{" Single Quarter(s) ", "Q"}, {" Udder", "U"}, {" Not Applicable", "N"}}),
       "milkRegion")
      .setTip(QStringLiteral("Milk withdrawal region {Single Quarter(s) or Udder}"));
  name(addEntry(QStringLiteral("Meat Withdrawal .:"), bind(T::F_MEATWDRAW), "@n6"), "meat")
      .setTip(QStringLiteral("Meat withdraw period {Days}"));
  name(addEntry(QStringLiteral("Follow-up Date .:"), bind(T::F_FUPDATE), "@d06B"), "fupDate")
      .setTip(QStringLiteral("Follow-up date"));
  name(addEntry(QStringLiteral("Follow-up Time .:"), bind(T::F_FUPTIME), "@t01B"), "fupTime")
      .setTip(QStringLiteral("Follow-up time"));
  addText(QStringLiteral("Remarks .:"), bindMemo(0)).setTip(QStringLiteral("Any remarks with regard to the treatment"));
  addDisplay(QStringLiteral("Last Modified by: Name .:"), bind(T::F_USERNAME), "@s12");
  addDisplay(QStringLiteral("on Date .:"), bind(T::F_USERDATE), "@d06B");
  addDisplay(QStringLiteral("at Time:"), bind(T::F_USERTIME), "@t01B");
}

ui::Field* TreatmentForm::entryNamed(const QString& n) const {
  for (const auto& f : fields())
    if (f->control() && f->control()->objectName() == n) return f.get();
  return nullptr;
}

bool TreatmentForm::opening() {
  Context& ctx = context();
  if (request() != ui::DeleteRecord) {
    if (animalNumber_ == 0 || activityNumber_ == 0) return false;
    const auto subject = readSubject(
        ctx,
        {.procedure = kTreatmentForm, .animal = animalNumber_, .activity = activityNumber_, .referenceWarns = false});
    if (!subject) return false;
    animal_ = subject->animal;
    gender_ = subject->gender;
    activity_ = subject->activity;
    category_ = subject->category;
    medOperator_ = subject->herdBreed.MEDHOPRNUMB;
  }
  okFlag_ = false;
  if (!Form::opening()) return false;
  const std::string text =
      request() == ui::InsertRecord ? "Add a Treatment Record for: " : "Edit Treatment Record for: ";
  setWindowTitle(QString::fromStdString(captionFor(text, ctx, animalNumber_)));
  entryNamed("quarter")->setRequired(true);
  if (isMaleCode(gender_)) {
    entryNamed("milk")->setReadOnly(true);
    entryNamed("milkUnit")->setEnabled(false);
    entryNamed("milkRegion")->setEnabled(false);
  }
  return true;
}

void TreatmentForm::primeRecord() {
  Context& ctx = context();
  auto& t = ctx.access<T>();
  t.rec.AILNUMB = activityNumber_;
  t.rec.MLKWCATEG = "N";
  t.rec.MLKWREGION = "N";
  t.rec.TREATDATE = date_.value_or(activity_.AILDATE);
  if (medOperator_ != 0) {
    common::Use<db::GUSER06A> ops(ctx);
    ops.rec().HOPRNUMB = medOperator_;
    if (ops->tryFetch(db::GUSER06A::HOPRNUMBK) == Level::Benign) t.rec.HOPRNUMB = medOperator_;
  }
  if (category_ != "UDD" && category_ != "MAS") t.rec.TREATLOC = quarterCodeNumber(ctx, "999");
  okFlag_ = false;
}

bool TreatmentForm::insertProposals() const {
  return request() == ui::InsertRecord && !okFlag_ && context().access<T>().rec.DPENNUMB != 0;
}

bool TreatmentForm::dateAccepted() {
  const Date d = context().access<T>().rec.TREATDATE;
  if (d == 0) return true;
  if (d > today()) {
    warnBox("The Treatment Date cannot be a date in the future");
    return false;
  }
  if (d < activity_.AILDATE) {
    warnBox("The Treatment Date cannot be before the Ailment Date (" + common::dateText(activity_.AILDATE) + ")");
    return false;
  }
  return true;
}

bool TreatmentForm::itemAccepted() {
  if (!insertProposals()) return true;
  Context& ctx = context();
  auto& t = ctx.access<T>().rec;
  common::Use<db::GUSER02B> items(ctx);
  items.rec().DPENNUMB = t.DPENNUMB;
  if (items->tryFetch(db::GUSER02B::DPENNUMBK) != Level::Benign) return true;
  const auto item = items.rec();
  if (t.DOSAGE.isZero()) t.DOSAGE = item.DOSAGE;
  if (t.MLKWDRAW == 0) {
    if (mayGiveMilk(gender_, animal_.LACTNUMB, animal_.PREGSTATUS)) {
      t.MLKWDRAW = item.MLKWDRAW;
      t.MLKWCATEG = item.MLKWCATEG;
      t.MLKWREGION = item.MLKWREGION;
    } else {
      t.MLKWCATEG = "N";
      t.MLKWREGION = "N";
    }
  }
  if (t.MEATWDRAW == 0) t.MEATWDRAW = item.MEATWDRAW;
  if (t.FUPDATE == 0) {
    const char unit = item.REPUNITS.str().empty() ? 'N' : item.REPUNITS.str()[0];
    t.FUPDATE = 0;
    t.FUPTIME = 0;
    if (unit != 'N') {
      int earlier = 0;
      common::Use<db::ADMTRT99> given(ctx);
      given.rec().TREATDATE = 0;
      given.rec().TREATTIME = 0;
      for (const auto& r : range(*given, db::ADMTRT99::AILNUMBTREATDATETIMEK, activityNumber_))
        if (r.DPENNUMB == item.DPENNUMB) ++earlier;
      if (earlier < item.NOREPEATS) {
        const Moment m = treatmentFollowUp(unit, item.REPINTER, t.TREATDATE, t.TREATTIME);
        t.FUPDATE = m.date;
        t.FUPTIME = m.time;
      } else if (earlier == item.NOREPEATS) {
        warnBox("This is the Last Application for the\nSelected Dispensary Item of this Course...");
      } else if (!askBox("This Animal has already recieved all the\nApplications for the Selected Dispensary Item "
                         "!\n\nDo you want to continue with the transaction")) {
        finish(ui::RequestCancelled);
        return false;
      }
    }
  }
  displayAll(true);
  return true;
}

bool TreatmentForm::dosageAccepted() {
  if (!insertProposals()) return true;
  Context& ctx = context();
  auto& t = ctx.access<T>().rec;
  common::Use<db::GUSER02B> items(ctx);
  items.rec().DPENNUMB = t.DPENNUMB;
  if (items->tryFetch(db::GUSER02B::DPENNUMBK) == Level::Benign && items.rec().DPENUNITS < t.DOSAGE) {
    if (!askBox("The Stock Level (" + items.rec().DPENUNITS.toString() + ") is below the\n" +
                "Dosage being applied...  Accept the Enter Dosage"))
      return false;
  }
  if (t.TRTCOST.isZero()) t.TRTCOST.set(treatmentCost(ctx, t.DPENNUMB, t.DOSAGE.value(), t.TREATDATE));
  displayAll(true);
  return true;
}

bool TreatmentForm::quarterAccepted() {
  const auto& t = context().access<T>().rec;
  if (t.TREATLOC == 0) return true;
  TreatmentLine l;
  l.milkWithdrawal = t.MLKWDRAW;
  l.quarterCode = clipped(quarterCode_);
  l.quarterNumber = t.TREATLOC;
  const std::string problem = quarterEditCheck(category_, l);
  if (!problem.empty()) {
    warnBox(problem);
    return false;
  }
  return true;
}

bool TreatmentForm::acceptChecks() {
  auto& t = context().access<T>().rec;
  const char unit = t.MLKWCATEG.str().empty() ? 'N' : t.MLKWCATEG.str()[0];
  const char region = t.MLKWREGION.str().empty() ? 'N' : t.MLKWREGION.str()[0];
  if (unit != 'N' && t.MLKWDRAW == 0) {
    warnBox("The Milk Withdrawal Period is compulsory\nWhen the period is \"Milkings\" or \"Days\".");
    select(*entryNamed("milk"));
    return false;
  }
  if (unit == 'N' && t.MLKWDRAW == 0) {
    t.MLKWREGION = "N";
  } else if (unit == 'N') {
    warnBox(
        "The Milk Withdrawal Category cannot be \"Not Applicable\"\nWhen the Milk Withdrawal Period is Bigger "
        "than Zero.");
    select(*entryNamed("milkUnit"));
    return false;
  } else if (region == 'N') {
    warnBox(
        "The Milk Withdrawal Region cannot be \"Not Applicable\"\nWhen the Milk Withdrawal Period is Bigger "
        "than Zero.");
    select(*entryNamed("milkRegion"));
    return false;
  }
  okFlag_ = true;
  displayAll(true);
  if (!acceptEveryEntry(*this)) return false;
  return Form::acceptChecks();
}

bool TreatmentForm::store(int request) {
  if (request != ui::InsertRecord) return Form::store(request);
  const auto before = file().save();
  if (endsOperation([this] { return storeNewTreatment(context(), kTreatmentForm); })) {
    ui::tableChanged(db::GUSER02B::def());
    return true;
  }
  file().restore(before);
  return false;
}

int UpdTreatmentStatistics(Context& ctx, std::uint32_t animal, std::uint32_t healthActivity, std::optional<Date> date,
                           QWidget* parent) {
  TreatmentForm form(ctx, animal, healthActivity, date, parent);
  return form.run();
}

namespace {
const LibraryProcedure registration[] = {
    common::modalProcedure(lib::kvr41(), std::string(kTreatmentForm), [](Context& ctx, const ProcedureCall& call) {
      std::optional<Date> date;
      if (!call.arg(1).empty()) date = static_cast<Date>(call.number(1));
      UpdTreatmentStatistics(ctx, call.animal.value_or(0), call.number(0), date);
    })};
}  // namespace

}  // namespace kvr::animals::vet
