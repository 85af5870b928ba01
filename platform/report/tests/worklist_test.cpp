#include "fixtures.h"
#include "testing/qtapp.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kvr::testing::ensureQtApp;

using namespace kvr::report;

namespace {

const QDate kToday(2024, 3, 15);

QString sourceDir() {
  const QByteArray dir = qgetenv("KVR_TEST_SOURCE_DIR");
  return dir.isEmpty() ? QStringLiteral(KVR_REPORT_TEST_DIR) : QString::fromLocal8Bit(dir);
}

Document steamUpDocument(int rows) {
  ensureQtApp();
  const ReportDeclaration decl = fixtures::steamUpList();
  RowsSource source(fixtures::steamUpRows(rows), QStringLiteral("WRK1:STRSORT"));
  ProcessOptions options;
  options.reportDate = kToday;
  options.variables = workListTitles(QStringLiteral("Cows Due to Steam Up Attention List"),
                                     QStringLiteral("Attention Window Period: 01/03/2024 to 31/03/2024"));
  return buildReport(decl, source, options);
}

// Compares with the stored file; KVR_UPDATE_GOLDEN=1 writes it instead.
void expectGolden(const QString& name, const QString& actual) {
  const QString path = sourceDir() + QStringLiteral("/golden/") + name;
  if (qEnvironmentVariableIsSet("KVR_UPDATE_GOLDEN")) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(actual.toUtf8());
    return;
  }
  QFile in(path);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "missing expected file " << path.toStdString();
  const QString expected = QString::fromUtf8(in.readAll());
  EXPECT_EQ(actual.toStdString(), expected.toStdString());
}

TEST(ReportWorkList, TwoPageListMatchesItsExpectedDump) {
  const Document doc = steamUpDocument(45);
  ASSERT_EQ(doc.pages.size(), 2u);
  expectGolden(QStringLiteral("steam_up_list.txt"), textDump(doc));
}

TEST(ReportWorkList, EveryPageHasHeaderAndFooterAndTheCountComesOnceAtTheEnd) {
  const Document doc = steamUpDocument(45);
  const QStringList pages =
      textDump(doc).split(QRegularExpression(QStringLiteral("=== Page \\d+ ===\\n")), Qt::SkipEmptyParts);
  ASSERT_EQ(pages.size(), 2);
  for (int p = 0; p < pages.size(); ++p) {
    EXPECT_TRUE(pages[p].contains(QStringLiteral("Cows Due to Steam Up Attention List")));
    EXPECT_TRUE(pages[p].contains(QStringLiteral("Identity No.")));
    EXPECT_TRUE(pages[p].contains(QRegularExpression(QStringLiteral("15/03/2024 +Page: +%1\\n").arg(p + 1))));
  }
  EXPECT_FALSE(pages[0].contains(QStringLiteral("Records Printed .:")));
  EXPECT_TRUE(pages[1].contains(QRegularExpression(QStringLiteral("Records Printed \\.: +45\\n"))));
}

TEST(ReportWorkList, ReportAreaHeightDecidesThePageBreak) {
  // 6 mm a row (4 for the columns, 2 for the separator), 240 mm of area:
  // 40 rows fill the first page exactly; remarks make rows taller.
  ensureQtApp();
  const ReportDeclaration decl = fixtures::steamUpList();
  std::vector<Values> rows = fixtures::steamUpRows(41);
  for (Values& r : rows) r.insert(QStringLiteral("WRK1:REMARKS"), QString());
  RowsSource source(rows);
  ProcessOptions options;
  options.reportDate = kToday;
  const Document doc = buildReport(decl, source, options);
  ASSERT_EQ(doc.pages.size(), 2u);
  int rowsOnFirst = 0;
  for (const PlacedItem& item : doc.pages[0].items)
    if (item.kind == ItemKind::Text && !item.lines.isEmpty() && item.lines[0].startsWith(u"ZA")) ++rowsOnFirst;
  EXPECT_EQ(rowsOnFirst, 40);
}

TEST(ReportWorkList, LongTitleIsCutAndLargeCountHasThousandsComma) {
  const Document doc = [] {
    ensureQtApp();
    const ReportDeclaration decl = fixtures::steamUpList();
    RowsSource source(fixtures::steamUpRows(1));
    ProcessOptions options;
    options.reportDate = kToday;
    options.variables = workListTitles(QString(100, u'T'), QString());
    return buildReport(decl, source, options);
  }();
  const QString dump = textDump(doc);
  EXPECT_TRUE(dump.contains(QString(80, u'T') + u'\n'));
  EXPECT_FALSE(dump.contains(QString(81, u'T')));

  ensureQtApp();
  PageWriter writer(fixtures::steamUpList(), kToday);
  for (int i = 0; i < 1234; ++i) writer.accumulate(Values{});
  writer.print(QStringLiteral("GRPFOOTER"));
  EXPECT_TRUE(textDump(writer.finish()).contains(QStringLiteral("Records Printed .:         1,234")));
}

TEST(ReportWorkList, LandscapeUsesItsOwnGeometry) {
  const ReportDeclaration decl = WorkListLayout(WorkListLayout::Orientation::Landscape).declaration();
  EXPECT_EQ(decl.page.orientation, QPageLayout::Landscape);
  EXPECT_DOUBLE_EQ(decl.page.detail.height, 160);
  EXPECT_DOUBLE_EQ(decl.page.footer.y, 190);
  EXPECT_DOUBLE_EQ(decl.page.detail.width, 270);
}

