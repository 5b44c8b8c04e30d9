// SPDX-License-Identifier: MIT
// The rMQR encoding pipeline: data stream and size choice, padding, blocks and error correction,
// interleaving, then the module matrix (function patterns, placement with the one mask, format
// information).
#include <algorithm>
#include <array>
#include <cstddef>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

#include "bits/swar.h"
#include "coding/reed_solomon.h"
#include "encoder/bit_stream.h"
#include "encoder/rmqr.h"
#include "encoder/rmqr_format_info.h"
#include "encoder/rmqr_placement.h"
#include "encoder/rmqr_tables.h"

namespace pelorim {

namespace {

using detail::RmqrGrid;

constexpr int kTerminatorBits = 3;  // 000

// Pad codewords 11101100 and 00010001, alternating.
constexpr std::array<std::uint8_t, 2> kPadCodewords{0xEC, 0x11};

// No rMQR symbol holds more than 152 data codewords; far longer input is refused at once.
constexpr std::size_t kMaxInput = 4096;

constexpr int Area(int size) {
  return RmqrGrid(size).width * RmqrGrid(size).height;
}

// The sizes in the order the automatic choice tries them: by area, then by height.
constexpr std::array<int, kRmqrSizeCount> kChoiceOrder = [] {
  std::array<int, kRmqrSizeCount> order{};
  for (int i = 0; i < kRmqrSizeCount; ++i)
    order[static_cast<std::size_t>(i)] = i + 1;
  std::sort(order.begin(), order.end(), [](int a, int b) {
    if (Area(a) != Area(b)) return Area(a) < Area(b);
    return RmqrGrid(a).height < RmqrGrid(b).height;
  });
  return order;
}();

int CapacityBits(int size, int level) {
  return detail::RmqrDataCodewords(size, level) * 8;
}

// Whether the data fits size at level: the terminator need not.
bool Fits(std::span<const std::uint8_t> data, int size, int level, InputText text) {
  const int capacity = CapacityBits(size, level);
  return detail::MeasureSegments(data, detail::RmqrModeTable(size), text, capacity) <= capacity;
}

// Bits that no segmentation of data can go below, whatever the count widths: at least one
// segment header (a 3-bit indicator and a count of at least 2 bits), and for each byte the least
// any mode spends on it: a digit 10/3 bits (numeric), another alphanumeric character 11/2, a byte
// 8, or 13/2 when Shift JIS bytes may pair into Kanji characters. It lets the size choice pass
// over the sizes too small for the data without segmenting it for each.
int LowerBoundBits(std::span<const std::uint8_t> data, InputText text) {
  if (data.empty()) return 0;
  // Sixths of a bit.
  const int other = text.kanji == KanjiMode::kShiftJis ? 39 : 48;
  long long sixths = 0;
  for (const std::uint8_t byte : data) {
    switch (detail::CharClass(byte)) {
      case detail::CharacterClass::kDigit:
        sixths += 20;
        break;
      case detail::CharacterClass::kAlphanumeric:
        sixths += 33;
        break;
      case detail::CharacterClass::kOther:
        sixths += other;
        break;
    }
  }
  return static_cast<int>((sixths + 5) / 6) + 5;
}

// The first size of kChoiceOrder at most max_height high that holds the data at level, or 0.
int SmallestFittingSize(std::span<const std::uint8_t> data, int level, InputText text,
                        int max_height) {
  if (data.size() > kMaxInput) return 0;
  const int least_bits = LowerBoundBits(data, text);
  for (const int size : kChoiceOrder) {
    if (RmqrGrid(size).height > max_height || CapacityBits(size, level) < least_bits) continue;
    if (Fits(data, size, level, text)) return size;
  }
  return 0;
}

// The data codewords, one bit per entry of stream: the segments, the terminator (cut short when
// the capacity ends inside it), 0 bits to the codeword boundary, then the pad codewords. Returns
// the segments' length in bits, or -1 when they do not fit.
int WriteDataStream(std::vector<std::uint8_t>& stream, std::span<const std::uint8_t> data, int size,
                    int level, InputText text, std::vector<Segment>& segments) {
  const int capacity = CapacityBits(size, level);
  stream.assign(static_cast<std::size_t>(capacity), 0);
  int length = 0;
  try {
    length = detail::WriteSegments(stream, data, detail::RmqrModeTable(size), text, &segments);
  } catch (const detail::BitStreamOverflow&) {
    return -1;
  }
  // The entries behind the segments are 0 already: the terminator and the bits up to the
  // codeword boundary; then the pad codewords.
  int p = (std::min(length + kTerminatorBits, capacity) + 7) / 8 * 8;
  for (int pad = 0; p < capacity; pad ^= 1, p += 8) {
    bits::Store8(&stream[static_cast<std::size_t>(p)],
                 bits::SpreadBitsMsbFirst(kPadCodewords[pad]));
  }
  return length;
}

// The interleaved codewords of the data stream (one bit per entry): each block's error
// correction, then the data codewords column by column over the blocks (the last column only in
// the long blocks), then the error-correction codewords the same way.
std::vector<std::uint8_t> InterleavedCodewords(const FiniteField& field, ReedSolomon& coder,
                                               const detail::BlockLayout& layout,
                                               std::span<const std::uint8_t> stream) {
  std::vector<std::uint8_t> codewords(static_cast<std::size_t>(layout.total_codewords));
  const int ec = layout.ec_per_block;
  const int k = layout.long_data;
  coder.Init(k, ec, &field, 0, 0);
  std::array<std::int32_t, 256> block{};
  int source = 0;
  for (int h = 0; h < layout.blocks; ++h) {
    const bool is_long = h >= layout.short_blocks;
    const int count = is_long ? k : k - 1;
    // A short block is the long code with a leading zero coefficient.
    block[static_cast<std::size_t>(k + ec - 1)] = 0;
    const int top = is_long ? k + ec - 1 : k + ec - 2;
    for (int j = 0; j < count; ++j, ++source) {
      const int value =
          bits::PackBitsMsbFirst(bits::Load8(&stream[static_cast<std::size_t>(source) * 8]));
      block[static_cast<std::size_t>(top - j)] = value;
      codewords[static_cast<std::size_t>(detail::DataCodewordPosition(layout, h, j))] =
          static_cast<std::uint8_t>(value);
    }
    coder.ComputeParity(block);
    for (int m = 0; m < ec; ++m) {
      codewords[static_cast<std::size_t>(detail::EcCodewordPosition(layout, h, m))] =
          static_cast<std::uint8_t>(block[static_cast<std::size_t>(ec - 1 - m)]);
    }
  }
  return codewords;
}

// The symbol, with coder over field.
EncodeResult MakeRmqrSymbol(const FiniteField& field, ReedSolomon& coder,
                            std::span<const std::uint8_t> data, int version, int level,
                            InputText text, int max_height) {
  if (max_height < kRmqrMinHeight || max_height > kRmqrMaxHeight) {
    throw std::invalid_argument("rMQR: maximum height outside 7 ... 17");
  }
  const bool automatic = version == 0 || version > kRmqrSizeCount;
  EncodeFailure failure;
  failure.kind = SymbolKind::kRmqr;
  failure.requested_version = automatic ? 0 : version;
  failure.level = level;
  failure.max_height = automatic ? max_height : kRmqrMaxHeight;
  if (version < 0) {
    failure.reason = EncodeFailure::Reason::kNegativeVersion;
    return failure;
  }
  if (level != kNoLevel && !HasLevel(SymbolKind::kRmqr, 0, level)) {
    failure.reason = EncodeFailure::Reason::kNoSuchLevel;
    return failure;
  }
  const int fit_level = level == kNoLevel ? kLevelM : level;
  auto does_not_fit = [&] {
    failure.smallest_fitting_version = SmallestFittingSize(data, fit_level, text, kRmqrMaxHeight);
    return failure;
  };
  if (data.size() > kMaxInput) return failure;
  if (automatic) {
    version = SmallestFittingSize(data, fit_level, text, max_height);
    if (version == 0) return does_not_fit();
  }
  if (level == kNoLevel) level = Fits(data, version, kLevelH, text) ? kLevelH : kLevelM;

  std::vector<std::uint8_t> stream;
  std::vector<Segment> segments;
  const int length = WriteDataStream(stream, data, version, level, text, segments);
  if (length < 0) return does_not_fit();

  const detail::BlockLayout layout = detail::RmqrBlockLayout(version, level);
  const std::vector<std::uint8_t> codewords = InterleavedCodewords(field, coder, layout, stream);
  std::vector<std::uint8_t> modules = detail::PlaceRmqrCodewords(version, codewords);
  detail::WriteRmqrFormatInformation(modules, version, level);
  return Symbol(SymbolKind::kRmqr, version, level, 0, length, CapacityBits(version, level),
                std::move(segments), std::move(modules));
}

}  // namespace

EncodeResult EncodeRmqrSymbol(const FiniteField& field, std::span<const std::uint8_t> data,
                              int version, int level, InputText text, int max_height) {
  ReedSolomon coder;
  return MakeRmqrSymbol(field, coder, data, version, level, text, max_height);
}

EncodeResult QRCode::EncodeRmqrSymbol(std::span<const std::uint8_t> data, int version, int level,
                                      InputText text, int max_height) {
  return MakeRmqrSymbol(field_, coder_, data, version, level, text, max_height);
}

}  // namespace pelorim
