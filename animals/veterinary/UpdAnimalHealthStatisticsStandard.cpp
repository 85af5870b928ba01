// The header-only health activity form: changes or deletes a stored health
// activity (its treatments and examinations have forms of their own); a new
// health activity is recorded in the health activity form.
#include <QLineEdit>

#include "animals/veterinary/health.h"
#include "animals/veterinary/healthrecords.h"
#include "animals/veterinary/vetlookups.h"
#include "common/codes.h"
#include "common/errorhandler.h"
#include "common/procedure.h"
#include "common/select/singleselect.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "core/errors.h"
#include "kvr01.h"
#include "login/procedures.h"
#include "tables/GDSCDE99.h"
#include "tables/GUSER02A.h"
#include "ui/form.h"

namespace kvr::animals::vet {

namespace {

using H = db::ADMED01A;
constexpr std::string_view kStandardForm = "UpdAnimalHealthStatisticsStandard";

std::string clipped(std::string_view s) {
  return std::string(kvr::rtrimView(s));
}

class StandardHealthForm : public ui::Form {
 public:
  StandardHealthForm(Context& ctx, std::uint32_t animal, std::optional<std::string> category, QWidget* parent)
      : ui::Form(ctx, std::string(kStandardForm), H::def(), parent),
        animalNumber_(animal),
        defaultCategory_(std::move(category)) {
    setTitles({}, {}, {}, QStringLiteral("View Record"));
    addTab(QStringLiteral("Tab 1"));
    ail_ = &addEntry(QStringLiteral("Ailment Date .:"), bind(H::F_AILDATE), "@d06B");
    ail_->setTip(QStringLiteral("Date of the ailment")).onAccept([this] {
      return refuse(ailDateRefusal(static_cast<Date>(std::stol(file().fieldText(H::F_AILDATE))), animal_, false));
    });
    addEntry(QStringLiteral("Lactation No .:"), bind(H::F_LACTNUMB), "@n6").setTip(QStringLiteral("Lactation number"));
    category_ = &addLookup(QStringLiteral("Health Category .:"), ui::Binding::var(categoryCode_),
                           systemCodeLookup(ui::Binding::var(categoryNumber_), "AHAC"), "@s3");
    category_->setAlwaysAccept(true);
    category_->setTip(QStringLiteral("Animal health activity category code")).onAccept([this] {
      return refuse(categoryRefusal(defaultCategory_, gender_, categoryCode_));
    });
    ui::LookupSpec act;
    act.table = &db::GUSER02A::def();
    act.key = db::GUSER02A::AHACODEACTCODEK;
    act.codeField = db::GUSER02A::F_ACTCODE;
    act.scope = [this](FileManager& f) { f.setFieldText(db::GUSER02A::F_AHACODE, std::to_string(categoryNumber_)); };
    act.number = bind(H::F_AHNUMBER);
    act.numberField = db::GUSER02A::F_AHNUMBER;
    act.numberKey = db::GUSER02A::AHNUMBERK;
    act.descriptionField = db::GUSER02A::F_ACTDESC;
    act.list = [this](Context& c) {
      common::SelHealthActivityWindow list(c, clipped(categoryCode_));
      return list.run();
    };
    activity_ = &addLookup(QStringLiteral("Activity Code .:"), ui::Binding::var(activityCode_), act, "@s6");
    activity_->setAlwaysAccept(true);
    activity_->setTip(QStringLiteral("Animal health activity code"));
    onKey(activity_->control(), QKeySequence(Qt::Key_F4), [this] {
      if (clipped(categoryCode_).empty())
        select(*category_);
      else
        activity_->openList();
    });
    addOption(QStringLiteral("Follow-up Type"), bind(H::F_FUPTYPE),
              {{" None", "N"}, {" Examination", "E"}, {" Repeat", "R"}})
        .setTip(QStringLiteral("Follow-up type"));
    fup_ = &addEntry(QStringLiteral("Follow-up Date .:"), bind(H::F_FUPDATE), "@d06B");
    fup_->setTip(QStringLiteral("Follow-up date")).onAccept([this] {
      const Date f = static_cast<Date>(std::stol(file().fieldText(H::F_FUPDATE)));
      const Date a = static_cast<Date>(std::stol(file().fieldText(H::F_AILDATE)));
      return refuse(f != 0 && f <= a ? std::string(kFollowUpNotAfter) : std::string());
    });
    addText(QStringLiteral("Remarks .:"), bindMemo(0))
        .setTip(QStringLiteral("Any remarks with regard to health incident"));
    addDisplay(QStringLiteral("Last Modified by: Name .:"), bind(H::F_USERNAME), "@s12");
    addDisplay(QStringLiteral("on Date .:"), bind(H::F_USERDATE), "@d06B");
    addDisplay(QStringLiteral("at Time:"), bind(H::F_USERTIME), "@t01B");
  }

