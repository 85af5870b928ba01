// The login's store: operators and their password hashes, sessions, rights and
// the presence of the programs of an installation.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "login/login.h"

namespace fs = std::filesystem;
using namespace kvr::login;

namespace {

class LoginStore : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kvrlogin-XXXXXX";
    dir_ = mkdtemp(tmpl);
    kvr::login::Setup s;
    s.database = dir_ / "login.db";
    s.appName = "VELDRA KVR";
    s.leaseSeconds = 30;
    s.host = "station-a";
    std::string error;
    ASSERT_TRUE(open(s, &error)) << error;
  }
  void TearDown() override {
    closeTables();
    fs::remove_all(dir_);
  }
  Operator op(const std::string& login, int level, bool privileged = false) {
    Operator o;
    o.login = login;
    o.name = "Operator " + login;
    o.level = level;
    o.privileged = privileged;
    return o;
  }
  // Adds a presence row as another program would.
  void addPresence(const std::string& login, const std::string& host, long long pid, std::int64_t leaseUntil,
                   unsigned run = 0) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "login.db").c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    std::string sql = "INSERT INTO presence(login, host, pid, run, started, lease_until) VALUES('" + login + "','" +
                      host + "'," + std::to_string(pid) + "," + std::to_string(run) + "," +
                      std::to_string(std::time(nullptr)) + "," + std::to_string(leaseUntil) + ")";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  fs::path dir_;
};

