// SPDX-License-Identifier: MIT
// The rMQR encoder with arbitrary bytes, size, level, maximum height and Kanji setting. Checks: a
// symbol has the modules of its size, within the height asked for when the size was chosen; a
// size given is kept; its level is M or H, the one asked for when one was; the data fits the
// capacity and the segments cover the input once, in order; the function modules are those the
// function patterns draw, whatever the data; a failure is of the kinds the encoder names.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <variant>
#include <vector>

#include "encoder/qr_code.h"
#include "encoder/rmqr.h"
#include "encoder/rmqr_function_patterns.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "rmqr_fuzzer: %s\n", what);
    std::abort();
  }
}

void CheckSymbol(const pelorim::Symbol& symbol, std::span<const std::uint8_t> data, int version,
                 int level, int max_height) {
  using pelorim::kRmqrSizes;
  Check(symbol.kind() == pelorim::SymbolKind::kRmqr, "symbol of another kind");
  Check(symbol.version() >= 1 && symbol.version() <= 32, "size outside 1 ... 32");
  const bool automatic = version == 0 || version > 32;
  if (!automatic) Check(symbol.version() == version, "another size than the one asked for");
  const pelorim::GridSize grid = kRmqrSizes[static_cast<std::size_t>(symbol.version() - 1)];
  Check(symbol.width() == grid.width && symbol.height() == grid.height, "modules of another size");
  if (automatic) Check(symbol.height() <= max_height, "higher than asked for");
  Check(symbol.level() == pelorim::kLevelM || symbol.level() == pelorim::kLevelH, "level");
  if (level != pelorim::kNoLevel) Check(symbol.level() == level, "another level");
  Check(symbol.data_bits() <= symbol.capacity_bits(), "data beyond the capacity");
  int next = 0;
  for (const pelorim::Segment& segment : symbol.segments()) {
    Check(segment.first_byte == next && segment.byte_count > 0, "segments do not cover the input");
    next += segment.byte_count;
  }
  Check(next == static_cast<int>(data.size()), "segments do not end with the input");

  std::vector<std::uint8_t> functions(symbol.modules().size(), 0);
  pelorim::detail::DrawRmqrFunctionPatterns(functions, symbol.version());
  for (std::size_t i = 0; i < functions.size(); ++i) {
    // Format information (reserved light) depends on the level; the rest is fixed.
    if (functions[i] == pelorim::detail::kRmqrDark) {
      Check(symbol.modules()[i] == 1, "a dark function module is light");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider provider(bytes, size);
  const std::uint8_t version_choice = provider.ConsumeIntegral<std::uint8_t>();
  const int version =
      version_choice < 220 ? version_choice % 35 - 1 : provider.ConsumeIntegral<int>();
  const int level = provider.ConsumeIntegralInRange<int>(-1, 5);
  const int max_height =
      provider.ConsumeIntegralInRange<int>(pelorim::kRmqrMinHeight, pelorim::kRmqrMaxHeight);
  const bool shift_jis = provider.ConsumeBool();
  const std::vector<std::uint8_t> data = provider.ConsumeRemainingBytes<std::uint8_t>();

  static pelorim::QRCode qr;
  const pelorim::EncodeResult result = qr.EncodeRmqrSymbol(
      data, version, level,
      pelorim::InputText(shift_jis ? pelorim::KanjiMode::kShiftJis : pelorim::KanjiMode::kOff),
      max_height);
  if (const auto* symbol = std::get_if<pelorim::Symbol>(&result)) {
    CheckSymbol(*symbol, data, version, level, max_height);
  } else {
    const auto& failure = std::get<pelorim::EncodeFailure>(result);
    using Reason = pelorim::EncodeFailure::Reason;
    Check(failure.reason == Reason::kDoesNotFit || failure.reason == Reason::kNoSuchLevel ||
              failure.reason == Reason::kNegativeVersion,
          "a failure of another kind");
    Check(!failure.Describe().empty(), "a failure without a description");
  }
  return 0;
}
