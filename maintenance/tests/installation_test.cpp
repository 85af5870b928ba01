// The installation's own settings file: made readable by its owner only from
// the moment it exists, and never overwritten once it is there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "maintenance/startup/folders.h"

namespace {

namespace fs = std::filesystem;

class Installation : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kvrinstall-XXXXXX";
    dir_ = mkdtemp(tmpl);
    // The most open umask: a file made with default permissions would be
    // readable and writable by everybody.
    oldMask_ = ::umask(0);
  }
  void TearDown() override {
    ::umask(oldMask_);
    fs::remove_all(dir_);
  }
  std::string content() const {
    std::ifstream in(dir_ / "installation.ini", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
  mode_t oldMask_ = 0;
};

TEST_F(Installation, ANewSettingsFileIsTheOwnersOnly) {
  kvr::app::InstallationSettings s;
  std::string error;
  ASSERT_TRUE(kvr::app::loadInstallation(dir_, true, s, &error)) << error;
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "installation.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(S_IRUSR | S_IWUSR));
  EXPECT_EQ(s.ownerPassword.size(), 64u);
  EXPECT_NE(content().find("OwnerPassword=" + s.ownerPassword), std::string::npos);
  // Nothing is left beside it.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 1);
  // Read again, it gives the same settings.
  kvr::app::InstallationSettings again;
  ASSERT_TRUE(kvr::app::loadInstallation(dir_, true, again, &error)) << error;
  EXPECT_EQ(again.ownerPassword, s.ownerPassword);
}

TEST_F(Installation, AnExistingSettingsFileIsKeptAsItIs) {
  const std::string text =
      "; kept\r\n[INSTALLATION]\r\nOwnerPassword=the-owners-own\r\nReferenceCounter=5\r\nPresenceLease=12\r\n";
  {
    std::ofstream out(dir_ / "installation.ini", std::ios::binary);
    out << text;
  }
  fs::permissions(dir_ / "installation.ini", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  kvr::app::InstallationSettings s;
  std::string error;
  ASSERT_TRUE(kvr::app::loadInstallation(dir_, true, s, &error)) << error;
  EXPECT_EQ(s.ownerPassword, "the-owners-own");
  EXPECT_EQ(s.referenceCounter, 5);
  EXPECT_EQ(s.presenceLease, 12);
  EXPECT_EQ(content(), text);
  EXPECT_EQ(fs::status(dir_ / "installation.ini").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

}  // namespace
