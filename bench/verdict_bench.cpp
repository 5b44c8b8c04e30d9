// SPDX-License-Identifier: MIT
// Wall time of the verdict: a version 40 symbol's 512 x 512 saved picture read back by both
// readers (and its degraded copy) and explained, as the window does after every change; the
// degraded copy alone; and the reasons alone, as the command-line tool gives them without --verify.
#include <benchmark/benchmark.h>

#include "generation/generation.h"
#include "verdict/degraded_copy.h"
#include "verdict/verdict.h"

namespace pelorim::bench {
namespace {

struct Made {
  Generation generation;
  VerdictRequest request;
};

Made MakeVersion40(int level, bool logo) {
  QRCode encoder;
  GenerationRequest request;
  request.text = "https://example.com/";
  request.version = 40;
  request.level = level;
  request.size = 512;
  Made made;
  made.generation = Generate(encoder, request);
  made.request.symbol = &*made.generation.symbol;
  made.request.bytes = made.generation.bytes;
  made.request.picture = &*made.generation.saved_picture;
  if (logo) made.request.logo = LogoArea{930.0 / 2300, 930.0 / 2300, 1370.0 / 2300, 1370.0 / 2300};
  return made;
}

void BM_Verdict(benchmark::State& state, int level, bool logo) {
  const Made made = MakeVersion40(level, logo);
  for (auto _ : state) {
    const Verdict verdict = JudgeSymbol(made.request);
    if (verdict.readability != Readability::kReadable) state.SkipWithError(verdict.detail.c_str());
    benchmark::DoNotOptimize(verdict);
  }
}

void BM_DegradedCopy(benchmark::State& state) {
  const Made made = MakeVersion40(kLevelH, false);
  const Picture& picture = *made.request.picture;
  std::vector<std::uint8_t> grey(picture.pixels.size());
  for (std::size_t i = 0; i < grey.size(); ++i)
    grey[i] = picture.pixels[i] != 0 ? 0 : 255;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        DegradedCopy(grey, picture.width, picture.height, made.request.symbol->size() + 4));
  }
}

void BM_Explain(benchmark::State& state, bool logo) {
  const Made made = MakeVersion40(kLevelH, logo);
  for (auto _ : state)
    benchmark::DoNotOptimize(ExplainSymbol(made.request));
}

}  // namespace

// The case names are stringified as written.
// clang-format off
BENCHMARK_CAPTURE(BM_Verdict, v40-L/512, kLevelL, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Verdict, v40-H/512, kLevelH, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Verdict, v40-H/512/logo, kLevelH, true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DegradedCopy)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Explain, v40-H/512, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Explain, v40-H/512/logo, true)->Unit(benchmark::kMicrosecond);
// clang-format on

}  // namespace pelorim::bench

BENCHMARK_MAIN();
