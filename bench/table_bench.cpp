// The table layer against bare SQLite prepared statements on the same
// database, in the same run: fetch by a unique key, reading on along a key,
// inserting in one transaction, a cascade delete, and positioning in a table
// of one million rows.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>

#include "TANIMAL.h"
#include "TCALF.h"
#include "TSEMEN.h"
#include "dictionary.h"
#include "table/environment.h"
#include "table/table.h"

using namespace kvr;
using namespace kvr::fixture;

namespace {

constexpr int kAnimals = 100000;
constexpr int kMillion = 1000000;

struct Setup {
  std::filesystem::path root;
  std::unique_ptr<Context> ctx;
  sqlite3* bare = nullptr;

  Setup() {
    root = std::filesystem::temp_directory_path() / ("kvr-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(root);
    auto& env = Environment::instance();
    env.setProgramFolder(root.string());
    env.setDataFolder(root.string());
    ctx = std::make_unique<Context>(kvr::fixture::dictionary());
    auto& a = ctx->access<TANIMAL>();
    a.open();
    ctx->access<TSEMEN>().open();
    ctx->access<TCALF>().open();
    ctx->beginTransaction();
    for (int i = 1; i <= kAnimals; ++i) {
      a.primeRecord();
      a.rec.ANIMNUMB = static_cast<std::uint32_t>(i);
      a.rec.HRDNUMB = static_cast<std::uint16_t>(i % 7);
      a.rec.STRUCTIDNO = "F";
      a.rec.IDENNUMB = ("ZA" + std::to_string(i)).c_str();
      a.rec.NAME = "Cow";
      a.tryInsert();
    }
    ctx->commit();
    sqlite3_open((root / "herd.db").string().c_str(), &bare);
    sqlite3_exec(bare, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);  // as the layer uses
    // A million calves, written with bare statements into the table that the
    // layer created.
    sqlite3_exec(bare, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st;
    sqlite3_prepare_v2(bare, "INSERT INTO TCALF (CALVNUMB, SEQ) VALUES (?, ?)", -1, &st, nullptr);
    for (int i = 0; i < kMillion; ++i) {
      sqlite3_bind_int(st, 1, i / 2);
      sqlite3_bind_int(st, 2, i % 2);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(bare, "COMMIT", nullptr, nullptr, nullptr);
  }
  ~Setup() {
    sqlite3_close(bare);
    ctx.reset();
    std::filesystem::remove_all(root);
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

void BM_FetchUniqueKey_Table(benchmark::State& state) {
  auto& a = setup().ctx->access<TANIMAL>();
  std::mt19937 rng(1);
  for (auto _ : state) {
    a.rec.ANIMNUMB = rng() % kAnimals + 1;
    benchmark::DoNotOptimize(a.fetch(TANIMAL::ANIMNUMBK));
  }
}
BENCHMARK(BM_FetchUniqueKey_Table);

void BM_FetchUniqueKey_Bare(benchmark::State& state) {
  sqlite3_stmt* st;
  sqlite3_prepare_v2(setup().bare, "SELECT * FROM TANIMAL WHERE ANIMNUMB=?", -1, &st, nullptr);
  std::mt19937 rng(1);
  for (auto _ : state) {
    sqlite3_bind_int(st, 1, static_cast<int>(rng() % kAnimals + 1));
    if (sqlite3_step(st) == SQLITE_ROW)
      for (int c = 0; c < sqlite3_column_count(st); ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}
BENCHMARK(BM_FetchUniqueKey_Bare);

void BM_NextAlongKey_Table(benchmark::State& state) {
  auto& a = setup().ctx->access<TANIMAL>();
  a.set(TANIMAL::HRDIDENNUMBK);
  for (auto _ : state)
    if (a.next() != Level::Benign) a.set(TANIMAL::HRDIDENNUMBK);
}
BENCHMARK(BM_NextAlongKey_Table);

void BM_NextAlongKey_Bare(benchmark::State& state) {
  sqlite3_stmt* st;
  sqlite3_prepare_v2(setup().bare, "SELECT * FROM TANIMAL ORDER BY HRDNUMB, IDENNUMB, _rid", -1, &st, nullptr);
  for (auto _ : state) {
    if (sqlite3_step(st) != SQLITE_ROW) {
      sqlite3_reset(st);
      continue;
    }
    for (int c = 0; c < sqlite3_column_count(st); ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
  }
  sqlite3_finalize(st);
}
BENCHMARK(BM_NextAlongKey_Bare);

void BM_InsertInOneTransaction_Table(benchmark::State& state) {
  auto& s = setup().ctx->access<TSEMEN>();
  setup().ctx->beginTransaction();
  for (auto _ : state) {
    s.primeRecord();
    s.rec.ANIMNUMB = 1;
    s.rec.AGENT = "ABS";
    s.insert();
  }
  setup().ctx->rollback();
}
BENCHMARK(BM_InsertInOneTransaction_Table);

void BM_InsertInOneTransaction_Bare(benchmark::State& state) {
  sqlite3_stmt* st;
  sqlite3_exec(setup().bare, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_prepare_v2(setup().bare, "INSERT INTO TSEMEN (ANIMNUMB, AGENT) VALUES (?, ?)", -1, &st, nullptr);
  for (auto _ : state) {
    sqlite3_bind_int(st, 1, 1);
    sqlite3_bind_text(st, 2, "ABS", 3, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(setup().bare, "ROLLBACK", nullptr, nullptr, nullptr);
}
BENCHMARK(BM_InsertInOneTransaction_Bare);

// An animal with 50 semen records, deleted with them.
void BM_CascadeDelete_Table(benchmark::State& state) {
  auto& ctx = *setup().ctx;
  auto& a = ctx.access<TANIMAL>();
  auto& s = ctx.access<TSEMEN>();
  std::uint32_t numb = 2000000;
  for (auto _ : state) {
    state.PauseTiming();
    ctx.beginTransaction();
    a.primeRecord();
    a.rec.ANIMNUMB = ++numb;
    a.rec.STRUCTIDNO = "F";
    a.rec.IDENNUMB = std::to_string(numb).c_str();
    a.insert();
    for (int i = 0; i < 50; ++i) {
      s.primeRecord();
      s.rec.ANIMNUMB = numb;
      s.insert();
    }
    ctx.commit();
    state.ResumeTiming();
    ctx.relate(TANIMAL::def()).deleteRecord();
  }
}
BENCHMARK(BM_CascadeDelete_Table);

void BM_CascadeDelete_Bare(benchmark::State& state) {
  sqlite3* db = setup().bare;
  sqlite3_stmt *ins, *insChild, *delChild, *del;
  sqlite3_prepare_v2(db, "INSERT INTO TANIMAL (ANIMNUMB, STRUCTIDNO, IDENNUMB) VALUES (?, 'F', ?)", -1, &ins, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO TSEMEN (ANIMNUMB) VALUES (?)", -1, &insChild, nullptr);
  sqlite3_prepare_v2(db, "DELETE FROM TSEMEN WHERE ANIMNUMB=?", -1, &delChild, nullptr);
  sqlite3_prepare_v2(db, "DELETE FROM TANIMAL WHERE ANIMNUMB=?", -1, &del, nullptr);
  int numb = 3000000;
  for (auto _ : state) {
    state.PauseTiming();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    ++numb;
    std::string iden = std::to_string(numb);
    sqlite3_bind_int(ins, 1, numb);
    sqlite3_bind_text(ins, 2, iden.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(ins);
    sqlite3_reset(ins);
    for (int i = 0; i < 50; ++i) {
      sqlite3_bind_int(insChild, 1, numb);
      sqlite3_step(insChild);
      sqlite3_reset(insChild);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    state.ResumeTiming();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_bind_int(delChild, 1, numb);
    sqlite3_step(delChild);
    sqlite3_reset(delChild);
    sqlite3_bind_int(del, 1, numb);
    sqlite3_step(del);
    sqlite3_reset(del);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  for (auto* st : {ins, insChild, delChild, del}) sqlite3_finalize(st);
}
BENCHMARK(BM_CascadeDelete_Bare);

// Positioning on a key of a million rows and reading ten: at the start, in
// the middle and near the end cost about the same.
void BM_PositionInAMillion(benchmark::State& state) {
  auto& c = setup().ctx->access<TCALF>();
  const std::uint32_t at = static_cast<std::uint32_t>(state.range(0));
  for (auto _ : state) {
    c.rec.CALVNUMB = at;
    c.rec.SEQ = 0;
    c.setFrom(TCALF::CALVNUMBK);
    for (int i = 0; i < 10; ++i) benchmark::DoNotOptimize(c.next());
  }
}
BENCHMARK(BM_PositionInAMillion)->Arg(0)->Arg(kMillion / 4)->Arg(kMillion / 2 - 10);

}  // namespace

BENCHMARK_MAIN();
