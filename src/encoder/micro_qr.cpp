// SPDX-License-Identifier: MIT
// The Micro QR Code encoder: version and level choice, the data stream with its terminator and
// padding (M1 and M3 end in a 4-bit codeword), one Reed-Solomon block, the function patterns,
// the placement, the four masks with their evaluation, and the format information.
#include "encoder/micro_qr.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

#include "coding/reed_solomon.h"
#include "encoder/bit_stream.h"
#include "encoder/format_info.h"
#include "encoder/masks.h"

namespace pelorim {

namespace detail {

namespace {

// One row of ISO/IEC 18004 Tables 7 and 9 for Micro QR Code: data bits and error-correction
// codewords of each version (index version - 1) at L, M, Q (index level - 1), 0 where the
// version lacks the level; M1's one entry (error detection only) is at index 0.
struct MicroRow {
  std::array<int, 3> data_bits;
  std::array<int, 3> ec_codewords;
  std::array<int, 3> symbol_number;
};
constexpr std::array<MicroRow, 4> kMicroRows{{
    {{20, 0, 0}, {2, 0, 0}, {0, 0, 0}},        // M1: 3 data codewords (the last 4 bits), 2 EC
    {{40, 32, 0}, {5, 6, 0}, {1, 2, 0}},       // M2: 5 or 4 data codewords, 10 in all
    {{84, 68, 0}, {6, 8, 0}, {3, 4, 0}},       // M3: 11 or 9 (the last 4 bits), 17 in all
    {{128, 112, 80}, {8, 10, 14}, {5, 6, 7}},  // M4: 16, 14 or 10 data codewords, 24 in all
}};

// Terminators of 3, 5, 7 and 9 zero bits (ISO/IEC 18004, Table 2).
constexpr std::array<int, 4> kTerminatorBits{3, 5, 7, 9};

// Character count widths for numeric, alphanumeric, byte and Kanji (ISO/IEC 18004, Table 3);
// 0 where the version lacks the mode.
constexpr std::array<std::array<int, 4>, 4> kCountWidths{{
    {3, 0, 0, 0},
    {4, 3, 0, 0},
    {5, 4, 4, 3},
    {6, 5, 5, 4},
}};

// The Micro QR mask patterns 0 ... 3 are QR patterns 1, 4, 6 and 7 (ISO/IEC 18004, Table 10).
constexpr std::array<int, 4> kQrPatternOf{1, 4, 6, 7};

// The XOR mask of Micro QR format information (ISO/IEC 18004, 7.9.2).
constexpr std::int32_t kMicroFormatMask = 0x4445;
constexpr std::int32_t kFormatPoly = 0x537;
constexpr std::int32_t kFormatTopBit = 0x400;

}  // namespace

MicroLayout MicroLayoutOf(int version, int level) {
  if (version < 1 || version > kMaxMicroVersion) return {};
  const MicroRow& row = kMicroRows[static_cast<std::size_t>(version - 1)];
  int index = 0;
  if (version == 1) {
    if (level != kNoLevel) return {};
  } else {
    if (level < kLevelL || level > kLevelQ) return {};
    index = level - kLevelL;
  }
  const auto k = static_cast<std::size_t>(index);
  if (row.data_bits[k] == 0) return {};
  MicroLayout layout;
  layout.size = 2 * version + 9;
  layout.data_bits = row.data_bits[k];
  layout.data_codewords = (row.data_bits[k] + 7) / 8;
  layout.ec_codewords = row.ec_codewords[k];
  layout.terminator_bits = kTerminatorBits[static_cast<std::size_t>(version - 1)];
  layout.symbol_number = row.symbol_number[k];
  layout.half_last_codeword = row.data_bits[k] % 8 != 0;
  return layout;
}

ModeTable MicroModeTable(int version) {
  ModeTable table;
  if (version < 1 || version > kMaxMicroVersion) return table;
  const auto& widths = kCountWidths[static_cast<std::size_t>(version - 1)];
  // Mode indicators of version - 1 bits: numeric 0, alphanumeric 1, byte 2, Kanji 3.
  table.indicator_bits = version - 1;
  const auto put = [&](SegmentMode mode, std::uint32_t indicator, int width) {
    table.indicator[static_cast<std::size_t>(mode)] = indicator;
    table.count_width[static_cast<std::size_t>(mode)] = width;
  };
  put(SegmentMode::kNumeric, 0, widths[0]);
  put(SegmentMode::kAlphanumeric, 1, widths[1]);
  put(SegmentMode::kByte, 2, widths[2]);
  put(SegmentMode::kKanji, 3, widths[3]);
  return table;
}

std::int32_t MicroFormatWord(int symbol_number, int pattern) {
  const std::int32_t data = (symbol_number & 7) << 2 | (pattern & 3);
  return (data << 10 | PolyShiftMod(data, kFormatPoly, kFormatTopBit, 10)) ^ kMicroFormatMask;
}

bool MicroMaskCondition(int pattern, int i, int j) {
  return MaskCondition(kQrPatternOf[static_cast<std::size_t>(pattern & 3)], i, j);
}

int MicroMaskScore(std::span<const std::uint8_t> modules, int size) {
  int right = 0;
  int bottom = 0;
  const auto at = [&](int x, int y) {
    return modules[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                   static_cast<std::size_t>(x)] != 0;
  };
  for (int k = 1; k < size; ++k) {
    right += at(size - 1, k) ? 1 : 0;
    bottom += at(k, size - 1) ? 1 : 0;
  }
  return right <= bottom ? right * 16 + bottom : bottom * 16 + right;
}

}  // namespace detail

namespace {

// Module values while the function patterns are in place.
constexpr std::uint8_t kFree = 0;
constexpr std::uint8_t kDark = 1;
constexpr std::uint8_t kLight = 2;  // also the reserved format modules

using detail::MicroLayout;
using detail::MicroLayoutOf;

// The levels to try for version, the highest first: M1 its one, the others from level down.
std::vector<int> LevelsToTry(int version, int level) {
  if (version == 1) return level == kNoLevel ? std::vector<int>{kNoLevel} : std::vector<int>{};
  if (level != kNoLevel) {
    return MicroLayoutOf(version, level).size > 0 ? std::vector<int>{level} : std::vector<int>{};
  }
  return version == kMaxMicroVersion ? std::vector<int>{kLevelQ, kLevelM, kLevelL}
                                     : std::vector<int>{kLevelM, kLevelL};
}

struct Choice {
  int version = 0;
  int level = kNoLevel;
};

// The first version of first ... last, and for it the highest level of LevelsToTry, whose
// capacity holds the segments (the terminator need not fit); version 0 when none does.
// bits_of[v - 1] receives the length of the segments in version v (measured once).
Choice FirstFitting(std::span<const std::uint8_t> data, InputText text, int first, int last,
                    int level, std::array<int, 4>& bits_of) {
  for (int v = first; v <= last; ++v) {
    const std::vector<int> levels = LevelsToTry(v, level);
    if (levels.empty()) continue;
    const int bits = detail::MeasureSegments(data, detail::MicroModeTable(v), text);
    bits_of[static_cast<std::size_t>(v - 1)] = bits;
    for (int l : levels) {
      if (bits <= MicroLayoutOf(v, l).data_bits) return {v, l};
    }
  }
  return {};
}

// The data codewords of layout from the segments in stream[0 ... length-1]: the terminator (cut
// short by the capacity), 0 bits up to the codeword boundary, then the pad codewords 11101100 and
// 00010001 alternately (ISO/IEC 18004, 7.4.9 and 7.4.10). The last codeword of M1 and M3 has 4
// bits, the high half of its entry; as a pad codeword it is 0000.
std::vector<std::uint8_t> DataCodewords(std::vector<std::uint8_t>& stream, int length,
                                        const MicroLayout& layout) {
  const int capacity = layout.data_bits;
  stream.resize(static_cast<std::size_t>(layout.data_codewords) * 8, 0);
  int p = length;
  for (int t = 0; t < layout.terminator_bits && p < capacity; ++t)
    stream[static_cast<std::size_t>(p++)] = 0;
  while (p % 8 != 0 && p < capacity)
    stream[static_cast<std::size_t>(p++)] = 0;
  constexpr std::array<std::uint8_t, 2> kPad{0xEC, 0x11};
  for (int pad = 0; p + 8 <= capacity; p += 8, pad ^= 1) {
    for (int b = 0; b < 8; ++b)
      stream[static_cast<std::size_t>(p + b)] =
          (kPad[static_cast<std::size_t>(pad)] >> (7 - b)) & 1;
  }
  // What is left (the 4-bit codeword, and the 4 bits behind it in its entry) is 0.
  for (std::size_t q = static_cast<std::size_t>(p); q < stream.size(); ++q)
    stream[q] = 0;
  std::vector<std::uint8_t> codewords(static_cast<std::size_t>(layout.data_codewords));
  for (std::size_t c = 0; c < codewords.size(); ++c) {
    int value = 0;
    for (std::size_t b = 0; b < 8; ++b)
      value = value << 1 | stream[c * 8 + b];
    codewords[c] = static_cast<std::uint8_t>(value);
  }
  return codewords;
}

// The error-correction codewords of the one block (ISO/IEC 18004, 7.5.2: the generator with the
// roots alpha^0 ... alpha^(E-1)). The 4-bit last codeword of M1 and M3 counts as the byte whose
// high half it is.
std::vector<std::uint8_t> EcCodewords(const FiniteField& field, std::span<const std::uint8_t> data,
                                      int ec_count) {
  const int k = static_cast<int>(data.size());
  ReedSolomon coder;
  coder.Init(k, ec_count, &field, 0, 0);
  std::vector<std::int32_t> block(static_cast<std::size_t>(k + ec_count), 0);
  for (int j = 0; j < k; ++j)
    block[static_cast<std::size_t>(ec_count + k - 1 - j)] = data[static_cast<std::size_t>(j)];
  coder.ComputeParity(block);
  std::vector<std::uint8_t> ec(static_cast<std::size_t>(ec_count));
  for (int m = 0; m < ec_count; ++m)
    ec[static_cast<std::size_t>(m)] =
        static_cast<std::uint8_t>(block[static_cast<std::size_t>(ec_count - 1 - m)]);
  return ec;
}

// The function patterns of a symbol of n modules a side, n x n cells: the finder (7 x 7 at the
// upper-left corner) with its separator (row 7 and column 7, light), the timing patterns along
// row 0 and column 0 from module 8 on (dark on even coordinates), and the format information
// area (row 8 and column 8, modules 1 ... 8) reserved light.
std::vector<std::uint8_t> FunctionPatterns(int n) {
  std::vector<std::uint8_t> cells(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), kFree);
  const auto set = [&](int x, int y, std::uint8_t value) {
    cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(n) + static_cast<std::size_t>(x)] =
        value;
  };
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const int ring = std::max(std::abs(x - 3), std::abs(y - 3));
      set(x, y, ring == 2 || ring == 4 ? kLight : kDark);
    }
  }
  for (int k = 8; k < n; ++k) {
    const std::uint8_t timing = k % 2 == 0 ? kDark : kLight;
    set(k, 0, timing);
    set(0, k, timing);
  }
  for (int k = 1; k <= 8; ++k) {
    set(k, 8, kLight);
    set(8, k, kLight);
  }
  return cells;
}

