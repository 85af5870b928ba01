// The program's frame with a scripted login, for the tests that start
// programs as separate processes. The login name and password come from
// KVR_TEST_LOGIN and KVR_TEST_PASSWORD; once the frame is open the program
// writes "RUN <run number> APP <application number>" to its standard output;
// it closes its frame when the file KVR_TEST_QUIT_FILE appears.
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "login/dialogs.h"
#include "main/frame.h"
#include "main/program.h"

namespace {

class EnvLogin : public kvr::login::Prompter {
 public:
  bool firstSupervisor(kvr::login::NewSupervisor&, const std::string&) override { return false; }
  bool credentials(const std::string&, std::string& login, std::string& password, const std::string&) override {
    if (used_) return false;
    used_ = true;
    const char* l = std::getenv("KVR_TEST_LOGIN");
    const char* p = std::getenv("KVR_TEST_PASSWORD");
    if (!l || !p) return false;
    login = l;
    password = p;
    return true;
  }
  bool passwordChange(std::string&, std::string&, const std::string&) override { return false; }

 private:
  bool used_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  kvr::app::ProgramOptions o;
  o.prompter = std::make_shared<EnvLogin>();
  o.messageBoxes = false;
  o.frameOpened = [](kvr::app::MainFrame& f) {
    std::printf("RUN %u APP %ld\n", f.runNumber(), f.appNumber());
    std::fflush(stdout);
    const char* quit = std::getenv("KVR_TEST_QUIT_FILE");
    auto* t = new QTimer(&f);
    QObject::connect(t, &QTimer::timeout, &f, [&f, file = std::string(quit ? quit : "")] {
      std::error_code ec;
      if (!file.empty() && std::filesystem::exists(file, ec)) f.close();
    });
    t->start(100);
  };
  return kvr::app::programMain(o);
}
