// The two ways a report runs in front of the user.
//
// runProcessReport: a small "Progress..." window shows how far the rows have
// been read while the engine prints them on a timer, in slices short enough
// for Cancel to answer; then the pages go to the print preview, from which
// the user prints. A source without rows shows "There are no records
// available to process." under "No Records" and shows no preview.
//
// runPrintWindow: a "Report Progress..." window with a progress bar, Print
// and Cancel, that presses Print by itself as soon as it is open; the
// report's own handler walks its rows and prints the bands it chooses; the
// pages then go to the preview.
//
// Both return the response (completed or cancelled), whether the user
// printed from the preview, and the pages.
#pragma once

#include "report/datasource.h"
#include "report/engine.h"
#include "report/output.h"

#include <functional>

class QWidget;

namespace kvr::report {

enum class Response { Completed = 1, Cancelled = 2 };

// Keeps a window's place between runs, under the procedure's name.
struct WindowPlacement {
  std::function<void(QWidget* window, const QString& procedureName)> restore;
  std::function<void(QWidget* window, const QString& procedureName)> save;
};

struct RunOutcome {
  Response response = Response::Cancelled;
  bool printed = false;  // the user printed from the preview
  Document document;     // the pages; none when the run was cancelled
};

using Previewer = std::function<bool(const Document&, const PreviewOptions&)>;
using MessageSink = std::function<void(const QString& title, const QString& text)>;

struct ProcessReportOptions {
  QString procedureName;
  ProcessOptions process;
  bool preview = true;  // false: lay out only (PDF, tests)
  PreviewOptions previewOptions;
  WindowPlacement placement;
  MessageSink message;      // default: an information box
  Previewer previewer;      // default: previewDocument
  int timerInterval = 100;  // milliseconds between slices
  int timeSlice = 250;      // milliseconds of work in one slice
};

RunOutcome runProcessReport(const ReportDeclaration& declaration, DataSource& source, ProcessReportOptions options = {},
                            QWidget* parent = nullptr);

// What the report's own print handler works with.
class PrintJob {
 public:
  PageWriter& writer() { return writer_; }
  QDate reportDate() const { return writer_.reportDate(); }
  // The progress bar runs from 0 to this (the rows to be read).
  void setProgressMaximum(qint64 maximum);
  // One more row read: the bar moves on (and stops at its end).
  void advance();
  qint64 progress() const { return progress_; }

  PrintJob(PageWriter& writer, std::function<void(qint64, qint64)> show) : writer_(writer), show_(std::move(show)) {}

 private:
  PageWriter& writer_;
  std::function<void(qint64, qint64)> show_;
  qint64 progress_ = 0;
  qint64 maximum_ = 0;
};

using PrintHandler = std::function<void(PrintJob&)>;

struct PrintWindowOptions {
  QString procedureName;
  QString title = QStringLiteral("Report Progress...");
  QString printTip;
  qint64 progressMaximum = 0;
  QDate reportDate = QDate::currentDate();
  Values variables;
  bool preview = true;
  PreviewOptions previewOptions;  // copies: how many the printer prints
  WindowPlacement placement;
  Previewer previewer;  // default: previewDocument
};

RunOutcome runPrintWindow(const ReportDeclaration& declaration, const PrintHandler& handler,
                          PrintWindowOptions options = {}, QWidget* parent = nullptr);

}  // namespace kvr::report
