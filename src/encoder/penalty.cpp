// SPDX-License-Identifier: MIT
#include "encoder/penalty.h"

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "bits/swar.h"
#include "encoder/format_info.h"
#include "encoder/masks.h"
#include "encoder/qr_code.h"
#include "encoder/tables.h"

namespace pelorim::detail {
namespace {

using bits::kLowBitOfEachByte;
using bits::Load8;

// A square of up to 192 x 192 modules as bits: line k holds modules 0 ... 191 of row (or column)
// k, module x at bit x % 64 of word x / 64. Bits beyond the side are 0 unless said otherwise.
constexpr int kWords = 3;
constexpr int kLines = 64 * kWords;
using Line = std::array<std::uint64_t, kWords>;
struct BitSquare {
  std::array<Line, kLines> lines;
};

// Clears lines first ... last-1 (the lines past the side that Transpose reads).
void ClearLines(BitSquare& square, int first, int last) {
  for (int k = first; k < last; ++k)
    square.lines[static_cast<std::size_t>(k)] = {};
}

// Packs 8 module bytes (bit 0 of each, byte i of the word at bits 8i ... 8i+7 as Load8 gives
// them) into 8 bits, byte i at bit i: the multiplier moves bit 8i to bit 56 + i, and no two
// partial products meet there.
std::uint64_t PackLowBits(std::uint64_t bytes) {
  return ((bytes & kLowBitOfEachByte) * 0x0102040810204080ULL) >> 56;
}

// What one byte of a module array means as a bit: its low bit (layers, finished modules, 0 or 1),
// not 0 (module matrix: a function module) or exactly 1 (module matrix: a dark module).
enum class Read { kLowBit, kNonZero, kIsOne };

std::uint64_t Classify(std::uint64_t bytes, Read read) {
  switch (read) {
    case Read::kNonZero:
      return bytes | (bytes >> 1);  // the values are 0, 1 and 2
    case Read::kIsOne:
      return bytes & ~(bytes >> 1);
    case Read::kLowBit:
      break;
  }
  return bytes;
}

// The bits of modules 0 ... count-1.
Line FirstBits(int count) {
  Line line{};
  for (int w = 0; w < kWords; ++w) {
    const int in_word = count - 64 * w;
    line[w] = in_word >= 64  ? ~std::uint64_t{0}
              : in_word <= 0 ? 0
                             : (std::uint64_t{1} << in_word) - 1;
  }
  return line;
}

// Packs side cells of each of side rows (stride apart) into bits. Eight cells are read at once
// straight from cells wherever eight remain before its end, the last few one by one; bits read
// past a row's side are cleared. (Copying each row into a zeroed buffer first was slower: the
// eight-byte reads of a row just copied wait for the copy's stores.)
void PackSquare(std::span<const std::uint8_t> cells, int side, int stride, Read read,
                BitSquare& out) {
  const Line inside = FirstBits(side);
  for (int y = 0; y < side; ++y) {
    const std::size_t start = static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    Line& line = out.lines[static_cast<std::size_t>(y)];
    line = {};
    for (int x = 0; x < side; x += 8) {
      const std::size_t at = start + static_cast<std::size_t>(x);
      std::uint64_t bytes = 0;
      if (at + 8 <= cells.size()) {
        bytes = Load8(&cells[at]);
      } else {
        for (std::size_t i = at; i < cells.size(); ++i)
          bytes |= std::uint64_t{cells[i]} << (8 * (i - at));
      }
      line[static_cast<std::size_t>(x / 64)] |= PackLowBits(Classify(bytes, read)) << (x % 64);
    }
    for (int w = 0; w < kWords; ++w)
      line[static_cast<std::size_t>(w)] &= inside[static_cast<std::size_t>(w)];
  }
}

// Mirrors the side x side square about its main diagonal, 64 x 64 bits at a time: swap the
// off-diagonal halves, then the quarters inside each half, and so on down to single bits. Lines
// side ... 64 * words - 1 of in must be clear. A side up to 32 fits the upper-left 32 x 32 of
// one block (the rest is clear), so the rounds start there.
void Transpose(const BitSquare& in, BitSquare& out, int side) {
  const int words = (side + 63) / 64;
  int span = 64;
  while (words == 1 && span / 2 >= side && span > 8)
    span /= 2;
  std::array<std::uint64_t, 64> block;
  for (int r = 0; r < words; ++r) {
    for (int c = 0; c < words; ++c) {
      for (int k = 0; k < span; ++k)
        block[k] = in.lines[64 * r + k][c];
      std::uint64_t m = ~std::uint64_t{0} >> (64 - span / 2);
      for (int j = span / 2; j != 0; j >>= 1, m ^= m << j) {
        for (int k = 0; k < span; k = ((k | j) + 1) & ~j) {
          const std::uint64_t t = ((block[k] >> j) ^ block[k | j]) & m;
          block[k] ^= t << j;
          block[k | j] ^= t;
        }
      }
      for (int k = 0; k < span; ++k)
        out.lines[64 * c + k][r] = block[k];
    }
  }
}

// Row k and column k of the square side by side, W words each: word i of a Bits holds bits
// 64i ... 64i+63 of the row in its first lane and of the column in its second, so that one
// vector operation does the same step for both lines (two 64-bit lanes: SSE2 on x86-64).
using Pair = std::uint64_t __attribute__((vector_size(16)));

template <int W>
struct Bits {
  std::array<Pair, W> w;
};

// Module x of both lines moved to x - k (Down) or x + k (Up), 1 <= k < 64; what comes in is
// light.
template <int W>
inline __attribute__((always_inline)) Bits<W> Down(const Bits<W>& a, int k) {
  Bits<W> r;
  for (int i = 0; i < W; ++i) {
    r.w[i] = a.w[i] >> k;
    if (i + 1 < W) r.w[i] |= a.w[i + 1] << (64 - k);
  }
  return r;
}

template <int W>
inline __attribute__((always_inline)) Bits<W> Up(const Bits<W>& a, int k) {
  Bits<W> r;
  for (int i = 0; i < W; ++i) {
    r.w[i] = a.w[i] << k;
    if (i > 0) r.w[i] |= a.w[i - 1] >> (64 - k);
  }
  return r;
}

#define PELORIM_BITS_OP(op)                                                                       \
  template <int W>                                                                                \
  inline __attribute__((always_inline)) Bits<W> operator op(const Bits<W>& a, const Bits<W>& b) { \
    Bits<W> r;                                                                                    \
    for (int i = 0; i < W; ++i)                                                                   \
      r.w[i] = a.w[i] op b.w[i];                                                                  \
    return r;                                                                                     \
  }
PELORIM_BITS_OP(&)
PELORIM_BITS_OP(|)
PELORIM_BITS_OP(^)
#undef PELORIM_BITS_OP

template <int W>
inline __attribute__((always_inline)) Bits<W> operator~(const Bits<W>& a) {
  Bits<W> r;
  for (int i = 0; i < W; ++i)
    r.w[i] = ~a.w[i];
  return r;
}

// Set bits of both lines, and of the row alone.
template <int W>
inline __attribute__((always_inline)) int Count(const Bits<W>& a) {
  int count = 0;
  for (int i = 0; i < W; ++i)
    count += std::popcount(a.w[i][0]) + std::popcount(a.w[i][1]);
  return count;
}

template <int W>
inline __attribute__((always_inline)) int CountRow(const Bits<W>& a) {
  int count = 0;
  for (int i = 0; i < W; ++i)
    count += std::popcount(a.w[i][0]);
  return count;
}

template <int W>
inline __attribute__((always_inline)) bool None(const Bits<W>& a) {
  Pair any{};
  for (int i = 0; i < W; ++i)
    any |= a.w[i];
  return (any[0] | any[1]) == 0;
}

// The same line in both lanes.
template <int W>
inline __attribute__((always_inline)) Bits<W> Both(const Line& line) {
  Bits<W> r;
  for (int i = 0; i < W; ++i)
    r.w[i] = Pair{line[i], line[i]};
  return r;
}

// Where a module equals the next one, for modules 0 ... side-2 of the line.
template <int W>
inline __attribute__((always_inline)) Bits<W> SameAsNext(const Bits<W>& a, const Bits<W>& pairs) {
  return ~(a ^ Down(a, 1)) & pairs;
}

// N1 and N3 of a row and a column, given their same-as-next bits.
template <int W>
inline __attribute__((always_inline)) void ScoreLines(const Bits<W>& a, const Bits<W>& same,
                                                      Penalty& penalty) {
  // N1: bit x of five is set where modules x ... x+4 are one colour. A run of k >= 5 sets k - 4
  // of them and one start, so k - 4 + 2 * 1 = 3 + (k - 5).
  Bits<W> five = same & Down(same, 1);
  five = five & Down(five, 2);
  const Bits<W> starts = five & ~Up(five, 1);
  penalty.runs += Count(five) + 2 * Count(starts);
  // N3: "dark light" at x and at x+4, dark at x+2, x+3 and x+6 make 1011101 begin at x.
  const Bits<W> dark_light = a & ~Down(a, 1);
  const Bits<W> finder = dark_light & Down(dark_light, 4) & Down(a, 2) & Down(a, 3) & Down(a, 6);
  if (None(finder)) return;
  // Some dark module among x-4 ... x-1 (before) and among x+7 ... x+10 (after). Each is gathered
  // towards the side it is read from, so that no module is lost past either end of the line.
  Bits<W> before = a | Up(a, 1);
  before = Up(before | Up(before, 2), 1);
  Bits<W> after = a | Down(a, 1);
  after = Down(after | Down(after, 2), 7);
  const Bits<W> flanked = ~(before & after);
  penalty.finders += 40 * Count(finder & flanked);
}

// Row k and column k of a square, side by side (see Bits).
using PairLine = std::array<Pair, kWords>;
struct PairSquare {
  std::array<PairLine, kLines> lines;
};

// Interleaves the row and the column forms of a square, lines 0 ... side-1.
void Interleave(const BitSquare& rows, const BitSquare& columns, int side, PairSquare& out) {
  for (int k = 0; k < side; ++k) {
    for (int w = 0; w < kWords; ++w)
      out.lines[k][w] = Pair{rows.lines[k][w], columns.lines[k][w]};
  }
}

// A square to score: the modules before masking (lines), where the function modules are (with
// every bit past the side set) and the pattern, line k XORed with pattern[k % 12] outside the
// function modules. A pattern of zeros scores the lines as they are.
struct Masked {
  const PairSquare* lines;
  const PairSquare* function;
  const std::array<PairLine, 12>* pattern;
};

template <int W>
inline __attribute__((always_inline)) Bits<W> LinesOf(const Masked& square, int k, int phase) {
  const PairLine& x = square.lines->lines[static_cast<std::size_t>(k)];
  const PairLine& f = square.function->lines[static_cast<std::size_t>(k)];
  const PairLine& p = (*square.pattern)[static_cast<std::size_t>(phase)];
  Bits<W> r;
  for (int i = 0; i < W; ++i)
    r.w[i] = x[i] ^ (p[i] & ~f[i]);
  return r;
}

// Built twice, for processors with and without a population-count instruction, and picked when
// the program is loaded; everything it calls is inlined into it.
template <int W>
#if defined(__GNUC__) && defined(__x86_64__) && defined(__ELF__) && !defined(__clang__)
__attribute__((target_clones("popcnt", "default")))
#endif
Penalty
ScoreSquare(const Masked& square, int side) {
  const Bits<W> pairs = Both<W>(FirstBits(side - 1));
  Penalty penalty;
  int dark = 0;
  Bits<W> above{};
  Bits<W> above_same{};
  for (int k = 0, phase = 0; k < side; ++k, phase = phase == 11 ? 0 : phase + 1) {
    const Bits<W> a = LinesOf<W>(square, k, phase);
    const Bits<W> same = SameAsNext(a, pairs);
    ScoreLines(a, same, penalty);
    dark += CountRow(a);
    if (k > 0) {
      // N2 from the rows: the block at (x, k-1) is one colour where row k-1 has x like x+1 and
      // both columns match between the rows.
      const Bits<W> vertical = ~(above ^ a);
      penalty.blocks += 3 * CountRow(above_same & vertical & Down(vertical, 1));
    }
    above = a;
    above_same = same;
  }
  const int total = side * side;
  penalty.balance = 10 * (std::abs(20 * dark - 10 * total) / total);
  return penalty;
}

Penalty Score(const Masked& square, int side) {
  switch ((side + 63) / 64) {
    case 1:
      return ScoreSquare<1>(square, side);
    case 2:
      return ScoreSquare<2>(square, side);
    default:
      return ScoreSquare<3>(square, side);
  }
}

// Every pattern as bits: row i of pattern p (bit j where it inverts (i, j)) beside its column
// i (bit j where it inverts (j, i)) at [p][i % 12]; every pattern repeats every 12 rows and every
// 12 columns.
using PatternLines = std::array<std::array<PairLine, 12>, 8>;

PatternLines MakePatternLines() {
  PatternLines lines{};
  for (int p = 0; p < 8; ++p) {
    for (int r = 0; r < 12; ++r) {
      for (int k = 0; k < kLines; ++k) {
        Pair& word = lines[p][r][k / 64];
        const std::uint64_t bit = std::uint64_t{1} << (k % 64);
        if (MaskCondition(p, r, k)) word[0] |= bit;
        if (MaskCondition(p, k, r)) word[1] |= bit;
      }
    }
  }
  return lines;
}

// Flips module (x, y) in the row form (line y, lane 0) and the column form (line x, lane 1).
void Flip(PairSquare& square, int x, int y) {
  square.lines[static_cast<std::size_t>(y)][static_cast<std::size_t>(x) >> 6][0] ^= std::uint64_t{1}
                                                                                    << (x & 63);
  square.lines[static_cast<std::size_t>(x)][static_cast<std::size_t>(y) >> 6][1] ^= std::uint64_t{1}
                                                                                    << (y & 63);
}

// Where bit i of the format word goes, both copies: the positions WriteFormatInformation
// writes (the symbol tests check the two agree through the finished symbols).
struct FormatModule {
  std::uint8_t x;
  std::uint8_t y;
};

std::array<FormatModule, 30> FormatModules(int n) {
  std::array<FormatModule, 30> at{};
  auto put = [&](int k, int x, int y) {
    at[static_cast<std::size_t>(k)] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)};
  };
  for (int i = 0; i < 15; ++i) {
    // Around the upper-left finder, stepping over the timing modules (8, 6) and (6, 8).
    if (i <= 5) put(i, 8, i);
    if (i == 6) put(i, 8, 7);
    if (i == 7) put(i, 8, 8);
    if (i == 8) put(i, 7, 8);
    if (i >= 9) put(i, 14 - i, 8);
    // Beside the upper-right finder (bits 0 ... 7) and the lower-left one (8 ... 14).
    if (i <= 7) put(15 + i, n - 1 - i, 8);
    if (i >= 8) put(15 + i, 8, n - 15 + i);
  }
  return at;
}

}  // namespace

