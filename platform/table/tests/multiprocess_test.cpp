// Several programs on one data set: each child process here is a program
// with its own connection to the same database files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

#include "TANIMAL.h"
#include "TPEDIG.h"
#include "TSEMEN.h"
#include "TCALVING.h"
#include "TSET.h"
#include "TSINGLE.h"
#include "testenv.h"

using namespace kvr;
using namespace kvr::fixture;
using kvr::testing::TableTest;

namespace {

// Runs `body` in a child process; answers the child's pid.
template <class F>
pid_t spawn(F body) {
  pid_t pid = fork();
  if (pid == 0) {
    int code = body();
    _exit(code);
  }
  return pid;
}

int waitFor(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST_F(TableTest, TwoProgramsNeverTakeTheSameNewNumber) {
  { context()->access<TSET>().open(); }  // the table exists before the race
  std::vector<pid_t> children;
  for (int c = 0; c < 4; ++c)
    children.push_back(spawn([&] {
      Context ctx(kvr::fixture::dictionary());
      auto& s = ctx.access<TSET>();
      if (s.open() != Level::Benign) return 1;
      for (int i = 0; i < 25; ++i) {
        s.primeRecord();
        s.rec.SETNAME = "Set";
        if (s.insert() != Level::Benign) return 2;
      }
      return 0;
    }));
  for (pid_t p : children) EXPECT_EQ(waitFor(p), 0);
  auto ctx = context();
  auto& s = ctx->access<TSET>();
  ASSERT_EQ(s.open(), Level::Benign);
  std::set<int> numbers;
  s.set(TSET::SETNUMBK);
  while (s.next() == Level::Benign) numbers.insert(s.rec.SETNUMB);
  EXPECT_EQ(numbers.size(), 100u);
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), 100);
}

TEST_F(TableTest, AChangeByAnotherProgramIsNotOverwritten) {
  auto ctx = context();
  auto& a = ctx->access<TANIMAL>();
  ASSERT_EQ(a.open(), Level::Benign);
  a.primeRecord();
  a.rec.ANIMNUMB = 1;
  a.rec.STRUCTIDNO = "F";
  ASSERT_EQ(a.insert(), Level::Benign);
  pid_t child = spawn([] {
    Context other(kvr::fixture::dictionary());
    auto& b = other.access<TANIMAL>();
    if (b.open() != Level::Benign) return 1;
    b.rec.ANIMNUMB = 1;
    if (b.fetch(TANIMAL::ANIMNUMBK) != Level::Benign) return 2;
    b.rec.NAME = "Other";
    return b.update() == Level::Benign ? 0 : 3;
  });
  ASSERT_EQ(waitFor(child), 0);
  a.rec.NAME = "Mine";
  EXPECT_NE(a.update(), Level::Benign);
  EXPECT_EQ(recorder->lastNumber(), 7);
  a.rec.ANIMNUMB = 1;
  ASSERT_EQ(a.fetch(TANIMAL::ANIMNUMBK), Level::Benign);
  EXPECT_EQ(a.rec.NAME, "Other");
}

