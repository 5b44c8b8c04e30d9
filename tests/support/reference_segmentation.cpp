// SPDX-License-Identifier: MIT
#include "support/reference_segmentation.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

namespace pelorim::test_support {

using detail::CharacterClass;
using detail::CountLimit;
using detail::CountWidth;

namespace {

// The class of the byte at index as numeric and alphanumeric mode see it: only a byte that is a
// character of its own has one; the bytes of a character of several (a Shift JIS lead byte and
// its second byte) are neither digits nor alphanumeric characters, whatever their values.
CharacterClass ClassAt(std::span<const std::uint8_t> data, const std::vector<bool>& starts,
                       std::size_t index) {
  // A byte stands alone when it starts a character and the next byte starts another, or there is
  // no next byte. In 0x93 0x41 the 0x41 starts nothing, so it is not taken for the letter A.
  const bool own = starts[index] && (index + 1 == data.size() || starts[index + 1]);
  return own ? detail::CharClass(data[index]) : CharacterClass::kOther;
}

// Whether the bytes (first, second) at first_index can be one Kanji character: Kanji mode is on,
// the values qualify, and the pair starts a character of the text.
bool TakesKanjiPair(std::span<const std::uint8_t> data, const std::vector<bool>& starts,
                    std::size_t first_index, KanjiMode kanji) {
  // Reads first_index + 1, so the caller must make sure that byte exists.
  return kanji == KanjiMode::kShiftJis &&
         detail::IsKanjiPair(data[first_index], data[first_index + 1]) && starts[first_index];
}

}  // namespace

// Starts given by the caller win. Without them each byte is a character when Kanji mode is off,
// and otherwise the bytes are scanned from the front as Shift JIS.
std::vector<bool> CharacterStarts(std::span<const std::uint8_t> data, InputText text) {
  if (!text.character_starts.empty()) {
    std::vector<bool> starts;
    for (std::uint8_t start : text.character_starts)
      starts.push_back(start != 0);
    return starts;
  }
  if (text.kanji == KanjiMode::kOff) return std::vector<bool>(data.size(), true);
  std::vector<bool> starts(data.size(), false);
  for (std::size_t i = 0; i < data.size(); ++i) {
    starts[i] = true;
    // Skips the second byte, even one that looks like a lead byte: 81 81 41 gives true, false,
    // true. A lead byte at the very end still counts as a start.
    if ((data[i] >= 0x81 && data[i] <= 0x9F) || (data[i] >= 0xE0 && data[i] <= 0xFC)) ++i;
  }
  return starts;
}

// Dynamic programming over bytes and modes: table[i][m] holds the cheapest encoding found for the
// bytes up to i whose last character is in mode m. The modes are then read off backwards from the
// cheapest final entry. data must not be empty, since the result is taken from table[n - 1].
std::int32_t ReferenceModes(std::span<const std::uint8_t> data, int band, InputText text,
                            std::vector<SegmentMode>& modes) {
  // prev is the mode of the character before this one, or -1 when there is none; count is the
  // number of characters so far in the current segment.
  struct Entry {
    int prev = 0;
    std::int64_t cost = 0;
    int count = 0;
  };
  const std::size_t n = data.size();
  std::vector<std::array<Entry, 4>> table(n);
  const std::array<int, 4> first_char = {8, 4, 6, 13};
  auto open = [&](int m) {
    // A new segment pays for a 4-bit mode indicator, the count field and its first character.
    return 4 + CountWidth(static_cast<SegmentMode>(m), band) + first_char[m];
  };
  // Bits added by one more character when the segment already has count of them. Digits cost 4, 3,
  // 3 and then 4 again, so three make 10 bits; alphanumeric characters cost 6, then 5, so two make
  // 11.
  auto next = [](int m, int count) {
    switch (m) {
      case 0:
        return 8;
      case 1:
        return count % 3 == 0 ? 4 : 3;
      case 2:
        return count % 2 == 1 ? 5 : 6;
      default:
        return 13;
    }
  };
  const std::vector<bool> starts = CharacterStarts(data, text);
  for (std::size_t i = 0; i < n; ++i) {
    const CharacterClass cls = ClassAt(data, starts, i);
    for (int m = 0; m < 4; ++m) {
      bool takes = m == 0 || (m == 1 && cls == CharacterClass::kDigit) ||
                   (m == 2 && cls != CharacterClass::kOther);
      if (m == 3) {
        // A Kanji character is entered at its second byte, so the pair begins at i - 1.
        takes = i >= 1 && TakesKanjiPair(data, starts, i - 1, text.kanji);
      }
      Entry& e = table[i][m];
      if (!takes) {
        // Later bytes add to this cost without asking whether the mode was possible, so it works
        // only while kBlockedCost exceeds any real total.
        e = {0, detail::kBlockedCost, 0};
        continue;
      }
      const std::ptrdiff_t from = static_cast<std::ptrdiff_t>(i) - (m == 3 ? 2 : 1);
      // Nothing comes before this character: i is 0, or 1 for a Kanji pair.
      if (from < 0) {
        e = {-1, open(m), 1};
        continue;
      }
      std::int64_t best = std::numeric_limits<std::int64_t>::max();
      for (int p = 0; p < 4; ++p) {
        const Entry& q = table[from][p];
        // A segment at its count limit cannot grow, so staying in the same mode then pays for a
        // new header.
        const bool continues = p == m && q.count < CountLimit(static_cast<SegmentMode>(m), band);
        const std::int64_t candidate = q.cost + (continues ? next(m, q.count) : open(m));
        // The strict comparison keeps the lowest mode number on a tie, as does the choice of the
        // final mode below.
        if (candidate < best) {
          best = candidate;
          e = {p, candidate, continues ? q.count + 1 : 1};
        }
      }
    }
  }
  int mode = 0;
  for (int m = 1; m < 4; ++m) {
    if (table[n - 1][m].cost < table[n - 1][mode].cost) mode = m;
  }
  const std::int64_t cost = table[n - 1][mode].cost;
  modes.assign(n, SegmentMode::kByte);
  std::ptrdiff_t pos = static_cast<std::ptrdiff_t>(n) - 1;
  while (pos >= 0) {
    const int prev = table[pos][mode].prev;
    modes[pos--] = static_cast<SegmentMode>(mode);
    // A Kanji character fills two entries, which brings pos to the byte its prev refers to. A prev
    // of -1 occurs only at the first character, where the loop ends before it is used as an index.
    if (mode == 3) modes[pos--] = SegmentMode::kKanji;
    mode = prev;
  }
  return static_cast<std::int32_t>(cost);
}

std::int64_t SegmentCost(int m, int chars, int band) {
  return SegmentCost(m, chars, detail::QrModeTable(band));
}

std::int64_t SegmentCost(int m, int chars, const detail::ModeTable& table) {
  std::int64_t bits = table.indicator_bits + table.count_width[static_cast<std::size_t>(m)];
  switch (m) {
    case 0:
      return bits + 8 * chars;
    case 1:
      // One digit left over costs 4 bits and two cost 7, so 8 digits take 2 * 10 + 7 = 27 bits
      // after the header.
      return bits + 10 * (chars / 3) + std::array<int, 3>{0, 4, 7}[chars % 3];
    case 2:
      return bits + 11 * (chars / 2) + 6 * (chars % 2);
    default:
      return bits + 13 * chars;
  }
}

std::int64_t LeastSplitCost(std::span<const std::uint8_t> data, int band, InputText text) {
  return LeastSplitCost(data, detail::QrModeTable(band), text);
}

// best[k] is the least cost of the first k bytes. Every allowed segment from every start is tried
// and priced whole by SegmentCost, without the per-character steps of ReferenceModes. Empty data
// costs 0.
std::int64_t LeastSplitCost(std::span<const std::uint8_t> data, const detail::ModeTable& table,
                            InputText text) {
  const int n = static_cast<int>(data.size());
  const std::vector<bool> starts = CharacterStarts(data, text);
  std::vector<std::int64_t> best(n + 1, std::numeric_limits<std::int64_t>::max());
  best[0] = 0;
  for (int start = 0; start < n; ++start) {
    for (int m = 0; m < 4; ++m) {
      const int limit = table.Limit(static_cast<SegmentMode>(m));
      const int step = m == 3 ? 2 : 1;
      // end moves in bytes and chars in characters, so Kanji advances two bytes for each one
      // counted against the limit.
      for (int end = start + step, chars = 1; end <= n && chars <= limit; end += step, ++chars) {
        const CharacterClass last = ClassAt(data, starts, static_cast<std::size_t>(end - 1));
        const bool takes = m == 0 || (m == 1 && last == CharacterClass::kDigit) ||
                           (m == 2 && last != CharacterClass::kOther) ||
                           (m == 3 && TakesKanjiPair(data, starts, end - 2, text.kanji));
        // Any longer segment would contain the refused character too.
        if (!takes) break;
        // Adding to the maximum, which marks a position not reached, would overflow. best[start]
        // is already final, because segments ending there begin earlier.
        if (best[start] == std::numeric_limits<std::int64_t>::max()) break;
        best[end] = std::min(best[end], best[start] + SegmentCost(m, chars, table));
      }
    }
  }
  return best[n];
}

std::string DescribeSegments(const Symbol& symbol) {
  std::string out;
  for (const Segment& s : symbol.segments()) {
    // The mode's number picks its letter, so eight digits and then three bytes read "N0+8 B8+3 ",
    // with a space after the last segment too.
    out += "BNAK"[static_cast<int>(s.mode)];
    out += std::to_string(s.first_byte) + "+" + std::to_string(s.byte_count) + " ";
  }
  return out;
}

}  // namespace pelorim::test_support
