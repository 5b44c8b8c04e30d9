// SPDX-License-Identifier: MIT
// The Micro QR Code encoder with arbitrary bytes, version, level, mask and Kanji setting.
// Checks: a symbol is a Micro QR of the version asked (when one was), 2v+9 modules square, its
// level one the version has, its mask 0 ... 3, its modules 0 or 1, its segments covering the
// input once and in order, its data within the capacity; measuring the segments gives exactly
// the length writing gives; a failure says why in words, and a negative version is that.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <variant>
#include <vector>

#include "encoder/bit_stream.h"
#include "encoder/micro_qr.h"
#include "render/symbol_picture.h"

namespace {

using pelorim::KanjiMode;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "micro_qr_fuzzer: %s\n", what);
    std::abort();
  }
}

// Mostly just inside and outside the range, sometimes any integer.
int FuzzedSmall(FuzzedDataProvider& provider, int low, int high) {
  const std::uint8_t choice = provider.ConsumeIntegral<std::uint8_t>();
  if (choice < 220) return low - 1 + choice % (high - low + 3);
  return provider.ConsumeIntegral<int>();
}

void CheckSymbol(const pelorim::Symbol& symbol, int version, std::size_t length) {
  Check(symbol.kind() == pelorim::SymbolKind::kMicroQr, "not a Micro QR symbol");
  Check(symbol.version() >= 1 && symbol.version() <= 4, "version outside M1 ... M4");
  if (version >= 1 && version <= 4) Check(symbol.version() == version, "another version");
  Check(symbol.width() == 2 * symbol.version() + 9 && symbol.height() == symbol.width(),
        "size is not 2v+9 square");
  const bool level_exists =
      symbol.version() == 1
          ? symbol.level() == pelorim::kNoLevel
          : pelorim::HasLevel(pelorim::SymbolKind::kMicroQr, symbol.version(), symbol.level());
  Check(level_exists, "a level the version does not have");
  Check(symbol.mask() >= 0 && symbol.mask() <= 3, "mask outside 0 ... 3");
  Check(symbol.data_bits() <= symbol.capacity_bits(), "data longer than the capacity");
  for (const std::uint8_t cell : symbol.modules())
    Check(cell <= 1, "module neither 0 nor 1");
  std::size_t next = 0;
  for (const pelorim::Segment& segment : symbol.segments()) {
    Check(segment.first_byte == static_cast<int>(next), "segments leave a gap or overlap");
    Check(segment.byte_count > 0 && segment.char_count > 0, "empty segment");
    next += static_cast<std::size_t>(segment.byte_count);
  }
  Check(next == length, "segments do not cover the input");
  const pelorim::Picture picture = pelorim::DrawSymbol(symbol, 2, 1);
  Check(picture.width == symbol.width() + 4 && picture.height == symbol.height() + 4,
        "picture is not the symbol with its 2-module margin");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider provider(bytes, size);
  const int version = FuzzedSmall(provider, 0, 4);
  const int level = FuzzedSmall(provider, 0, 4);
  const int mask = provider.ConsumeBool() ? pelorim::kMaskEvaluate : FuzzedSmall(provider, 0, 3);
  const KanjiMode kanji = provider.ConsumeBool() ? KanjiMode::kShiftJis : KanjiMode::kOff;
  const std::vector<std::uint8_t> data = provider.ConsumeRemainingBytes<std::uint8_t>();

  // One encoder per process, as the command line keeps one.
  static pelorim::QRCode encoder;
  const pelorim::EncodeResult result = encoder.EncodeMicroSymbol(data, version, level, mask, kanji);
  if (const auto* symbol = std::get_if<pelorim::Symbol>(&result)) {
    CheckSymbol(*symbol, version, data.size());
  } else {
    const auto& failure = std::get<pelorim::EncodeFailure>(result);
    Check(!failure.Describe().empty(), "failure without a description");
    Check(failure.kind == pelorim::SymbolKind::kMicroQr, "failure of another kind");
    if (version < 0) {
      Check(failure.reason == pelorim::EncodeFailure::Reason::kNegativeVersion,
            "negative version not reported as such");
    }
  }
  // Measuring equals writing with each version's headers, for inputs the segmentation takes.
  if (data.size() <= 64) {
    for (int v = 1; v <= 4; ++v) {
      const pelorim::detail::ModeTable table = pelorim::detail::MicroModeTable(v);
      const int measured = pelorim::detail::MeasureSegments(data, table, kanji);
      std::vector<std::uint8_t> stream(4096, 0xAA);
      try {
        const int written = pelorim::detail::WriteSegments(stream, data, table, kanji);
        Check(written == measured, "measuring and writing give different lengths");
        Check(measured < pelorim::detail::kUnavailableModeBits, "written with a lacking mode");
      } catch (const pelorim::detail::UnavailableMode&) {
        Check(measured >= pelorim::detail::kUnavailableModeBits,
              "writing needs a lacking mode that measuring did not");
      }
    }
  }
  return 0;
}
