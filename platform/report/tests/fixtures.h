// Small fixtures shared by the report tests.
#pragma once

#include "report/report.h"

#include <QString>

#include <vector>

namespace fixtures {

// A steam-up work list over the frame of the printed work lists.
inline kvr::report::ReportDeclaration steamUpList() {
  using namespace kvr::report;
  WorkListLayout list;
  list.name(QStringLiteral("Cows Due to Steam Up Attention List"))
      .column(QStringLiteral("Steam Up"), QStringLiteral("Date"), QStringLiteral("WRK1:STRDUEDATE"),
              QStringLiteral("d05B"), 1)
      .column(QStringLiteral("Days to"), QStringLiteral("Calf"), QStringLiteral("WRK1:DAYSTOCALF"),
              QStringLiteral("n-4"), 18, Align::Right)
      .column(QStringLiteral("Identity No."), QStringLiteral("WRK1:IDENNUMB"), QStringLiteral("s14"), 40)
      .column(QStringLiteral("Prod"), QStringLiteral("Group"), QStringLiteral("WRK1:PRODGROUP"), QStringLiteral("s8"),
              66)
      .column(QStringLiteral("ICP"), QStringLiteral("WRK1:INTCALFPER"), QStringLiteral("n5B"), 166, Align::Right)
      .remarks();
  return list.declaration();
}

// `count` rows in sort order; every seventh row has remarks.
inline std::vector<kvr::report::Values> steamUpRows(int count) {
  std::vector<kvr::report::Values> rows;
  for (int i = 1; i <= count; ++i) {
    kvr::report::Values row;
    row.insert(QStringLiteral("WRK1:STRSORT"), QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')));
    row.insert(QStringLiteral("WRK1:STRDUEDATE"), QDate(2024, 3, 1).addDays(i));
    row.insert(QStringLiteral("WRK1:DAYSTOCALF"), 30 - i);
    row.insert(QStringLiteral("WRK1:IDENNUMB"), QStringLiteral("ZA%1").arg(1000 + i * 7));
    row.insert(QStringLiteral("WRK1:PRODGROUP"), i % 2 ? QStringLiteral("DRY") : QStringLiteral("CLOSEUP"));
    row.insert(QStringLiteral("WRK1:INTCALFPER"), i % 5 ? 360 + i : 0);
    row.insert(QStringLiteral("WRK1:REMARKS"),
               i % 7 == 0 ? QStringLiteral("Check body condition.\nMove to the close-up camp.") : QString());
    rows.push_back(row);
  }
  return rows;
}

}  // namespace fixtures
