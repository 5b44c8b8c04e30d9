// SPDX-License-Identifier: MIT
// Runs one measured call for bench/instructions.sh: callgrind counts instructions only inside the
// functions named RunOnce* (--toggle-collect), so start-up, input building and warm-up are left
// out. Usage: pelorim_instruction_driver CASE, CASE one of 1-L 1-H 10-L 10-H 25-L 25-H 40-L 40-H
// (Encode with automatic version of an address that fills that symbol; with "-best" appended, every
// mask pattern scored), MeasureData,
// WriteData (3000 bytes of mixed text in the band of version 40), ComputeParity-118,
// -119, -15, -16 (one block of version 40 with 30 error-correction codewords, after Init).
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_inputs.h"
#include "coding/finite_field.h"
#include "coding/reed_solomon.h"
#include "encoder/bit_stream.h"
#include "encoder/qr_code.h"
#include "render/symbol_picture.h"

namespace pelorim::bench {

// The measured calls. noinline keeps each a function of its own for --toggle-collect.
__attribute__((noinline)) int RunOnceEncode(QRCode& encoder, const std::vector<std::uint8_t>& input,
                                            int level, int mask) {
  const std::optional<Picture> picture = Encode(encoder, input, 0, level, mask, KanjiMode::kOff);
  return picture ? picture->width : 0;
}

__attribute__((noinline)) int RunOnceMeasureData(const std::vector<std::uint8_t>& text) {
  return detail::MeasureData(text, 40, KanjiMode::kOff);
}

__attribute__((noinline)) int RunOnceWriteData(std::vector<std::uint8_t>& stream,
                                               const std::vector<std::uint8_t>& text) {
  return detail::WriteData(stream, text, 40, KanjiMode::kOff);
}

__attribute__((noinline)) void RunOnceComputeParity(const ReedSolomon& coder,
                                                    std::vector<std::int32_t>& buffer) {
  coder.ComputeParity(buffer);
}

namespace {

int Run(std::string_view name) {
  // "40-L-best": the same input with every mask pattern scored.
  constexpr std::string_view kBest = "-best";
  const bool best = name.size() > kBest.size() && name.ends_with(kBest);
  const std::string_view label = best ? name.substr(0, name.size() - kBest.size()) : name;
  const int mask = best ? kMaskEvaluate : 0;
  for (const SymbolCase& symbol_case : kSymbolCases) {
    if (label != symbol_case.label) continue;
    QRCode encoder;
    const std::vector<std::uint8_t> input =
        FillingInput(encoder, symbol_case.version, symbol_case.level);
    // Warm-up: the allocator's first requests of these sizes are not part of a keystroke.
    for (int i = 0; i < 2; ++i) {
      if (Encode(encoder, input, 0, symbol_case.level, mask, KanjiMode::kOff) == std::nullopt) {
        std::fprintf(stderr, "%s: no symbol\n", symbol_case.label);
        return 1;
      }
    }
    const int width = RunOnceEncode(encoder, input, symbol_case.level, mask);
    std::printf("%.*s: %zu input bytes, picture %d pixels wide\n", static_cast<int>(name.size()),
                name.data(), input.size(), width);
    return width == 4 * symbol_case.version + 21 ? 0 : 1;
  }
  if (name == "MeasureData" || name == "WriteData") {
    const bool measure_only = name == "MeasureData";
    const std::vector<std::uint8_t> text = MixedText();
    std::vector<std::uint8_t> stream(detail::kBitStreamSize);
    // Warm-up, as for Encode.
    measure_only ? detail::MeasureData(text, 40, KanjiMode::kOff)
                 : detail::WriteData(stream, text, 40, KanjiMode::kOff);
    const int bits = measure_only ? RunOnceMeasureData(text) : RunOnceWriteData(stream, text);
    std::printf("%.*s: %zu input bytes, %d bits\n", static_cast<int>(name.size()), name.data(),
                text.size(), bits);
    return 0;
  }
  for (const int data_count : kVersion40DataPerBlock) {
    if (name != "ComputeParity-" + std::to_string(data_count)) continue;
    // GF(256) with polynomial 0x11D and generator 2 (ISO/IEC 18004 clause 7.5.2).
    FiniteField field;
    ReedSolomon coder;
    if (!field.Init(256, 0x11D, 2) || !coder.Init(data_count, kVersion40EcPerBlock, &field, 0, 0)) {
      std::fprintf(stderr, "the code was refused\n");
      return 1;
    }
    std::vector<std::int32_t> buffer(static_cast<std::size_t>(data_count + kVersion40EcPerBlock));
    for (std::size_t i = 0; i < buffer.size(); ++i) {
      buffer[i] = static_cast<std::int32_t>(i * 37 % 256);
    }
    coder.ComputeParity(buffer);
    RunOnceComputeParity(coder, buffer);
    std::printf("ComputeParity-%d: parity %d ... %d\n", data_count, buffer[0],
                buffer[kVersion40EcPerBlock - 1]);
    return 0;
  }
  std::fprintf(stderr, "unknown case: %.*s\n", static_cast<int>(name.size()), name.data());
  return 2;
}

}  // namespace
}  // namespace pelorim::bench

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CASE\n", argv[0]);
    return 2;
  }
  try {
    return pelorim::bench::Run(argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.what());
    return 1;
  }
}
