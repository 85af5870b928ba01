#include "UpdMastitisStatistics.h"

#include <limits>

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
#include "tables/ADMED01C.h"
#include "tables/ADMSTI99.h"
#include "tables/GDSCDE99.h"
#include "tables/GUAHAC99.h"
#include "tables/GUSER06A.h"
#include "tables/HDATA01B.h"

namespace kvr::animals::vet {

namespace {
using M = db::ADMED01C;
constexpr std::string_view kEditDeadWarning =
    "Changing the Quarter Status to 'D'ead during\nediting does not change the Master Animal record...\n\nOnly the "
    "'Insert' function will change the Master\nAnimal record... It must be changed Manually if the\nnew Status is "
    "Applicable with regard to the Editing";
}  // namespace

MastitisForm::MastitisForm(Context& ctx, std::uint32_t animal, std::uint32_t healthActivity, QWidget* parent)
    : ui::Form(ctx, std::string(kMastitisForm), M::def(), parent),
      animalNumber_(animal),
      activityNumber_(healthActivity) {
  setTitles({}, {}, {}, QStringLiteral("View Record"));
  setAccessItems({"TRInsBtn", "TREdtBtn", "TRDelBtn"});
  fields_ = std::make_unique<MastitisFields>(
      *this, [this](const QString& t) { addTab(t); }, [] {},
      [this] {
        date_ = &addEntry(QStringLiteral("Transaction Date .:"), bind(M::F_MASTDATE), "@d06B");
        date_->setAlwaysAccept(true);
        date_->onAccept([this] {
          const Date d = context().access<M>().rec.MASTDATE;
          if (d != 0 && d > today()) {
            warnBox("The Mastitis Date cannot be a date in the future");
            return false;
          }
          if (d != 0 && d < activity_.AILDATE) {
            warnBox("The Mastitis Date cannot be before the Ailment Date (" + common::dateText(activity_.AILDATE) +
                    ")");
            return false;
          }
          if (treatments_) treatments_->reload();
          return true;
        });
      });
  for (int q = 0; q < 4; ++q)
    fields_->status(q).onAccept([this, q] {
      fields_->statusChanged(q);
      return true;
    });
  addTab(QStringLiteral("Treatments"));
  treatments_ = std::make_unique<TreatmentList>(
      *this, animal, healthActivity, [this] { return context().access<M>().rec.MASTDATE; }, 2);
  addWidget(QString(), treatments_->widget());
  addTab(QStringLiteral("Remarks"));
  addText(QStringLiteral("Remarks .:"), bindMemo(0));
  addDisplay(QStringLiteral("Last Modified by: Name .:"), bind(M::F_USERNAME), "@s12");
  addDisplay(QStringLiteral("on Date .:"), bind(M::F_USERDATE), "@d06B");
  addDisplay(QStringLiteral("at Time:"), bind(M::F_USERTIME), "@t01B");
}

MastitisForm::~MastitisForm() = default;

Date MastitisForm::latestDate() const {
  common::Use<db::ADMSTI99> results(context());
  results.rec().MASTDATE = std::numeric_limits<Date>::max();
  const auto* r = range(*results, db::ADMSTI99::AILNUMBMASTDATEDK, activityNumber_).first();
  return r ? r->MASTDATE + 1 : 0;
}

bool MastitisForm::opening() {
  Context& ctx = context();
  if (request() != ui::DeleteRecord) {
    if (animalNumber_ == 0 || activityNumber_ == 0) return false;
    const auto subject =
        readSubject(ctx, {.procedure = kMastitisForm, .animal = animalNumber_, .activity = activityNumber_});
    if (!subject) return false;
    if (subject->category != "MAS") {
      warnBox("The Associated Ailment record is not Mastitis related");
      return false;
    }
    animal_ = subject->animal;
    activity_ = subject->activity;
    medOperator_ = subject->herdBreed.MEDHOPRNUMB;
  }
  if (!Form::opening()) return false;
  const std::string text = request() == ui::InsertRecord ? "Add a Mastitis Record for: " : "Edit Mastitis Record for: ";
  setWindowTitle(QString::fromStdString(captionFor(text, ctx, animalNumber_)));
  treatments_->reload();
  return true;
}

void MastitisForm::primeRecord() {
  Context& ctx = context();
  auto& m = ctx.access<M>().rec;
  m.AILNUMB = activityNumber_;
  const Date latest = latestDate();
  m.MASTDATE = latest != 0 ? latest : activity_.AILDATE;
  if (medOperator_ != 0) {
    common::Use<db::GUSER06A> ops(ctx);
    ops.rec().HOPRNUMB = medOperator_;
    if (ops->tryFetch(db::GUSER06A::HOPRNUMBK) == Level::Benign) m.HOPRNUMB = medOperator_;
  }
  m.RFQCMCT = m.RHQCMCT = m.LFQCMCT = m.LHQCMCT = "N";
  Quarters earlier{'H', 'H', 'H', 'H'};
  {
    common::Use<db::ADMSTI99> results(ctx);
    results.rec().MASTDATE = std::numeric_limits<Date>::max();
    if (const auto* r = range(*results, db::ADMSTI99::AILNUMBMASTDATEDK, activityNumber_).first())
      earlier = {r->RFQSTATUS.str()[0], r->RHQSTATUS.str()[0], r->LFQSTATUS.str()[0], r->LHQSTATUS.str()[0]};
  }
  const Quarters recorded = recordedQuarters(animal_);
  String<1>* statuses[] = {&m.RFQSTATUS, &m.RHQSTATUS, &m.LFQSTATUS, &m.LHQSTATUS};
  for (int q = 0; q < 4; ++q) {
    const bool dead = recorded[static_cast<std::size_t>(q)] == 'D';
    *statuses[q] = std::string(1, dead ? 'D' : earlier[static_cast<std::size_t>(q)]);
    fields_->lock(q, dead, dead);
  }
}

void MastitisForm::loaded() {
  fields_->showStored();
  const Quarters stored = fields_->statuses(), recorded = recordedQuarters(animal_);
  for (int q = 0; q < 4; ++q)
    if (stored[static_cast<std::size_t>(q)] == 'D')
      fields_->lock(q, true, recorded[static_cast<std::size_t>(q)] == 'D');
}

bool MastitisForm::acceptChecks() {
  if (!acceptEveryEntry(*this)) return false;
  if (request() == ui::ChangeRecord) {
    const Quarters stored = fields_->statuses(), recorded = recordedQuarters(animal_);
    for (int q = 0; q < 4; ++q)
      if (stored[static_cast<std::size_t>(q)] == 'D' && recorded[static_cast<std::size_t>(q)] != 'D') {
        warnBox(kEditDeadWarning);
        break;
      }
  }
  return Form::acceptChecks();
}

bool MastitisForm::store(int request) {
  if (request == ui::DeleteRecord) return Form::store(request);
  const auto before = file().save();
  if (endsOperation([&] { return storeMastitis(context(), request == ui::InsertRecord); })) {
    ui::tableChanged(db::ADATA01A::def());
    return true;
  }
  file().restore(before);
  return false;
}

int UpdMastitisStatistics(Context& ctx, std::uint32_t animal, std::uint32_t healthActivity, QWidget* parent) {
  MastitisForm form(ctx, animal, healthActivity, parent);
  return form.run();
}

namespace {
const LibraryProcedure registration[] = {common::modalProcedure(
    lib::kvr41(), std::string(kMastitisForm),
    [](Context& ctx, const ProcedureCall& call) {
      UpdMastitisStatistics(ctx, call.animal.value_or(0), call.number(0));
    },
    "Access|TRInsBtn|TREdtBtn|TRDelBtn")};
}  // namespace

}  // namespace kvr::animals::vet
