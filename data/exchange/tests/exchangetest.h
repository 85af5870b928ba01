#pragma once
// A temporary installation for the exchange tests: program and data folders
// in a fresh temporary folder, the messages recorded instead of shown, and
// small helpers for the files the tests write and read.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/errors.h"
#include "kvr01.h"
#include "table/environment.h"
#include "testing/installation.h"

namespace kvr::exchange::testing {

class ExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvr::db::resetForTests();
    root = kvr::testing::freshInstallation("kvr-exchange", "TEST-ONLY-PASSWORD");
    std::filesystem::create_directories(root / "files");
    recorder = std::make_shared<kvr::RecordingPresenter>();
    kvr::globalErrors().setPresenter(recorder);
    ctx = kvr::db::newContext("ExchangeTest");
  }
  void TearDown() override {
    ctx.reset();
    kvr::globalErrors().setPresenter(nullptr);
    kvr::Environment::instance().reset();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  // A file of the exchange folder with the given bytes; its full name.
  std::string file(const std::string& name, const std::string& bytes) {
    auto p = root / "files" / name;
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << bytes;
    return p.string();
  }
  std::string path(const std::string& name) const { return (root / "files" / name).string(); }
  static std::string slurp(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
  }
  static bool exists(const std::string& p) { return std::filesystem::exists(p); }

  std::filesystem::path root;
  std::shared_ptr<kvr::RecordingPresenter> recorder;
  std::unique_ptr<kvr::Context> ctx;
};

}  // namespace kvr::exchange::testing
