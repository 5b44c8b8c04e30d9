// SPDX-License-Identifier: MIT
// Mask evaluation side by side with libqrencode: the same address encoded by pelorim with every
// pattern scored (kMaskEvaluate) and by libqrencode's QRcode_encodeString, which always scores
// its masks, as its command-line tool calls it (8-bit hint, case-sensitive). Both at automatic
// version; pelorim's figure includes the picture, libqrencode's ends at its module array.
#include <benchmark/benchmark.h>
#include <qrencode.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "bench_inputs.h"
#include "encoder/qr_code.h"
#include "render/symbol_picture.h"

namespace pelorim::bench {
namespace {

// Smallest and largest symbol at level L, so both a short and a long input are compared. Within
// one case all four benchmarks get their bytes from SharedInput, which makes their times
// comparable.
constexpr SymbolCase kMaskCases[] = {{1, kLevelL, "1-L"}, {40, kLevelL, "40-L"}};

// Both libraries must get the same error-correction level, or their capacities and versions would
// differ. Any value other than L, M or Q becomes H.
QRecLevel QrencodeLevel(int level) {
  switch (level) {
    case kLevelL:
      return QR_ECLEVEL_L;
    case kLevelM:
      return QR_ECLEVEL_M;
    case kLevelQ:
      return QR_ECLEVEL_Q;
    default:
      return QR_ECLEVEL_H;
  }
}

// Passing 0 as the version lets libqrencode choose. A failed encode returns 0, which is no real
// version, so a caller comparing versions sees it as a mismatch.
int QrencodeVersion(const std::vector<std::uint8_t>& input, int level) {
  // The C function reads up to a terminating zero, which a byte vector does not carry.
  const std::string text(input.begin(), input.end());
  QRcode* code = QRcode_encodeString(text.c_str(), 0, QrencodeLevel(level), QR_MODE_8, 1);
  if (code == nullptr) return 0;
  const int version = code->version;
  QRcode_free(code);
  return version;
}

// The longest prefix of the address that both encoders put into the case's version: libqrencode
// segments less tightly, so pelorim's fullest input may not fit it.
std::vector<std::uint8_t> SharedInput(const SymbolCase& symbol_case) {
  QRCode encoder;
  std::vector<std::uint8_t> input = FillingInput(encoder, symbol_case.version, symbol_case.level);
  // Each step is a complete libqrencode encode, so this belongs before the timed loop. Trimming
  // from the end stops at the first length that matches, or at an empty input.
  while (!input.empty() && QrencodeVersion(input, symbol_case.level) != symbol_case.version)
    input.pop_back();
  // Trimming can take pelorim below the wanted version, so its automatic choice is checked again.
  // The version does not depend on the mask, so pattern 0 is enough.
  const EncodeResult result = encoder.EncodeSymbol(input, 0, symbol_case.level, 0, KanjiMode::kOff);
  if (!std::holds_alternative<Symbol>(result) ||
      std::get<Symbol>(result).version() != symbol_case.version) {
    throw std::runtime_error("no input of that version for both encoders");
  }
  return input;
}

// Run once with kMaskEvaluate and once with 0; the gap between the two is the cost of choosing a
// mask.
void BM_PelorimEncode(benchmark::State& state, SymbolCase symbol_case, int mask) {
  QRCode encoder;
  const std::vector<std::uint8_t> input = SharedInput(symbol_case);
  for (auto _ : state) {
    std::optional<Picture> picture =
        Encode(encoder, input, 0, symbol_case.level, mask, KanjiMode::kOff);
    benchmark::DoNotOptimize(picture);
  }
  state.counters["input_bytes"] = static_cast<double>(input.size());
}

// The symbol alone, no picture: every pattern scored (kMaskEvaluate) or the one asked for.
void BM_PelorimEncodeSymbol(benchmark::State& state, SymbolCase symbol_case, int mask) {
  QRCode encoder;
  const std::vector<std::uint8_t> input = SharedInput(symbol_case);
  for (auto _ : state) {
    EncodeResult result = encoder.EncodeSymbol(input, 0, symbol_case.level, mask, KanjiMode::kOff);
    benchmark::DoNotOptimize(result);
  }
}

void BM_Libqrencode(benchmark::State& state, SymbolCase symbol_case) {
  QRCode encoder;
  const std::vector<std::uint8_t> input = SharedInput(symbol_case);
  const std::string text(input.begin(), input.end());
  // Trial encode ahead of the timing, because the loop below does not check its results.
  QRcode* first =
      QRcode_encodeString(text.c_str(), 0, QrencodeLevel(symbol_case.level), QR_MODE_8, 1);
  if (first == nullptr || first->version != symbol_case.version) {
    state.SkipWithError("libqrencode does not make the same version");
    if (first != nullptr) QRcode_free(first);
    // Returning here also keeps first from being freed a second time below.
    return;
  }
  QRcode_free(first);
  for (auto _ : state) {
    QRcode* code =
        QRcode_encodeString(text.c_str(), 0, QrencodeLevel(symbol_case.level), QR_MODE_8, 1);
    benchmark::DoNotOptimize(code);
    // The caller owns each result. Freeing it inside the loop stops memory growing with the
    // iterations and counts the release, as pelorim's loops count destroying theirs.
    QRcode_free(code);
  }
  state.counters["input_bytes"] = static_cast<double>(input.size());
}

const bool kRegistered = [] {
  for (const SymbolCase& symbol_case : kMaskCases) {
    const std::string label = symbol_case.label;
    benchmark::RegisterBenchmark(("Mask/pelorim_best/" + label).c_str(), BM_PelorimEncode,
                                 symbol_case, kMaskEvaluate)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Mask/pelorim_best_symbol_only/" + label).c_str(),
                                 BM_PelorimEncodeSymbol, symbol_case, kMaskEvaluate)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Mask/pelorim_pattern0_symbol_only/" + label).c_str(),
                                 BM_PelorimEncodeSymbol, symbol_case, 0)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Mask/pelorim_pattern0/" + label).c_str(), BM_PelorimEncode,
                                 symbol_case, 0)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Mask/libqrencode_auto/" + label).c_str(), BM_Libqrencode,
                                 symbol_case)
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
}  // namespace pelorim::bench

BENCHMARK_MAIN();
