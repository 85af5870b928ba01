#pragma once
// A small history data set over the common test installation: a lactating
// cow that is not a milk-recording participant (1), a lactating participant
// (2), a cancelled heifer (3) and a dam (9); the cancellation, termination,
// culling, mortality and registration codes the history forms use.

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "animals/history/cancellation.h"
#include "animals/master/tests/form_sqlfault.h"
#include "common/tests/fixture.h"
#include "kvr01.h"
#include "table/environment.h"
#include "table/range.h"
#include "tables/ADHIS01A.h"
#include "tables/ADHIS01B.h"
#include "tables/ADPRD02A.h"
#include "tables/ADPRD03A.h"
#include "tables/ADPRD04A.h"
#include "tables/ADREP01A.h"

namespace kvr::animals::history::testing {

namespace db = kvr::db;
using kvr::Date;
using kvr::Dec;
using kvr::inOrder;
using kvr::Level;
using kvr::range;

// Internal numbers of the fixture's system codes.
enum : std::uint16_t {
  kFemale = 101,
  kMale = 102,
  kInHerd = 110,
  kInHerd1 = 111,
  kTestStation = 112,
  kDied = 121,
  kSold = 122,
  kCulled = 123,
  kStolen = 124,
  kOut15 = 125,
  kBought = 130,
  kNotApplicable = 139,
  kOtherOut = 140,
  kShortLactation = 2,       // LTRC 002, the default under 240 days
  kMidLactation = 11,        // LTRC 011, 240 to 270 days
  kHerdDefault = 12,         // LTRC 012, the herd/breed default
  kLtrSold = 203,            // LTRC 003
  kLtrDied = 204,            // LTRC 004
  kLtrDied40 = 240,          // LTRC 040
  kLtrCulled = 260,          // LTRC 060
  kLtrStolen = 245,          // LTRC 045
  kCull15 = 315,             // CULC 015
  kCull16 = 316,             // CULC 016
  kMortDisease = 401,        // MOCC DIS
  kMortUnknown = 402,        // MOCC UNK
  kRegistered = 502,         // REGC 002
  kCommercial = 504,         // REGC 004
  kCommercialSection = 591,  // HBSC 01 091
  kProgenyDiscarded = 603    // REQC 003
};

class HistoryTest : public kvr::common::testing::CommonTest {
 protected:
  const Date calved = day(2024, 1, 10);

  void SetUp() override {
    CommonTest::SetUp();
    kvr::testing::ensureQtApp();
    breed("000");
    breed("01");
    herd(1);
    herdBreed(1, 1, "01", [](auto& r) { r.TERMCODE = kHerdDefault; });
    systemCode(kFemale, "GENC", "000", "001", "Female");
    systemCode(kMale, "GENC", "000", "002", "Male");
    const std::pair<std::uint16_t, const char*> canc[] = {
        {kInHerd, "000"}, {kInHerd1, "001"},       {kTestStation, "002"}, {kDied, "011"},
        {kSold, "012"},   {kCulled, "013"},        {kStolen, "014"},      {kOut15, "015"},
        {kBought, "020"}, {kNotApplicable, "999"}, {kOtherOut, "030"}};
    for (auto [n, c] : canc) systemCode(n, "CANC", "000", c, "Cancellation");
    const std::pair<std::uint16_t, const char*> ltrc[] = {
        {kShortLactation, "002"}, {kMidLactation, "011"}, {kHerdDefault, "012"}, {kLtrSold, "003"},
        {kLtrDied, "004"},        {kLtrDied40, "040"},    {kLtrCulled, "060"},   {kLtrStolen, "045"}};
    for (auto [n, c] : ltrc) systemCode(n, "LTRC", "000", c, "Termination");
    systemCode(kCull15, "CULC", "000", "015", "Infertile");
    systemCode(kCull16, "CULC", "000", "016", "Cystic");
    systemCode(kMortDisease, "MOCC", "000", "DIS", "Disease");
    systemCode(kMortUnknown, "MOCC", "000", "UNK", "Unknown");
    systemCode(kRegistered, "REGC", "000", "002", "Registered");
    systemCode(kCommercial, "REGC", "000", "004", "Commercial");
    systemCode(kCommercialSection, "HBSC", "01", "091", "Commercial section");
    systemCode(kProgenyDiscarded, "REQC", "000", "003", "Recorded birth, progeny discarded");

    lactatingCow(1, 0);
    lactatingCow(2, 1);
    animal(3, [&](db::ADATA01A::Record& r) {
      r.BRDCODE = "01";
      r.GENDER = kFemale;
      r.INHRDSTATUS = kSold;
      r.BRTDATE = day(2022, 1, 1);
      r.OUTDATE = day(2023, 6, 1);
      r.REGSTATUS = kRegistered;
    });
    animal(9, [&](db::ADATA01A::Record& r) {
      r.BRDCODE = "01";
      r.GENDER = kFemale;
      r.INHRDSTATUS = kInHerd;
    });
    put<db::ADREP01A>([&](db::ADREP01A::Record& r) {
      r.BNOTNUMB = 1;
      r.ANIMNUMB = 9;
      r.CALFDATE = day(2019, 3, 1);
      r.PROGNUMB = 1;
      r.STRUCTIDNO = "F";
      r.PROGTRPTYPE = 0;
      r.DAMTRPTYPE = 0;
      r.BNOTTYPE = "P";
      r.BNOTFLAG = "U";
    });
  }