TEST_F(TableTest, AProgramKilledInARelationDeleteLeavesAllOrNothing) {
  constexpr int kChildren = 20000;
  for (int delayMs : {0, 5, 20, 60}) {
    SCOPED_TRACE(delayMs);
    {
      auto ctx = context();
      auto& a = ctx->access<TANIMAL>();
      auto& s = ctx->access<TSEMEN>();
      ASSERT_EQ(a.open(), Level::Benign);
      ASSERT_EQ(s.open(), Level::Benign);
      ASSERT_EQ(ctx->beginTransaction(), errc::None);
      a.primeRecord();
      a.rec.ANIMNUMB = 1;
      a.rec.STRUCTIDNO = "F";
      ASSERT_EQ(a.insert(), Level::Benign);
      for (int i = 0; i < kChildren; ++i) {
        s.primeRecord();
        s.rec.ANIMNUMB = 1;
        ASSERT_EQ(s.insert(), Level::Benign);
      }
      ASSERT_EQ(ctx->commit(), errc::None);
    }
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = spawn([&] {
      Context other(kvr::fixture::dictionary());
      auto& a = other.access<TANIMAL>();
      if (a.open() != Level::Benign) return 1;
      a.rec.ANIMNUMB = 1;
      if (a.fetch(TANIMAL::ANIMNUMBK) != Level::Benign) return 2;
      char c = 'r';
      if (write(ready[1], &c, 1) != 1) return 3;
      return other.relate(TANIMAL::def()).deleteRecord() == Level::Benign ? 0 : 4;
    });
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    kill(child, SIGKILL);
    waitFor(child);
    close(ready[0]);
    close(ready[1]);
    auto ctx = context();
    auto& a = ctx->access<TANIMAL>();
    auto& s = ctx->access<TSEMEN>();
    ASSERT_EQ(a.open(), Level::Benign);
    ASSERT_EQ(s.open(), Level::Benign);
    std::int64_t animals = a.records(), semen = s.records();
    EXPECT_TRUE((animals == 1 && semen == kChildren) || (animals == 0 && semen == 0))
        << animals << " animals and " << semen << " semen records";
    // Start the next round from nothing.
    if (animals == 1) {
      a.rec.ANIMNUMB = 1;
      ASSERT_EQ(a.fetch(TANIMAL::ANIMNUMBK), Level::Benign);
      ASSERT_EQ(ctx->relate(TANIMAL::def()).deleteRecord(), Level::Benign);
    }
  }
}

TEST_F(TableTest, NumbersTakenAsHighestPlusOneAreTakenInsideTheWrite) {
  { context()->access<TCALVING>().open(); }
  std::vector<pid_t> children;
  for (int c = 0; c < 4; ++c)
    children.push_back(spawn([&] {
      Context ctx(kvr::fixture::dictionary());
      auto& t = ctx.access<TCALVING>();
      if (t.open() != Level::Benign) return 1;
      for (int i = 0; i < 20; ++i) {
        t.primeRecord();
        t.rec.DAMNUMB = static_cast<std::uint32_t>(c + 1);
        if (t.insertNextNumber(TCALVING::CALVNUMBK) != Level::Benign) return 2;
      }
      return 0;
    }));
  for (pid_t p : children) EXPECT_EQ(waitFor(p), 0);
  auto ctx = context();
  auto& t = ctx->access<TCALVING>();
  ASSERT_EQ(t.open(), Level::Benign);
  std::set<std::uint32_t> numbers;
  t.set(TCALVING::CALVNUMBK);
  while (t.next() == Level::Benign) numbers.insert(t.rec.CALVNUMB);
  EXPECT_EQ(numbers.size(), 80u);
  EXPECT_EQ(*numbers.rbegin(), 80u);
}

TEST_F(TableTest, StationsStartingTogetherAddOneDefaultRecord) {
  { context()->access<TSINGLE>().open(); }
  std::vector<pid_t> children;
  for (int c = 0; c < 6; ++c)
    children.push_back(spawn([&] {
      Context ctx(kvr::fixture::dictionary());
      auto& t = ctx.access<TSINGLE>();
      if (t.open() != Level::Benign) {
        std::fprintf(stderr, "open: %s\n", t.errorText().c_str());
        return 1;
      }
      int r = t.firstOrDefault([](FileManager& fm) { static_cast<Access<TSINGLE>&>(fm).rec.INTERVAL = 7; });
      return r == Level::Benign && t.rec.INTERVAL == 7 ? 0 : 2;
    }));
  for (pid_t p : children) EXPECT_EQ(waitFor(p), 0);
  auto ctx = context();
  auto& t = ctx->access<TSINGLE>();
  ASSERT_EQ(t.open(), Level::Benign);
  EXPECT_EQ(t.records(), 1);
}

TEST_F(TableTest, WorkerThreadsEachWithTheirOwnContextWriteTogether) {
  { context()->access<TSET>().open(); }
  std::vector<std::thread> workers;
  std::atomic<int> failures{0};
  for (int w = 0; w < 4; ++w)
    workers.emplace_back([&] {
      Context ctx(kvr::fixture::dictionary());
      auto& s = ctx.access<TSET>();
      if (s.open() != Level::Benign) {
        ++failures;
        return;
      }
      for (int i = 0; i < 25; ++i) {
        s.primeRecord();
        s.rec.SETNAME = "Worker";
        if (s.insert() != Level::Benign) ++failures;
      }
    });
  for (auto& t : workers) t.join();
  EXPECT_EQ(failures, 0);
  auto ctx = context();
  auto& s = ctx->access<TSET>();
  ASSERT_EQ(s.open(), Level::Benign);
  EXPECT_EQ(s.records(), 100);
  s.rec.SETNUMB = 100;
  EXPECT_EQ(s.fetch(TSET::SETNUMBK), Level::Benign) << "numbers 1 to 100, each once";
}

