// A transaction over two placements (a herd table and a general table)
// commits both or neither: a writer that dies at any of its disk writes
// leaves the two database files agreeing and sound.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TANIMAL.h"
#include "TSET.h"
#include "table/sqlite/testing.h"
#include "testenv.h"

using namespace kvr;
using namespace kvr::fixture;
using kvr::testing::TableTest;

namespace {

// In a child process: adds animal n to the herd and register entry n to the
// general tables in one transaction, ending itself just before its
// `dieAt`-th disk write. Answers the child's exit code.
int writeBothIn(int n, int dieAt) {
  pid_t pid = fork();
  if (pid == 0) {
    kvr::sqlitetesting::endProcessAtWrite(dieAt);
    Context ctx(kvr::fixture::dictionary());
    auto& a = ctx.access<TANIMAL>();
    auto& s = ctx.access<TSET>();
    if (a.open() != Level::Benign || s.open() != Level::Benign) _exit(1);
    if (ctx.beginTransaction(10) != errc::None) _exit(2);
    a.primeRecord();
    a.rec.ANIMNUMB = n;
    a.rec.STRUCTIDNO = "F";
    a.rec.IDENNUMB = std::to_string(n);
    s.primeRecord();
    s.rec.SETNUMB = n;
    s.rec.SETNAME = "With it";
    if (a.insert() != Level::Benign || s.insert() != Level::Benign) _exit(3);
    _exit(ctx.commit() == errc::None ? 0 : 4);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether animal n and register entry n are there.
std::pair<bool, bool> present(int n) {
  Context ctx(kvr::fixture::dictionary());
  auto& a = ctx.access<TANIMAL>();
  auto& s = ctx.access<TSET>();
  EXPECT_EQ(a.open(), Level::Benign);
  EXPECT_EQ(s.open(), Level::Benign);
  a.rec.ANIMNUMB = n;
  s.rec.SETNUMB = n;
  return {a.tryFetch(TANIMAL::ANIMNUMBK) == Level::Benign, s.tryFetch(TSET::SETNUMBK) == Level::Benign};
}

}  // namespace

TEST_F(TableTest, AWriterKilledAtAnyDiskWriteLeavesBothPlacementsAgreeing) {
  if (kvr::testing::onPostgres()) GTEST_SKIP() << "the disk writes counted are those of the database files";
  {
    // Both tables hold rows before the race, so that a commit changes pages
    // that are there already.
    auto ctx = context();
    auto& a = ctx->access<TANIMAL>();
    auto& s = ctx->access<TSET>();
    ASSERT_EQ(a.open(), Level::Benign);
    ASSERT_EQ(s.open(), Level::Benign);
    a.primeRecord();
    a.rec.ANIMNUMB = 1000;
    a.rec.STRUCTIDNO = "F";
    ASSERT_EQ(a.insert(), Level::Benign);
    s.primeRecord();
    s.rec.SETNUMB = 1000;
    ASSERT_EQ(s.insert(), Level::Benign);
  }
  const std::string herd = Environment::instance().databasePath(Placement::Data, false);
  const std::string general = Environment::instance().databasePath(Placement::General, false);
  int committedAt = 0, committedBefore = 0;
  for (int n = 1; n < 400 && !committedAt; ++n) {
    int code = writeBothIn(n, n);
    ASSERT_TRUE(code == 0 || code == kvr::sqlitetesting::kEndedAtWrite) << "write " << n << ": exit " << code;
    EXPECT_EQ(kvr::sqlitetesting::integrity(herd), "ok") << "write " << n;
    EXPECT_EQ(kvr::sqlitetesting::integrity(general), "ok") << "write " << n;
    auto [animal, entry] = present(n);
    EXPECT_EQ(animal, entry) << "killed before write " << n;
    if (animal && entry) ++committedBefore;
    if (code == 0) committedAt = n;
  }
  // The writer ran to its end at last, and some of the deaths came during
  // its commit, after it had written both files' journals.
  ASSERT_GT(committedAt, 10);
  EXPECT_TRUE(present(committedAt).first);
  EXPECT_GE(committedBefore, 2);
}