  void lactatingCow(std::uint32_t n, std::uint8_t participant) {
    animal(n, [&](db::ADATA01A::Record& r) {
      r.BRDCODE = "01";
      r.GENDER = kFemale;
      r.INHRDSTATUS = kInHerd;
      r.BRTDATE = day(2019, 3, 1);
      r.LACTNUMB = 2;
      r.LASTCALFDATE = calved;
      r.LACTSTATUS = 1;
      r.OMRSTATUS = participant;
      r.REGSTATUS = kRegistered;
      r.PREGSTATUS = 1;
      r.EXPCALFDATE = day(2024, 10, 1);
      r.PROJDRYDATE = day(2024, 8, 1);
      r.PRODNUMB = 3;
      r.PGDATE = day(2024, 1, 10);
      r.MLKNUMB = "M" + std::to_string(n);
      r.TRPNUMB = "T" + std::to_string(n);
    });
    put<db::ADPRD02A>([&](db::ADPRD02A::Record& r) {
      r.ANIMNUMB = n;
      r.CALFDATE = calved;
      r.LACTNUMB = 2;
    });
    for (int d = 1; d <= 4; ++d)
      for (int m = 1; m <= 2; ++m)
        put<db::ADPRD03A>([&](db::ADPRD03A::Record& r) {
          r.ANIMNUMB = n;
          r.CALFDATE = calved;
          r.MEASDATE = calved + d;
          r.MEASTIME = m == 1 ? kvr::timeFromHms(6, 0) : kvr::timeFromHms(16, 0);
          r.MILKING = static_cast<std::uint16_t>(m);
          r.MILKYIELD.set(*Dec::parse("12.5"));
        });
    put<db::ADPRD04A>([&](db::ADPRD04A::Record& r) {
      r.ANIMNUMB = n;
      r.CALFDATE = calved;
      r.MEASDATE = calved + 30;
      r.OLRESULTS = "O";
    });
  }

  db::ADATA01A::Record animalRecord(std::uint32_t n, std::string* memo = nullptr) {
    return stored<db::ADATA01A>(
        db::ADATA01A::ANIMNUMBK, [&](auto& r) { r.ANIMNUMB = n; }, memo);
  }
  db::ADHIS01A::Record historyRecord(std::uint32_t n) {
    return stored<db::ADHIS01A>(db::ADHIS01A::HISNUMBK, [&](auto& r) { r.HISNUMB = n; });
  }
  db::ADPRD02A::Record lactation(std::uint32_t n) {
    return stored<db::ADPRD02A>(db::ADPRD02A::ANIMNUMBCALFDATEK, [&](auto& r) {
      r.ANIMNUMB = n;
      r.CALFDATE = calved;
    });
  }
  std::int64_t reasonsOf(std::uint32_t transaction) {
    auto& fm = ctx->access<db::ADHIS01B>();
    fm.open();
    std::int64_t n = 0;
    for (auto& r : range(fm, db::ADHIS01B::HISNUMBK, transaction)) {
      (void)r;
      ++n;
    }
    fm.close();
    return n;
  }
  // A stored transaction of the animal.
  void transaction(std::uint32_t n, std::uint32_t animal, std::uint16_t code, Date date) {
    put<db::ADHIS01A>([&](db::ADHIS01A::Record& r) {
      r.HISNUMB = n;
      r.ANIMNUMB = animal;
      r.CANCODE = code;
      r.TRNDATE = date;
      r.CNOTTYPE = "N";
      r.CNOTFLAG = "A";
    });
  }
  void reason(std::uint32_t transaction, std::uint16_t code, std::uint16_t user = 0) {
    put<db::ADHIS01B>([&](db::ADHIS01B::Record& r) {
      r.HISNUMB = transaction;
      r.CULLREASON = code;
      r.MORTREASON = user;
    });
  }

  // The herd database's rows of the tables a completion writes, as text.
  std::string herdRows() {
    const std::string path = kvr::Environment::instance().dataFolder() + "/herd.db";
    sqlite3* d = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &d), SQLITE_OK);
    std::string out;
    for (const char* t : {"ADATA01A", "ADHIS01A", "ADHIS01B", "ADPRD02A", "ADPRD03A", "ADPRD04A", "ADREP01A"}) {
      const std::string sql = std::string("SELECT * FROM \"") + t + "\" ORDER BY 1, 2, 3";
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(d, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        out += std::string(t) + ": none\n";
        continue;
      }
      while (sqlite3_step(st) == SQLITE_ROW) {
        out += t;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
          const auto* v = sqlite3_column_blob(st, c);
          out += "|" + (v ? std::string(static_cast<const char*>(v), sqlite3_column_bytes(st, c)) : std::string());
        }
        out += "\n";
      }
      sqlite3_finalize(st);
    }
    sqlite3_close(d);
    return out;
  }

  // Makes every write of the kind ("INSERT", "UPDATE", "DELETE") to the
  // table fail in the database itself, as a full disk would.
  void failWrites(const std::string& table, const std::string& what) {
    kvr::animals::master::testing::failWrites(kvr::Environment::instance().dataFolder(), table, what);
  }

  // A completion of a new transaction of the animal with the code.
  Completion leaving(std::uint32_t animal, std::uint16_t code, Date date, std::uint16_t termination = 0) {
    Completion c;
    c.insert = true;
    c.record.HISNUMB = addTransaction(*ctx, animal);
    c.record.ANIMNUMB = animal;
    c.record.CANCODE = code;
    c.record.TRNDATE = date;
    c.record.CNOTTYPE = "P";
    c.record.CNOTFLAG = "U";
    c.remarks = "Left the herd";
    c.terminationReason = termination;
    c.lactationDays = static_cast<std::uint16_t>(date - calved);
    return c;
  }
};

// Runs `body` in a child process (a program of its own); answers its pid.
template <class F>
pid_t spawn(F body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  return pid;
}
inline int waitFor(pid_t pid, bool* killed = nullptr) {
  int status = 0;
  waitpid(pid, &status, 0);
  if (killed) *killed = WIFSIGNALED(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kvr::animals::history::testing
