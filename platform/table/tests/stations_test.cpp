// Four programs reading and writing one data set at once: every write waits
// for its lock instead of being refused, and no change is lost.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "TANIMAL.h"
#include "TSINGLE.h"
#include "testenv.h"

using namespace kvr;
using namespace kvr::fixture;
using kvr::testing::TableTest;

namespace {

constexpr int kPrograms = 4;
constexpr int kRounds = 120;

struct Tally {
  int refused = 0;  // writes refused or messages shown
  int added = 0;    // housekeeping records added
  int counted = 0;  // increments of the shared counter that were written
  int changed = 0;  // read-change-writes that met another station's change
};

// One program: in each round it reads part of the animals (leaving the read
// unfinished), adds one, changes it, reads the single parameter record,
// counts it up and writes it back (reading it again when another station
// changed it first).
Tally station(int id, const std::vector<ShownMessage>& shown) {
  Tally t;
  Context ctx(kvr::fixture::dictionary());
  auto& a = ctx.access<TANIMAL>();
  auto& p = ctx.access<TSINGLE>();
  if (a.open() != Level::Benign || p.open() != Level::Benign) return Tally{1};
  for (int round = 0; round < kRounds; ++round) {
    a.rec.HRDNUMB = static_cast<std::uint16_t>((round + id) % kPrograms);
    a.setRange(TANIMAL::HRDIDENNUMBK, 1);
    for (int n = 0; n < 3 && a.next() == Level::Benign; ++n) {
    }
    a.set(TANIMAL::ANIMNUMBK);
    a.next();
    a.primeRecord();
    a.rec.ANIMNUMB = static_cast<std::uint32_t>(id * 10000 + round + 1);
    a.rec.HRDNUMB = static_cast<std::uint16_t>(round % kPrograms);
    a.rec.STRUCTIDNO = "F";
    a.rec.IDENNUMB = ("P" + std::to_string(id) + "-" + std::to_string(round)).c_str();
    if (a.insert() != Level::Benign) {
      ++t.refused;
      continue;
    }
    ++t.added;
    a.rec.NAME = "Seen";
    if (a.update() != Level::Benign) ++t.refused;
    for (;;) {
      if (p.firstOrDefault([](FileManager&) {}) != Level::Benign) {
        ++t.refused;
        break;
      }
      p.rec.INTERVAL = static_cast<std::uint16_t>(p.rec.INTERVAL + 1);
      if (p.tryUpdate() == Level::Benign) {
        ++t.counted;
        break;
      }
      if (p.errorCode() != errc::RecordChanged) {
        std::fprintf(stderr, "station %d: %s\n", id, p.errorText().c_str());
        ++t.refused;
        break;
      }
      ++t.changed;
    }
  }
  for (const auto& m : shown) std::fprintf(stderr, "station %d was shown: %s\n", id, m.text.c_str());
  t.refused += static_cast<int>(shown.size());
  return t;
}

}  // namespace

TEST_F(TableTest, FourProgramsReadAndWriteOneDataSetWithoutRefusals) {
  {
    auto ctx = context();
    ASSERT_EQ(ctx->access<TANIMAL>().open(), Level::Benign);
    auto& p = ctx->access<TSINGLE>();
    ASSERT_EQ(p.open(), Level::Benign);
    ASSERT_EQ(p.firstOrDefault([](FileManager&) {}), Level::Benign);
  }
  std::vector<std::pair<pid_t, int>> children;
  for (int id = 1; id <= kPrograms; ++id) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(out[0]);
      recorder->shown.clear();
      Tally t = station(id, recorder->shown);
      bool ok = write(out[1], &t, sizeof t) == static_cast<ssize_t>(sizeof t);
      _exit(ok ? 0 : 1);
    }
    close(out[1]);
    children.push_back({pid, out[0]});
  }
  Tally all;
  for (auto [pid, fd] : children) {
    Tally t;
    bool got = read(fd, &t, sizeof t) == static_cast<ssize_t>(sizeof t);
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(got && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(t.refused, 0) << "a program was refused (see its lines above)";
    all.added += t.added;
    all.counted += t.counted;
    all.changed += t.changed;
  }
  EXPECT_EQ(all.added, kPrograms * kRounds);
  EXPECT_EQ(all.counted, kPrograms * kRounds);
  auto ctx = context();
  auto& a = ctx->access<TANIMAL>();
  auto& p = ctx->access<TSINGLE>();
  ASSERT_EQ(a.open(), Level::Benign);
  ASSERT_EQ(p.open(), Level::Benign);
  EXPECT_EQ(a.records(), kPrograms * kRounds);
  ASSERT_EQ(p.firstOrDefault([](FileManager&) {}), Level::Benign);
  EXPECT_EQ(p.rec.INTERVAL, all.counted) << "no count was lost";
  EXPECT_EQ(p.records(), 1);
}
