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
std::vector<std::uint8_t> EcCodewords(const FiniteField& field, ReedSolomon& coder,
                                      std::span<const std::uint8_t> data, int ec_count) {
  const int k = static_cast<int>(data.size());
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

// The largest symbol (M4) and its data modules.
constexpr int kMaxSide = 17;
constexpr int kMaxCells = kMaxSide * kMaxSide;
constexpr int kMaxDataModules = 24 * 8;

constexpr int Distance(int a, int b) {
  return a > b ? a - b : b - a;
}

// The function patterns of a symbol of n modules a side, n x n cells with stride n: the finder
// (7 x 7 at the upper-left corner) with its separator (row 7 and column 7, light), the timing
// patterns along row 0 and column 0 from module 8 on (dark on even coordinates), and the format
// information area (row 8 and column 8, modules 1 ... 8) reserved light.
constexpr std::array<std::uint8_t, kMaxCells> FunctionPatterns(int n) {
  std::array<std::uint8_t, kMaxCells> cells{};
  const auto set = [&](int x, int y, std::uint8_t value) {
    cells[static_cast<std::size_t>(y * n + x)] = value;
  };
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const int ring = std::max(Distance(x, 3), Distance(y, 3));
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

// What the encoder needs of one version's module grid, made at compile time from the plain
// statements above and below: the function modules as drawn (dark 1, everything else 0), the
// data cells in placement order, and for each mask pattern the data cells it inverts.
struct Geometry {
  int n = 0;
  std::array<std::uint8_t, kMaxCells> drawn{};
  std::array<std::uint16_t, kMaxDataModules> order{};
  int data_modules = 0;
  std::array<std::array<std::uint8_t, kMaxCells>, 4> inverted{};
};

// The placement (ISO/IEC 18004, 7.7.3): two-module columns from the right edge, alternately
// upwards (first) and downwards, the right module of each pair first, over the free cells.
// Micro QR has no column to step over: its timing column is column 0.
constexpr Geometry GeometryOf(int version) {
  Geometry g;
  g.n = 2 * version + 9;
  const int n = g.n;
  const std::array<std::uint8_t, kMaxCells> cells = FunctionPatterns(n);
  for (int at = 0; at < n * n; ++at)
    g.drawn[static_cast<std::size_t>(at)] = cells[static_cast<std::size_t>(at)] == kDark ? 1 : 0;
  bool upwards = true;
  for (int right = n - 1; right >= 1; right -= 2, upwards = !upwards) {
    for (int step = 0; step < n; ++step) {
      const int y = upwards ? n - 1 - step : step;
      for (int x = right; x >= right - 1; --x) {
        if (cells[static_cast<std::size_t>(y * n + x)] != kFree) continue;
        g.order[static_cast<std::size_t>(g.data_modules++)] = static_cast<std::uint16_t>(y * n + x);
      }
    }
  }
  for (int p = 0; p < kMicroMaskCount; ++p) {
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        const bool free = cells[static_cast<std::size_t>(y * n + x)] == kFree;
        g.inverted[static_cast<std::size_t>(p)][static_cast<std::size_t>(y * n + x)] =
            free && detail::MicroMaskCondition(p, y, x) ? 1 : 0;
      }
    }
  }
  return g;
}

constexpr std::array<Geometry, 4> kGeometry{GeometryOf(1), GeometryOf(2), GeometryOf(3),
                                            GeometryOf(4)};

// M1 ... M4 carry exactly their codewords' bits: no remainder modules.
static_assert(kGeometry[0].data_modules == 36 && kGeometry[1].data_modules == 80 &&
              kGeometry[2].data_modules == 132 && kGeometry[3].data_modules == 192);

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

EncodeResult MakeMicroSymbol(const FiniteField& field, ReedSolomon& coder,
                             std::span<const std::uint8_t> data, int version, int level, int mask,
                             InputText text) {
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
      EcCodewords(field, coder, data_codewords, layout.ec_codewords);

  // The placed bits on the drawn function modules: the data codewords (the last of M1 and M3
  // only its 4 high bits), then the error-correction codewords; then the pattern's data cells
  // inverted.
  const Geometry& geometry = kGeometry[static_cast<std::size_t>(choice.version - 1)];
  const int n = geometry.n;
  const auto cells = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  std::vector<std::uint8_t> modules(geometry.drawn.begin(),
                                    geometry.drawn.begin() + static_cast<std::ptrdiff_t>(cells));
  std::size_t next = 0;
  const auto place = [&](std::uint8_t codeword, int lowest_bit) {
    for (int b = 7; b >= lowest_bit; --b)
      modules[geometry.order[next++]] = static_cast<std::uint8_t>(codeword >> b & 1);
  };
  for (std::size_t c = 0; c < data_codewords.size(); ++c) {
    const bool half = layout.half_last_codeword && c + 1 == data_codewords.size();
    place(data_codewords[c], half ? 4 : 0);
  }
  for (const std::uint8_t codeword : ec_codewords)
    place(codeword, 0);

  int pattern = mask;
  if (mask == kMaskEvaluate) {
    // The score reads only the right column and the bottom row, which hold no format
    // information: each pattern is scored on those edge modules alone, as they come out in its
    // finished symbol (detail::MicroMaskScore). The highest score wins; on a tie the lower
    // pattern, tried first.
    int best_score = -1;
    for (int p = 0; p < kMicroMaskCount; ++p) {
      const auto& inverted = geometry.inverted[static_cast<std::size_t>(p)];
      const auto module = [&](int x, int y) {
        const auto at = static_cast<std::size_t>(y * n + x);
        return (modules[at] ^ inverted[at]) & 1;
      };
      int right = 0;
      int bottom = 0;
      for (int k = 1; k < n; ++k) {
        right += module(n - 1, k);
        bottom += module(k, n - 1);
      }
      const int score = right <= bottom ? right * 16 + bottom : bottom * 16 + right;
      if (score > best_score) {
        best_score = score;
        pattern = p;
      }
    }
  }
  const auto& inverted = geometry.inverted[static_cast<std::size_t>(pattern)];
  for (std::size_t at = 0; at < cells; ++at)
    modules[at] ^= inverted[at];
  WriteFormat(modules, n, detail::MicroFormatWord(layout.symbol_number, pattern));
  return Symbol(SymbolKind::kMicroQr, choice.version, choice.level, pattern, length,
                layout.data_bits, std::move(segments), std::move(modules));
}

}  // namespace

EncodeResult EncodeMicroSymbol(const FiniteField& field, std::span<const std::uint8_t> data,
                               int version, int level, int mask, InputText text) {
  ReedSolomon coder;
  return MakeMicroSymbol(field, coder, data, version, level, mask, text);
}

EncodeResult QRCode::EncodeMicroSymbol(std::span<const std::uint8_t> data, int version, int level,
                                       int mask, InputText text) {
  return MakeMicroSymbol(field_, coder_, data, version, level, mask, text);
}

}  // namespace pelorim