// Places the bits (one per entry) in the free cells: two-module columns from the right edge,
// alternately upwards (first) and downwards, the right module of each pair first (ISO/IEC
// 18004, 7.7.3). Micro QR has no column to step over: its timing column is column 0.
void PlaceBits(std::vector<std::uint8_t>& layer, const std::vector<std::uint8_t>& cells, int n,
               std::span<const std::uint8_t> bits) {
  std::size_t next = 0;
  bool upwards = true;
  for (int right = n - 1; right >= 1; right -= 2, upwards = !upwards) {
    for (int step = 0; step < n; ++step) {
      const int y = upwards ? n - 1 - step : step;
      for (int x = right; x >= right - 1; --x) {
        const std::size_t at =
            static_cast<std::size_t>(y) * static_cast<std::size_t>(n) + static_cast<std::size_t>(x);
        if (cells[at] != kFree) continue;
        layer[at] = next < bits.size() ? bits[next] : 0;
        ++next;
      }
    }
  }
}

// Where bit i of the format word goes: bits 0 ... 7 down column 8 from row 1, bits 8 ... 14
// along row 8 from column 7 to column 1 (ISO/IEC 18004, 7.9.2).
void WriteFormat(std::vector<std::uint8_t>& modules, int n, std::int32_t word) {
  for (int i = 0; i < 15; ++i) {
    const int x = i <= 7 ? 8 : 15 - i;
    const int y = i <= 7 ? i + 1 : 8;
    modules[static_cast<std::size_t>(y) * static_cast<std::size_t>(n) +
            static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(word >> i & 1);
  }
}

// The finished modules with pattern applied: function modules as drawn (dark 1, light 0), data
// modules as placed XOR the pattern's condition, the format information of layout and pattern.
std::vector<std::uint8_t> Finish(const std::vector<std::uint8_t>& cells,
                                 const std::vector<std::uint8_t>& layer, int n,
                                 const MicroLayout& layout, int pattern) {
  std::vector<std::uint8_t> modules(cells.size());
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const std::size_t at =
          static_cast<std::size_t>(y) * static_cast<std::size_t>(n) + static_cast<std::size_t>(x);
      modules[at] = cells[at] == kFree
                        ? static_cast<std::uint8_t>(
                              layer[at] ^ (detail::MicroMaskCondition(pattern, y, x) ? 1 : 0))
                        : static_cast<std::uint8_t>(cells[at] == kDark ? 1 : 0);
    }
  }
  WriteFormat(modules, n, detail::MicroFormatWord(layout.symbol_number, pattern));
  return modules;
}

}  // namespace

