#include "main/tests/fixture.h"

#include <QApplication>
#include <stdlib.h>

#include <fstream>

#include "kvr01.h"
#include "login/login.h"
#include "main/globals.h"
#include "table/environment.h"

namespace kvrtest {

QApplication& app() {
  static int argc = 1;
  static char name[] = "kvrmain_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

bool Script::firstSupervisor(kvr::login::NewSupervisor& out, const std::string&) {
  if (supervisors.empty()) return false;
  out = supervisors.front();
  supervisors.pop_front();
  return true;
}

bool Script::credentials(const std::string&, std::string& login, std::string& password, const std::string&) {
  if (logins.empty()) return false;
  std::tie(login, password) = logins.front();
  logins.pop_front();
  return true;
}

bool Script::passwordChange(std::string&, std::string&, const std::string&) {
  return false;
}

void MainTest::SetUp() {
  app();
  char tmpl[] = "/tmp/kvrmain-XXXXXX";
  root_ = mkdtemp(tmpl);
  setenv("KVR_PROGRAM_FOLDER", program().c_str(), 1);
  setenv("KVR_WORKSTATION_FOLDER", workstation().c_str(), 1);
  setenv("KVR_COMPANION_FOLDER", KVR_COMPANIONS, 1);
  // The companion programs this test starts ask no questions on the screen.
  setenv("KVR_NO_MESSAGE_BOXES", "1", 1);
  kvr::Environment::instance().reset();
  kvr::db::resetForTests();
  presenter_ = std::make_shared<kvr::RecordingPresenter>();
  kvr::globalErrors().setPresenter(presenter_);
  script_ = std::make_shared<Script>();
}

void MainTest::TearDown() {
  kvr::login::closeTables();
  kvr::login::setPrompter(nullptr);
  kvr::globalErrors().setPresenter(nullptr);
  kvr::Environment::instance().reset();
  kvr::app::resetRun();
  unsetenv("KVR_PROGRAM_FOLDER");
  unsetenv("KVR_WORKSTATION_FOLDER");
  unsetenv("KVR_COMPANION_FOLDER");
  unsetenv("KVR_NO_MESSAGE_BOXES");
  std::error_code ec;
  fs::remove_all(root_, ec);
}

fs::path MainTest::fakeCompanions(const std::string& kvr00Script, const std::string& kvruScript,
                                  const std::string& kvr99Script) {
  fs::path dir = root_ / "bin";
  fs::create_directories(dir);
  auto write = [&](const char* name, const std::string& body) {
    if (body.empty()) return;
    fs::path p = dir / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(p, fs::perms::owner_all, fs::perm_options::replace);
  };
  write("kvr00", kvr00Script);
  write("kvru", kvruScript);
  write("kvr99", kvr99Script);
  setenv("KVR_COMPANION_FOLDER", dir.c_str(), 1);
  return dir;
}

std::unique_ptr<kvr::app::Program> MainTest::newProgram() {
  kvr::Environment::instance().reset();
  kvr::db::resetForTests();
  kvr::globalErrors().setPresenter(presenter_);
  kvr::app::ProgramOptions o;
  o.prompter = script_;
  o.messageBoxes = false;
  return std::make_unique<kvr::app::Program>(o);
}

std::unique_ptr<kvr::app::Program> MainTest::startProgram(bool frame) {
  auto p = newProgram();
  std::string error;
  EXPECT_TRUE(p->start(&error)) << error;
  if (frame) p->runFrame(false);
  return p;
}

void MainTest::firstStart() {
  script_->supervisors.push_back({"ANNA", "Anna Smit", "secret-pass"});
  auto p = startProgram();
  ASSERT_NE(p->frame(), nullptr);
  ASSERT_GT(p->frame()->runNumber(), 0u);
  p->frame()->close();
  p->stop();
  presenter_->clear();
}

std::vector<std::string> MainTest::fileLines(const fs::path& file) const {
  std::ifstream in(file, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(all.substr(start));
      break;
    }
    lines.push_back(all.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

bool MainTest::shown(const std::string& what) const {
  for (const auto& m : presenter_->messages())
    if (m.title.find(what) != std::string::npos || m.text.find(what) != std::string::npos) return true;
  return false;
}

}  // namespace kvrtest
