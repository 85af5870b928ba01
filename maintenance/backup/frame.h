// The frame of the backup and restore program: its start-up (the shared
// start-up of the maintenance programs, the login's tables, the run in the
// work-file log, the backup folder of the system parameters), its menu and
// toolbar, the window its command line asks for, and its close, which
// removes this run's record from the work-file log (only its own: other
// programs may be registered there).
#pragma once

#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

#include "core/datetime.h"
#include "maintenance/startup/runlog.h"
#include "table/table.h"

class QLabel;
class QTimer;

namespace kvr::backup {

class Frame : public QMainWindow {
 public:
  Frame();
  ~Frame() override;

  // The start-up; false with *stop set when the program cannot run.
  bool start(const std::vector<std::string>& args, std::string* stop);
  // The window the command line asks for, once the frame runs.
  void startFromCommandLine();
  void timerTick();
  kvr::Context& context() { return *ctx_; }
  std::uint32_t runNumber() const { return run_.number; }
  QLabel* dateZone() const { return date_; }
  void shutDown();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  std::unique_ptr<kvr::Context> ctx_;
  kvr::app::RunRegistration run_;
  QTimer* timer_ = nullptr;
  QLabel* date_ = nullptr;
  bool tablesOpen_ = false;
  bool shutDown_ = false;
  bool busy_ = false;
};

// The day as the frame's status bar shows it: "Thursday, March 7, 2024".
std::string longDay(kvr::Date d);

}  // namespace kvr::backup