TEST_F(TableTest, AParentDeletedWhileAnotherProgramAddsItsChildLeavesNoOrphan) {
  // Round r: one program deletes animal r while the other adds its pedigree
  // (whose look-up rule wants the animal), both let go at the same moment.
  constexpr int kRounds = 150;
  {
    auto ctx = context();
    auto& a = ctx->access<TANIMAL>();
    ASSERT_EQ(a.open(), Level::Benign);
    ASSERT_EQ(ctx->access<TPEDIG>().open(), Level::Benign);
    ASSERT_EQ(ctx->beginTransaction(), errc::None);
    for (int r = 1; r <= kRounds; ++r) {
      a.primeRecord();
      a.rec.ANIMNUMB = r;
      a.rec.STRUCTIDNO = "F";
      a.rec.IDENNUMB = std::to_string(r);
      ASSERT_EQ(a.insert(), Level::Benign) << a.errorText();
    }
    ASSERT_EQ(ctx->commit(), errc::None);
  }
  int go[2][2], done[2];
  for (auto& p : go) ASSERT_EQ(pipe(p), 0);
  ASSERT_EQ(pipe(done), 0);
  auto await = [](int fd) {
    char c;
    return read(fd, &c, 1) == 1;
  };
  auto tell = [](int fd) {
    char c = 'r';
    return write(fd, &c, 1) == 1;
  };
  pid_t deleter = spawn([&] {
    Context ctx(kvr::fixture::dictionary());
    auto& a = ctx.access<TANIMAL>();
    if (a.open() != Level::Benign) return 1;
    for (int r = 1; r <= kRounds; ++r) {
      a.rec.ANIMNUMB = r;
      bool found = a.tryFetch(TANIMAL::ANIMNUMBK) == Level::Benign;
      if (!await(go[0][0])) return 2;
      if (found) a.tryDeleteRecord();  // refused when the pedigree came first
      if (!tell(done[1])) return 3;
    }
    return 0;
  });
  pid_t adder = spawn([&] {
    Context ctx(kvr::fixture::dictionary());
    auto& p = ctx.access<TPEDIG>();
    if (p.open() != Level::Benign) return 1;
    for (int r = 1; r <= kRounds; ++r) {
      p.primeRecord();
      p.rec.ANIMNUMB = r;
      if (!await(go[1][0])) return 2;
      p.tryInsert();  // refused when the animal went first
      if (!tell(done[1])) return 3;
    }
    return 0;
  });
  for (int r = 1; r <= kRounds; ++r) {
    ASSERT_TRUE(tell(go[0][1]) && tell(go[1][1]));
    ASSERT_TRUE(await(done[0]) && await(done[0]));
  }
  EXPECT_EQ(waitFor(deleter), 0);
  EXPECT_EQ(waitFor(adder), 0);
  for (auto& p : go) close(p[0]), close(p[1]);
  close(done[0]);
  close(done[1]);

  auto ctx = context();
  auto& a = ctx->access<TANIMAL>();
  auto& p = ctx->access<TPEDIG>();
  ASSERT_EQ(a.open(), Level::Benign);
  ASSERT_EQ(p.open(), Level::Benign);
  int pedigrees = 0;
  p.set(TPEDIG::ANIMNUMBK);
  while (p.next() == Level::Benign) {
    ++pedigrees;
    a.rec.ANIMNUMB = p.rec.ANIMNUMB;
    EXPECT_EQ(a.tryFetch(TANIMAL::ANIMNUMBK), Level::Benign)
        << "pedigree of animal " << p.rec.ANIMNUMB << " has no animal";
  }
  // Every round ended one way or the other: the animal or its pedigree went.
  int animals = 0;
  a.set(TANIMAL::ANIMNUMBK);
  while (a.next() == Level::Benign) ++animals;
  EXPECT_EQ(animals, pedigrees);
}
