// The login's store: operators and their password hashes, sessions, rights and
// the presence of the programs of an installation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "kvr01.h"
#include "login/login.h"
#include "table/environment.h"
#include "tables/GDSEC01D.h"

namespace fs = std::filesystem;
using namespace kvr::login;

namespace {

class LoginStore : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kvrlogin-XXXXXX";
    dir_ = mkdtemp(tmpl);
    kvr::login::Setup s;
    s.folder = dir_;
    s.appName = "VELDRA KVR";
    s.leaseSeconds = 30;
    s.host = "station-a";
    std::string error;
    ASSERT_TRUE(open(s, &error)) << error;
  }
  void TearDown() override {
    closeTables();
    kvr::Environment::instance().reset();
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
  // Adds a presence entry as another program would, through its own handle
  // on the tables.
  void addPresence(const std::string& login, const std::string& host, long long pid, std::int64_t leaseUntil,
                   unsigned run = 0) {
    kvr::Context other(kvr::db::dictionary());
    auto& p = other.access<kvr::db::GDSEC01D>();
    ASSERT_EQ(p.tryOpen(), kvr::Level::Benign) << p.errorText();
    p.primeRecord();
    p.rec.APPNUMB = ++otherApp_;
    p.rec.LOGIN = login;
    p.rec.HOST = host;
    p.rec.PID = static_cast<std::int32_t>(pid);
    p.rec.RUNNUMB = run;
    p.rec.STARTED = static_cast<double>(std::time(nullptr));
    p.rec.LEASEUNTIL = static_cast<double>(leaseUntil);
    ASSERT_EQ(p.tryInsert(), kvr::Level::Benign) << p.errorText();
  }
  // Every byte of the general tables' database files (the write-ahead log
  // included).
  std::string generalBytes() {
    std::string bytes;
    for (const auto& e : fs::directory_iterator(dir_)) {
      if (e.path().filename().string().rfind("general.db", 0) != 0) continue;
      FILE* f = std::fopen(e.path().c_str(), "rb");
      if (!f) continue;
      char buf[4096];
      for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
      std::fclose(f);
    }
    return bytes;
  }
  unsigned otherApp_ = 1000;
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
  // The files hold no plain password either, only the hash.
  closeTables();
  std::string bytes = generalBytes();
  EXPECT_NE(bytes.find(hash), std::string::npos);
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
  addPresence("BEN", "station-b", 4242, t + 60, 9);         // another station, lease running
  addPresence("CARL", "station-c", 4343, t - 5, 10);        // another station, lease run out
  addPresence("DORA", "station-a", 999999999, t + 60, 11);  // this station, process gone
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
  {
    kvr::Context other(kvr::db::dictionary());
    auto& p = other.access<kvr::db::GDSEC01D>();
    ASSERT_EQ(p.tryOpen(), kvr::Level::Benign);
    p.set(kvr::db::GDSEC01D::APPNUMBK);
    while (p.next() == kvr::Level::Benign) ASSERT_EQ(p.tryDeleteRecord(), kvr::Level::Benign);
  }
  EXPECT_TRUE(loggedOn().empty());
  EXPECT_EQ(currentLogin(app), "ANNA");  // the session itself stays valid
  EXPECT_TRUE(allowed(app, "Main"));
  ASSERT_TRUE(renewLeases());
  auto list = loggedOn();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].appNumber, app);
  EXPECT_EQ(list[0].runNumber, 5u);
}

TEST_F(LoginStore, LoginsAreFoundInAnyCaseButNeverByACutText) {
  ASSERT_TRUE(addOperator(op("Anna.Bell_12", 3, true), "password1"));
  struct Case {
    std::string login;
    bool found;
  } cases[] = {
      {"Anna.Bell_12", true},   {"ANNA.BELL_12", true},   {"anna.bell_12", true},
      {"Anna.Bell_123", false},  // would be the same login cut to twelve characters
      {"Anna.Bell_1", false},   {"Anna.Bell_12 ", false}, {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(findOperator(c.login).has_value(), c.found) << "[" << c.login << "]";
    EXPECT_EQ(verifyPassword(c.login, "password1"), c.found) << "[" << c.login << "]";
  }
  EXPECT_EQ(findOperator("anna.bell_12")->login, "Anna.Bell_12");
  std::string error;
  EXPECT_FALSE(addOperator(op("ANNA.BELL_12", 1), "password2", &error));
  EXPECT_NE(error.find("in use already"), std::string::npos) << error;
}

TEST_F(LoginStore, ADeletedOperatorTakesHisRightsWithHim) {
  ASSERT_TRUE(addOperator(op("ANNA", 3, true), "password1"));
  ASSERT_TRUE(addOperator(op("BEN", 1), "password2"));
  ASSERT_TRUE(setRights("BEN", "Main", "0"));
  ASSERT_TRUE(setRights("BEN", "SelectHerdDataset", "10"));
  ASSERT_TRUE(setRights("ANNA", "Main", "0"));
  std::string error;
  ASSERT_TRUE(removeOperator("ben", &error)) << error;
  ASSERT_TRUE(addOperator(op("BEN", 1), "password3"));
  EXPECT_EQ(rightsOf("BEN", "Main"), std::string(kRightsLength, '1'));
  EXPECT_EQ(rightsOf("BEN", "SelectHerdDataset"), std::string(kRightsLength, '1'));
  EXPECT_EQ(rightsOf("ANNA", "Main")[0], '0');
}

TEST_F(LoginStore, ApplicationNumbersAreNeverGivenTwice) {
  ASSERT_TRUE(addOperator(op("ANNA", 3, true), "password1"));
  long first = login("ANNA", "password1");
  ASSERT_GT(first, 0);
  logout(first);  // the highest entry is gone
  long second = login("ANNA", "password1");
  EXPECT_GT(second, first);
  // Numbers that other programs took count too.
  addPresence("BEN", "station-b", 4242, std::time(nullptr) + 60);
  long third = login("ANNA", "password1");
  EXPECT_GT(third, static_cast<long>(otherApp_));
  // Opened again, the numbering goes on.
  closeTables();
  kvr::login::Setup s;
  s.folder = dir_;
  ASSERT_TRUE(open(s));
  EXPECT_GT(login("ANNA", "password1"), third);
}

TEST_F(LoginStore, StandardMessagesHaveTexts) {
  EXPECT_FALSE(messageText("AccessRestricted").empty());
  EXPECT_TRUE(messageText("NoSuchMessage").empty());
}

}  // namespace
