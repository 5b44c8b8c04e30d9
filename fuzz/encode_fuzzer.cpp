// SPDX-License-Identifier: MIT
// Encode, MeasureData and WriteData with arbitrary bytes, version, level, mask and Kanji setting.
// Checks: a symbol has the size of its version and its picture is (4v+17+4) pixels square and
// equal to what Encode returns; measuring a stream gives exactly the length writing gives (or the
// writing overflows only when the measured length is beyond the stream); the written segments
// cover the input once, in order; an early stop of measuring reports a length above its limit.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "encoder/bit_stream.h"
#include "encoder/qr_code.h"
#include "render/symbol_picture.h"

namespace {

using pelorim::KanjiMode;

void Fail(const char* what) {
  std::fprintf(stderr, "encode_fuzzer: %s\n", what);
  std::abort();
}

void Check(bool condition, const char* what) {
  if (!condition) Fail(what);
}

// A version argument: mostly 0 ... 41, sometimes any integer (negative, huge).
int FuzzedVersion(FuzzedDataProvider& provider) {
  const std::uint8_t choice = provider.ConsumeIntegral<std::uint8_t>();
  if (choice < 200) return choice % 42;
  return provider.ConsumeIntegral<int>();
}

// A level or mask argument: mostly in range (and just outside), sometimes any integer.
int FuzzedSmall(FuzzedDataProvider& provider, int low, int high) {
  const std::uint8_t choice = provider.ConsumeIntegral<std::uint8_t>();
  if (choice < 220) return low - 1 + choice % (high - low + 3);
  return provider.ConsumeIntegral<int>();
}

void CheckSymbol(const pelorim::Symbol& symbol, int requested_version) {
  Check(symbol.version() >= 1 && symbol.version() <= 40, "symbol version outside 1 ... 40");
  if (requested_version >= 1 && requested_version <= 40) {
    Check(symbol.version() == requested_version, "symbol of another version than the one given");
  }
  Check(symbol.size() == 4 * symbol.version() + 17, "symbol size is not 4v+17");
  Check(symbol.level() >= 1 && symbol.level() <= 4, "symbol level outside 1 ... 4");
  Check(symbol.mask() >= 0 && symbol.mask() <= 7, "symbol mask outside 0 ... 7");
  Check(symbol.data_bits() <= symbol.capacity_bits(), "data longer than the capacity");
  const std::size_t n = static_cast<std::size_t>(symbol.size());
  Check(symbol.modules().size() == n * n, "modules are not n x n");
  for (std::size_t y = 0; y < n; ++y) {
    for (std::size_t x = 0; x < n; ++x) {
      const std::uint8_t cell = symbol.modules()[y * n + x];
      Check(cell <= 1, "module neither 0 nor 1");
      Check((cell != 0) == symbol.IsDark(static_cast<int>(x), static_cast<int>(y)),
            "IsDark disagrees with the modules");
    }
  }
}

void CheckPicture(const pelorim::Picture& picture, int version) {
  const int side = 4 * version + 17 + 4;
  Check(picture.width == side && picture.height == side, "picture is not (4v+17+4) square");
  Check(picture.pixels.size() == static_cast<std::size_t>(side) * side, "picture pixel count");
}

// Measuring equals writing for one version; the written segments cover the input in order.
void CheckMeasureEqualsWrite(std::span<const std::uint8_t> data, int version, KanjiMode kanji,
                             int stop_above) {
  std::vector<std::uint8_t> stream(pelorim::detail::kBitStreamSize, 0xAA);
  const int length = static_cast<int>(data.size());
  const int measured = pelorim::detail::MeasureData(data, version, kanji);
  Check(measured >= 4, "measured length below the terminator's 4 bits");

  if (stop_above > 0) {
    const int stopped = pelorim::detail::MeasureData(data, version, kanji, stop_above);
    if (measured <= stop_above) {
      Check(stopped == measured, "measuring with a limit it stays under changed the length");
    } else {
      Check(stopped > stop_above, "measuring stopped early with a length under its limit");
    }
  }

  std::vector<pelorim::Segment> segments;
  int written = 0;
  try {
    written = pelorim::detail::WriteData(stream, data, version, kanji, &segments);
  } catch (const pelorim::detail::BitStreamOverflow&) {
    Check(measured > pelorim::detail::kBitStreamSize,
          "writing overflowed a stream that measuring fits");
    return;
  }
  Check(written == measured, "measuring and writing give different lengths");
  Check(written <= pelorim::detail::kBitStreamSize, "written length beyond the stream");
  for (int i = 0; i < written; ++i)
    Check(stream[i] <= 1, "stream entry neither 0 nor 1");
  for (int i = written - 4; i < written; ++i)
    Check(stream[i] == 0, "terminator not zero");

  int next = 0;
  for (const pelorim::Segment& segment : segments) {
    Check(segment.first_byte == next, "segments leave a gap or overlap");
    Check(segment.byte_count > 0, "empty segment");
    Check(segment.char_count > 0, "segment without characters");
    next += segment.byte_count;
  }
  Check(next == length, "segments do not cover the input");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider provider(bytes, size);
  const int version = FuzzedVersion(provider);
  const int level = FuzzedSmall(provider, 1, 4);
  const int mask = FuzzedSmall(provider, 0, 7);
  const KanjiMode kanji = provider.ConsumeBool() ? KanjiMode::kShiftJis : KanjiMode::kOff;
  const int stop_above = provider.ConsumeIntegralInRange<int>(0, 40000);
  const std::vector<std::uint8_t> data = provider.ConsumeRemainingBytes<std::uint8_t>();

  // One encoder per process, as the window keeps one for its life.
  static pelorim::QRCode encoder;

  const pelorim::EncodeResult result = encoder.EncodeSymbol(data, version, level, mask, kanji);
  const std::optional<pelorim::Picture> picture =
      pelorim::Encode(encoder, data, version, level, mask, kanji);
  if (const auto* symbol = std::get_if<pelorim::Symbol>(&result)) {
    CheckSymbol(*symbol, version);
    Check(picture.has_value(), "EncodeSymbol made a symbol, Encode no picture");
    CheckPicture(*picture, symbol->version());
    Check(*picture == pelorim::SymbolPicture(*symbol),
          "Encode's picture differs from the symbol's");
    CheckMeasureEqualsWrite(data, symbol->version(), kanji, stop_above);
  } else {
    const auto& failure = std::get<pelorim::EncodeFailure>(result);
    Check(!picture.has_value(), "Encode made a picture where EncodeSymbol made no symbol");
    Check(failure.level >= 1 && failure.level <= 4, "failure level outside 1 ... 4");
    Check(failure.smallest_fitting_version >= 0 && failure.smallest_fitting_version <= 40,
          "failure's fitting version outside 0 ... 40");
    Check(!failure.Describe().empty(), "failure without a description");
    if (version < 0) {
      Check(failure.reason == pelorim::EncodeFailure::Reason::kNegativeVersion,
            "negative version not reported as such");
    }
  }
  // Measuring equals writing for the version asked, when it is one.
  if (version >= 1 && version <= 40) CheckMeasureEqualsWrite(data, version, kanji, stop_above);
  return 0;
}
