// The table layer on the PostgreSQL back-end against bare libpq prepared
// statements on the same tables, over the same Unix socket, in the same run:
// keyed fetch, next along a key (the bare side pages by key as the layer
// does) and insert in transactions of kBatch rows; and opening a browse at
// its first row and at a located value in a table of ten thousand rows and in
// one of a million. Run through the test server:
//   sh scripts/with-postgres.sh build/bench/pg_bench
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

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

constexpr int kAnimals = 20000;
constexpr int kTenThousand = 10000;
constexpr int kMillion = 1000000;
constexpr int kBatch = 1000;
constexpr int kPage = 256;  // the bare side's page, the layer's longest read ahead

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

PGresult* exec(PGconn* c, const std::string& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
    std::fprintf(stderr, "%s: %s", sql.c_str(), PQerrorMessage(c));
  return r;
}

struct Setup {
  std::filesystem::path root;
  std::unique_ptr<Context> ctx;
  PGconn* bare = nullptr;
  std::string schema;

  Setup() {
    if (env("KVR_TEST_PGHOST").empty()) {
      std::fprintf(stderr, "run through scripts/with-postgres.sh\n");
      std::exit(2);
    }
    root = std::filesystem::temp_directory_path() / ("kvr-pgbench-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "data");
    const std::string prefix = "bench" + std::to_string(getpid());
    std::ofstream(root / Environment::kInstallationFile)
        << "[DATABASE]\nBackend=postgres\nHost=" << env("KVR_TEST_PGHOST") << "\nPort=" << env("KVR_TEST_PGPORT")
        << "\nDatabase=" << env("KVR_TEST_PGDATABASE") << "\nUser=" << env("KVR_TEST_PGUSER") << "\nSchema=" << prefix
        << "\n";
    schema = "\"" + prefix + "_d_data\".";
    auto& e = Environment::instance();
    e.setProgramFolder(root.string());
    e.setDataFolder((root / "data").string());
    e.setOwnerPassword("BENCH-ONLY-0000");
    ctx = kvr::bench::herdOf(kAnimals);
    const std::string conninfo = "host=" + env("KVR_TEST_PGHOST") + " port=" + env("KVR_TEST_PGPORT") +
                                 " dbname=" + env("KVR_TEST_PGDATABASE") + " user=" + env("KVR_TEST_PGUSER");
    bare = PQconnectdb(conninfo.c_str());
    // A million calves and ten thousand semen records, written by the server
    // into the tables that the layer created.
    PQclear(exec(bare, "INSERT INTO " + schema +
                           "\"TCALF\" (\"CALVNUMB\", \"SEQ\") SELECT i / 2, i % 2 FROM generate_series(0, " +
                           std::to_string(kMillion - 1) + ") i"));
    PQclear(exec(bare, "INSERT INTO " + schema +
                           "\"TSEMEN\" (\"ANIMNUMB\", \"AGENT\") SELECT i, 'AB' FROM generate_series(1, " +
                           std::to_string(kTenThousand) + ") i"));
    PQclear(exec(bare, "ANALYZE"));
  }
  ~Setup() {
    PQfinish(bare);
    ctx.reset();
    std::filesystem::remove_all(root);
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

// The bare side: a prepared statement whose rows are read column by column
// in the server's binary form into a fixed-width record, as the layer does.
struct BareRecord {
  std::int64_t ints[40];
  char texts[40][64];
};

struct Bare {
  std::string name;
  PGresult* res = nullptr;
  BareRecord rec{};
  explicit Bare(const std::string& sql) {
    static int n = 0;
    name = "bare" + std::to_string(++n);
    PQclear(PQprepare(setup().bare, name.c_str(), sql.c_str(), 0, nullptr));
  }
  ~Bare() { PQclear(res); }
  // Runs the statement with integer parameters; answers the rows.
  int run(const std::vector<std::int64_t>& params) {
    PQclear(res);
    std::vector<std::string> text;
    for (auto p : params) text.push_back(std::to_string(p));
    std::vector<const char*> values;
    for (auto& t : text) values.push_back(t.c_str());
    res =
        PQexecPrepared(setup().bare, name.c_str(), static_cast<int>(values.size()), values.data(), nullptr, nullptr, 1);
    return PQntuples(res);
  }
  void read(int row) {
    for (int c = 0; c < PQnfields(res); ++c) {
      const char* v = PQgetvalue(res, row, c);
      const int len = PQgetlength(res, row, c);
      if (PQftype(res, c) == 20) {  // bigint
        std::uint64_t u = 0;
        for (int i = 0; i < len; ++i) u = (u << 8) | static_cast<unsigned char>(v[i]);
        rec.ints[c] = static_cast<std::int64_t>(u);
      } else {
        std::memset(rec.texts[c], ' ', 63);
        std::memcpy(rec.texts[c], v, static_cast<std::size_t>(std::min(len, 63)));
      }
    }
    benchmark::DoNotOptimize(rec);
  }
};

// ---- keyed fetch ------------------------------------------------------------

void BM_Fetch_Table(benchmark::State& state) {
  auto& a = setup().ctx->access<TANIMAL>();
  std::mt19937 rng(1);
  for (auto _ : state) {
    a.rec.ANIMNUMB = rng() % kAnimals + 1;
    benchmark::DoNotOptimize(a.tryFetch(TANIMAL::ANIMNUMBK));
  }
}
BENCHMARK(BM_Fetch_Table);

void BM_Fetch_Bare(benchmark::State& state) {
  Bare b("SELECT * FROM " + setup().schema +
         "\"TANIMAL\" WHERE \"ANIMNUMB\"=$1 ORDER BY \"ANIMNUMB\", \"_rid\" LIMIT 1");
  std::mt19937 rng(1);
  for (auto _ : state)
    if (b.run({static_cast<std::int64_t>(rng() % kAnimals + 1)}) > 0) b.read(0);
}
BENCHMARK(BM_Fetch_Bare);

// ---- next along a key ---------------------------------------------------------

void BM_Next_Table(benchmark::State& state) {
  auto& a = setup().ctx->access<TANIMAL>();
  a.set(TANIMAL::ANIMNUMBK);
  for (auto _ : state)
    if (a.next() != Level::Benign) a.set(TANIMAL::ANIMNUMBK);
  a.set(TANIMAL::ANIMNUMBK);
}
BENCHMARK(BM_Next_Table);

void BM_Next_Bare(benchmark::State& state) {
  Bare b("SELECT * FROM " + setup().schema + "\"TANIMAL\" WHERE (\"ANIMNUMB\", \"_rid\") > ($1, $2) ORDER BY " +
         "\"ANIMNUMB\", \"_rid\" LIMIT " + std::to_string(kPage));
  std::int64_t key = -1, rid = 0;
  int rows = 0, at = 0;
  for (auto _ : state) {
    if (at == rows) {
      rows = b.run({key, rid});
      at = 0;
      if (rows == 0) {
        key = -1;
        continue;
      }
    }
    b.read(at++);
    key = b.rec.ints[2];
    rid = b.rec.ints[0];
  }
}
BENCHMARK(BM_Next_Bare);

// ---- insert in transactions of kBatch rows --------------------------------------

void BM_Insert_Table(benchmark::State& state) {
  auto& ctx = *setup().ctx;
  auto& s = ctx.access<TSEMEN>();
  std::uint32_t i = 0;
  ctx.beginTransaction();
  for (auto _ : state) {
    s.primeRecord();
    s.rec.ANIMNUMB = 1;
    s.rec.AGENT = "XY";
    s.tryInsert();
    if (++i % kBatch == 0) {
      ctx.commit();
      ctx.beginTransaction();
    }
  }
  ctx.commit();
  PQclear(exec(setup().bare, "DELETE FROM " + setup().schema + "\"TSEMEN\" WHERE \"AGENT\"='XY'"));
}
BENCHMARK(BM_Insert_Table);

void BM_Insert_Bare(benchmark::State& state) {
  PGconn* c = setup().bare;
  Bare b("INSERT INTO " + setup().schema + "\"TSEMEN\" (\"ANIMNUMB\", \"AGENT\") VALUES ($1, 'XY') RETURNING \"_rid\"");
  std::uint32_t i = 0;
  PQclear(exec(c, "BEGIN"));
  for (auto _ : state) {
    b.run({1});
    if (++i % kBatch == 0) {
      PQclear(exec(c, "COMMIT"));
      PQclear(exec(c, "BEGIN"));
    }
  }
  PQclear(exec(c, "COMMIT"));
  PQclear(exec(c, "DELETE FROM " + setup().schema + "\"TSEMEN\" WHERE \"AGENT\"='XY'"));
}
BENCHMARK(BM_Insert_Bare);

// ---- opening a browse: at the first row, and at a located value ----------------
// Arg 0: the first row; arg 1: the middle of the table. The same costs with
// ten thousand rows (semen) and with a million (calves).

void BM_OpenBrowse_TenThousand(benchmark::State& state) {
  auto& s = setup().ctx->access<TSEMEN>();
  for (auto _ : state) {
    s.primeRecord();
    s.rec.ANIMNUMB = state.range(0) ? kTenThousand / 2 : 0;
    s.setFrom(TSEMEN::ANIMNUMBK);
    for (int i = 0; i < 20; ++i) benchmark::DoNotOptimize(s.next());
  }
}
BENCHMARK(BM_OpenBrowse_TenThousand)->Arg(0)->Arg(1);

void BM_OpenBrowse_Million(benchmark::State& state) {
  auto& c = setup().ctx->access<TCALF>();
  for (auto _ : state) {
    c.primeRecord();
    c.rec.CALVNUMB = state.range(0) ? kMillion / 4 : 0;
    c.setFrom(TCALF::CALVNUMBK);
    for (int i = 0; i < 20; ++i) benchmark::DoNotOptimize(c.next());
  }
}
BENCHMARK(BM_OpenBrowse_Million)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
  return kvr::bench::runInterleaved(argc, argv, [] { setup(); });
}
