#include "report/runner.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace kvr::report {

namespace {

// Dialog units of the window layouts, in the window's font.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font) {
    const QFontMetrics fm(font);
    const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    x_ = (fm.horizontalAdvance(sample) / 26.0 + 1) / 2.0;
    y_ = fm.height();
  }
  QRect rect(int x, int y, int w, int h) const {
    return QRect(qRound(x * x_ / 4), qRound(y * y_ / 8), qRound(w * x_ / 4), qRound(h * y_ / 8));
  }
  QSize size(int w, int h) const { return rect(0, 0, w, h).size(); }

 private:
  double x_ = 6, y_ = 13;
};

QFont windowFont() {
  QFont f(QStringLiteral("MS Sans Serif"));
  f.setStyleHint(QFont::SansSerif);
  f.setPointSize(8);
  return f;
}

void informationBox(const QString& title, const QString& text) {
  QMessageBox::information(QApplication::activeWindow(), title, text);
}

}  // namespace

RunOutcome runProcessReport(const ReportDeclaration& declaration, DataSource& source, ProcessReportOptions options,
                            QWidget* parent) {
  RunOutcome outcome;
  ReportProcess process(declaration, source, options.process);

  QDialog window(parent);
  window.setObjectName(QStringLiteral("ProgressWindow"));
  window.setWindowTitle(QStringLiteral("Progress..."));
  window.setFont(windowFont());
  const DialogUnits du(window.font());
  window.setFixedSize(du.size(142, 59));
  auto* userString = new QLabel(&window);
  userString->setObjectName(QStringLiteral("UserString"));
  userString->setAlignment(Qt::AlignCenter);
  userString->setGeometry(du.rect(0, 3, 141, 10));
  userString->setText(QString());
  auto* thermometer = new QProgressBar(&window);
  thermometer->setObjectName(QStringLiteral("Thermometer"));
  thermometer->setRange(0, 100);
  thermometer->setValue(0);
  thermometer->setTextVisible(false);
  thermometer->setGeometry(du.rect(15, 15, 111, 12));
  auto* percentText = new QLabel(&window);
  percentText->setObjectName(QStringLiteral("PercentText"));
  percentText->setAlignment(Qt::AlignCenter);
  percentText->setGeometry(du.rect(0, 30, 141, 10));
  percentText->setText(QStringLiteral("0% Complete"));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), &window);
  cancel->setObjectName(QStringLiteral("Cancel"));
  cancel->setGeometry(du.rect(45, 42, 50, 15));

  bool cancelled = false;
  std::exception_ptr failure;
  QObject::connect(cancel, &QPushButton::clicked, &window, [&] {
    cancelled = true;
    window.reject();
  });
  QTimer timer;
  timer.setInterval(std::max(1, options.timerInterval));
  QObject::connect(&timer, &QTimer::timeout, &window, [&] {
    if (cancelled || process.finished()) return;
    QElapsedTimer slice;
    slice.start();
    try {
      do {
        if (!process.step()) break;
      } while (!cancelled && slice.elapsed() < options.timeSlice);
    } catch (...) {
      failure = std::current_exception();
      timer.stop();
      window.reject();
      return;
    }
    const int pct = process.percent();
    thermometer->setValue(pct);
    percentText->setText(QStringLiteral("%1% Complete").arg(pct));
    if (process.finished()) {
      timer.stop();
      window.accept();
    }
  });
  if (options.placement.restore) options.placement.restore(&window, options.procedureName);
  timer.start();
  window.exec();
  timer.stop();
  if (options.placement.save) options.placement.save(&window, options.procedureName);
  if (failure) std::rethrow_exception(failure);
  if (cancelled || !process.finished()) return outcome;  // the pages made so far are dropped
  if (process.rowsPrinted() == 0) {
    const MessageSink message = options.message ? options.message : MessageSink(informationBox);
    message(QStringLiteral("No Records"), QStringLiteral("There are no records available to process."));
    return outcome;
  }
  outcome.response = Response::Completed;
  outcome.document = process.takeDocument();
  if (options.preview) {
    const Previewer preview =
        options.previewer
            ? options.previewer
            : Previewer([parent](const Document& d, const PreviewOptions& o) { return previewDocument(d, parent, o); });
    outcome.printed = preview(outcome.document, options.previewOptions);
  }
  return outcome;
}

