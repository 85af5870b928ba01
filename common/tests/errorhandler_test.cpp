#include <fstream>
#include <sstream>

#include "common/errorhandler.h"
#include "fixture.h"
#include "table/environment.h"
#include "tables/GDATA01A.h"
#include "tables/GDERRLOG.h"

namespace kvr::common::testing {
namespace {

using kvr::db::GDERRLOG;

class ErrorHandler : public CommonTest {
 protected:
  std::vector<GDERRLOG::Record> logRows() {
    std::vector<GDERRLOG::Record> rows;
    auto& log = ctx->access<GDERRLOG>();
    EXPECT_EQ(log.open(), kvr::Level::Benign);
    log.set(-1);
    while (log.next() == kvr::Level::Benign) rows.push_back(log.rec);
    log.close();
    return rows;
  }
};

TEST_F(ErrorHandler, CodeZeroReturnsZeroWithoutRowOrMessage) {
  for (std::uint8_t halt : {0, 1}) {
    EXPECT_EQ(GLOBALERRORHANDLER(*ctx, "UpdMilkListHeader", 1, halt, 0, "ADATA01A", "", "Unable to Update"), 0);
  }
  EXPECT_TRUE(shown().empty());
  EXPECT_TRUE(halts.empty());
  EXPECT_TRUE(logRows().empty());
}

TEST_F(ErrorHandler, WithoutHaltLogsTheRowShowsBothBoxesAndReturnsTheCode) {
  const std::string procedure(50, 'P');  // longer than the 45 of the log
  const std::string table(130, 'T');     // longer than the 128 of the log
  const std::string error = std::string(127, 'E') + "  x";
  const std::string message = std::string(140, 'M');
  EXPECT_EQ(GLOBALERRORHANDLER(*ctx, procedure, 7, 0, -999, table, error, message), -999);

  auto rows = logRows();
  ASSERT_EQ(rows.size(), 1u);
  const auto& r = rows[0];
  EXPECT_EQ(r.LOGDATE, now);
  EXPECT_EQ(r.LOGTIME, kvr::timeFromHms(10, 0));
  EXPECT_EQ(r.SYSUSER, "TESTER");
  EXPECT_EQ(r.VERSION, "V3.1a");
  EXPECT_EQ(r.MODULE.str(), std::string(45, 'P'));
  EXPECT_EQ(r.POSITION, 7);
  EXPECT_EQ(r.ERRCODE, -999);
  EXPECT_EQ(r.TABLE.str(), std::string(128, 'T'));
  EXPECT_EQ(r.ERROR.str(), std::string(127, 'E'));  // cut, then shown without the trailing blank
  EXPECT_EQ(r.MESSAGE.str(), std::string(128, 'M'));

  auto boxes = shown();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "Fatal Data Access Error...");
  EXPECT_EQ(boxes[0].icon, kvr::Icon::Exclamation);
  EXPECT_EQ(boxes[0].buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(boxes[0].text,
            "Table: " + std::string(128, 'T') + "\nError: " + std::string(127, 'E') + "\nMessage: " + message);
  EXPECT_EQ(boxes[1].title, "Program Error...");
  EXPECT_EQ(boxes[1].text,
            "Terminated the program First...\nTry again and if the problem persists\n\n"
            "....... Contact the Supplier ........");
  EXPECT_TRUE(halts.empty());
}

TEST_F(ErrorHandler, WithHaltShowsTheFatalBoxThenHaltsTheProgram) {
  try {
    GLOBALERRORHANDLER(*ctx, "GetCowFamilyName", 1, 1, 35, "ADATA01C", "Record Not Found",
                       "Unable to Read Cow Family Record: (12)");
    FAIL() << "a halt must not return";
  } catch (const ProgramHalted& h) {
    EXPECT_EQ(h.request().procedure, "GetCowFamilyName");
    EXPECT_EQ(h.request().code, 35);
    EXPECT_TRUE(h.request().operationOnly);  // a missing record, not a failing table
  }
  // Only the operation ends, and the operator is told so: nothing says that
  // the program ends.
  const std::string ended =
      "The operation was Ended; the program goes on.\nPlease try again and if the problem persists\n\n"
      "........... Contact the Supplier ...........";
  ASSERT_EQ(halts.size(), 1u);
  EXPECT_EQ(halts[0].stopMessage, ended);
  EXPECT_EQ(captions(), std::vector<std::string>{"Fatal Data Access Error..."});
  EXPECT_EQ(shown()[0].text,
            "Table: ADATA01C\nError: Record Not Found\nMessage: Unable to Read Cow Family Record: (12)");
  ASSERT_EQ(logRows().size(), 1u);
}

TEST_F(ErrorHandler, TheStopMessageSaysWhetherTheProgramOrOnlyTheOperationEnds) {
  struct Case {
    std::int32_t code;
    bool operationOnly;
    const char* caption;
    const char* firstLine;
    kvr::Icon icon;
  } cases[] = {
      {kvr::errc::RecordNotFound, true, "Operation Ended...", "The operation was Ended; the program goes on.",
       kvr::Icon::Exclamation},
      {-999, true, "Operation Ended...", "The operation was Ended; the program goes on.", kvr::Icon::Exclamation},
      {kvr::errc::AccessDenied, false, "Halt", "The program will now be Terminated...", kvr::Icon::Error},
  };
  // Without the program's hook: the default shows the message itself.
  kvr::common::setHaltHook({});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    recorder->clear();
    try {
      GLOBALERRORHANDLER(*ctx, "SelCode", 1, 1, c.code, "GDSCDE99", "Record Not Found", "Unable to Read Code record");
      FAIL() << "a halt must not return";
    } catch (const ProgramHalted& h) {
      EXPECT_EQ(h.request().operationOnly, c.operationOnly);
    }
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[1].title, c.caption);
    EXPECT_EQ(shown()[1].icon, c.icon);
    EXPECT_EQ(shown()[1].text.substr(0, shown()[1].text.find('\n')), c.firstLine);
    EXPECT_EQ(shown()[1].text.find("Terminated") != std::string::npos, !c.operationOnly);
  }
}

