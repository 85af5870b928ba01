// The program refuses to start when the installation's owner password does
// not open its owner tables, and says why.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fixture.h"
#include "maintenance/startup/folders.h"
#include "main/program.h"
#include "table/table.h"

using kvrtest::MainTest;

namespace {

// Puts `password` in place of the installation's owner password.
void setOwnerPassword(const std::filesystem::path& program, const std::string& password) {
  kvr::app::InstallationSettings s;
  std::string error;
  ASSERT_TRUE(kvr::app::loadInstallation(program, false, s, &error)) << error;
  const auto file = program / "installation.ini";
  std::stringstream all;
  all << std::ifstream(file, std::ios::binary).rdbuf();
  std::string text = all.str();
  const std::string old = "OwnerPassword=" + s.ownerPassword;
  auto at = text.find(old);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, old.size(), "OwnerPassword=" + password);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

TEST_F(MainTest, AWrongOwnerPasswordIsRefusedAtStart) {
  firstStart();
  kvr::app::InstallationSettings right;
  std::string error;
  ASSERT_TRUE(kvr::app::loadInstallation(program(), false, right, &error)) << error;

  setOwnerPassword(program(), "not-the-owners-password");
  auto p = newProgram();
  EXPECT_FALSE(p->start(&error));
  EXPECT_EQ(error, kvr::kWrongOwnerPasswordText);
  p.reset();

  // With its own password back, the installation starts as before.
  setOwnerPassword(program(), right.ownerPassword);
  script_->logins.push_back({"anna", "secret-pass"});
  auto again = newProgram();
  EXPECT_TRUE(again->start(&error)) << error;
}
