// The backup of a data set against bare SQLite and libzip doing the same:
// a herd file of one million herd designation marks (HDATA01D, at this
// build's layout) and the data set's settings file are copied with SQLite's
// online backup and packed into one zip archive with libzip's default
// compression, then the archive takes its name. The backup also re-reads and
// rewrites the settings file, as it does for every data set.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "benchsql.h"
#include "maintenance/backup/archive.h"

namespace {

namespace fs = std::filesystem;
using namespace kvr::backup;
constexpr int kRows = 1000000;

struct Files {
  fs::path root = fs::temp_directory_path() / ("kvr-backup-bench-" + std::to_string(getpid()));
  fs::path data = root / "DATA001", program = root / "prog", dest = root / "backups", work = root / "work";
  Files() {
    for (const auto& p : {data, program, dest, work}) fs::create_directories(p);
    sqlite3* db = nullptr;
    sqlite3_open((data / kHerdFile).c_str(), &db);
    run(db, "PRAGMA journal_mode=TRUNCATE");
    run(db, "BEGIN");
    run(db,
        "CREATE TABLE \"HDATA01D\" (\"_rid\" INTEGER PRIMARY KEY, \"_ver\" INTEGER NOT NULL DEFAULT 0, \"INTNUMB\" "
        "INTEGER NOT NULL DEFAULT 0, \"BRDNUMB\" INTEGER NOT NULL DEFAULT 0, \"HDM\" TEXT NOT NULL DEFAULT '', "
        "\"ACTDATE\" INTEGER NOT NULL DEFAULT 0, \"ENDDATE\" INTEGER NOT NULL DEFAULT 0)");
    run(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kRows) +
                ") INSERT INTO \"HDATA01D\" SELECT i, 0, i, i % 500, printf('%04d', i / 500), 70000 + i % 9000, 0 "
                "FROM n");
    run(db, "CREATE UNIQUE INDEX \"HDATA01D_INTNUMBK\" ON \"HDATA01D\" (\"INTNUMB\")");
    run(db, "CREATE UNIQUE INDEX \"HDATA01D_BRDNUMBHDMKEY\" ON \"HDATA01D\" (\"BRDNUMB\", \"HDM\")");
    run(db, "CREATE INDEX \"HDATA01D_BRDNUMBACTDATEK\" ON \"HDATA01D\" (\"BRDNUMB\", \"ACTDATE\")");
    run(db, "COMMIT");
    sqlite3_close(db);
    std::ofstream(data / kDataIniFile) << "[SYSTEM]\r\nVersion=V3.1a\r\n[PROGRAM]\r\nHerd=Bench\r\n";
  }
  ~Files() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void empty(const fs::path& folder) {
    for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
  }
};

Files& files() {
  static Files f;
  return f;
}

void BM_Backup(benchmark::State& state) {
  Files& f = files();
  BackupJob job;
  job.dataFolder = f.data.string();
  job.referenceFolder = f.program.string();
  job.destination = f.dest.string();
  job.programFolder = f.program.string();
  job.description = "Bench";
  job.day = 80000;
  for (auto _ : state) {
    state.PauseTiming();
    f.empty(f.dest);
    state.ResumeTiming();
    BackupResult r = backupDataSet(job);
    if (!r.ok) state.SkipWithError(r.problem.c_str());
  }
}

void BM_BareSqliteAndLibzip(benchmark::State& state) {
  Files& f = files();
  for (auto _ : state) {
    state.PauseTiming();
    f.empty(f.dest);
    f.empty(f.work);
    state.ResumeTiming();
    sqlite3 *src = nullptr, *dst = nullptr;
    sqlite3_open_v2((f.data / kHerdFile).c_str(), &src, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open((f.work / kHerdFile).c_str(), &dst);
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    if (sqlite3_backup_step(b, -1) != SQLITE_DONE) state.SkipWithError("the copy failed");
    sqlite3_backup_finish(b);
    sqlite3_close(dst);
    sqlite3_close(src);
    fs::copy_file(f.data / kDataIniFile, f.work / kDataIniFile);
    int error = 0;
    const fs::path zipFile = f.work / "archive.zip";
    zip_t* z = zip_open(zipFile.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const char* m : {kHerdFile, kDataIniFile})
      zip_file_add(z, m, zip_source_file(z, (f.work / m).c_str(), 0, -1), ZIP_FL_ENC_UTF_8);
    if (zip_close(z) != 0) state.SkipWithError("the archive failed");
    fs::rename(zipFile, f.dest / "SF-DATA001.ZIP");
  }
}

}  // namespace

BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareSqliteAndLibzip)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
