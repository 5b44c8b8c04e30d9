// SPDX-License-Identifier: MIT
// Segment modes and the segment description shared by the segmentation, the bit stream writer
// and the callers that report what a symbol holds.
#pragma once

#include <cstdint>
#include <span>

namespace pelorim {

// The numbering is also the tie-break order of the segmentation: lower wins.
enum class SegmentMode : std::uint8_t { kByte = 0, kNumeric = 1, kAlphanumeric = 2, kKanji = 3 };

// "byte", "numeric", "alphanumeric" or "kanji": the names the --info line gives the modes.
constexpr const char* SegmentModeName(SegmentMode mode) {
  switch (mode) {
    case SegmentMode::kNumeric:
      return "numeric";
    case SegmentMode::kAlphanumeric:
      return "alphanumeric";
    case SegmentMode::kKanji:
      return "kanji";
    case SegmentMode::kByte:
      break;
  }
  return "byte";
}

// Whether the input bytes are Shift JIS text. Kanji mode carries Shift JIS characters, and every
// reader turns a Kanji segment back into Shift JIS, so byte pairs of any other encoding must not
// go into Kanji segments even when their values fall in the Kanji ranges.
enum class KanjiMode : std::uint8_t { kOff, kShiftJis };

// What the encoder knows of the input bytes as text. Every segment starts where a character
// starts, so that a reader that turns each segment into text on its own shows the text that was
// encoded: the second byte of a character is never a digit or a letter of a numeric or
// alphanumeric segment, whatever its value. Shift JIS text the encoder reads itself. For text in
// another code page whose characters span several bytes (Big5, GBK, GB 18030, UHC, EUC), the
// caller says where its characters start; UTF-8 and single-byte code pages need no help, since
// no byte inside one of their characters is a digit or a letter.
struct InputText {
  KanjiMode kanji = KanjiMode::kOff;
  // Empty: the encoder knows the characters (every byte is one, or Shift JIS). Otherwise one
  // entry per input byte, nonzero where a character starts, and kanji must be kOff.
  std::span<const std::uint8_t> character_starts;

  // Implicit: a KanjiMode alone says all the encoder needs of most text.
  InputText(KanjiMode kanji_mode = KanjiMode::kOff) : kanji(kanji_mode) {}
  explicit InputText(std::span<const std::uint8_t> starts) : character_starts(starts) {}
};

// One segment of a written stream.
struct Segment {
  SegmentMode mode = SegmentMode::kByte;
  int first_byte = 0;  // index of its first input byte
  int byte_count = 0;  // input bytes it covers (Kanji: twice the characters)
  int char_count = 0;  // the count field: digits, characters, bytes or Kanji characters

  friend bool operator==(const Segment&, const Segment&) = default;
};

}  // namespace pelorim
