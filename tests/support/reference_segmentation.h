// SPDX-License-Identifier: MIT
// Plain forms of the segmentation, written from the encoder's rules entry by entry, for
// comparing with detail::ChooseModes: a cost table that tries all sixteen candidates at every
// byte, and a search over every split into whole segments. They favour clarity over speed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "encoder/qr_code.h"
#include "encoder/segment.h"
#include "encoder/segmentation.h"

namespace pelorim::test_support {

// Which bytes start a character. Those marked, when the character starts are given. With Kanji
// mode off the bytes are otherwise no text: every byte. With Shift JIS text, reading from the
// first byte: a lead byte (0x81-0x9F, 0xE0-0xFC) takes the byte after it, every other byte is a
// character of its own.
std::vector<bool> CharacterStarts(std::span<const std::uint8_t> data, InputText text);

// The cost table exactly as the encoder's rules state it: every entry holds its predecessor
// mode, cost and character count, every entry tries all four predecessors, and the traceback
// walks PrevMode back from the cheapest last entry. Returns the cost in bits and sets modes to
// the mode of every byte. data must not be empty.
std::int32_t ReferenceModes(std::span<const std::uint8_t> data, int band, InputText text,
                            std::vector<SegmentMode>& modes);

// Bits of one segment of chars characters of mode m (0 byte, 1 numeric, 2 alphanumeric,
// 3 Kanji) in band: header, then 8 per byte, digit groups of three in 10 bits (a last pair 7,
// a last digit 4), character pairs in 11 bits (a last one 6), 13 per Kanji character.
std::int64_t SegmentCost(int m, int chars, int band);
// The same with the headers of table (mode indicator and count widths of any kind of symbol).
std::int64_t SegmentCost(int m, int chars, const detail::ModeTable& table);

// The least cost over every split of the input into whole segments, each of one mode that takes
// all its bytes and within the mode's count limit. Quadratic; for short inputs.
std::int64_t LeastSplitCost(std::span<const std::uint8_t> data, int band, InputText text);
// The same with the headers of table; a mode table lacks takes no segment, and when no split
// remains the result is the largest std::int64_t.
std::int64_t LeastSplitCost(std::span<const std::uint8_t> data, const detail::ModeTable& table,
                            InputText text);

// A symbol's segments in one line: per segment its mode's letter (B byte, N numeric,
// A alphanumeric, K Kanji), first byte and byte count, e.g. "B0+3 A3+17 ".
std::string DescribeSegments(const Symbol& symbol);

}  // namespace pelorim::test_support
