#include "testing/qtapp.h"

#include "report/report.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using kvr::testing::ensureQtApp;

using namespace kvr::report;

namespace {

const QDate kToday(2024, 3, 15);

// A small log: rows grouped by transaction code, each group on its own
// page, with a count and a sum per group and a grand total at the end.
ReportDeclaration groupedLog() {
  RegisterLayout frame;
  ReportDeclaration r = frame.declaration(QStringLiteral("Transaction Log"));
  r.pageHeader.add(RegisterLayout::title(QStringLiteral("LOC:HEAD00"), frame.width()));
  r.pageHeader.add(label(QStringLiteral("Transaction Type:"), 0, 7).withFont(titleFont(10)));
  r.pageHeader.add(field(QStringLiteral("WRK2:PGDESC"), QStringLiteral("s68"), 40, 7)
                       .withFont(FontSpec{QStringLiteral("Arial"), 10, true}));
  r.pageHeader.add(hline(0, 19, frame.width()));

  Group g;
  g.name = QStringLiteral("CODE");
  g.breakField = QStringLiteral("WRK2:PRODGROUP");
  g.newPage = true;
  g.footer = Band(QStringLiteral("GROUPFOOTER"), 6);
  g.footer.add(label(QStringLiteral("Transactions Printed:"), 100, 1));
  g.footer.add(total(QStringLiteral("GROUPCOUNT"), QStringLiteral("n6"), 140, 1));
  g.footer.add(total(QStringLiteral("GROUPMASS"), QStringLiteral("n7.1"), 160, 1));
  r.groups.push_back(g);

  Band detail(QStringLiteral("DETAIL"), 4);
  detail.add(field(QStringLiteral("WRK2:IDENNUMB"), QStringLiteral("s14"), 1, 0));
  detail.add(field(QStringLiteral("WRK2:MASS"), QStringLiteral("n7.1"), 160, 0));
  r.detail.push_back(detail);

  r.totals.push_back(
      Total{QStringLiteral("GROUPCOUNT"), Total::Kind::Count, QString(), Total::Reset::Group, QStringLiteral("CODE")});
  r.totals.push_back(Total{QStringLiteral("GROUPMASS"), Total::Kind::Sum, QStringLiteral("WRK2:MASS"),
                           Total::Reset::Group, QStringLiteral("CODE")});
  r.totals.push_back(
      Total{QStringLiteral("ALLMASS"), Total::Kind::Sum, QStringLiteral("WRK2:MASS"), Total::Reset::Report, QString()});
  r.totals.push_back(Total{QStringLiteral("MAXMASS"), Total::Kind::Maximum, QStringLiteral("WRK2:MASS"),
                           Total::Reset::Report, QString()});
  r.closing = Band(QStringLiteral("END"), 5);
  r.closing.add(label(QStringLiteral("All:"), 100, 0));
  r.closing.add(total(QStringLiteral("ALLMASS"), QStringLiteral("n7.1"), 160, 0));
  r.closing.add(total(QStringLiteral("MAXMASS"), QStringLiteral("n7.1"), 140, 0));
  return r;
}

Values logRow(const QString& code, const QString& desc, const QString& id, double mass) {
  return Values{{QStringLiteral("WRK2:PRODGROUP"), code},
                {QStringLiteral("WRK2:PGDESC"), desc},
                {QStringLiteral("WRK2:IDENNUMB"), id},
                {QStringLiteral("WRK2:MASS"), mass}};
}

QStringList pagesOf(const Document& doc) {
  return textDump(doc).split(QRegularExpression(QStringLiteral("=== Page \\d+ ===\\n")), Qt::SkipEmptyParts);
}

TEST(ReportEngine, GroupBreakStartsANewPageWithItsOwnCountAndHeader) {
  ensureQtApp();
  RowsSource source({logRow("BNT", "Birth Notification Transactions", "ZA1", 40.5),
                     logRow("BNT", "Birth Notification Transactions", "ZA2", 38.25),
                     logRow("CNT", "Cancellation Notification Transactions", "ZA3", 500),
                     logRow("CNT", "Cancellation Notification Transactions", "ZA4", 610.5),
                     logRow("CNT", "Cancellation Notification Transactions", "ZA5", 1)});
  ProcessOptions options;
  options.reportDate = kToday;
  options.variables.insert(QStringLiteral("LOC:HEAD00"), QStringLiteral("Transaction Log"));
  const Document doc = buildReport(groupedLog(), source, options);
  const QStringList pages = pagesOf(doc);
  ASSERT_EQ(pages.size(), 2);
  EXPECT_TRUE(
      pages[0].contains(QRegularExpression(QStringLiteral("Transaction Type: +Birth Notification Transactions\\n"))));
  EXPECT_TRUE(pages[0].contains(QRegularExpression(QStringLiteral("Transactions Printed: +2 +78\\.8\\n"))));
  EXPECT_FALSE(pages[0].contains(QStringLiteral("ZA3")));
  EXPECT_TRUE(pages[1].contains(
      QRegularExpression(QStringLiteral("Transaction Type: +Cancellation Notification Transactions\\n"))));
  EXPECT_TRUE(pages[1].contains(QRegularExpression(QStringLiteral("Transactions Printed: +3 +1,111\\.5\\n"))));
  EXPECT_TRUE(pages[1].contains(QRegularExpression(QStringLiteral("All: +610\\.5 +1,190\\.3\\n"))));
  EXPECT_TRUE(pages[1].contains(QStringLiteral("Page: 2")));
}

TEST(ReportEngine, EmptySourcePrintsNoPage) {
  ensureQtApp();
  RowsSource source;
  ReportProcess process(groupedLog(), source);
  process.runToEnd();
  EXPECT_EQ(process.rowsPrinted(), 0);
  EXPECT_TRUE(process.takeDocument().pages.empty());
}

TEST(ReportEngine, FilterAndRowHookDecideWhatIsPrinted) {
  ensureQtApp();
  std::vector<Values> rows;
  for (int i = 1; i <= 6; ++i) {
    Values v = logRow("CNT", "Cancellation Notification Transactions", QStringLiteral("ZA%1").arg(i), i);
    v.insert(QStringLiteral("WRK2:POSTED"), i % 2);
    rows.push_back(v);
  }
  RowsSource source(rows);
  ProcessOptions options;
  options.extraFields = {QStringLiteral("WRK2:POSTED")};
  options.filter = [](const DataSource& s) { return s.value(QStringLiteral("WRK2:POSTED")).toInt() == 1; };
  QStringList seen;
  options.onRow = [&](const DataSource&, Values& row, PageWriter&) {
    seen << row.value(QStringLiteral("WRK2:IDENNUMB")).toString();
    row.insert(QStringLiteral("WRK2:IDENNUMB"), row.value(QStringLiteral("WRK2:IDENNUMB")).toString() + u'*');
  };
  ReportProcess process(groupedLog(), source, options);
  process.runToEnd();
  EXPECT_EQ(process.rowsRead(), 6);
  EXPECT_EQ(process.rowsPrinted(), 3);
  EXPECT_EQ(seen, (QStringList{"ZA1", "ZA3", "ZA5"}));
  const QString dump = textDump(process.takeDocument());
  EXPECT_TRUE(dump.contains(QStringLiteral("ZA3*")));
  EXPECT_FALSE(dump.contains(QStringLiteral("ZA2")));
}

TEST(ReportEngine, TextBlockTallerThanAPageGoesOnOverPagesWithoutLosingLines) {
  ensureQtApp();
  ReportDeclaration r = RegisterLayout().declaration();
  Band detail(QStringLiteral("DETAIL"), 4);
  detail.add(field(QStringLiteral("ID"), QStringLiteral("s14"), 1, 0));
  detail.add(memo(QStringLiteral("TEXT"), 1, 4, 150));
  r.detail.push_back(detail);
  QStringList lines;
  for (int i = 1; i <= 120; ++i) lines << QStringLiteral("line %1").arg(i);
  RowsSource source({Values{{QStringLiteral("ID"), QStringLiteral("ZA9")}, {QStringLiteral("TEXT"), lines.join(u'\n')}},
                     Values{{QStringLiteral("ID"), QStringLiteral("ZA10")}, {QStringLiteral("TEXT"), QString()}}});
  const Document doc = buildReport(r, source);
  ASSERT_GE(doc.pages.size(), 2u);
  const QString dump = textDump(doc);
  for (int i = 1; i <= 120; ++i) EXPECT_TRUE(dump.contains(QStringLiteral("line %1\n").arg(i))) << i;
  EXPECT_TRUE(dump.indexOf(QStringLiteral("line 120\n")) < dump.indexOf(QStringLiteral("ZA10")));
  for (const Page& page : doc.pages) {
    for (const PlacedItem& item : page.items) {
      if (item.kind == ItemKind::Text && item.rect.top() >= r.page.detail.y &&
          item.rect.top() < r.page.detail.y + r.page.detail.height) {
        EXPECT_LE(item.rect.bottom(), r.page.detail.y + r.page.detail.height + 0.01);
      }
    }
  }
}

TEST(ReportEngine, PageWriterPrintsBandsByNameAndRefusesUnknownOnes) {
  ensureQtApp();
  ReportDeclaration r = RegisterLayout().declaration();
  r.detail.push_back(Band(QStringLiteral("LINE"), 5));
  r.detail.back().add(variable(QStringLiteral("LOC:TEXT"), QString(), 0, 0));
  PageWriter writer(r, kToday);
  writer.setVariable(QStringLiteral("LOC:TEXT"), QStringLiteral("first"));
  writer.print(QStringLiteral("LINE"));
  writer.newPage();
  writer.setVariable(QStringLiteral("LOC:TEXT"), QStringLiteral("second"));
  writer.print(QStringLiteral("LINE"));
  EXPECT_THROW(writer.print(QStringLiteral("NOSUCHBAND")), std::invalid_argument);
  const QStringList pages = pagesOf(writer.finish());
  ASSERT_EQ(pages.size(), 2);
  EXPECT_TRUE(pages[0].startsWith(QStringLiteral("first\n")));
  EXPECT_TRUE(pages[1].startsWith(QStringLiteral("second\n")));
}

TEST(ReportEngine, DeclarationFaultsAreNamed) {
  struct Case {
    const char* fault;
    std::function<void(ReportDeclaration&)> spoil;
  };
  const std::vector<Case> cases = {
      {"unknown display picture \"q9\"",
       [](ReportDeclaration& r) { r.detail[0].add(field(QStringLiteral("X"), QStringLiteral("q9"), 0, 0)); }},
      {"total \"NOPE\" is not declared",
       [](ReportDeclaration& r) { r.closing.add(total(QStringLiteral("NOPE"), QStringLiteral("n6"), 0, 0)); }},
      {"group \"G\", which is not declared",
       [](ReportDeclaration& r) {
         r.totals.push_back(
             Total{QStringLiteral("T"), Total::Kind::Count, {}, Total::Reset::Group, QStringLiteral("G")});
       }},
      {"has no break field",
       [](ReportDeclaration& r) {
         Group g;
         g.name = QStringLiteral("G");
         r.groups.push_back(g);
       }},
      {"does not lie on the page", [](ReportDeclaration& r) { r.page.detail.height = 400; }},
  };
  for (const Case& c : cases) {
    ReportDeclaration r = groupedLog();
    c.spoil(r);
    try {
      r.validate();
      ADD_FAILURE() << "accepted: " << c.fault;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
    }
  }
}

TEST(ReportEngine, ProgressFollowsCountOrSortText) {
  EXPECT_EQ(sortTextPercent(QStringLiteral("CNT-A000"), QStringLiteral("CNT-Z000"), QStringLiteral("cnt-a000")), 0);
  EXPECT_EQ(sortTextPercent(QStringLiteral("CNT-A000"), QStringLiteral("CNT-Z000"), QStringLiteral("CNT-Z000")), 100);
  const int mid = sortTextPercent(QStringLiteral("CNT-A000"), QStringLiteral("CNT-Z000"), QStringLiteral("CNT-M000"));
  EXPECT_GT(mid, 30);
  EXPECT_LT(mid, 70);

  ensureQtApp();
  std::vector<Values> rows(4, logRow("BNT", "x", "ZA", 1));
  RowsSource source(rows);
  ReportProcess process(groupedLog(), source);
  process.run(2);
  EXPECT_EQ(process.percent(), 50);
  process.runToEnd();
  EXPECT_EQ(process.percent(), 100);
}

}  // namespace
