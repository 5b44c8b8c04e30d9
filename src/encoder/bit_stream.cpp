// SPDX-License-Identifier: MIT
// Writes the data bit stream: the segments the segmentation chose, each as mode indicator,
// character count and packed characters (ISO/IEC 18004, 7.4), then the 4-bit terminator. One
// bit per stream entry, every multi-bit value most significant bit first.
#include "encoder/bit_stream.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "bits/swar.h"
#include "encoder/segmentation.h"

namespace pelorim::detail {

namespace {

constexpr int kTerminatorBits = 4;

// Alphanumeric character values, ISO/IEC 18004 Table 5.
constexpr std::array<std::uint8_t, 256> kAlnumValue = [] {
  std::array<std::uint8_t, 256> t{};
  for (int d = 0; d < 10; ++d)
    t['0' + d] = static_cast<std::uint8_t>(d);
  for (int c = 0; c < 26; ++c)
    t['A' + c] = static_cast<std::uint8_t>(10 + c);
  constexpr char kSymbols[] = " $%*+-./:";
  for (int s = 0; s < 9; ++s)
    t[static_cast<unsigned char>(kSymbols[s])] = 36 + s;
  return t;
}();

// Writes bits into stream[pos ...]. Checked: a bit at limit or beyond is not written and throws
// BitStreamOverflow; the bits before it stay. Unchecked: the caller has made sure all fit.
template <bool kChecked>
struct BitWriter {
  std::uint8_t* out;
  std::size_t pos;
  std::size_t limit;

  void Put(std::uint32_t value, int width) {
    for (int k = width - 1; k >= 0; --k) {
      if constexpr (kChecked) {
        if (pos >= limit) throw BitStreamOverflow();
      }
      out[pos++] = static_cast<std::uint8_t>((value >> k) & 1u);
    }
  }

