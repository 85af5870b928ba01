#include "fixtures.h"
#include "testing/qtapp.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using kvr::testing::ensureQtApp;

using namespace kvr::report;

namespace {

ProcessReportOptions quietOptions(QStringList* messages = nullptr) {
  ProcessReportOptions options;
  options.procedureName = QStringLiteral("PrintAttentionsDTS");
  options.process.reportDate = QDate(2024, 3, 15);
  options.timerInterval = 1;
  options.message = [messages](const QString& title, const QString& text) {
    if (messages) *messages << title + u'|' + text;
  };
  return options;
}

TEST(ReportProcessReport, RunsToThePreviewAndTellsWhetherThePagesWerePrinted) {
  ensureQtApp();
  RowsSource source(fixtures::steamUpRows(45), QStringLiteral("WRK1:STRSORT"));
  ProcessReportOptions options = quietOptions();
  int previews = 0;
  options.previewer = [&](const Document& doc, const PreviewOptions& o) {
    ++previews;
    EXPECT_EQ(doc.pages.size(), 2u);
    EXPECT_DOUBLE_EQ(o.zoom, 1.0);
    return true;
  };
  QStringList placements;
  options.placement.restore = [&](QWidget* w, const QString& name) {
    placements << QStringLiteral("restore ") + name;
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Progress..."));
  };
  options.placement.save = [&](QWidget*, const QString& name) { placements << QStringLiteral("save ") + name; };
  const RunOutcome out = runProcessReport(fixtures::steamUpList(), source, options);
  EXPECT_EQ(out.response, Response::Completed);
  EXPECT_TRUE(out.printed);
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(placements, (QStringList{"restore PrintAttentionsDTS", "save PrintAttentionsDTS"}));
}

TEST(ReportProcessReport, EmptySourceTellsNoRecordsAndShowsNoPreview) {
  ensureQtApp();
  RowsSource source;
  QStringList messages;
  ProcessReportOptions options = quietOptions(&messages);
  options.previewer = [](const Document&, const PreviewOptions&) -> bool {
    ADD_FAILURE() << "preview shown";
    return false;
  };
  const RunOutcome out = runProcessReport(fixtures::steamUpList(), source, options);
  EXPECT_EQ(out.response, Response::Cancelled);
  EXPECT_TRUE(out.document.pages.empty());
  EXPECT_EQ(messages, QStringList{"No Records|There are no records available to process."});
}

TEST(ReportProcessReport, CancelDropsThePagesAndShowsNoPreview) {
  ensureQtApp();
  RowsSource source(fixtures::steamUpRows(200));
  ProcessReportOptions options = quietOptions();
  options.timeSlice = 60000;
  int rows = 0;
  options.process.onRow = [&](const DataSource&, Values&, PageWriter&) {
    if (++rows == 3) {
      QWidget* window = QApplication::activeModalWidget();
      ASSERT_NE(window, nullptr);
      window->findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
    }
  };
  options.previewer = [](const Document&, const PreviewOptions&) -> bool {
    ADD_FAILURE() << "preview shown";
    return false;
  };
  const RunOutcome out = runProcessReport(fixtures::steamUpList(), source, options);
  EXPECT_EQ(out.response, Response::Cancelled);
  EXPECT_EQ(rows, 3);
  EXPECT_TRUE(out.document.pages.empty());
}

TEST(ReportProcessReport, RealPreviewOpensAtFullSizeOnePageAtATime) {
  ensureQtApp();
  RowsSource source(fixtures::steamUpRows(3));
  ProcessReportOptions options = quietOptions();
  bool checked = false;
  QTimer closer;
  closer.setInterval(20);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    auto* view = dialog->findChild<QPrintPreviewWidget*>();
    EXPECT_EQ(view->viewMode(), QPrintPreviewWidget::SinglePageView);
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 1.0);
    EXPECT_EQ(view->pageCount(), 1);
    checked = true;
    dialog->reject();  // closed without printing
  });
  closer.start();
  const RunOutcome out = runProcessReport(fixtures::steamUpList(), source, options);
  closer.stop();
  EXPECT_TRUE(checked);
  EXPECT_EQ(out.response, Response::Completed);
  EXPECT_FALSE(out.printed);
}

TEST(ReportPrintWindow, StartsByItselfAndPreviewsWhatTheHandlerPrinted) {
  ensureQtApp();
  const ReportDeclaration decl = fixtures::steamUpList();
  PrintWindowOptions options;
  options.procedureName = QStringLiteral("PrintDozoCancellationNotifications");
  options.reportDate = QDate(2024, 3, 15);
  options.variables = workListTitles(QStringLiteral("Cancellation List"), QString());
  options.previewOptions.copies = 2;
  int shown = 0;
  options.previewer = [&](const Document& doc, const PreviewOptions& o) {
    ++shown;
    EXPECT_EQ(o.copies, 2);
    EXPECT_TRUE(textDump(doc).contains(QStringLiteral("Cancellation List")));
    return true;
  };
  qint64 lastProgress = -1;
  const RunOutcome out = runPrintWindow(
      decl,
      [&](PrintJob& job) {
        const auto rows = fixtures::steamUpRows(5);
        job.setProgressMaximum(3);  // fewer than the rows: the bar ends early
        for (const Values& row : rows) {
          job.advance();
          job.writer().setRow(row);
          job.writer().accumulate(row);
          job.writer().print(QStringLiteral("DETAIL1"));
        }
        job.writer().print(QStringLiteral("GRPFOOTER"));
        lastProgress = job.progress();
        auto* bar = QApplication::activeModalWidget()->findChild<QProgressBar*>(QStringLiteral("Progress"));
        EXPECT_EQ(bar->value(), bar->maximum());
      },
      options);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(lastProgress, 5);
  EXPECT_EQ(out.response, Response::Completed);
  EXPECT_TRUE(out.printed);
  EXPECT_TRUE(textDump(out.document).contains(QStringLiteral("Records Printed .:             5")));
}

TEST(ReportPrintWindow, NothingPrintedMeansNoPreview) {
  ensureQtApp();
  PrintWindowOptions options;
  options.previewer = [](const Document&, const PreviewOptions&) -> bool {
    ADD_FAILURE() << "preview shown";
    return false;
  };
  const RunOutcome out = runPrintWindow(
      fixtures::steamUpList(), [](PrintJob&) {}, options);
  EXPECT_TRUE(out.document.pages.empty());
  EXPECT_FALSE(out.printed);
}

TEST(ReportPrintWindow, HandlerFailureReachesTheCaller) {
  ensureQtApp();
  PrintWindowOptions options;
  options.preview = false;
  EXPECT_THROW(
      runPrintWindow(
          fixtures::steamUpList(), [](PrintJob& job) { job.writer().print(QStringLiteral("NOSUCHBAND")); }, options),
      std::invalid_argument);
}

}  // namespace