EncodeResult EncodeMicroSymbol(const FiniteField& field, std::span<const std::uint8_t> data,
                               int version, int level, int mask, InputText text) {
  const bool automatic = version == 0 || version > kMaxMicroVersion;
  const int requested = automatic ? 0 : version;
  auto failure = [&](EncodeFailure::Reason reason, int smallest) {
    return EncodeFailure{reason, requested, level, smallest, SymbolKind::kMicroQr};
  };
  if (version < 0) return failure(EncodeFailure::Reason::kNegativeVersion, 0);
  if (level != kNoLevel && (level < kLevelL || level > kLevelQ)) {
    return failure(EncodeFailure::Reason::kNoSuchLevel, 0);
  }
  if (!automatic && LevelsToTry(version, level).empty()) {
    return failure(EncodeFailure::Reason::kNoSuchLevel, 0);
  }
  if (mask != kMaskEvaluate && (mask < 0 || mask >= kMicroMaskCount)) mask = 0;
  // No Micro QR symbol holds more than 35 characters; longer input is refused before any work.
  constexpr std::size_t kLongestInput = 35;
  if (data.size() > kLongestInput) return failure(EncodeFailure::Reason::kDoesNotFit, 0);

  std::array<int, 4> bits_of{};
  const Choice choice = automatic ? FirstFitting(data, text, 1, kMaxMicroVersion, level, bits_of)
                                  : FirstFitting(data, text, version, version, level, bits_of);
  if (choice.version == 0) {
    if (!automatic &&
        bits_of[static_cast<std::size_t>(version - 1)] >= detail::kUnavailableModeBits) {
      return failure(EncodeFailure::Reason::kNoSuchMode, 0);
    }
    std::array<int, 4> ignored{};
    const Choice smallest = FirstFitting(data, text, 1, kMaxMicroVersion, level, ignored);
    return failure(EncodeFailure::Reason::kDoesNotFit, smallest.version);
  }

  const MicroLayout layout = MicroLayoutOf(choice.version, choice.level);
  std::vector<Segment> segments;
  std::vector<std::uint8_t> stream(static_cast<std::size_t>(layout.data_bits), 0);
  const int length =
      detail::WriteSegments(stream, data, detail::MicroModeTable(choice.version), text, &segments);
  const std::vector<std::uint8_t> data_codewords = DataCodewords(stream, length, layout);
  const std::vector<std::uint8_t> ec_codewords =
      EcCodewords(field, data_codewords, layout.ec_codewords);

  // The bit sequence placed: the data codewords (the last of M1 and M3 only its 4 high bits),
  // then the error-correction codewords.
  std::vector<std::uint8_t> bits;
  bits.reserve(static_cast<std::size_t>(layout.data_bits + 8 * layout.ec_codewords));
  for (std::size_t c = 0; c < data_codewords.size(); ++c) {
    const bool half = layout.half_last_codeword && c + 1 == data_codewords.size();
    for (int b = 7; b >= (half ? 4 : 0); --b)
      bits.push_back(static_cast<std::uint8_t>(data_codewords[c] >> b & 1));
  }
  for (const std::uint8_t codeword : ec_codewords) {
    for (int b = 7; b >= 0; --b)
      bits.push_back(static_cast<std::uint8_t>(codeword >> b & 1));
  }

  const int n = layout.size;
  const std::vector<std::uint8_t> cells = FunctionPatterns(n);
  std::vector<std::uint8_t> layer(cells.size(), 0);
  PlaceBits(layer, cells, n, bits);

  int pattern = mask;
  std::vector<std::uint8_t> modules;
  if (mask == kMaskEvaluate) {
    // The highest score wins; on a tie the lower pattern, tried first.
    int best_score = -1;
    for (int p = 0; p < kMicroMaskCount; ++p) {
      std::vector<std::uint8_t> candidate = Finish(cells, layer, n, layout, p);
      const int score = detail::MicroMaskScore(candidate, n);
      if (score > best_score) {
        best_score = score;
        pattern = p;
        modules = std::move(candidate);
      }
    }
  } else {
    modules = Finish(cells, layer, n, layout, pattern);
  }
  return Symbol(SymbolKind::kMicroQr, choice.version, choice.level, pattern, length,
                layout.data_bits, std::move(segments), std::move(modules));
}

}  // namespace pelorim
