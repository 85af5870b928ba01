// The main program.
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMdiArea>

#include "kvr01.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("VELDRA");
  auto& env = kvr::Environment::instance();
  env.setProgramFolder(QCoreApplication::applicationDirPath().toStdString());
  QDir data(QDir::current().filePath("veldra-data"));
  data.mkpath(".");
  env.setDataFolder(data.absolutePath().toStdString());
  kvr::db::runSettings().version = kvr::db::fcVersion();
  kvr::db::kvr01Init(nullptr, nullptr);

  QMainWindow frame;
  frame.setWindowTitle(QString("VELDRA %1").arg(QString::fromStdString(kvr::db::runSettings().version)));
  frame.setCentralWidget(new QMdiArea(&frame));
  frame.resize(1024, 700);
  frame.show();
  return app.exec();
}
