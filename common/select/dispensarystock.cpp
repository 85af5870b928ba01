#include "common/select/dispensarystock.h"

#include <QApplication>

#include <memory>
#include <string>

#include "common/errorhandler.h"
#include "common/prices.h"
#include "common/select/selectbase.h"
#include "core/text.h"
#include "tables/GUDITD99.h"
#include "tables/GUDITP99.h"
#include "tables/GUSER02SZ.h"
#include "tables/GUSER02TZ.h"
#include "ui/progress.h"
#include "ui/settings.h"

namespace kvr::common {

namespace {

constexpr const char* kProcedure = "CmpDispensaryStockHistory";
constexpr const char* kBothTables = "GUSER02SZ,GUSER02TZ";

bool haveWindows() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// The progress window of the process: a title, one line and a bar. Without
// an application (a batch run) nothing is shown.
class Progress {
 public:
  Progress() {
    if (!haveWindows()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    window_ = std::make_unique<ui::ProgressWindow>("Compile Dispensary Item Stock History Information", nullptr, false);
    ui::restoreGeometry(window_.get(), kProcedure);
  }
  ~Progress() {
    if (!window_) return;
    ui::saveGeometry(window_.get(), kProcedure);
    window_->done();
    window_.reset();
    QApplication::restoreOverrideCursor();
  }
  void start(std::int64_t total, const char* text) {
    if (!window_) return;
    window_->setTotal(total);
    window_->setValue(0);
    window_->setText(text);
  }
  void show(std::int64_t counter) {
    if (window_) window_->setValue(counter);
  }
  void clear() {
    if (!window_) return;
    window_->setValue(0);
    window_->setText(QString());
  }

 private:
  std::unique_ptr<ui::ProgressWindow> window_;
};

// Begins a transaction over the two history tables; false when another
// station held them past the wait.
bool begin(Context& ctx, std::uint16_t number) {
  const int rc = ctx.beginTransaction(5);
  if (rc == errc::Locked) {
    lockNotGranted(ctx, kProcedure, number, kBothTables, "Locked", "Unable to Logout Relevant Table(s)",
                   "Today's dispensary stock snapshot was not compiled.");
    return false;
  }
  GLOBALERRORHANDLER(ctx, kProcedure, number, 1, rc, kBothTables, rc ? "The transaction was not begun" : "",
                     "Unable to Logout Relevant Table(s)");
  return true;
}

void commit(Context& ctx, std::uint16_t number) {
  if (ctx.commit() != errc::None)
    GLOBALERRORHANDLER(ctx, kProcedure, number, 1, -999, kBothTables, "The transaction could not be committed",
                       "Unable to Logout Relevant Table(s)");
}

void fail(Context& ctx, std::uint16_t number, const FileManager& fm, const char* message) {
  GLOBALERRORHANDLER(ctx, kProcedure, number, 1, fm.errorCode() ? fm.errorCode() : -999, fm.displayName(),
                     fm.errorText(), message);
}

}  // namespace

Dec dispensaryStockValue(const Dec& units, Date costDate, const Dec& unitPrice) {
  if (costDate == 0 || units.sign() <= 0) return Dec();
  return (units * unitPrice).round(2);
}

bool CmpDispensaryStockHistory(Context& ctx, std::string_view mode) {
  // The automatic run and the menu's compile take the same snapshot; the
  // caller of the automatic run clears its due flag when this answers true.
  (void)mode;
  const Date day = today();
  auto& items = ctx.access<db::GUDITD99>();
  auto& header = ctx.access<db::GUSER02SZ>();
  auto& detail = ctx.access<db::GUSER02TZ>();
  auto& purchases = ctx.access<db::GUDITP99>();
  // Every table is opened before the transactions begin.
  std::vector<FileManager*> opened;
  for (FileManager* fm : std::initializer_list<FileManager*>{&items, &header, &detail, &purchases}) {
    if (fm->open() != Level::Benign) {
      for (FileManager* o : opened) o->close();
      return false;
    }
    opened.push_back(fm);
  }
  struct Closer {
    std::vector<FileManager*>& files;
    ~Closer() {
      for (FileManager* o : files) o->close();
    }
  } closer{opened};

  Progress progress;
  bool done = false;
  haltGuard([&] {
    // Today's snapshot, when there is one, goes first.
    header.clearBuffer();
    header.rec.STOCKDATE = day;
    if (header.tryFetch(db::GUSER02SZ::STOCKDATEDK) == Level::Benign) {
      std::int64_t counter = 0;
      progress.start(128, "Delete Dispensary Item Stock Statistics...");
      if (!begin(ctx, 1)) return;
      detail.clearBuffer();
      detail.rec.STOCKDATE = day;
      detail.setRange(db::GUSER02TZ::STOCKDATEK, 1);
      while (detail.next() == Level::Benign) {
        progress.show(++counter);
        if (counter >= 128) counter = 0;
        if (detail.tryDeleteRecord() != Level::Benign)
          fail(ctx, 2, detail, "Unable to Delete Stock History Detail Record");
      }
      header.clearBuffer();
      header.rec.STOCKDATE = day;
      if (header.tryFetch(db::GUSER02SZ::STOCKDATEDK) != Level::Benign || header.tryDeleteRecord() != Level::Benign)
        fail(ctx, 3, header, "Unable to Delete Stock History Header Record");
      commit(ctx, 1);
    }

    std::int64_t counter = 0;
    progress.start(items.records(), "Compile Dispensary Item Stock Statistics...");
    if (!begin(ctx, 4)) return;
    header.primeRecord();
    header.rec.STOCKDATE = day;
    if (header.tryInsert() != Level::Benign) fail(ctx, 5, header, "Unable to Add Stock History Header Record");
    items.set(db::GUDITD99::DPENCODEK);
    while (items.next() == Level::Benign) {
      progress.show(++counter);
      const auto& item = items.rec;
      if (item.DPENUNITS.isZero()) continue;
      detail.primeRecord();
      auto& d = detail.rec;
      d.STOCKDATE = day;
      d.DPENNUMB = item.DPENNUMB;
      d.DPENUNITS = item.DPENUNITS;
      Dec cost;
      d.COSTDATE = GetDispItemUnitCost(ctx, item.DPENNUMB, cost);
      bool fits = d.UNITPRICE.set(cost);
      fits = fits && d.TOTVALUE.set(dispensaryStockValue(d.DPENUNITS.value(), d.COSTDATE, d.UNITPRICE.value()));
      if (!fits) {
        // A value the history cannot hold is not stored as 0.
        GLOBALERRORHANDLER(ctx, kProcedure, 6, 1, errc::RecordLimit, detail.displayName(),
                           "The stock value of item " + rtrim(item.DPENCODE.view()) + " is too large",
                           "Unable to Add Stock History Detail Record");
      }
      if (detail.tryInsert() != Level::Benign) fail(ctx, 6, detail, "Unable to Add Stock History Detail Record");
    }
    commit(ctx, 4);
    progress.clear();
    done = true;
  });
  return done;
}

}  // namespace kvr::common
