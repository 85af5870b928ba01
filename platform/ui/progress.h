// The progress window of a process: a title, a line of text, a bar and a
// Cancel button. The process calls step() (or setValue()) as it goes and
// stops when cancelled() answers true; the window keeps the other windows
// painted meanwhile.
//
//   kvr::ui::ProgressWindow p("Clearing Work Table 9...");
//   p.setTotal(table.records());
//   while (table.next() == kvr::Level::Benign && !p.cancelled()) { ...; p.step(); }
//   p.done();
#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kvr::ui {

class ProgressWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressWindow(const QString& title, QWidget* parent = nullptr, bool cancellable = true);
  ~ProgressWindow() override;

  void setText(const QString& text);
  // The number of steps to go (0: not known; the bar then only moves).
  void setTotal(std::int64_t total);
  void setValue(std::int64_t done);
  void step(std::int64_t n = 1) { setValue(done_ + n); }
  std::int64_t value() const { return done_; }
  int percent() const;
  // Whether the user pressed Cancel (or closed the window). Lets the
  // window thread work at most every 50 ms.
  bool cancelled();
  // Cancels as the Cancel button does.
  void cancel();
  // Closes the window.
  void done();
  QPushButton* cancelButton() const { return cancel_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void pump(bool force);
  QLabel* text_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::int64_t total_ = 0;
  std::int64_t done_ = 0;
  bool cancelled_ = false;
  bool finished_ = false;
  QElapsedTimer since_;
};

}  // namespace kvr::ui
