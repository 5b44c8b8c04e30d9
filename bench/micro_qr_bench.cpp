// SPDX-License-Identifier: MIT
// Micro QR Code beside QR Code of similar size: the time of one symbol and per module
// ("ns_per_module"), each kind with its mask evaluation and with a fixed mask.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "encoder/micro_qr.h"
#include "encoder/qr_code.h"

namespace {

using pelorim::EncodeResult;
using pelorim::Symbol;

std::vector<std::uint8_t> Text(const std::string& text) {
  return {text.begin(), text.end()};
}

void Report(benchmark::State& state, int modules) {
  state.counters["modules"] = modules;
  state.counters["ns_per_module"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * modules,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

// A Micro QR symbol of version (1 ... 4) at level.
void BM_MicroQr(benchmark::State& state, int version, int level, int mask, std::string text) {
  pelorim::QRCode qr;
  const std::vector<std::uint8_t> data = Text(text);
  int modules = 0;
  for (auto _ : state) {
    EncodeResult result = qr.EncodeMicroSymbol(data, version, level, mask, {});
    const Symbol& symbol = std::get<Symbol>(result);
    modules = symbol.width() * symbol.height();
    benchmark::DoNotOptimize(symbol.modules().data());
  }
  Report(state, modules);
}

// QR version 1 (21 x 21, 441 modules), the QR symbol nearest in size.
void BM_Qr(benchmark::State& state, int level, int mask, std::string text) {
  pelorim::QRCode qr;
  const std::vector<std::uint8_t> data = Text(text);
  int modules = 0;
  for (auto _ : state) {
    EncodeResult result = qr.EncodeSymbol(data, 1, level, mask, {});
    const Symbol& symbol = std::get<Symbol>(result);
    modules = symbol.width() * symbol.height();
    benchmark::DoNotOptimize(symbol.modules().data());
  }
  Report(state, modules);
}

BENCHMARK_CAPTURE(BM_MicroQr, M4_L_best_15_bytes, 4, pelorim::kLevelL, pelorim::kMaskEvaluate,
                  "pelorim.example");
BENCHMARK_CAPTURE(BM_MicroQr, M4_L_mask0_15_bytes, 4, pelorim::kLevelL, 0, "pelorim.example");
BENCHMARK_CAPTURE(BM_MicroQr, M2_M_best_5_alnum, 2, pelorim::kLevelM, pelorim::kMaskEvaluate,
                  "HELLO");
BENCHMARK_CAPTURE(BM_Qr, V1_L_best_17_bytes, pelorim::kLevelL, pelorim::kMaskEvaluate,
                  "pelorim.example/x");
BENCHMARK_CAPTURE(BM_Qr, V1_L_mask0_17_bytes, pelorim::kLevelL, 0, "pelorim.example/x");

}  // namespace

BENCHMARK_MAIN();
