#include "reasonforms.h"

#include "animals/history/cancellation.h"
#include "animals/veterinary/vetlookups.h"
#include "common/codes.h"
#include "common/procedure.h"
#include "common/tableuse.h"
#include "common/utilities.h"
#include "kvr01.h"
#include "login/procedures.h"
#include "tables/ADHIS01B.h"
#include "tables/GUSER01A.h"
#include "ui/form.h"

namespace kvr::animals::history {

namespace {

using R = db::ADHIS01B;

class ReasonForm : public ui::Form {
 public:
  ReasonForm(Context& ctx, bool mortality, std::uint32_t transaction, QWidget* parent)
      : ui::Form(ctx, std::string(mortality ? kMortalityForm : kCullingForm), R::def(), parent),
        mortality_(mortality),
        transaction_(transaction) {
    if (mortality) {
      setTitles(QStringLiteral("Add a new Cancellation Mortality Reason"),
                QStringLiteral("Edit the Cancellation Mortality Reason"), QString(), QStringLiteral("View Record"));
    } else {
      setTitles(QStringLiteral("Add a new Cancellation Culling Reason"),
                QStringLiteral("Edit the Cancellation Culling Reason"), QString(), QStringLiteral("View Record"));
    }
    addTab(QStringLiteral("Tab 1"));
    if (mortality) {
      auto& category = addLookup(QStringLiteral("Mortality Category .:"), ui::Binding::var(categoryText_),
                                 vet::systemCodeLookup(bind(R::F_CULLREASON), "MOCC"), "@s3");
      category.setTip(QStringLiteral("Mortality Category Code"));
      category.setObjectName(QStringLiteral("category"));
      // The reasons are the user codes of the chosen category.
      ui::LookupSpec reasons = vet::userCodeLookup(bind(R::F_MORTREASON), "");
      reasons.scope = [this](FileManager& f) { f.setFieldText(db::GUSER01A::F_CATEGORY, categoryCode()); };
      addLookup(QStringLiteral("Mortality Reason .:"), ui::Binding::var(reasonText_), std::move(reasons), "@s3")
          .setTip(QStringLiteral("Mortality Reason User Code"));
    } else {
      addLookup(QStringLiteral("Culling Reason .:"), ui::Binding::var(categoryText_),
                vet::systemCodeLookup(bind(R::F_CULLREASON), "CULC"), "@n03")
          .setObjectName(QStringLiteral("category"));
    }
    addText(QStringLiteral("Remarks .:"), bindMemo(0))
        .setTip(mortality ? QStringLiteral("Any remarks with regard to the mortality cancellation")
                          : QStringLiteral("Any remarks with regard to the cancellation/culling"));
  }

 protected:
  void primeRecord() override {
    auto& r = context().access<R>().rec;
    r.HISNUMB = transaction_;
  }
  bool store(int request) override {
    if (request == ui::DeleteRecord) return ui::Form::store(request);
    auto& f = context().access<R>();
    // Every category but "UNK" needs its reason; "UNK" has none.
    if (mortality_ && f.rec.CULLREASON != 0) {
      if (categoryCode() == "UNK") {
        f.rec.MORTREASON = 0;
      } else if (f.rec.MORTREASON == 0) {
        vet::warnBox("A Mortality Reason is required");
        return false;
      }
    }
    const std::string refusal =
        storeReason(context(), mortality_ ? kMortalityForm : kCullingForm, request == ui::InsertRecord, transaction_,
                    f.rec.CULLREASON, f.rec.MORTREASON, f.memo(0));
    if (refusal.empty()) return true;
    vet::warnBox(refusal);
    return false;
  }

 private:
  std::string categoryCode() {
    const std::uint16_t n = context().access<R>().rec.CULLREASON;
    return n == 0 ? std::string() : common::trimText(common::GetExtSystemCodeData(context(), n).view());
  }
  std::string categoryText_, reasonText_;  // as typed
  bool mortality_;
  std::uint32_t transaction_;
};

int runReasonForm(Context& ctx, bool mortality, std::uint32_t transaction, QWidget* parent) {
  if (transaction == 0) {
    ctx.globalRequest = 0;
    ctx.globalResponse = ui::RequestCancelled;
    return ui::RequestCancelled;
  }
  ReasonForm form(ctx, mortality, transaction, parent);
  return form.run();
}

}  // namespace

int UpdCullingReasons(Context& ctx, std::uint32_t transaction, QWidget* parent) {
  return runReasonForm(ctx, false, transaction, parent);
}
int UpdMortalityReasons(Context& ctx, std::uint32_t transaction, QWidget* parent) {
  return runReasonForm(ctx, true, transaction, parent);
}

namespace {
const LibraryProcedure registration[] = {
    common::modalProcedure(lib::kvr41(), std::string(kCullingForm),
                           [](Context& ctx, const ProcedureCall& call) { UpdCullingReasons(ctx, call.number(0)); }),
    common::modalProcedure(lib::kvr41(), std::string(kMortalityForm),
                           [](Context& ctx, const ProcedureCall& call) { UpdMortalityReasons(ctx, call.number(0)); })};
}  // namespace

}  // namespace kvr::animals::history
