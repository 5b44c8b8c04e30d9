// SPDX-License-Identifier: MIT
// Structured Append (ISO/IEC 18004, 8): one message split over 2 to 16 QR Code symbols that a
// reader puts together again. Every symbol starts with the header (mode 0011, its index, the
// number of symbols less one, the parity of the whole message); the parts are cut between
// characters and all are of one version, the smallest that holds the largest part. Each part
// holds its share of the characters (the first ones one more when they do not share out evenly)
// whenever that cut is as good as any; when the shares differ in bits and another cut allows a
// smaller version, the parts are filled in turn, each as full as that version allows.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "encoder/qr_code.h"
#include "encoder/segment.h"

namespace pelorim {

inline constexpr int kFewestSequenceSymbols = 2;
inline constexpr int kMostSequenceSymbols = 16;
// The symbol count that asks for as few as hold the message: one plain symbol when one does.
inline constexpr int kSplitAuto = 0;

// The Structured Append parity: every byte of the message XORed together (0 for none).
std::uint8_t StructuredAppendParity(std::span<const std::uint8_t> message);

// The equal shares: where the parts of data start when it is cut into count parts (1 ... 16)
// between characters, count + 1 byte offsets from 0 to data.size(), part i holding bytes
// [result[i], result[i+1]).
// Part i holds c / count characters of the c that data has, the first c % count parts one more.
// Characters are as the encoder reads them (segment.h): Shift JIS pairs, the character starts of
// text, otherwise every byte. Empty when data has fewer characters than count (no part may be
// empty). Throws std::invalid_argument for text.character_starts of another length than data.
std::vector<int> SequenceCuts(std::span<const std::uint8_t> data, InputText text, int count);

// One symbol of a sequence and the bytes of the message it holds.
struct SequencePart {
  // index 0 ... count-1, count, parity. A message that one plain symbol holds (kSplitAuto) is
  // one part of count 1 with no header.
  StructuredAppendHeader header;
  int first_byte = 0;  // the part is message[first_byte ... first_byte + byte_count - 1]
  int byte_count = 0;
  Symbol symbol;  // the part with its header; its segments count from the part's first byte
};

// Why no sequence was made.
struct SequenceFailure {
  enum class Reason : std::uint8_t {
    kBadCount,          // requested_count is neither kSplitAuto nor 2 ... 16
    kNegativeVersion,   // a negative version asks for no symbol
    kTooFewCharacters,  // fewer characters than requested_count
    kDoesNotFit,        // the parts do not fit the version asked for, or version 40
  };
  Reason reason = Reason::kDoesNotFit;
  int requested_count = 0;    // as given; kSplitAuto for the fewest
  int requested_version = 0;  // as given: 1 ... 40, or 0 for automatic
  int level = 0;              // 1 ... 4, after replacing an out-of-range level by M
  int characters = 0;         // the characters of the message
  // The fewest symbols (up to 16) whose parts fit, at the version asked for; 0 when none do.
  int smallest_count = 0;

  // One line in English, e.g. "does not fit 2 symbols at level H (3 would hold it)".
  std::string Describe() const;
};

using SequenceResult = std::variant<std::vector<SequencePart>, SequenceFailure>;

// Splits data into count symbols (2 ... 16), or with kSplitAuto into one plain symbol when one
// holds it and else into the fewest symbols that do. version: 1 ... 40 every symbol of that
// version; 0 (or above 40) the smallest version that any cut between characters allows. level,
// mask, text and eci as QRCode::EncodeSymbol; each part is segmented on its own, as a symbol of its
// bytes, and has the ECI designator after its header.
SequenceResult EncodeSequence(QRCode& encoder, std::span<const std::uint8_t> data, int count,
                              int version, int level, int mask, InputText text, int eci = kNoEci);

}  // namespace pelorim
