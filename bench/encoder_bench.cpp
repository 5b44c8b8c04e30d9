// SPDX-License-Identifier: MIT
// Wall-time benchmarks of the encoder and the rendering: Encode of full symbols, MeasureData and
// WriteData,
// ComputeParity for the blocks of version 40, MatrixToPicture and the saved-picture scaling.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

#include "bench_inputs.h"
#include "coding/finite_field.h"
#include "coding/reed_solomon.h"
#include "encoder/bit_stream.h"
#include "encoder/qr_code.h"
#include "render/picture.h"
#include "render/scaling.h"
#include "render/symbol_picture.h"

namespace pelorim::bench {
namespace {

// Encode of the longest address that automatic choice puts into the case's version, automatic
// version, mask 0, as the window calls it on every keystroke.
void BM_Encode(benchmark::State& state, SymbolCase symbol_case) {
  QRCode encoder;
  const std::vector<std::uint8_t> input =
      FillingInput(encoder, symbol_case.version, symbol_case.level);
  for (auto _ : state) {
    std::optional<Picture> picture =
        Encode(encoder, input, 0, symbol_case.level, 0, KanjiMode::kOff);
    benchmark::DoNotOptimize(picture);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(input.size()));
  state.counters["input_bytes"] = static_cast<double>(input.size());
}

// The data stream of 3000 bytes of mixed text in the band of version 40: MeasureData (measuring
// only) and WriteData.
void BM_DataStream(benchmark::State& state, bool measure_only) {
  const std::vector<std::uint8_t> text = MixedText();
  std::vector<std::uint8_t> stream(detail::kBitStreamSize);
  for (auto _ : state) {
    const int bits = measure_only ? detail::MeasureData(text, 40, KanjiMode::kOff)
                                  : detail::WriteData(stream, text, 40, KanjiMode::kOff);
    benchmark::DoNotOptimize(bits);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

// One block of version 40: data_count data codewords and 30 error-correction codewords, GF(256)
// with polynomial 0x11D and generator 2 (ISO/IEC 18004 clause 7.5.2).
void BM_ComputeParity(benchmark::State& state) {
  const int data_count = static_cast<int>(state.range(0));
  FiniteField field;
  if (!field.Init(256, 0x11D, 2)) throw std::runtime_error("GF(256) refused");
  ReedSolomon coder;
  if (!coder.Init(data_count, kVersion40EcPerBlock, &field, 0, 0)) {
    throw std::runtime_error("Reed-Solomon code refused");
  }
  std::vector<std::int32_t> buffer(static_cast<std::size_t>(data_count + kVersion40EcPerBlock));
  for (std::size_t i = 0; i < buffer.size(); ++i)
    buffer[i] = static_cast<std::int32_t>(i * 37 % 256);
  for (auto _ : state) {
    coder.ComputeParity(buffer);
    benchmark::ClobberMemory();
  }
}

Symbol Version40Symbol() {
  QRCode encoder;
  const std::vector<std::uint8_t> input = FillingInput(encoder, 40, kLevelL);
  EncodeResult result = encoder.EncodeSymbol(input, 40, kLevelL, 0, KanjiMode::kOff);
  return std::get<Symbol>(std::move(result));
}

// The picture of a version 40 symbol from its n x n modules, as Encode draws it.
void BM_MatrixToPicture(benchmark::State& state) {
  const Symbol symbol = Version40Symbol();
  const int n = symbol.size();
  for (auto _ : state) {
    Picture picture = MatrixToPicture(symbol.modules(), n, n, 2, 2, 2, 2);
    benchmark::DoNotOptimize(picture);
  }
}

// The saved picture of 512 x 512 pixels from the 181 x 181 picture of a version 40 symbol.
void BM_ScaleForSaving(benchmark::State& state) {
  const Picture picture = SymbolPicture(Version40Symbol());
  for (auto _ : state) {
    Picture saved = ScaleForSaving(picture, 512);
    benchmark::DoNotOptimize(saved);
  }
}

void RegisterAll() {
  for (const SymbolCase& symbol_case : kSymbolCases) {
    benchmark::RegisterBenchmark((std::string("BM_Encode/") + symbol_case.label).c_str(), BM_Encode,
                                 symbol_case);
  }
  benchmark::RegisterBenchmark("BM_MeasureData/3000", BM_DataStream, true);
  benchmark::RegisterBenchmark("BM_WriteData/3000", BM_DataStream, false);
  auto* parity = benchmark::RegisterBenchmark("BM_ComputeParity/ec30", BM_ComputeParity);
  for (const int data_count : kVersion40DataPerBlock)
    parity->Arg(data_count);
  benchmark::RegisterBenchmark("BM_MatrixToPicture/v40", BM_MatrixToPicture);
  benchmark::RegisterBenchmark("BM_ScaleForSaving/v40/512", BM_ScaleForSaving);
}

}  // namespace
}  // namespace pelorim::bench

int main(int argc, char** argv) {
  pelorim::bench::RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
