// A temporary installation for the tests of the main program: its own
// program folder, workstation folder and companion programs, a scripted
// login and a recording presenter.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/errors.h"
#include "login/dialogs.h"
#include "main/frame.h"
#include "main/program.h"

class QApplication;

namespace kvrtest {

namespace fs = std::filesystem;

QApplication& app();

// Answers the login's questions from a script; an empty script cancels.
class Script : public kvr::login::Prompter {
 public:
  std::deque<kvr::login::NewSupervisor> supervisors;
  std::deque<std::pair<std::string, std::string>> logins;
  bool firstSupervisor(kvr::login::NewSupervisor& out, const std::string& problem) override;
  bool credentials(const std::string& title, std::string& login, std::string& password,
                   const std::string& problem) override;
  bool passwordChange(std::string& o, std::string& n, const std::string& problem) override;
};

class MainTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  fs::path program() const { return root_ / "inst"; }
  fs::path workstation() const { return root_ / "ws"; }
  fs::path root() const { return root_; }
  std::string data() const { return (program() / "DATA001").string(); }
  // Points the companion programs at a folder of the test's own.
  fs::path fakeCompanions(const std::string& kvr00Script, const std::string& kvruScript = {},
                          const std::string& kvr99Script = {});

  // A program with the scripted login, not started yet.
  std::unique_ptr<kvr::app::Program> newProgram();
  // A program started with the scripted login; the frame is opened (without
  // its event loop) when `frame` is set.
  std::unique_ptr<kvr::app::Program> startProgram(bool frame = true);
  // First start: the supervisor ANNA, then the program stopped again.
  void firstStart();

  std::vector<std::string> fileLines(const fs::path& file) const;
  bool shown(const std::string& titleOrText) const;

  fs::path root_;
  std::shared_ptr<Script> script_;
  std::shared_ptr<kvr::RecordingPresenter> presenter_;
};

}  // namespace kvrtest
