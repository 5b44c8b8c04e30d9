// SPDX-License-Identifier: MIT
// EncodeSequence with arbitrary bytes, count, version, level, mask, ECI and character starts.
// Checks: the parts cover the message once, in order, each starting a character and none empty;
// every part has the header of its place (index, count, the parity of the whole message) and the
// one version of all (the one given, when given); a count of kSplitAuto gives one plain symbol
// exactly when one holds the message; a failure says why in one line.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <variant>
#include <vector>

#include "encoder/qr_code.h"
#include "encoder/structured_append.h"

namespace {

using pelorim::InputText;
using pelorim::KanjiMode;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "sequence_fuzzer: %s\n", what);
    std::abort();
  }
}

// Whether byte i of data starts a character as the encoder reads the text.
bool StartsCharacter(std::span<const std::uint8_t> data, const InputText& text, std::size_t i) {
  if (!text.character_starts.empty()) return i == 0 || text.character_starts[i] != 0;
  if (text.kanji == KanjiMode::kShiftJis) {
    std::size_t at = 0;
    while (at < i) {
      const std::uint8_t b = data[at];
      const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
      at += lead && at + 1 < data.size() ? 2 : 1;
    }
    return at == i;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider provider(bytes, size);
  const std::uint8_t count_choice = provider.ConsumeIntegral<std::uint8_t>();
  const int count = count_choice < 240 ? count_choice % 18 : provider.ConsumeIntegral<int>();
  const std::uint8_t version_choice = provider.ConsumeIntegral<std::uint8_t>();
  const int version =
      version_choice < 230 ? version_choice % 42 : provider.ConsumeIntegral<std::int8_t>();
  const int level = provider.ConsumeIntegralInRange<int>(0, 5);
  const int mask = provider.ConsumeIntegralInRange<int>(-1, 8);
  const int eci =
      provider.ConsumeBool() ? pelorim::kNoEci : provider.ConsumeIntegralInRange<int>(0, 999999);
  const int reading = provider.ConsumeIntegralInRange<int>(0, 2);  // every byte, Shift JIS, starts
  std::vector<std::uint8_t> data = provider.ConsumeRemainingBytes<std::uint8_t>();
  std::vector<std::uint8_t> starts;
  if (reading == 2) {
    // The low bit of each byte says whether it starts a character.
    for (const std::uint8_t b : data)
      starts.push_back(b & 1);
  }
  const InputText text = reading == 2   ? InputText(starts)
                         : reading == 1 ? InputText(KanjiMode::kShiftJis)
                                        : InputText(KanjiMode::kOff);

  static pelorim::QRCode encoder;
  const pelorim::SequenceResult result =
      pelorim::EncodeSequence(encoder, data, count, version, level, mask, text, eci);
  if (const auto* failure = std::get_if<pelorim::SequenceFailure>(&result)) {
    Check(!failure->Describe().empty(), "failure without a description");
    Check(failure->smallest_count == 0 ||
              (failure->smallest_count > count && failure->smallest_count <= 16),
          "failure names a count that is no larger one up to 16");
    return 0;
  }
  const auto& parts = std::get<std::vector<pelorim::SequencePart>>(result);
  Check(!parts.empty() && parts.size() <= 16, "no part or more than 16");
  if (count != pelorim::kSplitAuto) {
    Check(parts.size() == static_cast<std::size_t>(count), "another count than the one asked");
  }
  const std::uint8_t parity = pelorim::StructuredAppendParity(data);
  const int parts_count = static_cast<int>(parts.size());
  const bool plain = parts.size() == 1;
  if (plain) {
    Check(count == pelorim::kSplitAuto, "one part of a count asked for");
    Check(std::holds_alternative<pelorim::Symbol>(
              encoder.EncodeSymbol(data, version, level, mask, text, eci)),
          "one plain part of a message no symbol holds");
  } else if (count == pelorim::kSplitAuto) {
    Check(!std::holds_alternative<pelorim::Symbol>(
              encoder.EncodeSymbol(data, version, level, mask, text, eci)),
          "a sequence of a message one symbol holds");
  }
  std::size_t next = 0;
  for (int i = 0; i < parts_count; ++i) {
    const pelorim::SequencePart& part = parts[static_cast<std::size_t>(i)];
    Check(part.header.index == i, "index out of order");
    Check(part.header.count == (plain ? 1 : parts_count), "count differs from the parts");
    Check(part.header.parity == parity, "parity is not the message's");
    Check(part.first_byte == static_cast<int>(next), "parts leave a gap or overlap");
    Check(part.byte_count > 0 || (plain && data.empty()), "empty part");
    Check(next == 0 || StartsCharacter(data, text, next), "a part starts inside a character");
    Check(part.symbol.version() == parts.front().symbol.version(), "parts of different versions");
    if (version >= 1 && version <= 40) {
      Check(part.symbol.version() == version, "another version than the one given");
    }
    Check(part.symbol.data_bits() <= part.symbol.capacity_bits(), "data beyond the capacity");
    next += static_cast<std::size_t>(part.byte_count);
  }
  Check(next == data.size(), "the parts do not cover the message");
  return 0;
}