TEST_F(LoginStore, PasswordsAreStoredOnlyAsArgon2idHashes) {
  EXPECT_FALSE(hasOperators());
  std::string error;
  ASSERT_TRUE(addOperator(op("ANNA", 3, true), "correct horse", &error)) << error;
  EXPECT_TRUE(hasOperators());
  std::string hash = storedHash("anna");
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
  EXPECT_EQ(hash.find("correct horse"), std::string::npos);
  EXPECT_TRUE(verifyPassword("anna", "correct horse"));
  EXPECT_FALSE(verifyPassword("anna", "correct hors"));
  EXPECT_FALSE(verifyPassword("nobody", "correct horse"));
  // The file holds no plain password either.
  closeTables();
  FILE* f = std::fopen((dir_ / "login.db").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::string bytes;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
  std::fclose(f);
  EXPECT_EQ(bytes.find("correct horse"), std::string::npos);
}

TEST_F(LoginStore, BadOperatorsAreRefusedWithAReason) {
  ASSERT_TRUE(addOperator(op("ANNA", 3, true), "password1"));
  struct Case {
    Operator o;
    std::string password, reason;
  } cases[] = {
      {op("", 1), "password1", "empty"},
      {op("THIRTEENCHARS", 1), "password1", "longer than 12"},
      {op("BAD NAME", 1), "password1", "only letters"},
      {op("SHORT", 1), "pass", "at least 8"},
      {op("LEVEL0", 0), "password1", "between 1 and 3"},
      {op("LEVEL4", 4), "password1", "between 1 and 3"},
      {op("anna", 1), "password1", "in use already"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(addOperator(c.o, c.password, &error)) << c.o.login;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.o.login << ": " << error;
  }
  EXPECT_EQ(operators().size(), 1u);
}

TEST_F(LoginStore, TheLastAdministratorStays) {
  ASSERT_TRUE(addOperator(op("ANNA", 3, true), "password1"));
  ASSERT_TRUE(addOperator(op("BEN", 1), "password2"));
  std::string error;
  EXPECT_FALSE(removeOperator("ANNA", &error));
  EXPECT_NE(error.find("last active supervisor"), std::string::npos) << error;
  Operator demoted = op("ANNA", 2, true);
  EXPECT_FALSE(changeOperator(demoted, &error));
  Operator inactive = op("ANNA", 3, true);
  inactive.active = false;
  EXPECT_FALSE(changeOperator(inactive, &error));
  // With a second administrator the first may go.
  ASSERT_TRUE(changeOperator(op("BEN", 3, true), &error)) << error;
  EXPECT_TRUE(removeOperator("anna", &error)) << error;
  EXPECT_FALSE(findOperator("ANNA"));
}

TEST_F(LoginStore, LoginLogoutAndLogonAgain) {
  ASSERT_TRUE(addOperator(op("ANNA", 3, true), "password1"));
  ASSERT_TRUE(addOperator(op("BEN", 1), "password2"));
  Operator off = op("CARL", 1);
  off.active = false;
  ASSERT_TRUE(addOperator(off, "password3"));
  std::string error;
  EXPECT_EQ(login("BEN", "wrong-password", &error), 0);
  EXPECT_NE(error.find("not right"), std::string::npos);
  EXPECT_EQ(login("CARL", "password3", &error), 0);
  EXPECT_NE(error.find("inactive"), std::string::npos);
  long app = login("ben", "password2", &error);
  ASSERT_GT(app, 0) << error;
  EXPECT_EQ(currentLogin(app), "BEN");
  EXPECT_EQ(currentLevel(app), 1);
  EXPECT_FALSE(isPrivileged(app));
  // Ben cannot be deleted while logged on.
  EXPECT_FALSE(removeOperator("BEN", &error));
  EXPECT_FALSE(relogin(app, "ANNA", "bad-password", &error));
  EXPECT_EQ(currentLogin(app), "BEN");
  ASSERT_TRUE(relogin(app, "ANNA", "password1", &error)) << error;
  EXPECT_EQ(currentLogin(app), "ANNA");
  EXPECT_EQ(currentLevel(app), 3);
  EXPECT_TRUE(isPrivileged(app));
  ASSERT_EQ(loggedOn().size(), 1u);
  logout(app);
  EXPECT_TRUE(loggedOn().empty());
  EXPECT_EQ(currentLogin(app), "");
}

TEST_F(LoginStore, RightsDefaultToAllowedAndCanBeRestricted) {
  ASSERT_TRUE(addOperator(op("ANNA", 3, true), "password1"));
  ASSERT_TRUE(addOperator(op("BEN", 1), "password2"));
  long ben = login("BEN", "password2");
  long anna = login("ANNA", "password1");
  ASSERT_TRUE(ben && anna);
  EXPECT_EQ(userAllowed(ben, "Main").size(), kRightsLength);
  EXPECT_TRUE(allowed(ben, "Main"));
  ASSERT_TRUE(setRights("BEN", "Main", "10"));
  EXPECT_TRUE(allowed(ben, "Main", 1));
  EXPECT_FALSE(allowed(ben, "Main", 2));
  EXPECT_TRUE(allowed(ben, "Main", 3));
  ASSERT_TRUE(setRights("BEN", "SelectHerdDataset", "0"));
  EXPECT_FALSE(allowed(ben, "SelectHerdDataset"));
  // The administrator holds every right, whatever is stored for him.
  ASSERT_TRUE(setRights("ANNA", "SelectHerdDataset", "000"));
  EXPECT_TRUE(allowed(anna, "SelectHerdDataset"));
  EXPECT_EQ(rightsOf("ANNA", "SelectHerdDataset").substr(0, 4), "0001");
  // No session: nothing is allowed.
  EXPECT_FALSE(allowed(0, "Main"));
  EXPECT_FALSE(setRights("NOBODY", "Main", "1"));
}

TEST_F(LoginStore, AccessItemsAreReadWithoutTheTrailingBars) {
  registerAccessItems("Main", "Access|BrowseOpr" + std::string(248, '|'));
  EXPECT_EQ(accessItems("Main"), (std::vector<std::string>{"Access", "BrowseOpr"}));
  registerAccessItems("Main", "Access|BrowseOpr|Extra|");
  EXPECT_EQ(accessItems("Main").size(), 3u);
  EXPECT_TRUE(accessItems("Unknown").empty());
}

TEST_F(LoginStore, PresenceKeepsLiveProgramsAndDropsLapsedOnes) {
  ASSERT_TRUE(addOperator(op("ANNA", 3, true), "password1"));
  long app = login("ANNA", "password1");
  ASSERT_GT(app, 0);
  setRunNumber(app, 8);
  std::int64_t t = std::time(nullptr);
  addPresence("BEN", "station-b", 4242, t + 60, 9);        // another station, lease running
  addPresence("CARL", "station-c", 4343, t - 5, 10);       // another station, lease run out
  addPresence("DORA", "station-a", 999999999, t + 60, 11); // this station, process gone
  auto list = loggedOn();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].login, "ANNA");
  EXPECT_EQ(list[0].runNumber, 8u);
  EXPECT_EQ(list[0].name, "Operator ANNA");
  EXPECT_EQ(list[1].login, "BEN");
  EXPECT_TRUE(runAlive(8));
  EXPECT_TRUE(runAlive(9));
  EXPECT_FALSE(runAlive(10));
  EXPECT_FALSE(runAlive(11));
  EXPECT_FALSE(runAlive(0));
  EXPECT_TRUE(renewLeases());
  EXPECT_GE(loggedOn()[0].leaseUntil, t + 29);
}

TEST_F(LoginStore, ADroppedEntryComesBackWithTheNextRenewal) {
  ASSERT_TRUE(addOperator(op("ANNA", 3, true), "password1"));
  long app = login("ANNA", "password1");
  setRunNumber(app, 5);
  // Another program removed the entry (its lease had run out while this
  // program was suspended).
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ / "login.db").c_str(), &db), SQLITE_OK);
  sqlite3_busy_timeout(db, 5000);
  ASSERT_EQ(sqlite3_exec(db, "DELETE FROM presence", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  EXPECT_TRUE(loggedOn().empty());
  EXPECT_EQ(currentLogin(app), "ANNA");  // the session itself stays valid
  EXPECT_TRUE(allowed(app, "Main"));
  ASSERT_TRUE(renewLeases());
  auto list = loggedOn();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].appNumber, app);
  EXPECT_EQ(list[0].runNumber, 5u);
}

TEST_F(LoginStore, StandardMessagesHaveTexts) {
  EXPECT_FALSE(messageText("AccessRestricted").empty());
  EXPECT_TRUE(messageText("NoSuchMessage").empty());
}

}  // namespace
