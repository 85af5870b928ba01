#include "common/worktables.h"
#include "fixture.h"
#include "tables/GDERRLOG.h"
#include "tables/WRKTAB05.h"

namespace kvr::common::testing {
namespace {

// Records what the progress window was told.
struct ProgressLog {
  std::string title, line1, line2;
  std::int64_t maximum = -1;
  std::vector<std::int64_t> steps;
  int opened = 0, closed = 0;
};

class RecordingProgress : public ClearingProgress {
 public:
  explicit RecordingProgress(ProgressLog& log) : log_(log) {}
  void open(const std::string& title, const std::string& line1, const std::string& line2,
            std::int64_t maximum) override {
    ++log_.opened;
    log_.title = title;
    log_.line1 = line1;
    log_.line2 = line2;
    log_.maximum = maximum;
  }
  void advance(std::int64_t count) override { log_.steps.push_back(count); }
  void close() override { ++log_.closed; }

 private:
  ProgressLog& log_;
};

class WorkTables : public CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    previous = setClearingProgressFactory([this] { return std::make_unique<RecordingProgress>(progress); });
  }
  void TearDown() override {
    setClearingProgressFactory(previous);
    CommonTest::TearDown();
  }
  void addRows(int n) {
    for (int i = 1; i <= n; ++i)
      put<kvr::db::WRKTAB05>([&](kvr::db::WRKTAB05::Record& r) {
        r.TABNUMB = i;
        r.TABNAME = "T" + std::to_string(i);
      });
  }
  std::int64_t rows() {
    auto& t = ctx->access<kvr::db::WRKTAB05>();
    t.open();
    std::int64_t n = t.records();
    t.close();
    return n;
  }
  ProgressLog progress;
  ClearingProgressFactory previous;
};

TEST_F(WorkTables, DeletesEveryRecordOneByOneWhileTheWindowCounts) {
  addRows(3);
  EXPECT_TRUE(EMPTYWORKTABLE05(*ctx, "BrwWorkList"));
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(progress.title, "Clearing Work Table...");
  EXPECT_EQ(progress.line1, "");
  EXPECT_EQ(progress.line2, "Clearing Work Table 5...");
  EXPECT_EQ(progress.maximum, 3);
  EXPECT_EQ(progress.steps, (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(progress.closed, 1);
  EXPECT_FALSE(ctx->inTransaction());
  EXPECT_TRUE(shown().empty());
}

TEST_F(WorkTables, AnEmptyTableOpensAndClosesTheWindowWithTheTableNumber) {
  struct Case {
    int number;
    const char* line;
  } cases[] = {{1, "Clearing Work Table 1..."},
               {9, "Clearing Work Table 9..."},
               {10, "Clearing Work Table 10..."},
               {15, "Clearing Work Table 15..."}};
  for (const auto& c : cases) {
    progress = {};
    EXPECT_TRUE(emptyWorkTable(*ctx, c.number, "Caller"));
    EXPECT_EQ(progress.line2, c.line);
    EXPECT_EQ(progress.maximum, 0);
    EXPECT_TRUE(progress.steps.empty());
    EXPECT_EQ(progress.opened, 1);
    EXPECT_EQ(progress.closed, 1);
  }
  EXPECT_TRUE(shown().empty());
  EXPECT_TRUE(halts.empty());
}

TEST_F(WorkTables, ALockNotGrantedInTimeEndsOnlyTheEmptyingWithAClearMessage) {
  addRows(2);
  // The error log exists (a table is created under a lock of every attached database).
  auto& log = ctx->access<kvr::db::GDERRLOG>();
  ASSERT_EQ(log.open(), kvr::Level::Benign);
  log.close();
  // Another station holds the work tables' database for writing.
  auto other = kvr::db::newContext("OtherStation");
  auto& held = other->access<kvr::db::WRKTAB05>();
  ASSERT_EQ(held.open(), kvr::Level::Benign);
  ASSERT_EQ(other->beginTransaction(1), 0);

  const std::string caller = "BrwAnimalSelectionListWindow1";  // 29 characters
  EXPECT_FALSE(EMPTYWORKTABLE05(*ctx, caller));
  other->rollback();
  held.close();

  EXPECT_EQ(rows(), 2);  // nothing was deleted
  EXPECT_TRUE(halts.empty());
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].title, "Warning...");
  EXPECT_EQ(shown()[0].text,
            "Unable to Logout Relevant Table(s)\nThe table WRKTAB05 is in use by another station and was not "
            "released in time.\nWork Table 5 was not cleared. Please try again.");
  ASSERT_EQ(log.open(), kvr::Level::Benign);
  log.set(-1);
  ASSERT_EQ(log.next(), kvr::Level::Benign);
  // "EmptyWorkTable (" and the caller's 29 characters: cut at 45.
  EXPECT_EQ(log.rec.MODULE.str(), "EmptyWorkTable (BrwAnimalSelectionListWindow1");
  EXPECT_EQ(log.rec.POSITION, 1);
  EXPECT_EQ(log.rec.ERRCODE, kvr::errc::Locked);
  EXPECT_EQ(log.rec.TABLE, "WRKTAB05");
  log.close();
}

}  // namespace
}  // namespace kvr::common::testing
