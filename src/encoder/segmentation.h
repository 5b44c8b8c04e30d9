// SPDX-License-Identifier: MIT
// The segmentation of input bytes into byte, numeric, alphanumeric and Kanji segments: the
// cheapest path per (position, mode) entry of a cost table, the lower mode winning ties.
// Internal to the encoder; exposed for tests.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "encoder/segment.h"

namespace pelorim::detail {

// 0x70000000: the cost of an entry whose mode cannot take its byte. Sums built on it exceed
// every real cost.
inline constexpr std::int32_t kBlockedCost = 0x70000000;

// Count-width band of a version: 0 for 1-9, 1 for 10-26, 2 for 27-40.
int BandOf(int version);
// Width of the character count field of mode in band (0 ... 2).
int CountWidth(SegmentMode mode, int band);
// Largest character count of one segment, 2^width - 1 (Kanji: characters).
int CountLimit(SegmentMode mode, int band);

// The segment headers of one kind of symbol: the mode indicator (its width and its value per
// mode, indexed by SegmentMode) and the width of the character count field per mode, 0 for a mode
// the symbol does not have. QR Code: 4-bit indicators and the widths of a version band; Micro QR
// Code: 0 to 3 bits and the widths of its version (encoder/micro_qr.h).
struct ModeTable {
  int indicator_bits = 4;
  std::array<std::uint32_t, 4> indicator{};
  std::array<int, 4> count_width{};

  bool Has(SegmentMode mode) const { return count_width[static_cast<std::size_t>(mode)] > 0; }
  // Largest character count of one segment, 2^width - 1; 0 for a mode the symbol lacks.
  int Limit(SegmentMode mode) const {
    const int width = count_width[static_cast<std::size_t>(mode)];
    return width > 0 ? (1 << width) - 1 : 0;
  }
};

// The headers of QR Code versions in band (0 ... 2): indicators of ISO/IEC 18004 Table 2, widths
// of Table 3.
ModeTable QrModeTable(int band);

// Bits added to a path for a character in a mode its symbol lacks: far beyond every capacity, so
// that such a path never fits, and small enough that the input lengths ChooseModes is given for
// such a table (at most kMaxUnavailableInput bytes) keep every sum within 31 bits.
inline constexpr std::int32_t kUnavailableModeBits = 1 << 20;
inline constexpr std::size_t kMaxUnavailableInput = 1000;

// What a byte can be besides a byte of byte mode. Numeric mode takes kDigit; alphanumeric mode
// takes kDigit and kAlphanumeric.
enum class CharacterClass : std::uint8_t {
  kOther = 0,         // every other byte, lower-case letters and all bytes from 0x80 included
  kDigit = 1,         // "0" to "9"
  kAlphanumeric = 2,  // the other alphanumeric characters: "A" to "Z", space, "$%*+-./:"
};

CharacterClass CharClass(std::uint8_t byte);

// True when (first, second) is a byte pair that Kanji mode can carry: first 0x81-0x9F or
// 0xE0-0xEA with second 0x40-0xFF, or first 0xEB with second 0x40-0xBF.
bool IsKanjiPair(std::uint8_t first, std::uint8_t second);

// Total bits of the segments (headers and packed characters, no terminator) of the path chosen
// for data in the band: the cheapest entry of the last position, each entry holding its cheapest
// path with the lower mode winning ties. This is the least split of data unless a segment reaches
// its count limit (only data longer than any symbol of the band holds), where it can cost more.
// With mode_of not null, also the traceback: mode_of is resized to data.size() and gets each
// byte's mode (both bytes of a Kanji character get kKanji). Empty data gives 0 and no modes.
// With text.kanji == kOff every Kanji entry is blocked; with kShiftJis the bytes are Shift JIS
// text (a lead byte 0x81-0x9F or 0xE0-0xFC takes the byte after it, every other byte is a
// character of its own). Every segment starts a character: a Kanji pair must start one, and only
// a byte that is a character of its own (of Shift JIS, or as text.character_starts says) may be
// numeric or alphanumeric. Without character starts and Kanji mode off every byte is one.
// A positive stop_above lets the forward pass end as soon as every path costs more (the result
// then exceeds stop_above); only without mode_of. Throws std::invalid_argument when
// text.character_starts is neither empty nor as long as data, or comes with Kanji mode.
std::int32_t ChooseModes(std::span<const std::uint8_t> data, int band, InputText text,
                         std::vector<SegmentMode>* mode_of, std::int32_t stop_above = 0);

// The same search over the headers of table. A character in a mode table lacks costs
// kUnavailableModeBits (so a result of at least that many bits says that the data needs a mode
// the symbol lacks). Throws std::length_error for a table that lacks a mode and data longer than
// kMaxUnavailableInput, besides the above.
std::int32_t ChooseModes(std::span<const std::uint8_t> data, const ModeTable& table, InputText text,
                         std::vector<SegmentMode>* mode_of, std::int32_t stop_above = 0);

}  // namespace pelorim::detail
