// Decimal rounding runs for every posted line's average cost and every
// computed amount, so its cost matters on large batches.
#include "common/values.h"

#include <benchmark/benchmark.h>

static void BM_RoundValue(benchmark::State& state) {
    double v = 1.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sylvar::RoundValue(v, 3));
        v += 0.0137;
    }
}
BENCHMARK(BM_RoundValue);

static void BM_ToNumberText(benchmark::State& state) {
    double v = 1.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sylvar::ToNumberText(v));
        v += 0.0137;
    }
}
BENCHMARK(BM_ToNumberText);