  // Eight bits of a byte. Unchecked, one 8-byte store writes all of them, spread one to a byte.
  void PutByte(std::uint8_t byte) {
    if constexpr (!kChecked) {
      bits::Store8(out + pos, bits::SpreadBitsMsbFirst(byte));
      pos += 8;
    } else {
      Put(byte, 8);
    }
  }
};

// Bits of a whole segment of count characters (Kanji: count characters, not bytes).
std::size_t SegmentBits(SegmentMode mode, int count, const ModeTable& table) {
  const std::size_t n = static_cast<std::size_t>(count);
  std::size_t data = 0;
  switch (mode) {
    case SegmentMode::kByte:
      data = 8 * n;
      break;
    case SegmentMode::kNumeric:
      data = 10 * (n / 3) + std::array<std::size_t, 3>{0, 4, 7}[n % 3];
      break;
    case SegmentMode::kAlphanumeric:
      data = 11 * (n / 2) + 6 * (n % 2);
      break;
    case SegmentMode::kKanji:
      data = 13 * n;
      break;
  }
  return static_cast<std::size_t>(table.indicator_bits) +
         static_cast<std::size_t>(table.count_width[static_cast<std::size_t>(mode)]) + data;
}

// One segment over bytes[0 ... size-1], packing as ISO/IEC 18004, 7.4.3 to 7.4.6.
template <bool kChecked>
void WriteSegment(BitWriter<kChecked>& w, SegmentMode mode, std::span<const std::uint8_t> bytes,
                  int count, const ModeTable& table) {
  const auto m = static_cast<std::size_t>(mode);
  w.Put(table.indicator[m], table.indicator_bits);
  w.Put(static_cast<std::uint32_t>(count), table.count_width[m]);
  const std::uint8_t* p = bytes.data();
  const std::size_t size = bytes.size();
  switch (mode) {
    case SegmentMode::kByte:
      for (std::size_t i = 0; i < size; ++i)
        w.PutByte(p[i]);
      break;
    case SegmentMode::kNumeric: {
      // Groups of three digits in 10 bits; a last pair in 7 bits, a last digit in 4.
      std::size_t i = 0;
      for (; i + 3 <= size; i += 3) {
        w.Put(100u * (p[i] & 0xFu) + 10u * (p[i + 1] & 0xFu) + (p[i + 2] & 0xFu), 10);
      }
      if (size - i == 2) w.Put(10u * (p[i] & 0xFu) + (p[i + 1] & 0xFu), 7);
      if (size - i == 1) w.Put(p[i] & 0xFu, 4);
      break;
    }
    case SegmentMode::kAlphanumeric: {
      // Pairs as 45 x first + second in 11 bits; a last character in 6.
      std::size_t i = 0;
      for (; i + 2 <= size; i += 2)
        w.Put(45u * kAlnumValue[p[i]] + kAlnumValue[p[i + 1]], 11);
      if (i < size) w.Put(kAlnumValue[p[i]], 6);
      break;
    }
    case SegmentMode::kKanji:
      // Shift JIS 0x8140-0x9FFC less 0x8140, 0xE040-0xEBBF less 0xC140; then high byte x 0xC0
      // + low byte, in 13 bits.
      for (std::size_t i = 0; i + 1 < size; i += 2) {
        const std::uint32_t first = p[i];
        const std::uint32_t lead = first <= 0x9F ? first - 0x81 : first - 0xC1;
        w.Put(lead * 0xC0 + (p[i + 1] - 0x40u), 13);
      }
      break;
  }
}

}  // namespace

int AlphanumericValue(std::uint8_t byte) {
  return kAlnumValue[byte];
}

int MeasureData(std::span<const std::uint8_t> data, int version, InputText text, int stop_above) {
  if (version < 1 || version > 40) throw std::out_of_range("version outside 1 ... 40");
  const std::int32_t stop = stop_above > kTerminatorBits ? stop_above - kTerminatorBits : 0;
  return MeasureSegments(data, QrModeTable(BandOf(version)), text, stop) + kTerminatorBits;
}

int MeasureSegments(std::span<const std::uint8_t> data, const ModeTable& table, InputText text,
                    int stop_above) {
  if (data.empty()) return 0;
  return ChooseModes(data, table, text, nullptr, stop_above);
}

int WriteData(std::span<std::uint8_t> stream, std::span<const std::uint8_t> data, int version,
              InputText text, std::vector<Segment>* segments) {
  if (version < 1 || version > 40) throw std::out_of_range("version outside 1 ... 40");
  const std::size_t limit = std::min(stream.size(), static_cast<std::size_t>(kBitStreamSize));
  const std::size_t pos = static_cast<std::size_t>(
      WriteSegments(stream.first(limit), data, QrModeTable(BandOf(version)), text, segments));
  BitWriter<true> w{stream.data(), pos, limit};
  w.Put(0, kTerminatorBits);
  return static_cast<int>(w.pos);
}

int WriteSegments(std::span<std::uint8_t> stream, std::span<const std::uint8_t> data,
                  const ModeTable& table, InputText text, std::vector<Segment>* segments) {
  if (segments != nullptr) segments->clear();
  const std::size_t limit = std::min(stream.size(), static_cast<std::size_t>(kBitStreamSize));
  std::size_t pos = 0;

  if (!data.empty()) {
    std::vector<SegmentMode> mode_of;
    ChooseModes(data, table, text, &mode_of);

    // Segments are the maximal runs of one mode, cut at the mode's count limit (for Kanji twice
    // the limit, since the run counts bytes). A mode the table lacks has limit 0: its runs are
    // cut after every byte, and writing them throws BitStreamUnavailableMode.
    const std::size_t length = data.size();
    std::array<std::size_t, 4> run_limit{};
    for (std::size_t m = 0; m < 4; ++m) {
      run_limit[m] = static_cast<std::size_t>(table.Limit(static_cast<SegmentMode>(m)));
    }
    run_limit[static_cast<std::size_t>(SegmentMode::kKanji)] *= 2;

    std::size_t i = 0;
    while (i < length) {
      const SegmentMode mode = mode_of[i];
      if (!table.Has(mode)) throw UnavailableMode();
      const std::size_t end = std::min(length, i + run_limit[static_cast<std::size_t>(mode)]);
      std::size_t j = i + 1;
      // Eight modes at a time while all equal, then one at a time.
      const std::uint64_t same = bits::EachByte(static_cast<std::uint8_t>(mode));
      while (j + 8 <= end &&
             bits::Load8(reinterpret_cast<const std::uint8_t*>(mode_of.data() + j)) == same)
        j += 8;
      while (j < end && mode_of[j] == mode)
        ++j;
      const std::size_t bytes = j - i;
      const int count = static_cast<int>(mode == SegmentMode::kKanji ? bytes / 2 : bytes);
      const std::span<const std::uint8_t> part = data.subspan(i, bytes);

      if (pos + SegmentBits(mode, count, table) <= limit) {
        BitWriter<false> w{stream.data(), pos, limit};
        WriteSegment(w, mode, part, count, table);
        pos = w.pos;
      } else {
        BitWriter<true> w{stream.data(), pos, limit};
        WriteSegment(w, mode, part, count, table);  // throws before passing the end
        pos = w.pos;
      }
      if (segments != nullptr) {
        segments->push_back(Segment{mode, static_cast<int>(i), static_cast<int>(bytes), count});
      }
      i = j;
    }
  }
  return static_cast<int>(pos);
}

}  // namespace pelorim::detail
