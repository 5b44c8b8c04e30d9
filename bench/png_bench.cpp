// SPDX-License-Identifier: MIT
// Wall time of EncodePng for symbols drawn at 1, 4 and 8 pixels a module, the picture made before
// the timed loop: what the command-line tool spends on a PNG besides encoding and writing it out.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "encoder/qr_code.h"
#include "render/picture.h"
#include "render/png_file.h"
#include "render/scaling.h"
#include "render/symbol_picture.h"

namespace pelorim::bench {
namespace {

void BM_EncodePng(benchmark::State& state, SymbolCase symbol_case, int scale) {
  QRCode encoder;
  const std::vector<std::uint8_t> input =
      FillingInput(encoder, symbol_case.version, symbol_case.level);
  const std::optional<Picture> symbol =
      Encode(encoder, input, symbol_case.version, symbol_case.level, 0, KanjiMode::kOff);
  if (!symbol) throw std::runtime_error("the input does not fit");
  const Picture picture = StretchNearest(*symbol, symbol->width * scale, symbol->height * scale);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::vector<std::uint8_t> png = EncodePng(picture);
    bytes = png.size();
    benchmark::DoNotOptimize(png);
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

void RegisterAll() {
  for (const SymbolCase& symbol_case : kSymbolCases) {
    if (symbol_case.level != kLevelL) continue;
    for (int scale : {1, 4, 8}) {
      benchmark::RegisterBenchmark(
          (std::string("EncodePng/") + symbol_case.label + "/scale" + std::to_string(scale))
              .c_str(),
          BM_EncodePng, symbol_case, scale)
          ->Unit(benchmark::kMicrosecond);
    }
  }
}

}  // namespace
}  // namespace pelorim::bench

int main(int argc, char** argv) {
  pelorim::bench::RegisterAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
