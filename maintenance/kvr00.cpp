// The table upgrade (kvr00): after the shared start-up of the maintenance
// programs, every database file of the installation that holds registered
// tables (the general and owner tables of the program folder, the reference
// tables where the switch places them, the herd tables of the data folder) is
// brought to the register of this build, one file after the other, each in
// one exclusive transaction. A table is rebuilt only while no program other
// than the one that started kvr00 is logged on.
//
// What each file got is told on the standard output ("created", "rebuilt",
// "recorded", then the file and the table). The exit status is 0 only when
// every file then matches the register; otherwise it is 1 and the standard
// error names each file, table and reason. A start-up that cannot go on ends
// with 2.
#include <unistd.h>

#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

#include "core/errors.h"
#include "kvr01.h"
#include "login/login.h"
#include "maintenance/startup/programstart.h"
#include "register.h"
#include "table/environment.h"
#include "ui/messagebox.h"

namespace {

// Whether a program other than kvr00's caller (its parent process on this
// machine) is logged on; *why names it.
bool othersLoggedOn(const kvr::maintenance::Started& started, std::string* why) {
  kvr::login::Setup ls;
  ls.folder = started.programFolder;
  ls.appName = "VELDRA KVR00";
  ls.leaseSeconds = started.settings.presenceLease;
  std::string problem;
  if (!kvr::login::open(ls, &problem)) {
    *why = "who is logged on cannot be read: " + problem;
    return true;
  }
  const std::string host = kvr::login::setup().host;
  const auto caller = static_cast<std::int64_t>(::getppid());
  bool others = false;
  for (const kvr::login::Presence& p : kvr::login::loggedOn()) {
    if (p.pid == caller && (host.empty() || p.host == host)) continue;
    others = true;
    *why = "a table must be rebuilt while another program is logged on (" + p.login + " on " + p.host + ")";
    break;
  }
  // The login's tables lie in a file this program may have to upgrade.
  kvr::login::closeTables();
  return others;
}

void tell(const char* what, const std::string& path, const std::vector<std::string>& tables) {
  for (const auto& t : tables) std::printf("%s %s %s\n", what, path.c_str(), t.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (kvr::maintenance::interactive()) kvr::ui::installMessageBoxPresenter();
  kvr::db::kvr01Init(&kvr::globalErrors(), nullptr);
  const std::vector<std::string> args(argv + 1, argv + argc);
  kvr::maintenance::Started started;
  std::string stop;
  if (!kvr::maintenance::startUp("kvr00", args, started, &stop)) return kvr::maintenance::stopProgram("kvr00", stop);

  // Asked once, at the first table that must be rebuilt.
  int allowed = -1;
  std::string notAllowed;
  auto mayRebuild = [&](std::string* why) {
    if (allowed < 0) allowed = othersLoggedOn(started, &notAllowed) ? 0 : 1;
    if (!allowed) *why = notAllowed;
    return allowed == 1;
  };

  const auto& env = kvr::Environment::instance();
  int failures = 0;
  auto failed = [&](const std::string& path, const std::string& table, const std::string& reason) {
    ++failures;
    std::fprintf(stderr, "kvr00: %s%s%s: %s\n", path.c_str(), table.empty() ? "" : ", ", table.c_str(), reason.c_str());
  };
  for (const kvr::db::RegisteredFile& f : kvr::db::registeredFiles()) {
    const std::string path = env.databasePath(f.placement, f.owner);
    const auto tables = kvr::db::registeredTables(f.placement, f.owner);
    kvr::upgrade::FileUpgrade u = kvr::upgrade::upgradeFile(path, tables, mayRebuild);
    if (!u.ok) {
      for (const auto& r : u.refusals) failed(path, r.table, r.reason);
      continue;
    }
    tell("created", path, u.created);
    tell("rebuilt", path, u.rebuilt);
    tell("recorded", path, u.recorded);
    // The work is judged by the file itself, not by what the upgrade said.
    const kvr::upgrade::FileCheck c = kvr::upgrade::checkFile(path, tables);
    if (!c.readable) failed(path, {}, c.problem);
    for (const auto& d : c.refusals) failed(path, d.table, d.reason);
    for (const auto& d : c.differences) failed(path, d.table, "still differs from this program's layout: " + d.reason);
  }
  std::fflush(stdout);
  std::fflush(stderr);
  return failures == 0 ? 0 : 1;
}
