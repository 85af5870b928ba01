// Two stations saving new animals at once, as two processes on one data
// set: every animal gets a number of its own.
#include <QCoreApplication>
#include <QProcess>

#include <set>
#include <sstream>

#include "animals/master/tests/form_fixture.h"

namespace kvr::animals::master::testing {
namespace {

class TwoStations : public MasterTest {};

TEST_F(TwoStations, NewAnimalsGetDistinctNumbers) {
  herd(1);
  ctx.reset();
  const int each = 25;
  QProcess a, b;
  auto start = [&](QProcess& p, const char* name) {
    p.start(KVR_MASTERFORM_STATION,
            {QString::fromStdString((root / "prog").string()), QString::fromStdString((root / "data").string()),
             "TEST-OWNER-PASSWORD", QString::number(each), name});
  };
  start(a, "A");
  start(b, "B");
  ASSERT_TRUE(a.waitForFinished(120000));
  ASSERT_TRUE(b.waitForFinished(120000));
  EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
  EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
  std::set<unsigned> numbers;
  int lines = 0;
  for (QProcess* p : {&a, &b}) {
    std::istringstream out(p->readAllStandardOutput().toStdString());
    unsigned n;
    while (out >> n) {
      numbers.insert(n);
      ++lines;
    }
  }
  EXPECT_EQ(lines, 2 * each);
  EXPECT_EQ(numbers.size(), static_cast<std::size_t>(2 * each));
  ctx = kvr::db::newContext("check");
  EXPECT_EQ(count("ADATA01A", "HRDNUMB", "1"), 2 * each);
}

}  // namespace
}  // namespace kvr::animals::master::testing
