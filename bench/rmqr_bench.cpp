// SPDX-License-Identifier: MIT
// Wall time per module of rMQR symbols beside QR Code symbols of a similar number of modules:
// each symbol filled to its capacity at level M with address-like bytes, the QR symbol with the
// fixed mask 0 (rMQR has one fixed mask). The counter "per_module" is the time of one symbol
// divided by its modules.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "bench_inputs.h"
#include "encoder/qr_code.h"
#include "encoder/rmqr.h"

namespace pelorim::bench {
namespace {

// The longest prefix of an address-like text that fits rMQR size (1 ... 32) at M.
std::vector<std::uint8_t> FillingRmqrInput(QRCode& encoder, int size) {
  const std::string text = UrlLikeText(512);
  std::size_t n = 0;
  while (n < text.size() &&
         std::holds_alternative<Symbol>(encoder.EncodeRmqrSymbol(
             std::span(reinterpret_cast<const std::uint8_t*>(text.data()), n + 1), size, kLevelM,
             {}))) {
    ++n;
  }
  return {text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n)};
}

void SetPerModule(benchmark::State& state, const Symbol& symbol) {
  const double modules = static_cast<double>(symbol.width()) * symbol.height();
  state.counters["modules"] = modules;
  state.counters["per_module"] = benchmark::Counter(
      modules, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Rmqr(benchmark::State& state, int size) {
  QRCode encoder;
  const std::vector<std::uint8_t> input = FillingRmqrInput(encoder, size);
  EncodeResult last;
  for (auto _ : state) {
    last = encoder.EncodeRmqrSymbol(input, size, kLevelM, {});
    benchmark::DoNotOptimize(last);
  }
  SetPerModule(state, std::get<Symbol>(last));
}

// The same input with the automatic size and level (kNoLevel), as pelorim-cli --symbol rmqr
// makes it: one measuring pass per size tried, then the symbol.
void BM_RmqrAutomatic(benchmark::State& state, int size) {
  QRCode encoder;
  const std::vector<std::uint8_t> input = FillingRmqrInput(encoder, size);
  EncodeResult last;
  for (auto _ : state) {
    last = encoder.EncodeRmqrSymbol(input, 0, kNoLevel, {});
    benchmark::DoNotOptimize(last);
  }
  SetPerModule(state, std::get<Symbol>(last));
}

// requested: the version asked for, version or 0 (automatic).
void BM_Qr(benchmark::State& state, int version, int requested) {
  QRCode encoder;
  const std::vector<std::uint8_t> input = FillingInput(encoder, version, kLevelM);
  EncodeResult last;
  for (auto _ : state) {
    last = encoder.EncodeSymbol(input, requested, kLevelM, 0, KanjiMode::kOff);
    benchmark::DoNotOptimize(last);
  }
  SetPerModule(state, std::get<Symbol>(last));
}

// Pairs of a similar number of modules: R7x43 (301) and version 1 (441); R13x43 (559) and
// version 2 (625); R13x77 (1001) and version 4 (1089); R17x99 (1683) and version 6 (1681);
// R17x139 (2363) and version 8 (2401).
BENCHMARK_CAPTURE(BM_Rmqr, R7x43, 1);
BENCHMARK_CAPTURE(BM_Qr, V1, 1, 1);
BENCHMARK_CAPTURE(BM_Rmqr, R13x43, 18);
BENCHMARK_CAPTURE(BM_Qr, V2, 2, 2);
BENCHMARK_CAPTURE(BM_Rmqr, R13x77, 20);
BENCHMARK_CAPTURE(BM_Qr, V4, 4, 4);
BENCHMARK_CAPTURE(BM_Rmqr, R17x99, 31);
BENCHMARK_CAPTURE(BM_Qr, V6, 6, 6);
BENCHMARK_CAPTURE(BM_Rmqr, R17x139, 32);
BENCHMARK_CAPTURE(BM_Qr, V8, 8, 8);
BENCHMARK_CAPTURE(BM_RmqrAutomatic, R13x77, 20);
BENCHMARK_CAPTURE(BM_Qr, V4Automatic, 4, 0);
BENCHMARK_CAPTURE(BM_RmqrAutomatic, R17x139, 32);
BENCHMARK_CAPTURE(BM_Qr, V8Automatic, 8, 0);

}  // namespace
}  // namespace pelorim::bench

BENCHMARK_MAIN();
