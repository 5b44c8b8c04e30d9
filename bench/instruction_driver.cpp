// Runs one measured call for bench/instructions.sh: callgrind counts instructions only inside the
// functions named RunOnce* (--toggle-collect), so start-up, input building and warm-up are left
// out. Usage: pelorim_instruction_driver CASE, CASE one of 1-L 1-H 10-L 10-H 25-L 25-H 40-L 40-H
// (Encode with automatic version of an address that fills that symbol), EncodeData-measure,
// EncodeData-write (3000 bytes of mixed text in the band of version 40).
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

#include "bench_inputs.h"
#include "encoder/bit_stream.h"
#include "encoder/qr_code.h"

namespace pelorim::bench {

// The measured calls. noinline keeps each a function of its own for --toggle-collect.
__attribute__((noinline)) int RunOnceEncode(QRCode& encoder, const std::vector<std::uint8_t>& input,
                                            int level) {
  const std::optional<Picture> picture = encoder.Encode(input, 0, level, 0, KanjiMode::kOff);
  return picture ? picture->width : 0;
}

__attribute__((noinline)) int RunOnceEncodeData(std::vector<std::uint8_t>& stream,
                                                const std::vector<std::uint8_t>& text,
                                                bool measure_only) {
  return EncodeData(stream, text, static_cast<int>(text.size()), 40, measure_only, KanjiMode::kOff);
}

namespace {

int Run(std::string_view name) {
  for (const SymbolCase& symbol_case : kSymbolCases) {
    if (name != symbol_case.label) continue;
    QRCode encoder;
    const std::vector<std::uint8_t> input =
        FillingInput(encoder, symbol_case.version, symbol_case.level);
    // Warm-up: the allocator's first requests of these sizes are not part of a keystroke.
    for (int i = 0; i < 2; ++i) {
      if (encoder.Encode(input, 0, symbol_case.level, 0, KanjiMode::kOff) == std::nullopt) {
        std::fprintf(stderr, "%s: no symbol\n", symbol_case.label);
        return 1;
      }
    }
    const int width = RunOnceEncode(encoder, input, symbol_case.level);
    std::printf("%s: %zu input bytes, picture %d pixels wide\n", symbol_case.label, input.size(),
                width);
    return width == 4 * symbol_case.version + 21 ? 0 : 1;
  }
  if (name == "EncodeData-measure" || name == "EncodeData-write") {
    const bool measure_only = name == "EncodeData-measure";
    const std::vector<std::uint8_t> text = MixedText();
    std::vector<std::uint8_t> stream(kBitStreamSize);
    EncodeData(stream, text, static_cast<int>(text.size()), 40, measure_only, KanjiMode::kOff);
    const int bits = RunOnceEncodeData(stream, text, measure_only);
    std::printf("%.*s: %zu input bytes, %d bits\n", static_cast<int>(name.size()), name.data(),
                text.size(), bits);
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
