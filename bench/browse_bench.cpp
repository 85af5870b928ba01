// A browse opening at its first row and at a located value, over tables of
// ten thousand and of one million rows: the cost does not grow with the
// table. A heading sort, which reads every row of the scope, is measured
// over the smaller table. Run with QT_QPA_PLATFORM=offscreen.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <filesystem>
#include <memory>

#include "UANIMAL.h"
#include "dictionary.h"
#include "table/environment.h"
#include "table/table.h"
#include "ui/browsemodel.h"

using namespace kvr;
using kvr::uitest::UANIMAL;

namespace {

// An installation whose animal table holds `rows` animals, written with bare
// statements into the table that the layer created.
struct Herd {
  std::filesystem::path root;
  std::unique_ptr<Context> ctx;
  explicit Herd(int rows) {
    root = std::filesystem::temp_directory_path() /
           ("kvr-browse-bench-" + std::to_string(getpid()) + "-" + std::to_string(rows));
    std::filesystem::create_directories(root);
    auto& env = Environment::instance();
    env.setProgramFolder(root.string());
    env.setDataFolder(root.string());
    ctx = std::make_unique<Context>(kvr::uitest::dictionary());
    ctx->access<UANIMAL>().open();
    ctx->access<UANIMAL>().close();
    sqlite3* db;
    sqlite3_open((root / "herd.db").string().c_str(), &db);
    sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st;
    sqlite3_prepare_v2(db,
                       "INSERT INTO UANIMAL (ANIMNUMB, HRDNUMB, IDENNUMB, NAME, STRUCTIDNO) VALUES (?, 1, ?, ?, 'F')",
                       -1, &st, nullptr);
    for (int i = 1; i <= rows; ++i) {
      char iden[16], name[16];
      std::snprintf(iden, sizeof iden, "ZA%08d", i);
      std::snprintf(name, sizeof name, "Cow %d", i % 977);
      sqlite3_bind_int(st, 1, i);
      sqlite3_bind_text(st, 2, iden, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 3, name, -1, SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  ~Herd() {
    ctx.reset();
    std::filesystem::remove_all(root);
  }
};

Herd& herd(int rows) {
  static std::unique_ptr<Herd> small, large;
  auto& h = rows <= 10000 ? small : large;
  if (!h) h = std::make_unique<Herd>(rows);
  // Each herd has its own folder: point the installation at it.
  Environment::instance().setProgramFolder(h->root.string());
  Environment::instance().setDataFolder(h->root.string());
  return *h;
}

std::unique_ptr<ui::BrowseModel> browse(Herd& h) {
  auto model = std::make_unique<ui::BrowseModel>(*h.ctx, UANIMAL::def());
  ui::ColumnDef iden;
  iden.heading = "Identity";
  iden.field.field = UANIMAL::F_IDENNUMB;
  model->addColumn(iden);
  ui::ColumnDef name;
  name.heading = "Name";
  name.field.field = UANIMAL::F_NAME;
  model->addColumn(name);
  model->setOrder(UANIMAL::IDENNUMBK);
  model->open();
  return model;
}

void BM_BrowseOpensAtTheFirstRow(benchmark::State& state) {
  auto& h = herd(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto model = browse(h);
    model->first();
    benchmark::DoNotOptimize(model->rows());
  }
}
BENCHMARK(BM_BrowseOpensAtTheFirstRow)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_BrowseOpensAtALocatedValue(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  auto& h = herd(rows);
  char target[16];
  std::snprintf(target, sizeof target, "ZA%08d", rows * 2 / 3);
  for (auto _ : state) {
    auto model = browse(h);
    benchmark::DoNotOptimize(model->locate([&](FileManager& fm) { fm.setFieldText(UANIMAL::F_IDENNUMB, target); }));
  }
}
BENCHMARK(BM_BrowseOpensAtALocatedValue)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// A heading sort reads the whole scope: its cost grows with the rows in it.
void BM_BrowseSortsByAColumnHeading(benchmark::State& state) {
  auto& h = herd(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto model = browse(h);
    model->setHeadingSort({{1, false}});
    model->first();
    benchmark::DoNotOptimize(model->rows());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BrowseSortsByAColumnHeading)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
