#include "common/worktables.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <mutex>
#include <stdexcept>

#include "common/errorhandler.h"
#include "common/transaction.h"
#include "core/text.h"
#include "table/range.h"

namespace kvr::common {

namespace {

class QtClearingProgress : public ClearingProgress {
 public:
  void open(const std::string& title, const std::string& line1, const std::string& line2,
            std::int64_t maximum) override {
    window_ = std::make_unique<QDialog>();
    window_->setWindowTitle(QString::fromStdString(title));
    window_->setWindowFlags(window_->windowFlags() & ~Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(window_.get());
    layout->addWidget(new QLabel(QString::fromStdString(line1), window_.get()));
    layout->addWidget(new QLabel(QString::fromStdString(line2), window_.get()));
    bar_ = new QProgressBar(window_.get());
    bar_->setRange(0, static_cast<int>(std::min<std::int64_t>(maximum, INT32_MAX)));
    layout->addWidget(bar_);
    window_->setMinimumWidth(320);
    window_->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursor_ = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  void advance(std::int64_t count) override {
    if (!bar_) return;
    bar_->setValue(static_cast<int>(std::min<std::int64_t>(count, bar_->maximum())));
    if (count % 64 == 0) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  void close() override {
    if (cursor_) QApplication::restoreOverrideCursor();
    cursor_ = false;
    window_.reset();
    bar_ = nullptr;
  }
  ~QtClearingProgress() override { close(); }

 private:
  std::unique_ptr<QDialog> window_;
  QProgressBar* bar_ = nullptr;
  bool cursor_ = false;
};

std::mutex factoryMutex;
ClearingProgressFactory factory;

std::unique_ptr<ClearingProgress> makeProgress() {
  {
    std::lock_guard<std::mutex> lock(factoryMutex);
    if (factory) return factory();
  }
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) return std::make_unique<QtClearingProgress>();
  return nullptr;
}

std::string label(int number) {
  return std::string(number < 10 ? "WRKTAB0" : "WRKTAB") + std::to_string(number);
}

}  // namespace

ClearingProgress::~ClearingProgress() = default;

ClearingProgressFactory setClearingProgressFactory(ClearingProgressFactory f) {
  std::lock_guard<std::mutex> lock(factoryMutex);
  return std::exchange(factory, std::move(f));
}

bool emptyWorkTable(Context& ctx, int number, std::string_view caller) {
  if (number < 1 || number > 15) throw std::invalid_argument("no work table " + std::to_string(number));
  const std::string table = label(number);
  const std::string procedure = "EmptyWorkTable (" + rtrim(caller) + ")";
  FileManager& fm = ctx.file(table.c_str());
  const bool opened = fm.open() == Level::Benign;
  struct Closer {
    FileManager& fm;
    bool opened;
    std::unique_ptr<ClearingProgress> progress;
    ~Closer() {
      if (progress) progress->close();
      if (opened) fm.close();
    }
  } closer{fm, opened, makeProgress()};

  if (closer.progress)
    closer.progress->open("Clearing Work Table...", "", "Clearing Work Table " + std::to_string(number) + "...",
                          fm.records());
  WriteTransaction tx(ctx, procedure, table);
  if (!tx.begin(1, "Work Table " + std::to_string(number) + " was not cleared.")) return false;
  std::int64_t count = 0;
  for (FileManager& row : inOrder(fm, -1)) {
    ++count;
    if (closer.progress) closer.progress->advance(count);
    row.tryDeleteRecord();
    GLOBALERRORHANDLER(ctx, procedure, 2, 1, row.errorCode(), row.displayName(), row.errorText(),
                       "Unable to Delete Work Table record");
  }
  tx.commit(3, "Unable to Delete Work Table record");
  return true;
}

bool EMPTYWORKTABLE01(Context& ctx, std::string_view caller) {
  return emptyWorkTable(ctx, 1, caller);
}
bool EMPTYWORKTABLE02(Context& ctx, std::string_view caller) {
  return emptyWorkTable(ctx, 2, caller);
}
bool EMPTYWORKTABLE03(Context& ctx, std::string_view caller) {
  return emptyWorkTable(ctx, 3, caller);
}
bool EMPTYWORKTABLE04(Context& ctx, std::string_view caller) {
  return emptyWorkTable(ctx, 4, caller);
}
bool EMPTYWORKTABLE05(Context& ctx, std::string_view caller) {
  return emptyWorkTable(ctx, 5, caller);
}
bool EMPTYWORKTABLE06(Context& ctx, std::string_view caller) {
  return emptyWorkTable(ctx, 6, caller);
}
bool EMPTYWORKTABLE07(Context& ctx, std::string_view caller) {
  return emptyWorkTable(ctx, 7, caller);
}
bool EMPTYWORKTABLE08(Context& ctx, std::string_view caller) {
  return emptyWorkTable(ctx, 8, caller);
}
bool EMPTYWORKTABLE09(Context& ctx, std::string_view caller) {
  return emptyWorkTable(ctx, 9, caller);
}
bool EMPTYWORKTABLE10(Context& ctx, std::string_view caller) {
  return emptyWorkTable(ctx, 10, caller);
}
bool EMPTYWORKTABLE11(Context& ctx, std::string_view caller) {
  return emptyWorkTable(ctx, 11, caller);
}
bool EMPTYWORKTABLE12(Context& ctx, std::string_view caller) {
  return emptyWorkTable(ctx, 12, caller);
}
bool EMPTYWORKTABLE13(Context& ctx, std::string_view caller) {
  return emptyWorkTable(ctx, 13, caller);
}
bool EMPTYWORKTABLE14(Context& ctx, std::string_view caller) {
  return emptyWorkTable(ctx, 14, caller);
}
bool EMPTYWORKTABLE15(Context& ctx, std::string_view caller) {
  return emptyWorkTable(ctx, 15, caller);
}

}  // namespace kvr::common
