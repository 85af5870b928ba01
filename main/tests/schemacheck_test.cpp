// The main program believes a data set's recorded version only when its
// database files agree with the register of this build: a table at an older
// layout runs the table upgrade even when the version is this program's, an
// upgrade that exits 0 without bringing the tables up is refused, and a table
// of a newer program refuses the data set without running anything.

#include <sqlite3.h>

#include "kvr01.h"
#include "main/tests/fixture.h"

namespace kvrtest {
namespace {

class SchemaCheckTest : public MainTest {
 protected:
  // Changes the recorded version of a table of the data set's herd.db.
  void shiftVersion(int by) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((fs::path(data()) / "herd.db").c_str(), &db), SQLITE_OK);
    const std::string sql = "UPDATE \"_schema\" SET version = version + (" + std::to_string(by) +
                            ") WHERE name = (SELECT min(name) FROM \"_schema\")";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_close(db);
  }
  bool ran() { return fs::exists(root() / "kvr00.ran"); }
};

struct Case {
  const char* name;
  int shift;            // the recorded version of one table, against the register
  const char* kvr00;    // what the upgrade program does
  bool opens;           // the data set is taken
  bool upgradeRuns;     // the upgrade program was started
  const char* message;  // part of what the operator is told ("" none)
};

class SchemaCheckCases : public SchemaCheckTest, public ::testing::WithParamInterface<Case> {};

TEST_P(SchemaCheckCases, AtStart) {
  const Case& c = GetParam();
  firstStart();
  shiftVersion(c.shift);
  fakeCompanions(std::string("touch ") + (root() / "kvr00.ran").string() + "; " + c.kvr00, "exit 0");
  script_->logins.push_back({"ANNA", "secret-pass"});
  auto p = startProgram();
  EXPECT_EQ(p->frame()->halted(), !c.opens);
  EXPECT_EQ(ran(), c.upgradeRuns);
  if (*c.message) EXPECT_TRUE(shown(c.message)) << c.message;
  p->stop();
}

INSTANTIATE_TEST_SUITE_P(Cases, SchemaCheckCases,
                         ::testing::Values(Case{"AtTheRegister", 0, "exit 0", true, false, ""},
                                           Case{"UpgradeThatDidNothing", -1, "exit 0", false, true,
                                                "ended without bringing the tables to this program's structures"},
                                           Case{"NewerTables", 1, "exit 0", false, false,
                                                "The tables were written by a newer version of the program"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvrtest
