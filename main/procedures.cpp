#include "main/procedures.h"

#include <string>

#include "login/dialogs.h"
#include "login/procedures.h"
#include "main/datasets.h"
#include "main/frame.h"
#include "main/globals.h"
#include "main/launchers.h"

namespace kvr::app {

void registerMainProcedures() {
  const auto add = [](const char* name, std::string accessItems, kvr::ProcedureStarter start) {
    kvr::procedures().add({name, kMainLibrary, std::move(accessItems), std::move(start)});
  };
  // The switch of data sets runs in the frame, which closes and reopens its
  // tables around it; it leaves no window.
  add("SelectHerdDataset", selectAccessItems(), [](Context&, const ProcedureCall&) -> QWidget* {
    if (MainFrame* frame = MainFrame::running()) frame->selectDataSet();
    return nullptr;
  });
  // The form, for the request given as the first argument (else the one in
  // the context), modal.
  add("EditDataSets", "Access", [](Context& ctx, const ProcedureCall& call) -> QWidget* {
    if (!call.arg(0).empty()) ctx.globalRequest = static_cast<int>(call.number(0));
    EditDataSets(ctx);
    return nullptr;
  });
  add("CreateVELDRABackup", "Access", [](Context& ctx, const ProcedureCall&) { return startLauncher(ctx, false); });
  add("RestoreVELDRATables", "Access", [](Context& ctx, const ProcedureCall&) { return startLauncher(ctx, true); });
  // The login's list of operators (supervisors only: it refuses the others
  // itself).
  add("OperatorBrowse", "Access", [](Context&, const ProcedureCall& call) -> QWidget* {
    kvr::login::operatorBrowse(call.appNumber, MainFrame::running());
    return nullptr;
  });
}

}  // namespace kvr::app
