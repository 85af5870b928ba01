#include "main/companions.h"

#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QVBoxLayout>

#include <memory>

namespace kvr::app {

namespace {

std::string envProgramFolder, envWorkstation;

QStringList toArgs(const std::vector<std::string>& args) {
  QStringList out;
  for (const auto& a : args) out << QString::fromStdString(a);
  return out;
}

void prepare(QProcess& p) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!envProgramFolder.empty()) {
    env.insert("KVR_PROGRAM_FOLDER", QString::fromStdString(envProgramFolder));
    p.setWorkingDirectory(QString::fromStdString(envProgramFolder));
  }
  if (!envWorkstation.empty()) env.insert("KVR_WORKSTATION_FOLDER", QString::fromStdString(envWorkstation));
  p.setProcessEnvironment(env);
}

}  // namespace

std::string CompanionResult::describe() const {
  if (!started) return "could not be started";
  if (crashed) return "stopped abnormally";
  return "ended with exit status " + std::to_string(exitCode);
}

std::string CompanionResult::excerpt() const {
  std::string t = output;
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r' || t.back() == ' ')) t.pop_back();
  if (t.empty()) return {};
  if (t.size() > 600) t = "..." + t.substr(t.size() - 600);
  return "\n\n" + t;
}

void setCompanionEnvironment(const std::string& programFolder, const std::string& workstationFolder) {
  envProgramFolder = programFolder;
  envWorkstation = workstationFolder;
}

CompanionResult runAndWait(const std::string& program, const std::vector<std::string>& args, const std::string& title,
                           const std::string& line1, const std::string& line2) {
  CompanionResult r;
  std::unique_ptr<QDialog> progress;
  if (!title.empty()) {
    progress = std::make_unique<QDialog>();
    progress->setObjectName("FileManagerProgress");
    progress->setWindowTitle(QString::fromStdString(title));
    auto* v = new QVBoxLayout(progress.get());
    auto* l1 = new QLabel(QString::fromStdString(line1));
    l1->setObjectName("line1");
    auto* l2 = new QLabel(QString::fromStdString(line2));
    l2->setObjectName("line2");
    v->addWidget(l1);
    v->addWidget(l2);
    progress->setModal(true);
    progress->show();
  }
  QProcess p;
  prepare(p);
  p.setProcessChannelMode(QProcess::MergedChannels);
  QEventLoop loop;
  bool failedToStart = false;
  QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&p, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) {
      failedToStart = true;
      loop.quit();
    }
  });
  p.start(QString::fromStdString(program), toArgs(args));
  if (!failedToStart && p.state() != QProcess::NotRunning) loop.exec(QEventLoop::ExcludeUserInputEvents);
  else if (!failedToStart) p.waitForFinished(-1);
  r.output = p.readAll().toStdString();
  if (failedToStart) return r;
  r.started = true;
  r.crashed = p.exitStatus() == QProcess::CrashExit;
  r.exitCode = p.exitCode();
  return r;
}

bool startDetached(const std::string& program, const std::vector<std::string>& args, std::string* error) {
  QProcess p;
  prepare(p);
  p.setProgram(QString::fromStdString(program));
  p.setArguments(toArgs(args));
  qint64 pid = 0;
  if (!p.startDetached(&pid)) {
    if (error) *error = p.errorString().toStdString();
    return false;
  }
  return true;
}

}  // namespace kvr::app
