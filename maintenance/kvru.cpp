// The utility program (kvru): the one-off data upgrades of a data set. It
// runs the shared start-up of the maintenance programs, registers its run,
// shows its progress over its frame while the upgrade steps run in their
// fixed order, and ends. A step that fails ends the program with a failing
// exit status; what the earlier steps committed stays, and the next run
// does all steps again, each changing nothing that is already done.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

#include <cstdio>
#include <string>
#include <vector>

#include "common/errorhandler.h"
#include "core/errors.h"
#include "core/text.h"
#include "kvr01.h"
#include "login/login.h"
#include "maintenance/startup/programstart.h"
#include "maintenance/startup/runlog.h"
#include "maintenance/utility/run.h"
#include "tables/GDATA00B.h"
#include "ui/messagebox.h"
#include "ui/progress.h"

namespace {

constexpr const char* kProgram = "kvru";

// The progress window's two lines (the heading and the running step's
// title) and its bar.
class Progress : public kvr::utility::Progress {
 public:
  explicit Progress(QWidget* frame) : window_("Upgrade Statistics...", frame, false) {
    window_.setObjectName("P1$PROGWIN");
    setTitle({});
    window_.show();
  }
  ~Progress() override { window_.done(); }
  void setMaximum(std::uint32_t maximum) override { window_.setTotal(maximum); }
  void setValue(std::uint32_t value) override { window_.setValue(value); }
  void setTitle(const std::string& title) override {
    window_.setText(QString::fromStdString(std::string(kvr::utility::kHeading) + "\n" + kvr::cp1252ToUtf8(title)));
  }

 private:
  kvr::ui::ProgressWindow window_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool interactive = kvr::maintenance::interactive();
  if (interactive) kvr::ui::installMessageBoxPresenter();
  kvr::db::kvr01Init(&kvr::globalErrors(), nullptr);
  // The error log names this program where the main program names the
  // operator.
  kvr::db::runSettings().currentLogin = "KVRU.EXE";
  const std::vector<std::string> args(argv + 1, argv + argc);
  kvr::maintenance::Started st;
  std::string stop;
  if (!kvr::maintenance::startUp(kProgram, args, st, &stop)) return kvr::maintenance::stopProgram(kProgram, stop);
  // A halt ends the run, also for a missing record that would end only the
  // operation in the main program: the failure on the standard error (and
  // shown when interactive); the step's open transaction is rolled back
  // before ProgramHalted ends it.
  kvr::common::setHaltHook([interactive](const kvr::common::HaltRequest& r) {
    std::fprintf(stderr, "%s: the data upgrade ended at failure %d of %s; the steps before it are kept.\n", kProgram,
                 r.number, r.procedure.c_str());
    std::fflush(stderr);
    if (!interactive) return;
    kvr::common::HaltRequest ending = r;
    ending.operationOnly = false;
    ending.stopMessage = kvr::common::haltStopMessage();
    kvr::common::showHaltMessage(kvr::globalErrors(), ending);
  });
  kvr::utility::removeOldManualsAndTables(st.programFolder, st.dataFolder);

  kvr::login::Setup ls;
  ls.folder = st.programFolder;
  ls.appName = "VELDRA KVRU";
  ls.leaseSeconds = st.settings.presenceLease;
  std::string why;
  if (!kvr::login::open(ls, &why)) return kvr::maintenance::stopProgram(kProgram, why);

  auto ctx = kvr::db::newContext("Main");
  auto& log = ctx->access<kvr::db::GDATA00B>();
  if (log.open() != kvr::Level::Benign) {
    kvr::login::closeTables();
    return kvr::maintenance::stopProgram(kProgram, log.displayName() + ": " + log.errorText());
  }
  int rc = 0;
  kvr::app::RunRegistration run;
  bool registered = false;
  try {
    run = kvr::app::registerRun(*ctx, "UTIL V1.0f", st.programFolder);
    registered = true;
    QMainWindow frame;
    frame.setObjectName("P1$APPFRAME");
    frame.setWindowTitle(QString::fromStdString("KVR Utility - [" + st.title + "]"));
    frame.menuBar()->addMenu("&File")->addAction("E&xit")->setStatusTip("Exit this application");
    if (interactive) frame.show();
    Progress progress(&frame);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    kvr::utility::Run steps(*ctx, progress, st.programFolder, st.dataFolder);
    try {
      kvr::utility::runSteps(steps);
    } catch (...) {
      QApplication::restoreOverrideCursor();
      throw;
    }
    QApplication::restoreOverrideCursor();
  } catch (const kvr::common::ProgramHalted&) {
    rc = 1;
  }
  // Only this run's record goes: other programs may be running.
  if (registered) {
    try {
      kvr::app::removeRunRegistration(*ctx, run.number);
    } catch (const kvr::common::ProgramHalted&) {
      rc = rc ? rc : 1;
    }
  }
  log.close();
  ctx.reset();
  kvr::app::removeRunWorkTables(run);
  kvr::login::closeTables();
  return rc;
}
