// CmpDispensaryStockHistory: today's dispensary stock snapshot, started by
// name (the frame's menu, or its timer with "AutoComp") or from the stock
// history browse's Compile button (CmpDispensaryStockHistory.h declares it).
#include <QApplication>

#include <initializer_list>
#include <string>
#include <vector>

#include "common/errorhandler.h"
#include "common/prices.h"
#include "common/CmpDispensaryStockHistory.h"
#include "common/select/selectbase.h"
#include "common/transaction.h"
#include "core/library.h"
#include "core/text.h"
#include "login/procedures.h"
#include "table/range.h"
#include "tables/GUDITD99.h"
#include "tables/GUDITP99.h"
#include "tables/GUSER02SZ.h"
#include "tables/GUSER02TZ.h"
#include "ui/settings.h"

namespace kvr::common {

namespace {

constexpr const char* kProcedure = "CmpDispensaryStockHistory";
constexpr const char* kBothTables = "GUSER02SZ,GUSER02TZ";
constexpr const char* kNotDone = "Today's dispensary stock snapshot was not compiled.";
// The bar of the removal of today's snapshot starts again after this many
// records.
constexpr std::int64_t kDeleteBound = 128;

const LibraryProcedure procedure(lib::kvr02(), kProcedure, "Access", &startCmpDispensaryStockHistory);

// The tables of the compilation, opened for as long as it runs.
class OpenTables {
 public:
  explicit OpenTables(std::initializer_list<FileManager*> files) {
    for (FileManager* fm : files) {
      if (fm->open() != Level::Benign) return;
      opened_.push_back(fm);
    }
    ok_ = true;
  }
  ~OpenTables() {
    for (FileManager* fm : opened_) fm->close();
  }
  bool ok() const { return ok_; }

 private:
  std::vector<FileManager*> opened_;
  bool ok_ = false;
};

}  // namespace

Dec dispensaryStockValue(const Dec& units, Date costDate, const Dec& unitPrice) {
  if (costDate == 0 || units.sign() <= 0) return Dec();
  return (units * unitPrice).round(2);
}

// ---- the progress window --------------------------------------------------------------

DispensaryStockProgress::DispensaryStockProgress() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  cursor_ = true;
  window_ = std::make_unique<ui::ProgressWindow>("Compile Dispensary Item Stock History Information", nullptr, false);
  window_->setObjectName(kProcedure);
  ui::restoreGeometry(window_.get(), kProcedure);
  highlight_.InitDefaults();
  highlight_.attach(window_.get());
}

DispensaryStockProgress::~DispensaryStockProgress() {
  if (window_) {
    ui::saveGeometry(window_.get(), kProcedure);
    highlight_.Unhighlight();
    highlight_.attach(nullptr);
    window_->done();
    window_.reset();
  }
  if (cursor_) QApplication::restoreOverrideCursor();
}

void DispensaryStockProgress::start(std::int64_t upperBound, const QString& message) {
  if (!window_) return;
  window_->setTotal(upperBound);
  window_->setValue(0);
  window_->setText(message);
}

void DispensaryStockProgress::show(std::int64_t counter) {
  if (window_) window_->setValue(counter);
}

void DispensaryStockProgress::clear() {
  if (!window_) return;
  window_->setValue(0);
  window_->setText(QString());
}

// ---- the compilation -----------------------------------------------------------------

bool CmpDispensaryStockHistory(Context& ctx) {
  DispensaryStockProgress progress;
  return CmpDispensaryStockHistory(ctx, progress);
}

bool CmpDispensaryStockHistory(Context& ctx, DispensaryStockProgress& progress) {
  const Date day = today();
  auto& items = ctx.access<db::GUDITD99>();
  auto& header = ctx.access<db::GUSER02SZ>();
  auto& detail = ctx.access<db::GUSER02TZ>();
  auto& purchases = ctx.access<db::GUDITP99>();
  // Every table is opened before the transactions begin.
  // The error manager names this procedure while it runs.
  struct Named {
    Context& ctx;
    std::string previous;
    ~Named() { ctx.procedure = previous; }
  } named{ctx, ctx.procedure};
  ctx.procedure = kProcedure;
  const OpenTables open{&items, &header, &detail, &purchases};
  if (!open.ok()) return false;

  bool done = false;
  haltGuard([&] {
    // Today's snapshot, when there is one, goes first.
    header.clearBuffer();
    header.rec.STOCKDATE = day;
    if (header.tryFetch(db::GUSER02SZ::STOCKDATEDK) == Level::Benign) {
      std::int64_t counter = 0;
      progress.start(kDeleteBound, "Delete Dispensary Item Stock Statistics...");
      WriteTransaction tx(ctx, kProcedure, kBothTables);
      if (!tx.begin(1, kNotDone)) return;
      detail.clearBuffer();
      for ([[maybe_unused]] auto& row : range(detail, db::GUSER02TZ::STOCKDATEK, day)) {
        progress.show(++counter);
        if (counter >= kDeleteBound) counter = 0;
        if (detail.tryDeleteRecord() != Level::Benign)
          fatalTableError(ctx, kProcedure, 2, detail, "Unable to Delete Stock History Detail Record");
      }
      header.clearBuffer();
      header.rec.STOCKDATE = day;
      if (header.tryFetch(db::GUSER02SZ::STOCKDATEDK) != Level::Benign || header.tryDeleteRecord() != Level::Benign)
        fatalTableError(ctx, kProcedure, 3, header, "Unable to Delete Stock History Header Record");
      tx.commit(1);
    }

    std::int64_t counter = 0;
    progress.start(items.records(), "Compile Dispensary Item Stock Statistics...");
    WriteTransaction tx(ctx, kProcedure, kBothTables);
    if (!tx.begin(4, kNotDone)) return;
    header.primeRecord();
    header.rec.STOCKDATE = day;
    if (header.tryInsert() != Level::Benign)
      fatalTableError(ctx, kProcedure, 5, header, "Unable to Add Stock History Header Record");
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
      const bool fits = d.UNITPRICE.set(cost) &&
                        d.TOTVALUE.set(dispensaryStockValue(d.DPENUNITS.value(), d.COSTDATE, d.UNITPRICE.value()));
      if (!fits) {
        // A value the history cannot hold is not stored cut or as 0.
        GLOBALERRORHANDLER(ctx, kProcedure, 6, 1, errc::RecordLimit, detail.displayName(),
                           "The stock value of item " + rtrim(item.DPENCODE.view()) + " is too large",
                           "Unable to Add Stock History Detail Record");
      }
      if (detail.tryInsert() != Level::Benign)
        fatalTableError(ctx, kProcedure, 6, detail, "Unable to Add Stock History Detail Record");
    }
    tx.commit(4);
    progress.clear();
    done = true;
  });
  return done;
}

QWidget* startCmpDispensaryStockHistory(Context& ctx, const ProcedureCall& call) {
  const bool automatic = !call.args.empty() && rtrim(call.args[0]) == "AutoComp";
  CmpDispensaryStockHistory(ctx);
  if (automatic && call.automaticDone) call.automaticDone();
  return nullptr;
}

}  // namespace kvr::common
