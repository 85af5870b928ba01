#include "common/posting/postingwindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

#include "core/inifile.h"
#include "kvr01.h"

namespace kvr::common {

namespace {

bool hasWindows() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

class PostingWindow : public PostingProgress {
 public:
  explicit PostingWindow(std::string procedure) : procedure_(std::move(procedure)) {}
  ~PostingWindow() override { close(); }

  void open(std::string_view title) override {
    window_ = std::make_unique<QWidget>(nullptr, Qt::Dialog);
    window_->setWindowTitle(QString::fromUtf8(title.data(), static_cast<int>(title.size())));
    auto* layout = new QVBoxLayout(window_.get());
    label_ = new QLabel(window_.get());
    label_->setMinimumWidth(QFontMetrics(label_->font()).averageCharWidth() * 80);
    bar_ = new QProgressBar(window_.get());
    bar_->setRange(0, 100);
    bar_->setValue(0);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    if (IniFile* ini = db::dataIniManager(); ini && ini->hasKey(procedure_, "XPos"))
      window_->move(static_cast<int>(ini->getInt(procedure_, "XPos")),
                    static_cast<int>(ini->getInt(procedure_, "YPos")));
    window_->show();
    QCoreApplication::processEvents();
  }

  void close() override {
    if (!window_) return;
    if (IniFile* ini = db::dataIniManager()) {
      ini->setInt(procedure_, "XPos", window_->x());
      ini->setInt(procedure_, "YPos", window_->y());
      ini->save();
    }
    window_.reset();
    QCoreApplication::processEvents();
  }

  void stage(std::string_view text) override {
    if (!window_) return;
    label_->setText(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
    maximum_ = 100;
    value_ = 0;
    cycling_ = true;
    bar_->setRange(0, maximum_);
    bar_->setValue(0);
    QCoreApplication::processEvents();
  }

  void setRange(int maximum) override {
    if (!window_) return;
    maximum_ = std::max(1, maximum);
    cycling_ = false;
    bar_->setRange(0, maximum_);
  }

  void step() override {
    if (!window_) return;
    if (++value_ >= maximum_ && cycling_) value_ = 0;
    bar_->setValue(std::min(value_, maximum_));
    if (value_ % 25 == 0) QCoreApplication::processEvents();
  }

 private:
  std::string procedure_;
  std::unique_ptr<QWidget> window_;
  QLabel* label_ = nullptr;
  QProgressBar* bar_ = nullptr;
  int maximum_ = 100, value_ = 0;
  bool cycling_ = true;
};

}  // namespace

std::unique_ptr<PostingProgress> makePostingWindow(const std::string& procedure) {
  if (!hasWindows()) return nullptr;
  return std::make_unique<PostingWindow>(procedure);
}

BusyCursor::BusyCursor() {
  if (hasWindows()) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    shown_ = true;
  }
}

BusyCursor::~BusyCursor() {
  if (shown_) QApplication::restoreOverrideCursor();
}

}  // namespace kvr::common
