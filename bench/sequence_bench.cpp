// SPDX-License-Identifier: MIT
// Wall-time benchmarks of Structured Append: a message of 30 000 bytes split into 16 symbols
// (the cut, the version choice and the 16 symbols), reported per symbol; beside it one symbol of
// the same version made alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "bench_inputs.h"
#include "encoder/qr_code.h"
#include "encoder/structured_append.h"

namespace pelorim::bench {
namespace {

constexpr std::size_t kMessageBytes = 30000;
constexpr int kParts = 16;

// 1 where a UTF-8 character starts.
std::vector<std::uint8_t> Utf8Starts(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> starts;
  starts.reserve(bytes.size());
  for (const std::uint8_t b : bytes)
    starts.push_back((b & 0xC0) != 0x80 ? 1 : 0);
  return starts;
}

std::vector<std::uint8_t> Message(bool mixed) {
  if (mixed) return MixedText(kMessageBytes);
  const std::string url = UrlLikeText(kMessageBytes);
  return {url.begin(), url.end()};
}

// The 16 symbols of the message at level, mask 0 (automatic) or the lowest penalty; the time
// per symbol is the counter "per_symbol".
void BM_Sequence(benchmark::State& state, bool mixed, int level, int mask) {
  QRCode encoder;
  const std::vector<std::uint8_t> message = Message(mixed);
  const std::vector<std::uint8_t> starts = Utf8Starts(message);
  int version = 0;
  for (auto _ : state) {
    SequenceResult result =
        EncodeSequence(encoder, message, kParts, 0, level, mask, InputText(starts));
    const auto* parts = std::get_if<std::vector<SequencePart>>(&result);
    if (parts == nullptr || parts->size() != kParts) {
      state.SkipWithError("the message does not fit 16 symbols");
      return;
    }
    version = parts->front().symbol.version();
    benchmark::DoNotOptimize(result);
  }
  state.counters["version"] = version;
  state.counters["per_symbol"] = benchmark::Counter(
      static_cast<double>(kParts),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One symbol of the sequence's version made alone: the sixteenth of the message, with its header.
void BM_OnePart(benchmark::State& state, bool mixed, int level, int mask) {
  QRCode encoder;
  const std::vector<std::uint8_t> message = Message(mixed);
  const std::vector<std::uint8_t> starts = Utf8Starts(message);
  SequenceResult result = EncodeSequence(encoder, message, kParts, 0, level, 0, InputText(starts));
  const auto& parts = std::get<std::vector<SequencePart>>(result);
  const SequencePart& part = parts.front();
  const auto bytes = std::span(message).subspan(static_cast<std::size_t>(part.first_byte),
                                                static_cast<std::size_t>(part.byte_count));
  const auto part_starts = std::span(starts).subspan(static_cast<std::size_t>(part.first_byte),
                                                     static_cast<std::size_t>(part.byte_count));
  for (auto _ : state) {
    EncodeResult symbol = encoder.EncodeSymbol(bytes, part.symbol.version(), level, mask,
                                               InputText(part_starts), kNoEci, part.header);
    benchmark::DoNotOptimize(symbol);
  }
  state.counters["version"] = part.symbol.version();
}

BENCHMARK_CAPTURE(BM_Sequence, url_L, false, kLevelL, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sequence, url_M, false, kLevelM, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sequence, mixed_L, true, kLevelL, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sequence, mixed_M, true, kLevelM, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sequence, url_M_best_mask, false, kLevelM, kMaskEvaluate)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OnePart, url_M, false, kLevelM, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OnePart, url_M_best_mask, false, kLevelM, kMaskEvaluate)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pelorim::bench

BENCHMARK_MAIN();
