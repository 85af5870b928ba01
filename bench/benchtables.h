#pragma once
// What the table benchmarks share: the herd they read, made through the
// table layer, and the run of the benchmarks with repetitions interleaved.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "TANIMAL.h"
#include "TCALF.h"
#include "TSEMEN.h"
#include "dictionary.h"
#include "table/table.h"

namespace kvr::bench {

// A context with animals 1..n (in one transaction) and the semen and calf
// tables open.
inline std::unique_ptr<Context> herdOf(int n) {
  using namespace kvr::fixture;
  auto ctx = std::make_unique<Context>(kvr::fixture::dictionary());
  auto& a = ctx->access<TANIMAL>();
  a.open();
  ctx->access<TSEMEN>().open();
  ctx->access<TCALF>().open();
  ctx->beginTransaction();
  for (int i = 1; i <= n; ++i) {
    a.primeRecord();
    a.rec.ANIMNUMB = static_cast<std::uint32_t>(i);
    a.rec.HRDNUMB = static_cast<std::uint16_t>(i % 7);
    a.rec.STRUCTIDNO = "F";
    a.rec.IDENNUMB = ("ZA" + std::to_string(i)).c_str();
    a.rec.NAME = "Cow";
    a.tryInsert();
  }
  ctx->commit();
  return ctx;
}

// Runs the benchmarks, each one's repetitions in random order among the
// others'; `before` runs once the arguments are read.
template <class Before>
int runInterleaved(int argc, char** argv, Before before) {
  std::vector<char*> args(argv, argv + argc);
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  before();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace kvr::bench
