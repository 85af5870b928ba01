#pragma once
// A temporary installation for table tests: program, data and work folders
// in a fresh temporary folder, and the messages recorded instead of shown.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/errors.h"
#include "dictionary.h"
#include "table/environment.h"
#include "table/table.h"
#include "testing/installation.h"

namespace kvr::testing {

struct Recorder : kvr::Presenter {
  std::vector<kvr::ShownMessage> shown;
  int answer = 1;
  int present(const kvr::ShownMessage& m) override {
    shown.push_back(m);
    return answer;
  }
  std::string last() const { return shown.empty() ? std::string() : shown.back().text; }
  int lastNumber() const { return shown.empty() ? 0 : shown.back().number; }
};

// `sql` with every "own"."TCODE"-style name of the owner tables' placement
// written as `table` (the name in the back-end's language).
inline std::string inTable(std::string sql, const std::string& table) {
  const std::string own = "\"own\".\"TCODE\"";
  for (std::size_t at = 0; (at = sql.find(own, at)) != std::string::npos; at += table.size())
    sql.replace(at, own.size(), table);
  return sql;
}

class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = backendMissing(); !why.empty()) GTEST_SKIP() << why;
    root = freshInstallation("kvr-table");
    recorder = std::make_shared<Recorder>();
    kvr::globalErrors().setPresenter(recorder);
    kvr::setExclusiveWorkTables(true);
  }
  void TearDown() override {
    kvr::globalErrors().setPresenter(nullptr);
    std::error_code ec;
    if (!root.empty()) std::filesystem::remove_all(root, ec);
  }
  std::unique_ptr<kvr::Context> context() { return std::make_unique<kvr::Context>(kvr::fixture::dictionary()); }
  std::filesystem::path root;
  std::shared_ptr<Recorder> recorder;
};

}  // namespace kvr::testing
