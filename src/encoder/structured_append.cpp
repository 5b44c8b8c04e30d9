// SPDX-License-Identifier: MIT
// The Structured Append split: the cut between characters, the one version of all parts, and the
// symbols with their headers.
#include "encoder/structured_append.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "encoder/bit_stream.h"
#include "encoder/tables.h"
#include "encoder/version_choice.h"

namespace pelorim {

namespace {

// The byte offsets where the characters of data start, as the encoder reads them.
std::vector<int> CharacterOffsets(std::span<const std::uint8_t> data, InputText text) {
  std::vector<int> offsets;
  offsets.reserve(data.size());
  const int size = static_cast<int>(data.size());
  if (!text.character_starts.empty()) {
    if (text.character_starts.size() != data.size()) {
      throw std::invalid_argument("character starts: one entry per byte of the data");
    }
    for (int i = 0; i < size; ++i) {
      // The first byte starts a character, whatever its entry says.
      if (i == 0 || text.character_starts[static_cast<std::size_t>(i)] != 0) offsets.push_back(i);
    }
  } else if (text.kanji == KanjiMode::kShiftJis) {
    // A lead byte (0x81-0x9F, 0xE0-0xFC) takes the byte after it.
    for (int i = 0; i < size;) {
      offsets.push_back(i);
      const std::uint8_t b = data[static_cast<std::size_t>(i)];
      const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
      i += lead && i + 1 < size ? 2 : 1;
    }
  } else {
    for (int i = 0; i < size; ++i)
      offsets.push_back(i);
  }
  return offsets;
}

// What the encoder knows of a part's bytes, [first, first + count) of the message.
InputText PartText(InputText text, int first, int count) {
  if (text.character_starts.empty()) return text;
  return InputText(text.character_starts.subspan(static_cast<std::size_t>(first),
                                                 static_cast<std::size_t>(count)));
}

// Whether bytes [first, end) of data fit version at level behind header_bits of headers.
bool PartFits(std::span<const std::uint8_t> data, int first, int end, int version, int level,
              InputText text, int header_bits) {
  const int count = end - first;
  const auto part = data.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(count));
  const int capacity = detail::DataCodewordCount(version, level) * 8;
  // The 4 terminator bits need not fit.
  const int stream =
      detail::MeasureData(part, version, PartText(text, first, count), capacity + 4 - header_bits);
  return header_bits + stream - 4 <= capacity;
}

// The version that every part of the cut holds: version when given (0 when a part does not fit
// it), else the smallest that holds the largest part (0 when none does).
int VersionOfParts(std::span<const std::uint8_t> data, std::span<const int> cuts, int version,
                   int level, InputText text, int header_bits) {
  int chosen = 0;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    if (version > 0) {
      if (!PartFits(data, cuts[i], cuts[i + 1], version, level, text, header_bits)) return 0;
      chosen = version;
    } else {
      const int count = cuts[i + 1] - cuts[i];
      const int smallest = detail::SmallestFittingVersion(
          data.subspan(static_cast<std::size_t>(cuts[i]), static_cast<std::size_t>(count)), level,
          PartText(text, cuts[i], count), header_bits);
      if (smallest == 0) return 0;
      chosen = std::max(chosen, smallest);
    }
  }
  return chosen;
}

// A cut into count parts that all fit version, when the equal shares of characters do not: each
// part in turn as many characters as fit, leaving one for every part after it. Where any cut into
// count parts fits version this one does (a part that fits still fits with a character less at
// either end), so it tells whether the version can hold the data at all. The byte offsets as
// SequenceCuts gives them, empty when no cut fits. offsets: where the characters start.
std::vector<int> PackedCuts(std::span<const std::uint8_t> data, std::span<const int> offsets,
                            int count, int version, int level, InputText text, int header_bits) {
  const int characters = static_cast<int>(offsets.size());
  const int size = static_cast<int>(data.size());
  if (count > characters) return {};
  const auto byte_of = [&](int character) {
    return character < characters ? offsets[static_cast<std::size_t>(character)] : size;
  };
  const auto fits = [&](int first, int end) {
    return PartFits(data, byte_of(first), byte_of(end), version, level, text, header_bits);
  };
  std::vector<int> cuts{0};
  int start = 0;
  for (int i = 0; i + 1 < count; ++i) {
    // The most characters that fit, by bisection: fitting only gets harder with more.
    int low = start + 1;
    int high = characters - (count - 1 - i);
    if (!fits(start, low)) return {};
    while (low < high) {
      const int middle = low + (high - low + 1) / 2;
      if (fits(start, middle)) {
        low = middle;
      } else {
        high = middle - 1;
      }
    }
    cuts.push_back(byte_of(low));
    start = low;
  }
  if (!fits(start, characters)) return {};
  cuts.push_back(size);
  return cuts;
}

}  // namespace

std::uint8_t StructuredAppendParity(std::span<const std::uint8_t> message) {
  std::uint8_t parity = 0;
  for (const std::uint8_t byte : message)
    parity ^= byte;
  return parity;
}

std::vector<int> SequenceCuts(std::span<const std::uint8_t> data, InputText text, int count) {
  const std::vector<int> offsets = CharacterOffsets(data, text);
  const int characters = static_cast<int>(offsets.size());
  if (count < 1 || count > characters) return {};
  const int share = characters / count;
  const int longer = characters % count;
  std::vector<int> cuts;
  cuts.reserve(static_cast<std::size_t>(count) + 1);
  for (int i = 0; i < count; ++i)
    cuts.push_back(offsets[static_cast<std::size_t>(i * share + std::min(i, longer))]);
  cuts.push_back(static_cast<int>(data.size()));
  return cuts;
}