Penalty ScoreModules(std::span<const std::uint8_t> modules, int side) {
  if (side < 1 || side > kMaxPenaltySide) {
    throw std::invalid_argument("ScoreModules: side outside 1 ... 177");
  }
  const std::size_t cells = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
  if (modules.size() < cells) throw std::invalid_argument("ScoreModules: too few modules");
  auto squares = std::make_unique<std::array<BitSquare, 2>>();
  auto pairs = std::make_unique<std::array<PairSquare, 2>>();
  BitSquare& rows = (*squares)[0];
  BitSquare& columns = (*squares)[1];
  static constexpr std::array<PairLine, 12> kNoPattern{};
  PackSquare(modules, side, side, Read::kLowBit, rows);
  ClearLines(rows, side, kLines);
  Transpose(rows, columns, side);
  Interleave(rows, columns, side, (*pairs)[0]);
  return Score({&(*pairs)[0], &(*pairs)[1], &kNoPattern}, side);
}

MaskChoice ChooseMask(std::span<const std::uint8_t> matrix, std::span<const std::uint8_t> layer,
                      int version, int level) {
  if (version < kMinVersion || version > kMaxVersion) {
    throw std::invalid_argument("ChooseMask: version outside 1 ... 40");
  }
  const int n = SymbolSize(version);
  const int stride = MatrixStride(version);
  const int words = (n + 63) / 64;
  if (matrix.size() < static_cast<std::size_t>(stride) * stride ||
      layer.size() < static_cast<std::size_t>(n) * n) {
    throw std::invalid_argument("ChooseMask: module matrix or data layer too small");
  }
  static const PatternLines kPatterns = MakePatternLines();

  // The function modules and their values, with the version information written; the format
  // modules (still light there) are set for each pattern below. On the stack, as the squares:
  // no allocation for the evaluation (60 KiB at most).
  std::array<std::uint8_t, static_cast<std::size_t>(kMaxPenaltySide + 3) * (kMaxPenaltySide + 3)>
      drawn_cells;
  const std::span<std::uint8_t> drawn(drawn_cells.data(),
                                      static_cast<std::size_t>(stride) * stride);
  std::memcpy(drawn.data(), matrix.data(), drawn.size());
  WriteVersionInformation(drawn, version);

  // Row and column forms of the symbol before masking (function modules as drawn, the others
  // the placed bits) and of where the function modules are (with every bit beyond the side set,
  // so that the pattern changes nothing there). Where the function modules are is the same
  // mirrored about the main diagonal (finders, separators, timing, alignment, format and version
  // areas all are, and the dark module's mirror is a format module), so its row form serves as
  // its column form too; the scorer tests of every version would catch a difference.
  std::array<BitSquare, 4> squares;
  std::array<PairSquare, 2> pairs;
  BitSquare& unmasked = squares[0];
  BitSquare& unmasked_t = squares[1];
  BitSquare& function = squares[2];
  BitSquare& data = squares[3];
  PackSquare(matrix, n, stride, Read::kNonZero, function);
  PackSquare(drawn, n, stride, Read::kIsOne, unmasked);
  PackSquare(layer, n, n, Read::kLowBit, data);
  for (int k = 0; k < n; ++k) {
    for (int w = 0; w < words; ++w)
      unmasked.lines[k][w] |= data.lines[k][w] & ~function.lines[k][w];
  }
  ClearLines(unmasked, n, 64 * words);
  Transpose(unmasked, unmasked_t, n);
  const Line beyond = FirstBits(n);
  for (int k = 0; k < n; ++k) {
    for (int w = 0; w < words; ++w)
      function.lines[k][w] |= ~beyond[w];
  }

  PairSquare& lines = pairs[0];
  PairSquare& where_function = pairs[1];
  Interleave(unmasked, unmasked_t, n, lines);
  Interleave(function, function, n, where_function);

  MaskChoice best{0, -1};
  const std::array<FormatModule, 30> format_modules = FormatModules(n);
  std::int32_t previous = 0;  // the format modules are light before the first pattern
  for (int p = 0; p < 8; ++p) {
    // The format modules of the pattern, in the row and the column form: those of the bits that
    // differ from the previous pattern's word are flipped.
    const std::int32_t word = FormatWord(level, p);
    for (auto changed = static_cast<std::uint32_t>(word ^ previous); changed != 0;
         changed &= changed - 1) {
      const auto i = static_cast<std::size_t>(std::countr_zero(changed));
      for (const FormatModule at : {format_modules[i], format_modules[15 + i]})
        Flip(lines, at.x, at.y);
    }
    previous = word;
    const int total = Score({&lines, &where_function, &kPatterns[p]}, n).Total();
    if (best.penalty < 0 || total < best.penalty) best = {p, total};
  }
  return best;
}

}  // namespace pelorim::detail

namespace pelorim {

int SymbolPenalty(const Symbol& symbol) {
  return detail::ScoreModules(symbol.modules(), symbol.size()).Total();
}

}  // namespace pelorim