void PrintJob::setProgressMaximum(qint64 maximum) {
  maximum_ = std::max<qint64>(0, maximum);
  if (show_) show_(progress_, maximum_);
}

void PrintJob::advance() {
  ++progress_;
  if (show_) show_(progress_, maximum_);
}

RunOutcome runPrintWindow(const ReportDeclaration& declaration, const PrintHandler& handler, PrintWindowOptions options,
                          QWidget* parent) {
  RunOutcome outcome;
  QDialog window(parent);
  window.setObjectName(QStringLiteral("PrintWindow"));
  window.setWindowTitle(options.title);
  window.setFont(windowFont());
  const DialogUnits du(window.font());
  window.setFixedSize(du.size(250, 60));
  auto* sheet = new QTabWidget(&window);
  sheet->setGeometry(du.rect(1, 1, 245, 42));
  auto* tab = new QWidget;
  sheet->addTab(tab, QStringLiteral("Tab 1"));
  auto* bar = new QProgressBar(tab);
  bar->setObjectName(QStringLiteral("Progress"));
  bar->setTextVisible(false);
  bar->setRange(0, 0);
  bar->setValue(0);
  bar->setGeometry(du.rect(10, 4, 220, 10));  // (11, 17) on the window, inside the tab
  auto* print = new QPushButton(QStringLiteral("Print"), &window);
  print->setObjectName(QStringLiteral("PrintButton"));
  print->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
  if (!options.printTip.isEmpty()) print->setToolTip(options.printTip);
  print->setGeometry(du.rect(3, 44, 50, 15));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), &window);
  cancel->setObjectName(QStringLiteral("CancelButton"));
  cancel->setIcon(window.style()->standardIcon(QStyle::SP_DialogCancelButton));
  cancel->setGeometry(du.rect(194, 44, 50, 15));

  bool ran = false;
  std::exception_ptr failure;
  QObject::connect(cancel, &QPushButton::clicked, &window, [&] { window.reject(); });
  QObject::connect(print, &QPushButton::clicked, &window, [&] {
    if (ran) return;
    ran = true;
    print->setEnabled(false);
    cancel->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
      PageWriter writer(declaration, options.reportDate);
      writer.setVariables(options.variables);
      auto show = [bar](qint64 value, qint64 maximum) {
        if (maximum > 0) {
          const int scaled = static_cast<int>(std::min<qint64>(value, maximum) * 1000 / maximum);
          bar->setRange(0, 1000);
          bar->setValue(scaled);
        } else {
          bar->setRange(0, 0);
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      };
      PrintJob job(writer, show);
      job.setProgressMaximum(options.progressMaximum);
      handler(job);
      outcome.document = writer.finish();
      bar->setRange(0, 1000);
      bar->setValue(0);
      QApplication::restoreOverrideCursor();
      outcome.response = Response::Completed;
      if (options.preview && !outcome.document.pages.empty()) {
        const Previewer preview =
            options.previewer ? options.previewer : Previewer([&window](const Document& d, const PreviewOptions& o) {
              return previewDocument(d, &window, o);
            });
        outcome.printed = preview(outcome.document, options.previewOptions);
      }
    } catch (...) {
      QApplication::restoreOverrideCursor();
      failure = std::current_exception();
      outcome = RunOutcome{};
    }
    window.accept();
  });
  if (options.placement.restore) options.placement.restore(&window, options.procedureName);
  QTimer::singleShot(0, print, [print] { print->click(); });
  window.exec();
  if (options.placement.save) options.placement.save(&window, options.procedureName);
  if (failure) std::rethrow_exception(failure);
  return outcome;
}

}  // namespace kvr::report
