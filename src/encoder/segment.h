// SPDX-License-Identifier: MIT
// Segment modes and the segment description shared by the segmentation, the bit stream writer
// and the callers that report what a symbol holds.
#pragma once

#include <cstdint>

namespace pelorim {

// The numbering is also the tie-break order of the segmentation: lower wins.
enum class SegmentMode : std::uint8_t { kByte = 0, kNumeric = 1, kAlphanumeric = 2, kKanji = 3 };

// Whether the input bytes are Shift JIS text. Kanji mode carries Shift JIS characters, and every
// reader turns a Kanji segment back into Shift JIS, so byte pairs of any other encoding must not
// go into Kanji segments even when their values fall in the Kanji ranges.
enum class KanjiMode : std::uint8_t { kOff, kShiftJis };

// One segment of a written stream.
struct Segment {
  SegmentMode mode = SegmentMode::kByte;
  int first_byte = 0;  // index of its first input byte
  int byte_count = 0;  // input bytes it covers (Kanji: twice the characters)
  int char_count = 0;  // the count field: digits, characters, bytes or Kanji characters

  friend bool operator==(const Segment&, const Segment&) = default;
};

}  // namespace pelorim
