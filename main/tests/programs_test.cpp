// Two programs on one installation: both are on the network, their run
// numbers differ, and a program that is killed drops out of the list.
#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/inifile.h"
#include "login/login.h"
#include "main/tests/fixture.h"

namespace kvrtest {
namespace {

class ProgramsTest : public MainTest {
 protected:
  // Starts the program as another process logged in as `login`; returns its
  // run number once its frame is open (0 when it did not open).
  unsigned startOther(QProcess& p, const std::string& login, const std::string& password, const std::string& quit) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KVR_TEST_LOGIN", QString::fromStdString(login));
    env.insert("KVR_TEST_PASSWORD", QString::fromStdString(password));
    env.insert("KVR_TEST_QUIT_FILE", QString::fromStdString((root() / quit).string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(KVR_TEST_PROGRAM, QStringList{});
    if (!p.waitForStarted(30000)) return 0;
    std::string out;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (out.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      if (!p.waitForReadyRead(1000) && p.state() == QProcess::NotRunning) break;
      out += p.readAllStandardOutput().toStdString();
    }
    unsigned run = 0;
    long app = 0;
    if (std::sscanf(out.c_str(), "RUN %u APP %ld", &run, &app) != 2) return 0;
    return run;
  }
  static bool listed(const std::string& login) {
    for (const auto& p : kvr::login::loggedOn())
      if (p.login == login) return true;
    return false;
  }
};

TEST_F(ProgramsTest, TwoProgramsAreOnTheNetworkAndAKilledOneDropsOut) {
  firstStart();
  {
    auto p = startProgram(false);
    ASSERT_TRUE(kvr::login::addOperator({"BEN", "Ben", 1, false, true}, "ben-password"));
    p->stop();
  }
  // A short lease, so that a program on another machine would drop out soon.
  kvr::IniFile ini(program() / "installation.ini");
  ini.setInt("INSTALLATION", "PresenceLease", 3);
  ASSERT_TRUE(ini.save());

  QProcess anna, ben;
  unsigned runAnna = startOther(anna, "ANNA", "secret-pass", "quit-anna");
  unsigned runBen = startOther(ben, "BEN", "ben-password", "quit-ben");
  ASSERT_GT(runAnna, 0u) << anna.readAllStandardError().toStdString();
  ASSERT_GT(runBen, 0u) << ben.readAllStandardError().toStdString();
  EXPECT_NE(runAnna, runBen);

  // Who is on Network, as this process reads it.
  kvr::login::Setup s;
  s.folder = program();
  s.leaseSeconds = 3;
  ASSERT_TRUE(kvr::login::open(s));
  auto list = kvr::login::loggedOn();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].login, "ANNA");
  EXPECT_EQ(list[0].runNumber, runAnna);
  EXPECT_EQ(list[1].login, "BEN");
  EXPECT_EQ(list[1].runNumber, runBen);
  EXPECT_TRUE(kvr::login::runAlive(runAnna));

  // Killed: no logout, no clean-up; it drops out within its lease.
  anna.kill();
  ASSERT_TRUE(anna.waitForFinished(30000));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3 * 4);
  while (listed("ANNA") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(listed("ANNA"));
  EXPECT_TRUE(listed("BEN"));
  EXPECT_FALSE(kvr::login::runAlive(runAnna));

  // The other one ends normally.
  std::ofstream(root() / "quit-ben") << "quit";
  ASSERT_TRUE(ben.waitForFinished(60000));
  EXPECT_EQ(ben.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(ben.exitCode(), 0);
  EXPECT_FALSE(listed("BEN"));
  EXPECT_FALSE(fs::exists(
      program() / ("W" + std::string(6 - std::to_string(runBen).size(), '0') + std::to_string(runBen) + ".db")));
}

}  // namespace
}  // namespace kvrtest
