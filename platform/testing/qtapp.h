#pragma once
// The Qt application of a test program, made once, on the offscreen platform
// unless QT_QPA_PLATFORM says otherwise.

#include <QApplication>

namespace kvr::testing {

inline void ensureQtApp() {
  if (QCoreApplication::instance()) return;
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "kvr_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

}  // namespace kvr::testing
