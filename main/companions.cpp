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

std::string envProgramFolder, envWorkstation, envData;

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
  if (!envData.empty())
    env.insert("KVR_DATA_FOLDER", QString::fromStdString(envData));
  else
    env.remove("KVR_DATA_FOLDER");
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

void setCompanionDataFolder(const std::string& folder) {
  envData = folder;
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
  if (!failedToStart && p.state() != QProcess::NotRunning)
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  else if (!failedToStart)
    p.waitForFinished(-1);
  r.output = p.readAll().toStdString();
  if (failedToStart) return r;
  r.started = true;
  r.crashed = p.exitStatus() == QProcess::CrashExit;
  r.exitCode = p.exitCode();
  return r;
}

HandOver startAndHandOver(const std::string& program, const std::vector<std::string>& args) {
  HandOver r;
  // Left running when the program takes the work: never destroyed, so that
  // it is not stopped with this program's end.
  auto* p = new QProcess;
  prepare(*p);
  p->setProcessChannelMode(QProcess::MergedChannels);
  QEventLoop loop;
  bool failedToStart = false;
  std::string out;
  auto readOutput = [&] {
    out += p->readAll().toStdString();
    std::size_t at = 0;
    while (!r.accepted && (at = out.find(kCompanionAccepted, at)) != std::string::npos) {
      bool lineStart = at == 0 || out[at - 1] == '\n';
      std::size_t end = at + std::string(kCompanionAccepted).size();
      bool lineEnd = end < out.size() && (out[end] == '\n' || out[end] == '\r');
      if (lineStart && lineEnd) r.accepted = true;
      at = end;
    }
    if (r.accepted) loop.quit();
  };
  QObject::connect(p, &QProcess::readyRead, &loop, readOutput);
  QObject::connect(p, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(p, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) {
      failedToStart = true;
      loop.quit();
    }
  });
  p->start(QString::fromStdString(program), toArgs(args));
  if (!failedToStart && p->state() != QProcess::NotRunning) loop.exec(QEventLoop::ExcludeUserInputEvents);
  p->disconnect();
  if (r.accepted) {
    r.started = true;
    r.exitCode = 0;
    p->closeReadChannel(QProcess::StandardOutput);
    return r;  // p stays, running
  }
  if (!failedToStart) p->waitForFinished(-1);
  out += p->readAll().toStdString();
  r.output = out;
  if (failedToStart) r.output = p->errorString().toStdString();
  r.started = !failedToStart;
  r.crashed = r.started && p->exitStatus() == QProcess::CrashExit;
  r.exitCode = r.started ? p->exitCode() : -1;
  delete p;
  return r;
}

std::string handOverFailure(const HandOver& r, const std::string& what) {
  std::string how = r.describe();
  if (r.ok()) how += " without starting";
  return "The Program (kvr99) to " + what + " the Data Tables " + how + ".\nNothing was " +
         (what == "Restore" ? "restored" : "backed up") + "; the program stays open." + r.excerpt();
}

}  // namespace kvr::app
