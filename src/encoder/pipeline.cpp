// SPDX-License-Identifier: MIT
// The encoding pipeline: data stream, version choice, padding, blocks and error correction,
// interleaving, then the module matrix.
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "bits/swar.h"
#include "encoder/bit_stream.h"
#include "encoder/encode_buffers.h"
#include "encoder/format_info.h"
#include "encoder/function_patterns.h"
#include "encoder/masks.h"
#include "encoder/penalty.h"
#include "encoder/placement.h"
#include "encoder/qr_code.h"
#include "encoder/tables.h"
#include "encoder/version_choice.h"

namespace pelorim {

namespace {

using detail::BlockLayout;

// The three version bands that share the character-count widths (ISO/IEC 18004, Table 3).
struct Band {
  int first;
  int last;
};
constexpr std::array<Band, 3> kBands{{{1, 9}, {10, 26}, {27, 40}}};

// Pad codewords 11101100 and 00010001, alternating (ISO/IEC 18004, 7.4.10).
constexpr std::array<int, 2> kPadCodewords{0xEC, 0x11};

using detail::BitStreamOverflow;
using detail::kBitStreamSize;

// The ECI designator of assignment number eci (0 ... 999999; ISO/IEC 18004, 7.4.2): mode
// indicator 0111, then the number in 8 bits (first bit 0), 16 bits (first bits 10) or 24 bits
// (first bits 110). Writes it at stream[0 ...] and returns its length, or only returns the length
// when stream is empty; eci < 0 has none and gives 0.
int EciDesignator(int eci, std::span<std::uint8_t> stream) {
  if (eci < 0) return 0;
  std::uint32_t field = 0;
  int width = 0;
  if (eci < 128) {
    field = static_cast<std::uint32_t>(eci);
    width = 8;
  } else if (eci < 16384) {
    field = 0x8000u | static_cast<std::uint32_t>(eci);
    width = 16;
  } else {
    field = 0xC00000u | static_cast<std::uint32_t>(eci);
    width = 24;
  }
  const std::uint32_t word = 0x7u << width | field;
  const int length = 4 + width;
  if (!stream.empty()) {
    for (int i = 0; i < length; ++i)
      stream[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(word >> (length - 1 - i) & 1);
  }
  return length;
}

// The Structured Append header (ISO/IEC 18004, 8): mode indicator 0011, the symbol's position
// (from 0) in 4 bits, the number of symbols less one in 4 bits, the parity in 8 bits. Writes it
// at stream[0 ...] and returns its length, or only returns the length when stream is empty;
// no header gives 0.
int StructuredAppendBits(const StructuredAppendHeader* header, std::span<std::uint8_t> stream) {
  if (header == nullptr) return 0;
  const std::uint32_t word = 0x3u << 16 | static_cast<std::uint32_t>(header->index & 0xF) << 12 |
                             static_cast<std::uint32_t>((header->count - 1) & 0xF) << 8 |
                             header->parity;
  constexpr int kLength = detail::kStructuredAppendHeaderBits;
  if (!stream.empty()) {
    for (int i = 0; i < kLength; ++i)
      stream[static_cast<std::size_t>(i)] =
          static_cast<std::uint8_t>(word >> (kLength - 1 - i) & 1);
  }
  return kLength;
}

// Codeword value of 8 stream entries (each 0 or 1), the first the most significant bit.
int CodewordAt(const std::uint8_t* entries) {
  return bits::PackBitsMsbFirst(bits::Load8(entries));
}

// Writes the 8 bits of value (0 ... 255, most significant first) at entries[0 ... 7].
void PutCodeword(std::uint8_t* entries, int value) {
  bits::Store8(entries, bits::SpreadBitsMsbFirst(static_cast<std::uint8_t>(value)));
}

}  // namespace

namespace detail {

// One measuring call per band, each allowed to stop once the length is beyond the band's largest
// capacity (+ 4 for the terminator, which need not fit), since then no version of the band holds
// it.
int SmallestFittingVersion(std::span<const std::uint8_t> data, int level, InputText text,
                           int header_bits) {
  for (const Band& band : kBands) {
    const int largest_bits = detail::DataCodewordCount(band.last, level) * 8;
    const int bits =
        header_bits + detail::MeasureData(data, band.first, text, largest_bits + 4 - header_bits);
    for (int v = band.first; v <= band.last; ++v) {
      if (detail::DataCodewordCount(v, level) * 8 >= bits - 4) return v;
    }
  }
  return 0;
}

int EciDesignatorBits(int eci) {
  return EciDesignator(eci, {});
}

}  // namespace detail

char LevelLetter(int level) {
  switch (level) {
    case kLevelL:
      return 'L';
    case kLevelM:
      return 'M';
    case kLevelQ:
      return 'Q';
    case kLevelH:
      return 'H';
    default:
      return '?';
  }
}

std::string EncodeFailure::Describe() const {
  if (reason == Reason::kNegativeVersion) {
    return "version " + std::to_string(requested_version) + " is negative: no symbol";
  }
  // QR versions are "version 5"; the other kinds' names stand alone ("M2", "R7x43").
  const auto name = [this](int version) {
    return kind == SymbolKind::kQr ? "version " + std::to_string(version)
                                   : VersionName(kind, version);
  };
  if (reason == Reason::kNoSuchLevel) {
    if (level == kNoLevel || level < kLevelL || level > kLevelH) return "no such level";
    if (requested_version == 0) {
      return "no " + std::string(kind == SymbolKind::kRmqr ? "rMQR" : "Micro QR") +
             " symbol has level " + LevelLetter(level);
    }
    return name(requested_version) + " has no level " + LevelLetter(level);
  }
  if (reason == Reason::kNoSuchMode) {
    return "has characters " + name(requested_version) + " cannot hold (" +
           (requested_version == 1
                ? "M1 holds digits only"
                : "M2 holds digits, the capital letters A to Z, space and $%*+-./: only") +
           ")";
  }
  const std::string at_level =
      level == kNoLevel ? std::string() : std::string(" at level ") + LevelLetter(level);
  if (requested_version == 0) {
    if (kind == SymbolKind::kQr) return "does not fit any version" + at_level;
    std::string text = "does not fit any " +
                       std::string(kind == SymbolKind::kMicroQr ? "Micro QR" : "rMQR") + " symbol" +
                       at_level;
    if (kind == SymbolKind::kRmqr && max_height < 17) {
      text += " of at most " + std::to_string(max_height) + " modules high";
    }
    return text;
  }
  std::string text = "does not fit " + name(requested_version) + at_level;
  if (smallest_fitting_version > 0) {
    text += " (" + name(smallest_fitting_version) + " would hold it)";
  } else {
    text += " (too long for every version at this level)";
  }
  return text;
}

QRCode::QRCode() : buffers_(std::make_unique<detail::EncodeBuffers>()) {
  // GF(2^8) with the primitive polynomial x^8 + x^4 + x^3 + x^2 + 1 (0x11D, decimal 285) and the
  // generator element 2 (ISO/IEC 18004, 7.5.2).
  field_.Init(256, 0x11D, 2);
}

QRCode::~QRCode() = default;

QRCode::QRCode(const QRCode& other)
    : field_(other.field_),
      coder_(other.coder_),
      buffers_(std::make_unique<detail::EncodeBuffers>(*other.buffers_)) {}

QRCode& QRCode::operator=(const QRCode& other) {
  if (this != &other) {
    field_ = other.field_;
    coder_ = other.coder_;
    *buffers_ = *other.buffers_;
  }
  return *this;
}

namespace {

// The data stream of a symbol, written by WriteDataStream.
struct DataStream {
  int version = 0;  // the version it fits, as chosen
  BlockLayout layout;
  int length = 0;  // the designator, the segments and the full terminator, in bits
  std::vector<Segment> segments;
};

// Phase 1, the data stream (one bit per entry in stream): the ECI designator, the segments and the
// terminator, then the padding up to the capacity of version (0: the smallest that fits) at
// level. Data that fits no version, or not the version asked for, gives the failure.
std::variant<DataStream, EncodeFailure> WriteDataStream(std::vector<std::uint8_t>& stream,
                                                        std::span<const std::uint8_t> data,
                                                        int version, int level, InputText text,
                                                        int eci,
                                                        const StructuredAppendHeader* sequence) {
  const int sequence_bits = StructuredAppendBits(sequence, {});
  const int header_bits = sequence_bits + EciDesignator(eci, {});
  const bool automatic = version == 0 || version > detail::kMaxVersion;
  const int requested_version = automatic ? 0 : version;
  auto does_not_fit = [&](int smallest) {
    return EncodeFailure{EncodeFailure::Reason::kDoesNotFit, requested_version, level, smallest};
  };
  // No symbol holds more than 2956 data codewords; far longer input is refused before any work
  // and is never truncated to an int.
  if (data.size() > static_cast<std::size_t>(kBitStreamSize)) return does_not_fit(0);
  if (automatic) {
    version = detail::SmallestFittingVersion(data, level, text, header_bits);
    if (version == 0) return does_not_fit(0);
  }

  DataStream result;
  result.version = version;
  result.layout = detail::BlockLayoutOf(version, level);
  const int capacity_bits = result.layout.data_codewords * 8;
  // Data whose stream would run past capacity + 4 entries cannot fit (the 4 terminator bits need
  // not), and WriteData reports it as an overflow.
  stream.assign(static_cast<std::size_t>(capacity_bits) + 4, 0);
  const std::span<std::uint8_t> entries(stream);
  try {
    // Every capacity holds both headers (at most 20 + 28 bits; 1-H holds 72).
    StructuredAppendBits(sequence, entries);
    EciDesignator(eci, entries.subspan(static_cast<std::size_t>(sequence_bits)));
    result.length =
        header_bits + detail::WriteData(entries.subspan(static_cast<std::size_t>(header_bits)),
                                        data, version, text, &result.segments);
  } catch (const BitStreamOverflow&) {
    return does_not_fit(detail::SmallestFittingVersion(data, level, text, header_bits));
  }
  const int length = result.length;
  // The 4 terminator bits need not fit: they are cut short by the capacity.
  if (capacity_bits < length - 4) {
    return does_not_fit(detail::SmallestFittingVersion(data, level, text, header_bits));
  }

  // Terminator and padding (ISO/IEC 18004, 7.4.9 and 7.4.10): when the capacity ends inside the
  // terminator, the rest of it is dropped; otherwise 0 bits up to the codeword boundary, then the
  // pad codewords.
  if (capacity_bits >= length) {
    int p = length;
    while (p % 8 != 0)
      entries[p++] = 0;
    for (int pad = 0; p < capacity_bits; p += 8, pad ^= 1) {
      PutCodeword(&entries[p], kPadCodewords[pad]);
    }
  }
  return result;
}

// Phase 2, blocks and interleaving (ISO/IEC 18004, 7.5 and 7.6): the error correction of each
// block of layout, then into codewords (one bit per entry, the 8 * T bits of version) the data
// codewords of stream column by column over the blocks (the last column only in the long
// blocks), then the error-correction codewords the same way.
void InterleaveBlocks(const FiniteField& field, ReedSolomon& coder, const BlockLayout& layout,
                      int version, std::span<const std::uint8_t> stream,
                      std::vector<std::uint8_t>& codewords) {
  const int ec = layout.ec_per_block;
  const int long_data = layout.long_data;
  coder.Init(long_data, ec, &field, 0, 0);
  // Each entry is written once below (the interleaving is a permutation).
  codewords.assign(static_cast<std::size_t>(detail::CodewordCount(version)) * 8, 0);
  std::array<std::int32_t, 256> block{};
  int source = 0;
  for (int h = 0; h < layout.blocks; ++h) {
    const bool is_long = h >= layout.short_blocks;
    const int count = is_long ? long_data : long_data - 1;
    // A short block is the long code with a leading zero coefficient.
    block[long_data + ec - 1] = 0;
    const int top = is_long ? long_data + ec - 1 : long_data + ec - 2;
    for (int j = 0; j < count; ++j, ++source) {
      const int p = detail::DataCodewordPosition(layout, h, j);
      const std::uint8_t* bits = &stream[static_cast<std::size_t>(source) * 8];
      std::memcpy(&codewords[static_cast<std::size_t>(p) * 8], bits, 8);
      block[top - j] = CodewordAt(bits);
    }
    coder.ComputeParity(block);
    for (int m = 0; m < ec; ++m) {
      const int p = detail::EcCodewordPosition(layout, h, m);
      PutCodeword(&codewords[static_cast<std::size_t>(p) * 8], block[ec - 1 - m]);
    }
  }
}

// The modules of a finished symbol and the mask pattern applied.
struct Matrix {
  int pattern = 0;
  std::vector<std::uint8_t> modules;  // n x n
};

// Phase 3, the module matrix: function patterns, the placed and masked codewords (the mask
// chosen by penalty for kMaskEvaluate), then the version and format information, in
// buffers.matrix; the modules are its n x n cells without the working margin.
Matrix BuildMatrix(detail::EncodeBuffers& buffers, int version, int level, int mask) {
  const int n = detail::SymbolSize(version);
  const int stride = detail::MatrixStride(version);
  std::vector<std::uint8_t>& matrix = buffers.matrix;
  matrix.assign(static_cast<std::size_t>(stride) * stride, 0);
  detail::DrawFunctionPatterns(matrix, version);
  // The data layer: n x n cells, the placed codeword bits, then masked.
  std::vector<std::uint8_t>& layer = buffers.layer;
  layer.assign(static_cast<std::size_t>(n) * n, 0);
  detail::PlaceCodewords(matrix, layer, buffers.codeword_stream, version);
  const int chosen =
      mask == kMaskEvaluate ? detail::ChooseMask(matrix, layer, version, level).pattern : mask;
  Matrix result;
  result.pattern = detail::ApplyMask(layer, n, chosen);
  detail::AssembleMatrix(matrix, layer, version);
  detail::WriteVersionInformation(matrix, version);
  detail::WriteFormatInformation(matrix, version, level, result.pattern);

  result.modules.reserve(static_cast<std::size_t>(n) * n);
  for (int y = 0; y < n; ++y) {
    const auto row = matrix.begin() + static_cast<std::ptrdiff_t>(y) * stride;
    result.modules.insert(result.modules.end(), row, row + n);
  }
  return result;
}

EncodeResult MakeSymbol(const FiniteField& field, ReedSolomon& coder,
                        detail::EncodeBuffers& buffers, std::span<const std::uint8_t> data,
                        int version, int level, int mask, InputText text, int eci,
                        const StructuredAppendHeader* sequence) {
  if (eci > kMaxEci) throw std::invalid_argument("ECI assignment number above 999999");
  if (level < kLevelL || level > kLevelH) level = kLevelM;
  if (version < 0) {
    return EncodeFailure{EncodeFailure::Reason::kNegativeVersion, version, level, 0};
  }
  std::variant<DataStream, EncodeFailure> written =
      WriteDataStream(buffers.data_stream, data, version, level, text, eci, sequence);
  if (EncodeFailure* failure = std::get_if<EncodeFailure>(&written)) return *failure;
  DataStream& stream = std::get<DataStream>(written);
  InterleaveBlocks(field, coder, stream.layout, stream.version, buffers.data_stream,
                   buffers.codeword_stream);
  Matrix matrix = BuildMatrix(buffers, stream.version, level, mask);
  return Symbol(stream.version, level, matrix.pattern, stream.length - 4,
                stream.layout.data_codewords * 8, std::move(stream.segments),
                std::move(matrix.modules));
}

}  // namespace

EncodeResult QRCode::EncodeSymbol(std::span<const std::uint8_t> data, int version, int level,
                                  int mask, InputText text) {
  return MakeSymbol(field_, coder_, *buffers_, data, version, level, mask, text, kNoEci, nullptr);
}

EncodeResult QRCode::EncodeSymbol(std::span<const std::uint8_t> data, int version, int level,
                                  int mask, InputText text, int eci) {
  return MakeSymbol(field_, coder_, *buffers_, data, version, level, mask, text, eci, nullptr);
}

EncodeResult QRCode::EncodeSymbol(std::span<const std::uint8_t> data, int version, int level,
                                  int mask, InputText text, int eci,
                                  const StructuredAppendHeader& sequence) {
  if (sequence.count < 2 || sequence.count > 16 || sequence.index < 0 ||
      sequence.index >= sequence.count) {
    throw std::invalid_argument("Structured Append: index or count outside 0 ... 15, 2 ... 16");
  }
  return MakeSymbol(field_, coder_, *buffers_, data, version, level, mask, text, eci, &sequence);
}

Symbol::Symbol(int version, int level, int mask, int data_bits, int capacity_bits,
               std::vector<Segment> segments, std::vector<std::uint8_t> modules)
    : Symbol(SymbolKind::kQr, version, level, mask, data_bits, capacity_bits, std::move(segments),
             std::move(modules)) {}

Symbol::Symbol(SymbolKind kind, int version, int level, int mask, int data_bits, int capacity_bits,
               std::vector<Segment> segments, std::vector<std::uint8_t> modules)
    : kind_(kind),
      version_(version),
      level_(level),
      mask_(mask),
      data_bits_(data_bits),
      capacity_bits_(capacity_bits),
      segments_(std::move(segments)),
      modules_(std::move(modules)) {
  if (version < 1 || version > VersionCount(kind)) {
    throw std::invalid_argument(kind == SymbolKind::kQr
                                    ? "Symbol: version outside 1 ... 40"
                                    : "Symbol: version outside the sizes of its kind");
  }
  const GridSize grid = SymbolGridSize(kind, version);
  width_ = grid.width;
  height_ = grid.height;
  if (modules_.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {
    throw std::invalid_argument(kind == SymbolKind::kQr ? "Symbol: modules are not size x size"
                                                        : "Symbol: modules are not width x height");
  }
}

}  // namespace pelorim
