// The table layer against bare SQLite prepared statements on the same
// database, in the same run, like with like: keyed fetch, next and previous
// along a key, and insert, each for a narrow and a wide record; a cascade
// delete, and positioning in a table of one million rows. Repetitions run
// interleaved (each benchmark's repetitions in random order among the others).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <memory>
#include <random>

#include "TANIMAL.h"
#include "benchtables.h"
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
    ctx = kvr::bench::herdOf(kAnimals);
    sqlite3_open((root / "herd.db").string().c_str(), &bare);
    // The settings the layer uses.
    sqlite3_exec(bare, "PRAGMA journal_mode=TRUNCATE; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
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

// The bare side: statements that read every column as its own type into a
// fixed-width record, as the layer does, and are reset when a benchmark ends,
// so that no read stays open into the next one.
struct BareRecord {
  std::int64_t ints[40];
  double reals[40];
  char texts[40][64];
};

struct Bare {
  sqlite3_stmt* st = nullptr;
  std::vector<int> kinds;  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT per column
  BareRecord rec{};
  explicit Bare(const std::string& sql) {
    sqlite3_prepare_v2(setup().bare, sql.c_str(), -1, &st, nullptr);
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
      const char* t = sqlite3_column_decltype(st, c);
      std::string type = t ? t : "";
      kinds.push_back(type == "TEXT" ? SQLITE_TEXT : type == "REAL" ? SQLITE_FLOAT : SQLITE_INTEGER);
    }
  }
  ~Bare() { sqlite3_finalize(st); }
  // Reads the current row into the record.
  void read() {
    for (int c = 0; c < static_cast<int>(kinds.size()); ++c) {
      switch (kinds[c]) {
        case SQLITE_TEXT: {
          const unsigned char* t = sqlite3_column_text(st, c);
          int n = std::min(sqlite3_column_bytes(st, c), 63);
          std::memset(rec.texts[c], ' ', 63);
          if (t) std::memcpy(rec.texts[c], t, static_cast<std::size_t>(n));
          break;
        }
        case SQLITE_FLOAT:
          rec.reals[c] = sqlite3_column_double(st, c);
          break;
        default:
          rec.ints[c] = sqlite3_column_int64(st, c);
      }
    }
    benchmark::DoNotOptimize(rec);
  }
};

