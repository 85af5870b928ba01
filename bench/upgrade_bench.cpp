// The table upgrade against bare SQLite doing the same copy: one million
// herd designation marks (HDATA01D) stored by an older build (the mark under
// its former name, no end date, version 99) are brought to this build's
// layout: a new table, the rows copied with their identities, the old table
// dropped, the indexes made, all in one exclusive transaction with the same
// journal settings. Each repetition starts from a fresh copy of the old file.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "benchsql.h"
#include "kvr01.h"
#include "tables/HDATA01D.h"
#include "table/upgrade.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRows = 1000000;
constexpr kvr::FormerName kFormers[] = {{"HDM", "MARK"}};

struct Files {
  fs::path root = fs::temp_directory_path() / ("kvr-upgrade-bench-" + std::to_string(getpid()));
  fs::path old = root / "old.db", work = root / "herd.db";
  kvr::TableDef def = kvr::db::HDATA01D::def();
  Files() {
    fs::create_directories(root);
    def.formers = kFormers;
    def.formerCount = 1;
    sqlite3* db = nullptr;
    sqlite3_open(old.c_str(), &db);
    run(db, "PRAGMA journal_mode=TRUNCATE");
    run(db, "BEGIN");
    run(db,
        "CREATE TABLE \"HDATA01D\" (\"_rid\" INTEGER PRIMARY KEY, \"_ver\" INTEGER NOT NULL DEFAULT 0, "
        "\"INTNUMB\" INTEGER NOT NULL DEFAULT 0, \"BRDNUMB\" INTEGER NOT NULL DEFAULT 0, "
        "\"MARK\" TEXT NOT NULL DEFAULT '', \"ACTDATE\" INTEGER NOT NULL DEFAULT 0)");
    run(db,
        "CREATE TABLE \"_schema\" (\"name\" TEXT PRIMARY KEY, \"version\" INTEGER NOT NULL, \"fingerprint\" TEXT NOT "
        "NULL, \"layout\" TEXT NOT NULL DEFAULT '')");
    run(db,
        "INSERT INTO \"_schema\" VALUES('HDATA01D', 99, 'older', 'INTNUMB 4 0 0;BRDNUMB 4 0 0;MARK 9 4 0;ACTDATE 7 0 "
        "0;')");
    run(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kRows) +
                ") INSERT INTO \"HDATA01D\" SELECT i, 0, i, i % 500, printf('%04d', i / 500), 70000 + i % 9000 "
                "FROM n");
    run(db, "COMMIT");
    sqlite3_close(db);
  }
  ~Files() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void fresh() {
    fs::copy_file(old, work, fs::copy_options::overwrite_existing);
    std::error_code ec;
    fs::remove(fs::path(work.string() + "-journal"), ec);
  }
};

Files& files() {
  static Files f;
  return f;
}

void BM_Upgrade(benchmark::State& state) {
  Files& f = files();
  for (auto _ : state) {
    state.PauseTiming();
    f.fresh();
    state.ResumeTiming();
    auto u = kvr::upgrade::upgradeFile(f.work.string(), {&f.def}, nullptr);
    if (!u.ok || u.rebuilt.size() != 1) state.SkipWithError("the upgrade failed");
  }
}

void BM_BareSqlite(benchmark::State& state) {
  Files& f = files();
  for (auto _ : state) {
    state.PauseTiming();
    f.fresh();
    state.ResumeTiming();
    sqlite3* db = nullptr;
    sqlite3_open(f.work.c_str(), &db);
    run(db, "PRAGMA journal_mode=TRUNCATE");
    run(db, "BEGIN EXCLUSIVE");
    run(db,
        "CREATE TABLE \"_new\" (\"_rid\" INTEGER PRIMARY KEY, \"_ver\" INTEGER NOT NULL DEFAULT 0, \"INTNUMB\" "
        "INTEGER NOT NULL DEFAULT 0, \"BRDNUMB\" INTEGER NOT NULL DEFAULT 0, \"HDM\" TEXT NOT NULL DEFAULT '', "
        "\"ACTDATE\" INTEGER NOT NULL DEFAULT 0, \"ENDDATE\" INTEGER NOT NULL DEFAULT 0)");
    run(db,
        "INSERT INTO \"_new\" (\"_rid\", \"_ver\", \"INTNUMB\", \"BRDNUMB\", \"HDM\", \"ACTDATE\") SELECT \"_rid\", "
        "\"_ver\", \"INTNUMB\", \"BRDNUMB\", \"MARK\", \"ACTDATE\" FROM \"HDATA01D\"");
    run(db, "DROP TABLE \"HDATA01D\"");
    run(db, "ALTER TABLE \"_new\" RENAME TO \"HDATA01D\"");
    run(db, "CREATE UNIQUE INDEX \"HDATA01D_INTNUMBK\" ON \"HDATA01D\" (\"INTNUMB\")");
    run(db, "CREATE UNIQUE INDEX \"HDATA01D_BRDNUMBHDMKEY\" ON \"HDATA01D\" (\"BRDNUMB\", \"HDM\")");
    run(db, "CREATE INDEX \"HDATA01D_BRDNUMBACTDATEK\" ON \"HDATA01D\" (\"BRDNUMB\", \"ACTDATE\")");
    run(db, "INSERT OR REPLACE INTO \"_schema\" VALUES('HDATA01D', 100, 'new', '')");
    run(db, "COMMIT");
    sqlite3_close(db);
  }
}

}  // namespace

BENCHMARK(BM_Upgrade)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareSqlite)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
