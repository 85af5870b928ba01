// The main program: the frame from which every function of the system is
// started. It takes no command-line arguments of its own.
#include <QApplication>

#include "common/errorhandler.h"
#include "core/product.h"
#include "main/program.h"

namespace {

// A failure that halts ends the operation that met it; its transaction has
// been rolled back by the error handler. A failing table ends the program in
// order: the event loop stops, the windows close with their procedures'
// tables, and the frame shuts down.
class Application : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const kvr::common::ProgramHalted& halt) {
      if (!halt.request().operationOnly) QCoreApplication::exit(3);
      return false;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  Application app(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(kvr::kProductName));
  return kvr::app::programMain();
}
