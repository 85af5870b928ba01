// Four programs reading and writing one data set at once: every write waits
// for its lock instead of being refused, and no change is lost.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>

#include "TANIMAL.h"
#include "TSET.h"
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

// Runs `body(id)` for ids 1..kPrograms, each in a program (process) of its
// own with the messages it is shown recorded afresh; answers what each
// answered, or nothing when a program did not end well.
template <class T, class F>
std::vector<T> inPrograms(kvr::testing::Recorder& recorder, F body) {
  std::vector<std::pair<pid_t, int>> children;
  for (int id = 1; id <= kPrograms; ++id) {
    int out[2];
    if (pipe(out) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
      close(out[0]);
      recorder.shown.clear();
      T t = body(id);
      bool ok = write(out[1], &t, sizeof t) == static_cast<ssize_t>(sizeof t);
      _exit(ok ? 0 : 1);
    }
    close(out[1]);
    children.push_back({pid, out[0]});
  }
  std::vector<T> all;
  bool good = true;
  for (auto [pid, fd] : children) {
    T t;
    bool got = read(fd, &t, sizeof t) == static_cast<ssize_t>(sizeof t);
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    good = good && got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    all.push_back(t);
  }
  return good ? all : std::vector<T>();
}

// What one program of the numbering race did.
struct Numbered {
  int numbers[40] = {};  // the numbers it was given
  int added = 0;
  int written = 0;  // changes of the shared records that were written
  int refused = 0;  // changes refused with the table layer's message
  int unknown = 0;  // anything else: refusals without that message, failed reads
};

// Adds numbered records and changes the first two records, which every
// program changes, in turn; a change refused because another program changed
// the record first is read again and tried again.
Numbered numbering(int id, kvr::testing::Recorder& shown) {
  Numbered n;
  Context ctx(kvr::fixture::dictionary());
  auto& s = ctx.access<TSET>();
  if (s.open() != Level::Benign) return n.unknown = 1, n;
  for (int round = 0; round < 40; ++round) {
    s.primeRecord();
    s.rec.SETNAME = ("Program " + std::to_string(id)).c_str();
    if (s.insert() != Level::Benign) {
      ++n.unknown;
      continue;
    }
    n.numbers[n.added++] = s.rec.SETNUMB;
    for (;;) {
      s.primeRecord();
      s.rec.SETNUMB = static_cast<std::uint16_t>(1 + round % 2);
      if (s.fetch(TSET::SETNUMBK) != Level::Benign) {
        ++n.unknown;
        break;
      }
      s.rec.SETNAME = std::to_string(std::stoi(s.rec.SETNAME.str()) + 1).c_str();
      const std::size_t before = shown.shown.size();
      if (s.update() == Level::Benign) {
        ++n.written;
        break;
      }
      // Told, with the table layer's message, and tried again.
      if (s.errorCode() == errc::RecordChanged && shown.shown.size() == before + 1 && shown.shown.back().number == 7)
        ++n.refused;
      else
        ++n.unknown;
    }
  }
  return n;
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
  const auto tallies = inPrograms<Tally>(*recorder, [&](int id) { return station(id, recorder->shown); });
  ASSERT_EQ(tallies.size(), static_cast<std::size_t>(kPrograms));
  Tally all;
  for (const Tally& t : tallies) {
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

TEST_F(TableTest, FourProgramsNumberAndChangeTheSameRecordsWithoutLosingAnything) {
  {
    auto ctx = context();
    auto& s = ctx->access<TSET>();
    ASSERT_EQ(s.open(), Level::Benign);
    for (int i = 0; i < 2; ++i) {
      s.primeRecord();
      s.rec.SETNAME = "0";
      ASSERT_EQ(s.insert(), Level::Benign);
    }
  }
  const auto programs = inPrograms<Numbered>(*recorder, [&](int id) { return numbering(id, *recorder); });
  ASSERT_EQ(programs.size(), static_cast<std::size_t>(kPrograms));
  std::set<int> numbers;
  int added = 0, written = 0, refused = 0;
  for (const Numbered& n : programs) {
    EXPECT_EQ(n.unknown, 0) << "a refusal without the table layer's message";
    for (int i = 0; i < n.added; ++i) EXPECT_TRUE(numbers.insert(n.numbers[i]).second) << n.numbers[i] << " twice";
    added += n.added;
    written += n.written;
    refused += n.refused;
  }
  EXPECT_EQ(added, kPrograms * 40);
  EXPECT_EQ(*numbers.begin(), 3);
  EXPECT_EQ(*numbers.rbegin(), 2 + kPrograms * 40);
  // Every change that was written is in the shared records: none was lost.
  auto ctx = context();
  auto& s = ctx->access<TSET>();
  ASSERT_EQ(s.open(), Level::Benign);
  int total = 0;
  for (int number : {1, 2}) {
    s.rec.SETNUMB = static_cast<std::uint16_t>(number);
    ASSERT_EQ(s.fetch(TSET::SETNUMBK), Level::Benign);
    total += std::stoi(s.rec.SETNAME.str());
  }
  EXPECT_EQ(total, written);
  EXPECT_EQ(written, kPrograms * 40);
  std::printf("changes refused and tried again: %d\n", refused);
}
