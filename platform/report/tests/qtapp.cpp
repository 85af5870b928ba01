#include "qtapp.h"

#include <QApplication>

void ensureQtApp()
{
    if (QApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    static int argc = 1;
    static char name[] = "kvrreport_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}