 protected:
  bool opening() override {
    Context& ctx = context();
    if (request() == ui::InsertRecord) {
      kvr::messageBox("Invalid Request", "This form cannot be used to insert a record", kvr::Icon::Exclamation);
      return false;
    }
    if (request() != ui::DeleteRecord) {
      if (animalNumber_ == 0) return false;
      const auto subject =
          readSubject(ctx, {.procedure = kStandardForm, .animal = animalNumber_, .readHerdBreed = false});
      if (!subject) return false;
      animal_ = subject->animal;
      gender_ = subject->gender;
    }
    if (!Form::opening()) return false;
    setWindowTitle(QString::fromStdString(captionFor("Edit Health Record for: ", ctx, animalNumber_)));
    // The activity and its category as stored.
    common::Use<db::GUSER02A> acts(ctx);
    acts.rec().AHNUMBER = static_cast<std::uint32_t>(std::stoul(file().fieldText(H::F_AHNUMBER)));
    if (acts->tryFetch(db::GUSER02A::AHNUMBERK) == Level::Benign) {
      activityCode_ = clipped(acts.rec().ACTCODE.str());
      activity_->description()->setText(QString::fromStdString(clipped(acts.rec().ACTDESC.str())));
      if (acts.rec().AHACODE != 0) {
        std::string desc;
        categoryCode_ = clipped(common::GetExtSystemCodeData(ctx, acts.rec().AHACODE, &desc).str());
        category_->description()->setText(QString::fromStdString(desc));
      }
    }
    ail_->setReadOnly(true);
    displayAll(true);
    return true;
  }

  bool acceptChecks() override {
    auto& h = file();
    if (h.fieldText(H::F_FUPTYPE) == "N") {
      h.setFieldText(H::F_FUPDATE, "0");
    } else if (std::stol(h.fieldText(H::F_FUPDATE)) == 0) {
      select(*fup_);
      return false;
    }
    auto& rec = static_cast<Access<H>&>(h).rec;
    stamp(rec);
    displayAll(true);
    if (!acceptEveryEntry(*this)) return false;
    return Form::acceptChecks();
  }

 private:
  bool refuse(const std::string& refusal) {
    if (refusal.empty()) return true;
    warnBox(refusal);
    return false;
  }

  std::uint32_t animalNumber_;
  std::optional<std::string> defaultCategory_;
  db::ADATA01A::Record animal_{};
  std::string gender_, categoryCode_, activityCode_;
  std::uint16_t categoryNumber_ = 0;
  ui::Field *ail_ = nullptr, *category_ = nullptr, *activity_ = nullptr, *fup_ = nullptr;
};

const LibraryProcedure registration[] = {common::modalProcedure(
    lib::kvr41(), std::string(kStandardForm),
    [](Context& ctx, const ProcedureCall& call) { UpdAnimalHealthStatisticsStandard(ctx, call.animal.value_or(0)); })};

}  // namespace

int UpdAnimalHealthStatisticsStandard(Context& ctx, std::uint32_t animal, std::optional<std::string> category,
                                      QWidget* parent) {
  StandardHealthForm form(ctx, animal, std::move(category), parent);
  return form.run();
}

}  // namespace kvr::animals::vet
