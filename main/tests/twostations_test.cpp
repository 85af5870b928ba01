// Two programs on one installation, started and ended in every order: each
// ends without a halt and takes its run registration and its presence with
// it, whatever the other one does meanwhile.
#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <fstream>

#include "kvr01.h"
#include "login/login.h"
#include "main/tests/fixture.h"
#include "tables/GDATA00B.h"

namespace kvrtest {
namespace {

class TwoStationsTest : public MainTest {
 protected:
  struct Station {
    std::string login, password;
    std::unique_ptr<QProcess> process{};
    unsigned run = 0;
    std::string quit{};
  };

  // Starts the program as another process; its run number once its frame
  // is open (0 when it did not open).
  void start(Station& s, const std::string& quit) {
    s.quit = quit;
    s.process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KVR_TEST_LOGIN", QString::fromStdString(s.login));
    env.insert("KVR_TEST_PASSWORD", QString::fromStdString(s.password));
    env.insert("KVR_TEST_QUIT_FILE", QString::fromStdString((root() / quit).string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    s.process->setProcessEnvironment(env);
    s.process->setProcessChannelMode(QProcess::SeparateChannels);
    s.process->start(KVR_TEST_PROGRAM, QStringList{});
    ASSERT_TRUE(s.process->waitForStarted(30000));
    std::string out;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (out.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      if (!s.process->waitForReadyRead(1000) && s.process->state() == QProcess::NotRunning) break;
      out += s.process->readAllStandardOutput().toStdString();
    }
    long app = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "RUN %u APP %ld", &s.run, &app), 2)
        << s.login << ": " << s.process->readAllStandardError().toStdString();
  }

  // Asks the program to end (as File > Exit does) and waits for it.
  void stop(Station& s) {
    std::ofstream(root() / s.quit) << "quit";
    ASSERT_TRUE(s.process->waitForFinished(60000));
    std::string err = s.process->readAllStandardError().toStdString();
    EXPECT_EQ(s.process->exitStatus(), QProcess::NormalExit) << s.login << ": " << err;
    EXPECT_EQ(s.process->exitCode(), 0) << s.login << " halted: " << err;
    EXPECT_EQ(err.find("database is locked"), std::string::npos) << s.login << ": " << err;
  }
};

TEST_F(TwoStationsTest, TwoProgramsStartAndEndInEveryOrderAndLeaveNothingBehind) {
  firstStart();
  {
    auto p = startProgram(false);
    ASSERT_TRUE(kvr::login::addOperator({"BEN", "Ben", 1, false, true}, "ben-password"));
    p->stop();
  }
  // A: the program started first; the letters say which starts (upper case)
  // and which ends (lower case), in turn.
  for (std::string order : {"ABab", "ABba", "AaBb"}) {
    SCOPED_TRACE(order);
    Station a{"ANNA", "secret-pass"}, b{"BEN", "ben-password"};
    int round = 0;
    for (char step : order) {
      Station& s = step == 'A' || step == 'a' ? a : b;
      if (step == 'A' || step == 'B') {
        start(s, "quit-" + order + "-" + std::to_string(++round));
        if (HasFatalFailure()) return;
      } else {
        stop(s);
      }
    }
    // Nothing of either run is left: no presence, no run registration, no
    // work database.
    auto p = startProgram(false);
    EXPECT_TRUE(kvr::login::loggedOn().empty());
    auto ctx = kvr::db::newContext("test");
    auto& log = ctx->access<kvr::db::GDATA00B>();
    ASSERT_EQ(log.open(), kvr::Level::Benign);
    EXPECT_EQ(log.records(), 0);
    log.close();
    ctx.reset();
    p->stop();
    for (unsigned run : {a.run, b.run}) {
      std::string six = std::to_string(run);
      EXPECT_FALSE(fs::exists(program() / ("W" + std::string(6 - six.size(), '0') + six + ".db"))) << run;
    }
  }
}

}  // namespace
}  // namespace kvrtest
