#include "animals/calving/ReqCalfDateOption.h"

#include "common/procedure.h"
#include "common/select/selectbase.h"
#include "core/library.h"

namespace kvr::animals::calving {

CalfDateOptionWindow::CalfDateOptionWindow(kvr::Context& ctx, const std::string& message)
    : Dialog(ctx, "ReqCalfDateOption"), message_text_(message.substr(0, 255)) {
  setWindowTitle("Select a Calf Date Option...");
  addTab("Tab 1");
  beginGroup(" Select a Calf Date Option ");
  options_ = &addOption(QString(), kvr::ui::Binding::var(option_),
                        {{" Accept the Entered Calf Date and Mating Information.", "1"},
                         {" Enter another Calf Date.", "2"},
                         {" Accept the Entered Calf Date but Select another Mating record.", "3"}});
  endGroup();
  message_ = &addText(QString(), kvr::ui::Binding::var(message_text_), 4);
  message_->setReadOnly(true);
  kvr::common::onlyGoOn(*this, "  Ne&xt", "Go on with the selected option");
}

std::uint8_t CalfDateOptionWindow::result() const {
  if (option_ == "2") return 4;
  if (option_ == "3") return 16;
  return 2;
}

std::uint8_t ReqCalfDateOption(kvr::Context& ctx, const std::string& message) {
  CalfDateOptionWindow w(ctx, message);
  w.run();
  return w.result();
}

namespace {

const kvr::LibraryProcedure registration[] = {
    kvr::common::modalProcedure(kvr::lib::kvr41(), "ReqCalfDateOption",
                                [](kvr::Context& ctx, const kvr::ProcedureCall& call) {
                                  ctx.globalResponse = ReqCalfDateOption(ctx, call.arg(0));
                                }),
};

}  // namespace

}  // namespace kvr::animals::calving
