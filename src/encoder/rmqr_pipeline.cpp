// SPDX-License-Identifier: MIT
// The rMQR encoding pipeline: data stream and size choice, padding, blocks and error correction,
// interleaving, then the module matrix (function patterns, placement with the one mask, format
// information).
#include <algorithm>
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "encoder/bit_stream.h"
#include "encoder/rmqr_code.h"
#include "encoder/rmqr_format_info.h"
#include "encoder/rmqr_function_patterns.h"
#include "encoder/rmqr_placement.h"
#include "encoder/rmqr_tables.h"

namespace pelorim {

namespace {

using detail::kRmqrSizeCount;
using detail::RmqrSizeOf;

// Mode indicators of ISO/IEC 23941 (Table 2), indexed by SegmentMode: byte 011, numeric 001,
// alphanumeric 010, Kanji 100; the terminator is 000.
constexpr std::array<std::uint32_t, 4> kModeIndicator{0b011, 0b001, 0b010, 0b100};
constexpr int kTerminatorBits = 3;

// Pad codewords 11101100 and 00010001, alternating.
constexpr std::array<std::uint8_t, 2> kPadCodewords{0xEC, 0x11};

// No rMQR symbol holds more than 152 data codewords; far longer input is refused at once.
constexpr std::size_t kMaxInput = 4096;

detail::StreamFormat FormatOf(int size) {
  return {detail::RmqrSegmentHeaders(size), kModeIndicator, kTerminatorBits};
}

constexpr int Area(int size) {
  return RmqrSizeOf(size).width * RmqrSizeOf(size).height;
}

// The sizes in the order the automatic choice tries them: by area, then by height.
constexpr std::array<int, kRmqrSizeCount> kChoiceOrder = [] {
  std::array<int, kRmqrSizeCount> order{};
  for (int i = 0; i < kRmqrSizeCount; ++i)
    order[static_cast<std::size_t>(i)] = i + 1;
  std::sort(order.begin(), order.end(), [](int a, int b) {
    if (Area(a) != Area(b)) return Area(a) < Area(b);
    return RmqrSizeOf(a).height < RmqrSizeOf(b).height;
  });
  return order;
}();

int CapacityBits(int size, int level) {
  return detail::RmqrDataCodewords(size, level) * 8;
}

// Whether the data fits size at level: the terminator need not.
bool Fits(std::span<const std::uint8_t> data, int size, int level, InputText text) {
  const int capacity = CapacityBits(size, level);
  const int bits = detail::MeasureData(data, FormatOf(size), text, capacity + kTerminatorBits);
  return capacity >= bits - kTerminatorBits;
}

// The first size of kChoiceOrder at most max_height high that holds the data at level, or 0.
int SmallestFittingSize(std::span<const std::uint8_t> data, int level, InputText text,
                        int max_height) {
  if (data.size() > kMaxInput) return 0;
  for (const int size : kChoiceOrder) {
    if (RmqrSizeOf(size).height <= max_height && Fits(data, size, level, text)) return size;
  }
  return 0;
}

// The data codewords: the segments, the terminator (cut short when the capacity ends inside
// it), 0 bits to the codeword boundary, then the pad codewords. One bit per entry in stream.
struct DataStream {
  int length = 0;  // the segments and the full terminator, in bits
  std::vector<Segment> segments;
};

std::variant<DataStream, bool> WriteDataStream(std::vector<std::uint8_t>& stream,
                                               std::span<const std::uint8_t> data, int size,
                                               int level, InputText text) {
  const int capacity = CapacityBits(size, level);
  stream.assign(static_cast<std::size_t>(capacity + kTerminatorBits), 0);
  DataStream result;
  try {
    result.length = detail::WriteData(stream, data, FormatOf(size), text, &result.segments);
  } catch (const detail::BitStreamOverflow&) {
    return false;
  }
  if (capacity < result.length - kTerminatorBits) return false;
  if (capacity >= result.length) {
    int p = result.length;
    while (p % 8 != 0)
      stream[static_cast<std::size_t>(p++)] = 0;
    for (int pad = 0; p < capacity; pad ^= 1) {
      for (int b = 7; b >= 0; --b)
        stream[static_cast<std::size_t>(p++)] = kPadCodewords[pad] >> b & 1;
    }
  }
  stream.resize(static_cast<std::size_t>(capacity));
  return result;
}

// The interleaved codewords (one bit per entry) of the data stream: each block's error
// correction, then the data codewords column by column over the blocks (the last column only
// in the long blocks), then the error-correction codewords the same way.
std::vector<std::uint8_t> InterleavedBits(const FiniteField& field, ReedSolomon& coder,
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
      int value = 0;
      for (int b = 0; b < 8; ++b)
        value = value << 1 | stream[static_cast<std::size_t>(source * 8 + b)];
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
  std::vector<std::uint8_t> bits(codewords.size() * 8);
  for (std::size_t i = 0; i < codewords.size(); ++i) {
    for (int b = 0; b < 8; ++b)
      bits[i * 8 + static_cast<std::size_t>(b)] = codewords[i] >> (7 - b) & 1;
  }
  return bits;
}

}  // namespace

std::string RmqrSizeName(int size) {
  if (size < 1 || size > kRmqrSizeCount) return "?";
  return "R" + std::to_string(RmqrSizeOf(size).height) + "x" +
         std::to_string(RmqrSizeOf(size).width);
}

int RmqrWidth(int size) {
  return size < 1 || size > kRmqrSizeCount ? 0 : RmqrSizeOf(size).width;
}

int RmqrHeight(int size) {
  return size < 1 || size > kRmqrSizeCount ? 0 : RmqrSizeOf(size).height;
}

std::string RmqrFailure::Describe() const {
  const std::string at_level = level == kLevelH   ? " at level H"
                               : level == kLevelM ? " at level M"
                                                  : "";
  if (requested_size == kRmqrAutomatic) {
    std::string text = "does not fit any rMQR size" + at_level;
    if (max_height < detail::kRmqrMaxHeight) {
      text += " of at most " + std::to_string(max_height) + " modules high";
    }
    return text;
  }
  std::string text = "does not fit rMQR " + RmqrSizeName(requested_size) + at_level;
  if (smallest_fitting_size > 0) {
    text += " (" + RmqrSizeName(smallest_fitting_size) + " would hold it)";
  } else {
    text += " (too long for every rMQR size)";
  }
  return text;
}

RmqrSymbol::RmqrSymbol(int size, int level, int data_bits, int capacity_bits,
                       std::vector<Segment> segments, std::vector<std::uint8_t> modules)
    : size_(size),
      level_(level),
      width_(RmqrWidth(size)),
      height_(RmqrHeight(size)),
      data_bits_(data_bits),
      capacity_bits_(capacity_bits),
      segments_(std::move(segments)),
      modules_(std::move(modules)) {
  if (size < 1 || size > kRmqrSizeCount) {
    throw std::invalid_argument("RmqrSymbol: size outside 1 ... 32");
  }
  if (modules_.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {
    throw std::invalid_argument("RmqrSymbol: modules are not width x height");
  }
}

RmqrCode::RmqrCode() {
  // GF(2^8) with the primitive polynomial x^8 + x^4 + x^3 + x^2 + 1 (0x11D) and generator 2.
  field_.Init(256, 0x11D, 2);
}

RmqrResult RmqrCode::EncodeSymbol(std::span<const std::uint8_t> data, int size, int level,
                                  InputText text, int max_height) {
  if (size < kRmqrAutomatic || size > kRmqrSizeCount) {
    throw std::invalid_argument("rMQR: size outside 0 ... 32");
  }
  if (level != kRmqrBestLevel && level != kLevelM && level != kLevelH) {
    throw std::invalid_argument("rMQR: level other than M or H");
  }
  if (max_height < detail::kRmqrMinHeight || max_height > detail::kRmqrMaxHeight) {
    throw std::invalid_argument("rMQR: maximum height outside 7 ... 17");
  }
  const int fit_level = level == kRmqrBestLevel ? kLevelM : level;
  RmqrFailure failure{size, level, max_height, 0};
  auto does_not_fit = [&] {
    failure.smallest_fitting_size =
        SmallestFittingSize(data, fit_level, text, detail::kRmqrMaxHeight);
    return failure;
  };
  if (data.size() > kMaxInput) return failure;
  if (size == kRmqrAutomatic) {
    size = SmallestFittingSize(data, fit_level, text, max_height);
    if (size == 0) return does_not_fit();
  }
  if (level == kRmqrBestLevel) level = Fits(data, size, kLevelH, text) ? kLevelH : kLevelM;

  std::vector<std::uint8_t> stream;
  std::variant<DataStream, bool> written = WriteDataStream(stream, data, size, level, text);
  if (std::holds_alternative<bool>(written)) return does_not_fit();
  DataStream& result = std::get<DataStream>(written);

  const detail::BlockLayout layout = detail::RmqrBlockLayout(size, level);
  const std::vector<std::uint8_t> bits = InterleavedBits(field_, coder_, layout, stream);

  const int w = RmqrSizeOf(size).width;
  const int h = RmqrSizeOf(size).height;
  std::vector<std::uint8_t> modules(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  detail::DrawRmqrFunctionPatterns(modules, size);
  detail::PlaceRmqrCodewords(modules, w, h, bits);
  detail::WriteRmqrFormatInformation(modules, size, level);
  return RmqrSymbol(size, level, result.length - kTerminatorBits, CapacityBits(size, level),
                    std::move(result.segments), std::move(modules));
}

}  // namespace pelorim
