#include "ui/progress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/icons.h"

namespace kvr::ui {

ProgressWindow::ProgressWindow(const QString& title, QWidget* parent, bool cancellable) : QWidget(parent, Qt::Dialog) {
  setWindowTitle(title);
  setWindowModality(Qt::ApplicationModal);
  auto* l = new QVBoxLayout(this);
  text_ = new QLabel(this);
  text_->setMinimumWidth(320);
  l->addWidget(text_);
  bar_ = new QProgressBar(this);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  l->addWidget(bar_);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  cancel_ = new QPushButton(tr("Cancel"), this);
  cancel_->setIcon(icon("Cancel.Ico"));
  cancel_->setToolTip(tr("Cancel the process"));
  cancel_->setVisible(cancellable);
  row->addWidget(cancel_);
  row->addStretch(1);
  l->addLayout(row);
  connect(cancel_, &QPushButton::clicked, this, [this] { cancel(); });
  since_.start();
  show();
  pump(true);
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::setText(const QString& text) {
  text_->setText(text);
  pump(false);
}

void ProgressWindow::setTotal(std::int64_t total) {
  total_ = std::max<std::int64_t>(total, 0);
  bar_->setRange(0, total_ > 0 ? 100 : 0);
  pump(false);
}

int ProgressWindow::percent() const {
  if (total_ <= 0) return 0;
  return static_cast<int>(std::clamp<std::int64_t>(done_ * 100 / total_, 0, 100));
}

void ProgressWindow::setValue(std::int64_t done) {
  done_ = done;
  if (total_ > 0) bar_->setValue(percent());
  pump(false);
}

bool ProgressWindow::cancelled() {
  pump(false);
  return cancelled_;
}

void ProgressWindow::cancel() {
  cancelled_ = true;
}

void ProgressWindow::done() {
  finished_ = true;
  close();
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
  if (!finished_) cancelled_ = true;
  event->accept();
}

void ProgressWindow::pump(bool force) {
  if (!force && since_.elapsed() < 50) return;
  since_.restart();
  QApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace kvr::ui
