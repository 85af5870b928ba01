// The backup and restore program (kvr99). It runs the shared start-up of the
// maintenance programs and registers its run; once it is sure to do the work
// it tells the program that started it by the line ACCEPTED on its standard
// output (and writes nothing more there), then opens its frame and the
// window its command line asks for. A program that cannot start ends with a
// failing status and the reason on its standard error.
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

#include "common/errorhandler.h"
#include "core/errors.h"
#include "kvr01.h"
#include "maintenance/backup/frame.h"
#include "maintenance/startup/programstart.h"
#include "ui/messagebox.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (kvr::maintenance::interactive()) kvr::ui::installMessageBoxPresenter();
  kvr::db::kvr01Init(&kvr::globalErrors(), nullptr);
  const std::vector<std::string> args(argv + 1, argv + argc);
  int rc = 0;
  {
    kvr::backup::Frame frame;
    std::string stop;
    if (!frame.start(args, &stop)) return kvr::maintenance::stopProgram("kvr99", stop);
    std::fputs("ACCEPTED\n", stdout);
    std::fflush(stdout);
    frame.show();
    QTimer::singleShot(0, &frame, [&frame] { frame.startFromCommandLine(); });
    rc = QApplication::exec();
  }
  return rc;
}
