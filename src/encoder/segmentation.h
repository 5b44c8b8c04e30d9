// The shortest-path segmentation of input bytes into byte, numeric, alphanumeric and Kanji
// segments. Internal to the encoder; exposed for tests.
#pragma once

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

// 1 for the digits, 2 for the other alphanumeric characters (upper-case letters, space,
// "$%*+-./:"), 0 for every other byte.
int CharClass(std::uint8_t byte);

// True when (first, second) is a byte pair that Kanji mode can carry: first 0x81-0x9F or
// 0xE0-0xEA with second 0x40-0xFF, or first 0xEB with second 0x40-0xBF.
bool IsKanjiPair(std::uint8_t first, std::uint8_t second);

// Least total bits of the segments (headers and packed characters, no terminator) for data in the
// band. With mode_of not null, also the traceback: mode_of is resized to data.size() and gets each
// byte's mode (both bytes of a Kanji character get kKanji). data must not be empty. With
// kanji == kOff every Kanji entry is blocked. A positive stop_above lets the forward pass end as
// soon as every path costs more (the result then exceeds stop_above); only without mode_of.
std::int32_t ChooseModes(std::span<const std::uint8_t> data, int band, KanjiMode kanji,
                         std::vector<SegmentMode>* mode_of, std::int32_t stop_above = 0);

}  // namespace pelorim::detail