// The stored columns of a table (without the row identity and counter).
std::vector<std::pair<std::string, std::string>> storedColumns(const char* table) {
  std::vector<std::pair<std::string, std::string>> out;
  sqlite3_stmt* st;
  sqlite3_prepare_v2(setup().bare, ("PRAGMA table_info(" + std::string(table) + ")").c_str(), -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    if (name[0] != '_' || name.rfind("_M_", 0) == 0)
      out.emplace_back(name, reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
  }
  sqlite3_finalize(st);
  return out;
}

// Inserts go in transactions of this many rows on both sides.
constexpr int kBatch = 1000;

// ---- keyed fetch: narrow (calves, 2 fields) and wide (animals) --------------

void BM_FetchNarrow_Table(benchmark::State& state) {
  auto& c = setup().ctx->access<TCALF>();
  std::mt19937 rng(1);
  for (auto _ : state) {
    c.rec.CALVNUMB = rng() % (kMillion / 2);
    benchmark::DoNotOptimize(c.tryFetch(TCALF::CALVNUMBK));
  }
}
BENCHMARK(BM_FetchNarrow_Table);

// Fetches by the values `first` + 0 .. `count`-1 in the same random order as
// the layer's side.
void fetchBare(benchmark::State& state, const char* sql, std::uint32_t count, std::uint32_t first) {
  Bare b(sql);
  std::mt19937 rng(1);
  for (auto _ : state) {
    sqlite3_bind_int64(b.st, 1, rng() % count + first);
    if (sqlite3_step(b.st) == SQLITE_ROW) b.read();
    sqlite3_reset(b.st);
  }
}

void BM_FetchNarrow_Bare(benchmark::State& state) {
  fetchBare(state, "SELECT * FROM TCALF WHERE CALVNUMB=?1 ORDER BY CALVNUMB, SEQ, _rid LIMIT 1", kMillion / 2, 0);
}
BENCHMARK(BM_FetchNarrow_Bare);

void BM_FetchWide_Table(benchmark::State& state) {
  auto& a = setup().ctx->access<TANIMAL>();
  std::mt19937 rng(1);
  for (auto _ : state) {
    a.rec.ANIMNUMB = rng() % kAnimals + 1;
    benchmark::DoNotOptimize(a.tryFetch(TANIMAL::ANIMNUMBK));
  }
}
BENCHMARK(BM_FetchWide_Table);

void BM_FetchWide_Bare(benchmark::State& state) {
  fetchBare(state, "SELECT * FROM TANIMAL WHERE ANIMNUMB=?1 ORDER BY ANIMNUMB, _rid LIMIT 1", kAnimals, 1);
}
BENCHMARK(BM_FetchWide_Bare);

// ---- next and previous along a key ------------------------------------------

template <class T>
void stepTable(benchmark::State& state, int key, bool forward) {
  auto& t = setup().ctx->access<T>();
  t.set(key);
  for (auto _ : state) {
    int r = forward ? t.next() : t.previous();
    if (r != Level::Benign) t.set(key);
  }
  t.set(key);  // nothing stays open
}

void stepBare(benchmark::State& state, const std::string& sql) {
  Bare b(sql);
  for (auto _ : state) {
    if (sqlite3_step(b.st) == SQLITE_ROW)
      b.read();
    else
      sqlite3_reset(b.st);
  }
  sqlite3_reset(b.st);
}

void BM_NextNarrow_Table(benchmark::State& s) {
  stepTable<TCALF>(s, TCALF::CALVNUMBK, true);
}
void BM_NextNarrow_Bare(benchmark::State& s) {
  stepBare(s, "SELECT * FROM TCALF ORDER BY CALVNUMB, SEQ, _rid");
}
void BM_PreviousNarrow_Table(benchmark::State& s) {
  stepTable<TCALF>(s, TCALF::CALVNUMBK, false);
}
void BM_PreviousNarrow_Bare(benchmark::State& s) {
  stepBare(s, "SELECT * FROM TCALF ORDER BY CALVNUMB DESC, SEQ DESC, _rid DESC");
}
void BM_NextWide_Table(benchmark::State& s) {
  stepTable<TANIMAL>(s, TANIMAL::HRDIDENNUMBK, true);
}
void BM_NextWide_Bare(benchmark::State& s) {
  stepBare(s, "SELECT * FROM TANIMAL ORDER BY HRDNUMB, IDENNUMB, _rid");
}
void BM_PreviousWide_Table(benchmark::State& s) {
  stepTable<TANIMAL>(s, TANIMAL::HRDIDENNUMBK, false);
}
void BM_PreviousWide_Bare(benchmark::State& s) {
  stepBare(s, "SELECT * FROM TANIMAL ORDER BY HRDNUMB DESC, IDENNUMB DESC, _rid DESC");
}
BENCHMARK(BM_NextNarrow_Table);
BENCHMARK(BM_NextNarrow_Bare);
BENCHMARK(BM_PreviousNarrow_Table);
BENCHMARK(BM_PreviousNarrow_Bare);
BENCHMARK(BM_NextWide_Table);
BENCHMARK(BM_NextWide_Bare);
BENCHMARK(BM_PreviousWide_Table);
BENCHMARK(BM_PreviousWide_Bare);

// ---- insert: the same rows in transactions of kBatch rows --------------------
// Narrow: semen records of animal 1 (2 fields). Wide: animals above the
// herd's numbers (every field). The rows are taken out again afterwards.

template <class Fill>
void insertTable(benchmark::State& state, FileManager& t, Fill fill) {
  auto& ctx = *setup().ctx;
  std::uint32_t i = 0;
  ctx.beginTransaction();
  for (auto _ : state) {
    t.primeRecord();
    fill(++i);
    t.tryInsert();
    if (i % kBatch == 0) {
      ctx.commit();
      ctx.beginTransaction();
    }
  }
  ctx.commit();
}

void insertBare(benchmark::State& state, const char* table,
                const std::function<void(sqlite3_stmt*, int, const std::string&, std::uint32_t)>& bind) {
  sqlite3* db = setup().bare;
  auto cols = storedColumns(table);
  std::string names, marks;
  for (auto& c : cols) {
    names += (names.empty() ? "" : ", ") + c.first;
    marks += marks.empty() ? "?" : ", ?";
  }
  sqlite3_stmt* st;
  sqlite3_prepare_v2(db, ("INSERT INTO " + std::string(table) + " (" + names + ") VALUES (" + marks + ")").c_str(), -1,
                     &st, nullptr);
  std::uint32_t i = 0;
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  for (auto _ : state) {
    ++i;
    for (std::size_t c = 0; c < cols.size(); ++c) bind(st, static_cast<int>(c) + 1, cols[c].first, i);
    sqlite3_step(st);
    sqlite3_reset(st);
    if (i % kBatch == 0) {
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(st);
}

void removeInserted() {
  sqlite3_exec(setup().bare, "DELETE FROM TSEMEN WHERE AGENT='ABS'; DELETE FROM TANIMAL WHERE ANIMNUMB>5000000",
               nullptr, nullptr, nullptr);
}

void BM_InsertNarrow_Table(benchmark::State& state) {
  auto& s = setup().ctx->access<TSEMEN>();
  insertTable(state, s, [&](std::uint32_t) {
    s.rec.ANIMNUMB = 1;
    s.rec.AGENT = "ABS";
  });
  removeInserted();
}
BENCHMARK(BM_InsertNarrow_Table);

void BM_InsertNarrow_Bare(benchmark::State& state) {
  insertBare(state, "TSEMEN", [](sqlite3_stmt* st, int p, const std::string& col, std::uint32_t) {
    if (col == "AGENT")
      sqlite3_bind_text(st, p, "ABS", 3, SQLITE_STATIC);
    else
      sqlite3_bind_int64(st, p, 1);
  });
  removeInserted();
}
BENCHMARK(BM_InsertNarrow_Bare);

void BM_InsertWide_Table(benchmark::State& state) {
  auto& a = setup().ctx->access<TANIMAL>();
  insertTable(state, a, [&](std::uint32_t i) {
    a.rec.ANIMNUMB = 5000000 + i;
    a.rec.HRDNUMB = 3;
    a.rec.STRUCTIDNO = "F";
    a.rec.IDENNUMB = ("ZB" + std::to_string(i)).c_str();
    a.rec.NAME = "Cow";
    a.rec.PROGBORN = 2;
  });
  removeInserted();
}
BENCHMARK(BM_InsertWide_Table);

void BM_InsertWide_Bare(benchmark::State& state) {
  insertBare(state, "TANIMAL", [](sqlite3_stmt* st, int p, const std::string& col, std::uint32_t i) {
    if (col == "ANIMNUMB")
      sqlite3_bind_int64(st, p, 5000000 + i);
    else if (col == "HRDNUMB")
      sqlite3_bind_int64(st, p, 3);
    else if (col == "STRUCTIDNO")
      sqlite3_bind_text(st, p, "F", 1, SQLITE_STATIC);
    else if (col == "IDENNUMB") {
      std::string v = "ZB" + std::to_string(i);
      sqlite3_bind_text(st, p, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    } else if (col == "NAME")
      sqlite3_bind_text(st, p, "Cow", 3, SQLITE_STATIC);
    else if (col == "PROGBORN")
      sqlite3_bind_int64(st, p, 2);
    else if (col.rfind("_M_", 0) == 0)
      sqlite3_bind_text(st, p, "", 0, SQLITE_STATIC);
    else
      sqlite3_bind_int64(st, p, 0);
  });
  removeInserted();
}
BENCHMARK(BM_InsertWide_Bare);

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

int main(int argc, char** argv) {
  return kvr::bench::runInterleaved(argc, argv, [] {});
}
