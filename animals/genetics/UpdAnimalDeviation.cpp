#include "UpdAnimalDeviation.h"

#include "animals/veterinary/vetlookups.h"
#include "common/procedure.h"
#include "common/utilities.h"
#include "kvr01.h"
#include "login/procedures.h"
#include "tables/ADGEN01C.h"
#include "ui/form.h"

namespace kvr::animals::genetics {

namespace {
using R = db::ADGEN01C;
}  // namespace

DeviationForm::DeviationForm(Context& ctx, std::uint32_t classification, std::string breed, std::uint32_t animal,
                             QWidget* parent)
    : ui::Form(ctx, std::string(kDeviationForm), R::def(), parent), classification_(classification) {
  setTitles(QString::fromStdString(vet::captionFor("Add a Deviation Record for: ", ctx, animal)),
            QString::fromStdString(vet::captionFor("Edit Deviation Record for: ", ctx, animal)), QString(),
            QStringLiteral("View Record"));
  addTab(QStringLiteral("Tab 1"));
  // The code starts empty on a change as well: the stored deviation changes
  // only when a code is accepted or chosen.
  ui::LookupSpec codes = vet::systemCodeLookup(bind(R::F_DEVIATION), "DEVC", common::trimText(breed));
  codes.numberKey = -1;
  codes.descriptionWidth = 68;
  code_ = &addLookup(QStringLiteral("Deviation Code .:"), ui::Binding::var(codeText_), std::move(codes), "@s3");
  code_->setObjectName(QStringLiteral("code"));
}

void DeviationForm::primeRecord() {
  context().access<R>().rec.CLASSNUMB = classification_;
}

bool DeviationForm::store(int request) {
  if (request == ui::InsertRecord && context().access<R>().rec.DEVIATION == 0) {
    vet::warnBox(kDeviationRequired);
    return false;
  }
  return ui::Form::store(request);
}

int UpdAnimalDeviation(Context& ctx, std::uint32_t classification, std::string_view breed, std::uint32_t animal,
                       QWidget* parent) {
  if (classification == 0) {
    ctx.globalRequest = 0;
    ctx.globalResponse = ui::RequestCancelled;
    return ui::RequestCancelled;
  }
  DeviationForm form(ctx, classification, std::string(breed), animal, parent);
  return form.run();
}

namespace {
const LibraryProcedure registration =
    common::modalProcedure(lib::kvr41(), std::string(kDeviationForm), [](Context& ctx, const ProcedureCall& call) {
      UpdAnimalDeviation(ctx, call.number(0), call.arg(1), call.animal.value_or(0));
    });
}  // namespace

}  // namespace kvr::animals::genetics