// The text of a PDF file, page by page, as pdftotext reads it.
QStringList pdfPages(const QString& path) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (tool.isEmpty()) return {};
  QProcess p;
  p.start(tool, {QStringLiteral("-layout"), path, QStringLiteral("-")});
  p.waitForFinished(60000);
  QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
  while (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
  return pages;
}

// The text lines of a page without blanks; dashes-only lines left out.
QStringList squeezed(const QString& text) {
  QStringList out;
  for (QString line : text.split(u'\n')) {
    line.remove(QRegularExpression(QStringLiteral("\\s+")));
    if (line.isEmpty() || line.contains(QRegularExpression(QStringLiteral("^-+$"))) ||
        line.startsWith(QStringLiteral("===Page")))
      continue;
    out.append(line);
  }
  return out;
}

TEST(ReportWorkList, PdfHoldsTheSameLinesAsTheDump) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const Document doc = steamUpDocument(45);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("steam up list.pdf"));
  QString error;
  ASSERT_TRUE(writePdf(doc, path, &error)) << error.toStdString();
  if (qEnvironmentVariableIsSet("KVR_KEEP_PDF")) QFile::copy(path, qEnvironmentVariable("KVR_KEEP_PDF"));
  const QStringList pdf = pdfPages(path);
  const QStringList dump =
      textDump(doc).split(QRegularExpression(QStringLiteral("=== Page \\d+ ===\\n")), Qt::SkipEmptyParts);
  ASSERT_EQ(pdf.size(), dump.size());
  for (int p = 0; p < pdf.size(); ++p) EXPECT_EQ(squeezed(pdf[p]), squeezed(dump[p])) << "page " << p + 1;
}

TEST(ReportWorkList, PdfIsNotWrittenIntoAMissingFolder) {
  const Document doc = steamUpDocument(1);
  QString error;
  EXPECT_FALSE(writePdf(doc, QStringLiteral("/nonexistent-folder/x.pdf"), &error));
  EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent-folder/x.pdf")));
}

TEST(ReportRegisterFrame, FooterHasLineDateStampAndPageText) {
  ensureQtApp();
  RegisterLayout frame(RegisterLayout::Orientation::Landscape);
  ReportDeclaration decl = frame.declaration(QStringLiteral("Notification Transaction Log"));
  EXPECT_DOUBLE_EQ(decl.page.detail.height, 155);
  EXPECT_DOUBLE_EQ(decl.page.footer.y, 185);
  decl.pageHeader.add(RegisterLayout::title(QStringLiteral("LOC:HEAD00"), frame.width()));
  decl.detail.push_back(Band(QStringLiteral("DETAIL"), 4));
  decl.detail.back().add(field(QStringLiteral("WRK2:IDENNUMB"), QStringLiteral("s14"), 1, 0));
  RowsSource source({Values{{QStringLiteral("WRK2:IDENNUMB"), QStringLiteral("ZA1")}}});
  ProcessOptions options;
  options.reportDate = kToday;
  options.variables.insert(QStringLiteral("LOC:HEAD00"), QStringLiteral("Notification Transaction Log"));
  const QString dump = textDump(buildReport(decl, source, options));
  EXPECT_TRUE(dump.contains(QRegularExpression(QStringLiteral("\\n-{100,}\\n 15/03/2024 +Page: 1\\n$"))))
      << dump.toStdString();
}

TEST(PagePresets, TheA4FramesLieOnTheirPageWithTheFooterUnderTheArea) {
  struct Case {
    PageOrientation orientation;
    double area;
    QPageLayout::Orientation qt;
    double width, footerY;
  };
  const Case cases[] = {
      {PageOrientation::Portrait, kA4PortraitArea, QPageLayout::Portrait, 185, 270},
      {PageOrientation::Landscape, kA4LandscapeArea, QPageLayout::Landscape, 270, 190},
      {PageOrientation::Landscape, kA4LandscapeRegisterArea, QPageLayout::Landscape, 270, 185},
  };
  for (const Case& c : cases) {
    ReportDeclaration r;
    r.page = a4Page(c.orientation, c.area);
    EXPECT_EQ(r.page.pageSize, QPageSize::A4);
    EXPECT_EQ(r.page.orientation, c.qt);
    EXPECT_DOUBLE_EQ(r.page.header.y, 10);
    EXPECT_DOUBLE_EQ(r.page.detail.y, 30);
    EXPECT_DOUBLE_EQ(r.page.detail.width, c.width);
    EXPECT_DOUBLE_EQ(r.page.footer.y, c.footerY);
    EXPECT_DOUBLE_EQ(r.page.font.pointSize, 8);
    EXPECT_NO_THROW(r.validate()) << c.footerY;
  }
  EXPECT_DOUBLE_EQ(a4Page(PageOrientation::Landscape).footer.y, 190);
  // The register frame keeps its shorter landscape area.
  EXPECT_DOUBLE_EQ(RegisterLayout(RegisterLayout::Orientation::Landscape).declaration().page.footer.y, 185);
}

}  // namespace
