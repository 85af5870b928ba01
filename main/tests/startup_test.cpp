// The decisions of the start-up checks, the timer and the shut-down, the
// launchers' command lines, the run's names and the frame's menu table.
#include <gtest/gtest.h>

#include <set>

#include "main/launchers.h"
#include "main/menu.h"
#include "maintenance/startup/runlog.h"
#include "main/startup.h"

namespace {

using namespace kvr::app;
using kvr::dateFromYmd;
using kvr::timeFromHms;

TEST(StartUpChecks, HerdCompositionIsDueOncePerMonthFromItsDay) {
  struct Case {
    int fromDay;
    kvr::Date newest, today;
    bool due;
  } cases[] = {
      {0, 0, dateFromYmd(2024, 5, 20), false},                        // never automatic
      {10, 0, dateFromYmd(2024, 5, 9), false},                        // before its day
      {10, 0, dateFromYmd(2024, 5, 10), true},                        // no snapshot yet
      {1, dateFromYmd(2024, 5, 2), dateFromYmd(2024, 5, 20), false},  // done this month
      {1, dateFromYmd(2024, 4, 30), dateFromYmd(2024, 5, 20), true},  // last month
      {1, dateFromYmd(2023, 5, 2), dateFromYmd(2024, 5, 20), true},   // same month a year ago
  };
  for (const auto& c : cases)
    EXPECT_EQ(herdCompositionDue(c.fromDay, c.newest, c.today), c.due) << c.fromDay << " " << c.newest;
}

TEST(StartUpChecks, HerdBreedAnalysisIsDueUnlessTheLastMonthIsCovered) {
  struct Case {
    kvr::Date newest, today;
    bool due;
  } cases[] = {
      {0, dateFromYmd(2024, 5, 20), true},                          // none yet
      {dateFromYmd(2024, 4, 30), dateFromYmd(2024, 5, 20), false},  // covers April
      {dateFromYmd(2024, 3, 31), dateFromYmd(2024, 5, 20), true},   // two months back
      {dateFromYmd(2023, 12, 31), dateFromYmd(2024, 1, 5), false},  // December before January
      {dateFromYmd(2019, 12, 31), dateFromYmd(2024, 1, 5), true},   // an older December
      {dateFromYmd(2023, 4, 30), dateFromYmd(2024, 5, 20), true},   // April of last year
      {dateFromYmd(2024, 5, 1), dateFromYmd(2024, 5, 20), false},   // this month already
  };
  for (const auto& c : cases) EXPECT_EQ(herdBreedAnalysisDue(c.newest, c.today), c.due) << c.newest;
}

TEST(StartUpChecks, DispensaryHistoryComparesYearAndMonth) {
  kvr::Date today = dateFromYmd(2024, 5, 20);
  EXPECT_TRUE(dispensaryHistoryDue(0, today));
  EXPECT_FALSE(dispensaryHistoryDue(dateFromYmd(2024, 5, 1), today));
  EXPECT_TRUE(dispensaryHistoryDue(dateFromYmd(2023, 5, 1), today));
  EXPECT_TRUE(dispensaryHistoryDue(dateFromYmd(2024, 4, 30), today));
}

TEST(StartUpChecks, StudbookSchedule) {
  kvr::Date today = dateFromYmd(2024, 5, 20);
  kvr::Time nine = timeFromHms(9, 0), two = timeFromHms(14, 0), three = timeFromHms(15, 0);
  struct Case {
    bool members;
    int interval;
    kvr::Date last;
    kvr::Time exportTime, now;
    StudbookCheck expected;
  } cases[] = {
      {false, 7, 0, two, nine, StudbookCheck::Nothing},
      {true, 0, 0, two, nine, StudbookCheck::Nothing},
      {true, 7, 0, two, nine, StudbookCheck::AskNeverExported},
      {true, 7, today - 9, two, nine, StudbookCheck::AskOverdue},  // due two days ago
      {true, 7, today - 8, two, nine, StudbookCheck::Nothing},     // due yesterday: nothing
      {true, 7, today - 6, two, nine, StudbookCheck::RemindTomorrow},
      {true, 7, today - 6, two, three, StudbookCheck::Nothing},
      {true, 7, today - 7, two, nine, StudbookCheck::RemindToday},
      {true, 7, today - 7, two, three, StudbookCheck::Nothing},
  };
  for (const auto& c : cases)
    EXPECT_EQ(studbookCheck(c.members, c.interval, c.last, c.exportTime, today, c.now), c.expected)
        << c.last << " " << c.now;
  EXPECT_TRUE(studbookExportDueNow(true, 7, today - 7, two, 0, today, three));
  EXPECT_FALSE(studbookExportDueNow(true, 7, today - 7, two, 0, today, nine));
  EXPECT_FALSE(studbookExportDueNow(true, 7, today - 7, two, timeFromHms(14, 5), today, three));
  EXPECT_EQ(studbookReminder(StudbookCheck::RemindToday, two).substr(0, 71),
            "\tThe Next Animal Statistics Export to SA Studbook is due Today at 14:00");
}

TEST(StartUpChecks, RemindersCountTheDaysPastTheInterval) {
  kvr::Date today = dateFromYmd(2024, 5, 20);
  EXPECT_EQ(backupReminderDays(0, 6, today), 0);
  EXPECT_EQ(backupReminderDays(today - 10, 0, today), 0);
  EXPECT_EQ(backupReminderDays(today - 6, 6, today), 0);  // exactly the interval
  EXPECT_EQ(backupReminderDays(today - 7, 6, today), 7);  // one day more
  EXPECT_EQ(backupQuestion(today - 7, 7),
            "The Last Backup was done on the 13/05/2024 (7-Days Ago).\n\n"
            "               Do You want to Create a new Backup?");
  EXPECT_EQ(feedingReminderDays(today - 7, 6, today), 7);
  EXPECT_EQ(feedingReminderText(today - 7, 7).substr(0, 58),
            "Feeding Material Consumed was last Updated on: 13/05/2024\n");
}

TEST(Launchers, CommandLinesOfTheBackupProgram) {
  EXPECT_EQ(backupSwitches('S', '1', false), (std::vector<std::string>{"/S", "/S1", "/FCXJUPBL"}));
  EXPECT_EQ(backupSwitches('M', '2', true), (std::vector<std::string>{"/B", "/M2", "/FCXJUPBL"}));
  EXPECT_EQ(restoreSwitches('M', false), (std::vector<std::string>{"/S", "/M", "/RESTORE"}));
  EXPECT_EQ(restoreSwitches('S', true), (std::vector<std::string>{"/B", "/S", "/RESTORE"}));
}

TEST(RunLog, NamesOfTheWorkTables) {
  auto r = runNames(42, "/srv/veldra");
  EXPECT_EQ(r.names.front(), "W00004201");
  EXPECT_EQ(r.names.back(), "W00004215");
  EXPECT_EQ(r.workDatabase, "/srv/veldra/W000042.db");
  EXPECT_EQ(runNames(999999, "/x").names[0], "W99999901");
}

TEST(Menu, ControlNumbersAreUniqueAndItemsNameTheirProcedures) {
  std::set<int> seen;
  for (const auto* list : {&frameMenu(), &frameToolbar()})
    for (const auto& i : *list) {
      EXPECT_TRUE(seen.insert(i.control).second) << i.control;
      EXPECT_LT(i.control, 0);
      if (i.procedure) {
        EXPECT_GT(std::string(i.procedure).size(), 0u) << i.text;
      }
    }
  EXPECT_EQ(std::string(menuItem(-193)->procedure), "ImpTruTestProductionInformation");
  EXPECT_EQ(menuItem(-193)->arg, MenuArg::NotApplicable2);
  EXPECT_EQ(menuItem(-25)->arg, MenuArg::Dispensary);
  EXPECT_EQ(menuItem(-261)->arg, MenuArg::Studbook);
  EXPECT_EQ(menuItem(-54)->arg, MenuArg::ClearAnimal);
  EXPECT_EQ(menuItem(-48)->arg, MenuArg::None);
  EXPECT_EQ(frameAccessItems().size(), std::string("Access|BrowseOpr").size() + 248);
}

}  // namespace