TEST_F(ErrorHandler, AFailingTableHaltsTheWholeProgram) {
  EXPECT_THROW(GLOBALERRORHANDLER(*ctx, "UpdAnimal", 3, 1, kvr::errc::AccessDenied, "ADATA01A", "disk I/O error",
                                  "Unable to Update Animal record"),
               ProgramHalted);
  ASSERT_EQ(halts.size(), 1u);
  EXPECT_FALSE(halts[0].operationOnly);
  EXPECT_EQ(halts[0].stopMessage,
            "The program will now be Terminated...\nPlease try again and if the problem persists\n\n"
            "........... Contact the Supplier ...........");
  // The termination text is the program's to show as it ends (the hook).
  EXPECT_EQ(captions(), std::vector<std::string>{"Fatal Data Access Error..."});
}

TEST_F(ErrorHandler, RollsBackTheOpenTransactionBeforeTheRowIsWritten) {
  breed("000");  // opens the tables (and attaches their databases) first
  auto& breeds = ctx->access<kvr::db::GDATA01A>();
  ASSERT_EQ(breeds.open(), kvr::Level::Benign);
  logRows();
  ASSERT_EQ(ctx->beginTransaction(1), 0);
  breeds.clearBuffer();
  breeds.rec.BRDCODE = "HST";
  ASSERT_EQ(breeds.tryInsert(), kvr::Level::Benign);
  EXPECT_EQ(GLOBALERRORHANDLER(*ctx, "UpdBreed", 2, 0, 40, "GDATA01A", "Creates Duplicate Key", "Unable to Add"), 40);
  EXPECT_FALSE(ctx->inTransaction());
  EXPECT_EQ(breeds.records(), 1);  // the half-done insert is gone
  breeds.close();
  EXPECT_EQ(logRows().size(), 1u);  // the row survives
}

TEST_F(ErrorHandler, AnErrorLogThatCannotBeWrittenGoesToTheFallbackFileAndHalts) {
  // A program folder that does not exist: the general tables cannot be opened.
  kvr::Environment::instance().setProgramFolder((root / "missing" / "folder").string());
  EXPECT_THROW(GLOBALERRORHANDLER(*ctx, "PstDailyMilkings", 3, 0, 33, "ADPRD03A", "Record Not Available",
                                  "Unable to Read Daily Yield"),
               ProgramHalted);
  ASSERT_EQ(halts.size(), 1u);
  EXPECT_EQ(halts[0].stopMessage.rfind("Unable to Add Error Log Record:\n", 0), 0u) << halts[0].stopMessage;
  std::ifstream in(root / "fallback.log");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("20/05/2024 10:00:00 | TESTER | V3.1a | PstDailyMilkings | 3 | 33 | ADPRD03A | "
                            "Record Not Available | Unable to Read Daily Yield | error log not written: "),
            std::string::npos)
      << text.str();
}

}  // namespace
}  // namespace kvr::common::testing
