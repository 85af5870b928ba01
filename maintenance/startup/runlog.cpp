#include "maintenance/startup/runlog.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "common/errorhandler.h"
#include "common/transaction.h"
#include "core/datetime.h"
#include "login/login.h"
#include "table/environment.h"
#include "table/range.h"
#include "tables/GDATA00B.h"

namespace kvr::app {

namespace fs = std::filesystem;
using kvr::common::GLOBALERRORHANDLER;
using kvr::db::GDATA00B;

namespace {

std::string sixDigits(std::uint32_t n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06u", n);
  return buf;
}

void setNames(GDATA00B::Record& rec, const RunRegistration& r) {
  kvr::String<15>* f[15] = {&rec.WF1NAME,  &rec.WF2NAME,  &rec.WF3NAME,  &rec.WF4NAME,  &rec.WF5NAME,
                            &rec.WF6NAME,  &rec.WF7NAME,  &rec.WF8NAME,  &rec.WF9NAME,  &rec.WF10NAME,
                            &rec.WF11NAME, &rec.WF12NAME, &rec.WF13NAME, &rec.WF14NAME, &rec.WF15NAME};
  for (int i = 0; i < 15; ++i) *f[i] = r.names[static_cast<std::size_t>(i)];
}

bool anyFile(const std::string& db) {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"})
    if (fs::exists(db + suffix, ec)) return true;
  return false;
}

void removeFiles(const std::string& db) {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(db + suffix, ec);
}

}  // namespace

RunRegistration runNames(std::uint32_t number, const std::string& programFolder) {
  RunRegistration r;
  r.number = number;
  std::string six = sixDigits(number);
  for (int i = 0; i < 15; ++i) {
    char two[4];
    std::snprintf(two, sizeof two, "%02d", i + 1);
    r.names[static_cast<std::size_t>(i)] = "W" + six + two;
  }
  r.workDatabase = (fs::path(programFolder) / ("W" + six + ".db")).string();
  return r;
}

RunRegistration registerRun(Context& ctx, const std::string& login, const std::string& programFolder) {
  auto& log = ctx.access<GDATA00B>();
  kvr::common::WriteTransaction tx(ctx, "Main", "GDATA00B");
  tx.begin(24);
  std::uint32_t number = 1;
  log.clearBuffer();
  log.set(GDATA00B::WFNUMBK);
  if (log.previous() == Level::Benign) number = log.rec.WFNUMB + 1;
  if (number > kMaxRunNumber) {
    tx.rollback();
    GLOBALERRORHANDLER(ctx, "Main", 25, 1, -999, "GDATA00B", "Work File Log Number Exceed 999,999",
                       "Clear the User Log file GDATA00B.TPS... Before the Program can continue !!!");
  }
  RunRegistration run = runNames(number, programFolder);
  log.primeRecord();
  log.rec.WFNUMB = number;
  setNames(log.rec, run);
  log.rec.WFUSER = login;
  log.rec.LOGDATE = kvr::today();
  log.rec.LOGTIME = kvr::clockNow();
  if (log.tryInsert() != Level::Benign) {
    int code = log.errorCode() ? log.errorCode() : -999;
    std::string text = log.errorText();
    tx.rollback();
    GLOBALERRORHANDLER(ctx, "Main", 26, 1, code, log.displayName(), text, "Unable to Add Work File Log record");
  }
  tx.commit(26, "Unable to Add Work File Log record");
  auto& env = Environment::instance();
  for (int i = 0; i < 15; ++i)
    env.setFileName(Placement::Work, i + 1,
                    (fs::path(programFolder) / run.names[static_cast<std::size_t>(i)]).string());
  // A database left under this number by an earlier run goes first.
  if (anyFile(run.workDatabase)) removeFiles(run.workDatabase);
  env.setWorkDatabase(run.workDatabase);
  return run;
}

int cleanStaleRuns(Context& ctx, const std::string& programFolder, std::uint32_t ownRun, int graceSeconds) {
  auto& log = ctx.access<GDATA00B>();
  struct Entry {
    std::uint32_t number;
    Date date;
    Time time;
  };
  std::vector<Entry> entries;
  log.clearBuffer();
  for (const auto& r : kvr::inOrder(log, GDATA00B::WFNUMBK)) entries.push_back({r.WFNUMB, r.LOGDATE, r.LOGTIME});
  Date today = kvr::today();
  Time now = kvr::clockNow();
  int removed = 0;
  for (const auto& e : entries) {
    if (e.number == ownRun) continue;
    if (kvr::hundredthsBetween(e.date, e.time, today, now) < static_cast<std::int64_t>(graceSeconds) * 100) continue;
    if (kvr::login::runAlive(e.number)) continue;
    log.clearBuffer();
    log.rec.WFNUMB = e.number;
    if (log.tryFetch(GDATA00B::WFNUMBK) != Level::Benign) continue;
    if (log.tryDeleteRecord() != Level::Benign) continue;
    removeFiles(runNames(e.number, programFolder).workDatabase);
    ++removed;
  }
  return removed;
}

void removeRunRegistration(Context& ctx, std::uint32_t number) {
  if (number == 0) return;
  auto& log = ctx.access<GDATA00B>();
  if (!log.isOpen()) return;
  // Another station may hold the log a while or have touched the record
  // (its clean-up): read it again and try once more before telling.
  for (int attempt = 0;; ++attempt) {
    log.clearBuffer();
    log.rec.WFNUMB = number;
    if (log.tryFetch(GDATA00B::WFNUMBK) != Level::Benign || log.rec.WFNUMB != number) return;
    if (log.tryDeleteRecord() == Level::Benign) return;
    bool again = log.errorCode() == errc::Locked || log.errorCode() == errc::RecordChanged;
    if (!again || attempt == 2) break;
  }
  GLOBALERRORHANDLER(ctx, "Main", 23, 1, log.errorCode() ? log.errorCode() : -999, log.displayName(), log.errorText(),
                     "Unable to remove Work File Log record");
}

void removeRunWorkTables(const RunRegistration& run) {
  if (run.number == 0 || run.workDatabase.empty()) return;
  removeFiles(run.workDatabase);
}

}  // namespace kvr::app