std::string SequenceFailure::Describe() const {
  switch (reason) {
    case Reason::kBadCount:
      return "a sequence has 2 to 16 symbols, not " + std::to_string(requested_count);
    case Reason::kNegativeVersion:
      return "version " + std::to_string(requested_version) + " is negative: no symbol";
    case Reason::kTooFewCharacters:
      return "has " + std::to_string(characters) +
             (characters == 1 ? " character" : " characters") + ", too few for " +
             std::to_string(requested_count) + " symbols";
    case Reason::kDoesNotFit:
      break;
  }
  const std::string of_version =
      requested_version > 0 ? " of version " + std::to_string(requested_version) : "";
  const std::string at_level = std::string(" at level ") + LevelLetter(level);
  if (requested_count == kSplitAuto) {
    return "does not fit 16 symbols" + of_version + at_level;
  }
  std::string text =
      "does not fit " + std::to_string(requested_count) + " symbols" + of_version + at_level;
  if (smallest_count > 0) {
    text += " (" + std::to_string(smallest_count) + " would hold it)";
  } else {
    text += " (not even 16 would hold it)";
  }
  return text;
}

SequenceResult EncodeSequence(QRCode& encoder, std::span<const std::uint8_t> data, int count,
                              int version, int level, int mask, InputText text, int eci) {
  if (level < kLevelL || level > kLevelH) level = kLevelM;
  if (version > detail::kMaxVersion) version = 0;
  SequenceFailure failure;
  failure.requested_count = count;
  failure.requested_version = version;
  failure.level = level;
  if (count != kSplitAuto && (count < kFewestSequenceSymbols || count > kMostSequenceSymbols)) {
    failure.reason = SequenceFailure::Reason::kBadCount;
    return failure;
  }
  if (version < 0) {
    failure.reason = SequenceFailure::Reason::kNegativeVersion;
    return failure;
  }
  const std::uint8_t parity = StructuredAppendParity(data);
  if (count == kSplitAuto) {
    EncodeResult whole = encoder.EncodeSymbol(data, version, level, mask, text, eci);
    if (Symbol* symbol = std::get_if<Symbol>(&whole)) {
      std::vector<SequencePart> parts(1);
      parts[0].header = StructuredAppendHeader{0, 1, parity};
      parts[0].byte_count = static_cast<int>(data.size());
      parts[0].symbol = std::move(*symbol);
      return parts;
    }
  }
  const std::vector<int> offsets = CharacterOffsets(data, text);
  failure.characters = static_cast<int>(offsets.size());
  // Far longer data never fits (no symbol holds more than 7089 characters) and is refused before
  // any work.
  const bool too_long =
      data.size() > static_cast<std::size_t>(kMostSequenceSymbols) * detail::kBitStreamSize;
  const int header_bits = detail::kStructuredAppendHeaderBits + detail::EciDesignatorBits(eci);

  // The cut and version for n symbols, 0 when they do not hold the data. The equal shares of
  // characters first; when their parts differ in bits (digits beside letters, characters of
  // different widths) a packed cut may need a smaller version, or fit where they do not.
  auto try_count = [&](int n, std::vector<int>& cuts) {
    cuts = too_long ? std::vector<int>{} : SequenceCuts(data, text, n);
    if (cuts.empty()) return 0;
    int chosen = VersionOfParts(data, cuts, version, level, text, header_bits);
    auto packed = [&](int v) { return PackedCuts(data, offsets, n, v, level, text, header_bits); };
    if (chosen == 0) {
      std::vector<int> fitting = packed(version > 0 ? version : detail::kMaxVersion);
      if (fitting.empty()) return 0;
      cuts = std::move(fitting);
      chosen = version > 0 ? version : detail::kMaxVersion;
    }
    if (version > 0) return chosen;
    for (; chosen > 1; --chosen) {
      std::vector<int> smaller = packed(chosen - 1);
      if (smaller.empty()) break;
      cuts = std::move(smaller);
    }
    return chosen;
  };
  std::vector<int> cuts;
  int chosen_version = 0;
  int chosen_count = 0;
  if (count != kSplitAuto) {
    if (count > failure.characters) {
      failure.reason = SequenceFailure::Reason::kTooFewCharacters;
      return failure;
    }
    chosen_version = try_count(count, cuts);
    chosen_count = count;
    if (chosen_version == 0) {
      // Name the fewest symbols that would hold it, if any.
      std::vector<int> other;
      for (int n = count + 1; n <= kMostSequenceSymbols && failure.smallest_count == 0; ++n) {
        if (try_count(n, other) != 0) failure.smallest_count = n;
      }
      return failure;
    }
  } else {
    for (int n = kFewestSequenceSymbols; n <= kMostSequenceSymbols && chosen_version == 0; ++n) {
      chosen_version = try_count(n, cuts);
      chosen_count = n;
    }
    if (chosen_version == 0) return failure;
  }

  std::vector<SequencePart> parts(static_cast<std::size_t>(chosen_count));
  for (int i = 0; i < chosen_count; ++i) {
    SequencePart& part = parts[static_cast<std::size_t>(i)];
    part.header = StructuredAppendHeader{i, chosen_count, parity};
    part.first_byte = cuts[static_cast<std::size_t>(i)];
    part.byte_count = cuts[static_cast<std::size_t>(i) + 1] - part.first_byte;
    EncodeResult result =
        encoder.EncodeSymbol(data.subspan(static_cast<std::size_t>(part.first_byte),
                                          static_cast<std::size_t>(part.byte_count)),
                             chosen_version, level, mask,
                             PartText(text, part.first_byte, part.byte_count), eci, part.header);
    Symbol* symbol = std::get_if<Symbol>(&result);
    if (symbol == nullptr) return failure;  // measured to fit; kept for safety
    part.symbol = std::move(*symbol);
  }
  return parts;
}

}  // namespace pelorim
