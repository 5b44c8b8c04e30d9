// SPDX-License-Identifier: MIT
// The fast mask scorer: an optimisation of the plain one (encoder/mask_penalty.cpp), the same
// four rules computed 64 modules at a time on bit-packed rows and columns. The tests in
// tests/encoder/penalty_test.cpp hold the two equal: PenaltyVariants.* for every build of this
// file (every side 1 ... 177 on random grids, every pattern of every version), Penalty.* for the
// one the encoder runs.
//
// The compiler extensions it uses sit behind guards, each with a plain fallback of the same
// meaning, as in the Reed-Solomon coder: forced inlining of the small steps (PELORIM_INLINE), a
// row and a column in one 128-bit vector (Pair) and, with g++ on x86-64 ELF outside
// ThreadSanitizer, one build per instruction set picked when the program is loaded
// (PELORIM_PENALTY_CLONES). The test program builds this file once more for each of those
// instruction sets and once with every fallback (PELORIM_PENALTY_VARIANT names the namespace of
// such a build, PELORIM_PENALTY_TARGET its instruction set, PELORIM_PENALTY_PLAIN_EXTENSIONS asks
// for the fallbacks).
#include <array>
#include <bit>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "bits/swar.h"
#include "encoder/format_info.h"
#include "encoder/masks.h"
#include "encoder/penalty.h"
#include "encoder/tables.h"

#if defined(__GNUC__) && !defined(PELORIM_PENALTY_PLAIN_EXTENSIONS)
#define PELORIM_PENALTY_GNU_EXTENSIONS 1
#endif

// Whether this is a ThreadSanitizer build: its runtime is not up yet when the loader runs the
// resolvers of target_clones, so a resolver that it instruments crashes before main.
#if defined(__SANITIZE_THREAD__)
#define PELORIM_PENALTY_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PELORIM_PENALTY_TSAN 1
#endif
#endif

#if defined(PELORIM_PENALTY_GNU_EXTENSIONS)
#define PELORIM_INLINE inline __attribute__((always_inline))
#else
#define PELORIM_INLINE inline
#endif

// The functions built per instruction set: x86-64-v3 (BMI and AVX2), processors with a
// population-count instruction, and those without. A build of one variant takes its instruction
// set from PELORIM_PENALTY_TARGET instead (none for the baseline).
#if defined(PELORIM_PENALTY_VARIANT)
#if defined(PELORIM_PENALTY_TARGET) && defined(PELORIM_PENALTY_GNU_EXTENSIONS)
#define PELORIM_PENALTY_CLONES __attribute__((target(PELORIM_PENALTY_TARGET)))
#else
#define PELORIM_PENALTY_CLONES
#endif
#elif defined(PELORIM_PENALTY_GNU_EXTENSIONS) && !defined(__clang__) && defined(__x86_64__) && \
    defined(__ELF__) && !defined(PELORIM_PENALTY_TSAN)
#define PELORIM_PENALTY_CLONES __attribute__((target_clones("arch=x86-64-v3", "popcnt", "default")))
#else
#define PELORIM_PENALTY_CLONES
#endif

#if defined(PELORIM_PENALTY_VARIANT)
#define PELORIM_PENALTY_NAMESPACE pelorim::detail::PELORIM_PENALTY_VARIANT
#else
#define PELORIM_PENALTY_NAMESPACE pelorim::detail
#endif

namespace PELORIM_PENALTY_NAMESPACE {
namespace {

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

// 8 module bytes as Load8 gives them (bit 0 of each) into 8 bits, byte i at bit i.
std::uint64_t PackLowBits(std::uint64_t bytes) {
  return bits::PackLowBitsLsbFirst(bytes);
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

// The eight bytes of cells from at as Load8 gives them, those past the end of cells 0.
std::uint64_t Load8Within(std::span<const std::uint8_t> cells, std::size_t at) {
  if (at + 8 <= cells.size()) return Load8(&cells[at]);
  std::uint64_t bytes = 0;
  for (std::size_t i = at; i < cells.size(); ++i)
    bytes |= std::uint64_t{cells[i]} << (8 * (i - at));
  return bytes;
}

// Packs side cells (bit 0 of each) of each of side rows (stride apart) into bits. Eight cells are
// read at once straight from cells wherever eight remain before its end, the last few one by one;
// bits read past a row's side are cleared. (Copying each row into a zeroed buffer first was slower:
// the eight-byte reads of a row just copied wait for the copy's stores.)
void PackSquare(std::span<const std::uint8_t> cells, int side, int stride, BitSquare& out) {
  const Line inside = FirstBits(side);
  for (int y = 0; y < side; ++y) {
    const std::size_t start = static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    Line& line = out.lines[static_cast<std::size_t>(y)];
    line = {};
    for (int x = 0; x < side; x += 8) {
      const std::size_t at = start + static_cast<std::size_t>(x);
      line[static_cast<std::size_t>(x / 64)] |= PackLowBits(Load8Within(cells, at)) << (x % 64);
    }
    for (int w = 0; w < kWords; ++w)
      line[static_cast<std::size_t>(w)] &= inside[static_cast<std::size_t>(w)];
  }
}

// Packs the symbol before masking and where its function modules are, row by row, in one pass:
// a matrix cell is 0 for a free module, 1 for a dark function module and 2 for a light one; a
// free module takes the layer's bit. Eight cells of both are read at once where eight remain
// (the matrix's rows have a margin of three cells and its last row is followed by three more,
// so only the layer's last row ends early), and bits past the side are cleared.
void PackSymbol(std::span<const std::uint8_t> matrix, std::span<const std::uint8_t> layer, int n,
                int stride, BitSquare& unmasked, BitSquare& function) {
  const int words = (n + 63) / 64;
  const Line inside = FirstBits(n);
  for (int y = 0; y < n; ++y) {
    const std::uint8_t* const cells = matrix.data() + static_cast<std::size_t>(y) * stride;
    const std::size_t layer_row = static_cast<std::size_t>(y) * static_cast<std::size_t>(n);
    Line& u = unmasked.lines[static_cast<std::size_t>(y)];
    Line& f = function.lines[static_cast<std::size_t>(y)];
    for (int w = 0; w < words; ++w) {
      std::uint64_t u_word = 0;
      std::uint64_t f_word = 0;
      for (int x = 64 * w; x < n && x < 64 * (w + 1); x += 8) {
        const std::size_t at = layer_row + static_cast<std::size_t>(x);
        const std::uint64_t data = Load8Within(layer, at);
        const std::uint64_t m = Load8(cells + x);
        const std::uint64_t is_function = m | (m >> 1);
        const std::uint64_t dark = (m & ~(m >> 1)) | (data & ~is_function);
        f_word |= PackLowBits(is_function) << (x % 64);
        u_word |= PackLowBits(dark) << (x % 64);
      }
      u[static_cast<std::size_t>(w)] = u_word & inside[static_cast<std::size_t>(w)];
      f[static_cast<std::size_t>(w)] = f_word & inside[static_cast<std::size_t>(w)];
    }
  }
}

// Sets the dark modules of the version information (versions 7 ... 40) in the rows of unmasked,
// where WriteVersionInformation puts them.
void SetVersionModules(BitSquare& unmasked, int version) {
  if (version < kFirstVersionWithVersionInformation) return;
  const std::int32_t word = VersionWord(version);
  const VersionPositions& positions = VersionInformationPositions(version);
  auto set = [&](ModulePosition at) {
    unmasked.lines[static_cast<std::size_t>(at.y)][static_cast<std::size_t>(at.x / 64)] |=
        std::uint64_t{1} << (at.x % 64);
  };
  for (int i = 0; i < kVersionBits; ++i) {
    if (((word >> i) & 1) == 0) continue;
    set(positions.lower_left[static_cast<std::size_t>(i)]);
    set(positions.upper_right[static_cast<std::size_t>(i)]);
  }
}

// One step of mirroring a block of bits about its main diagonal: for every pair of lines k and
// k + J (k with bit J clear, below span), the bits of line k at positions with bit J set are
// swapped with those of line k + J at the positions J lower (m: the positions with bit J clear).
template <int J>
PELORIM_INLINE void SwapRound(std::array<std::uint64_t, 64>& block, int span, std::uint64_t m) {
  for (int base = 0; base < span; base += 2 * J) {
    for (int k = base; k < base + J; ++k) {
      const std::uint64_t t = ((block[k] >> J) ^ block[k + J]) & m;
      block[k] ^= t << J;
      block[k + J] ^= t;
    }
  }
}

// Mirrors the side x side square about its main diagonal, 64 x 64 bits at a time: swap the
// off-diagonal halves, then the quarters inside each half, and so on down to single bits. Lines
// side ... 64 * words - 1 of in must be clear. A side up to 32 fits the upper-left 32 x 32 of
// one block (the rest is clear), so the rounds start there. Built per instruction set: with
// x86-64-v3 the longer rounds run four lines at a time.
PELORIM_PENALTY_CLONES void Transpose(const BitSquare& in, BitSquare& out, int side) {
  const int words = (side + 63) / 64;
  int span = 64;
  while (words == 1 && span / 2 >= side && span > 8)
    span /= 2;
  std::array<std::uint64_t, 64> block;
  for (int r = 0; r < words; ++r) {
    for (int c = 0; c < words; ++c) {
      for (int k = 0; k < span; ++k)
        block[k] = in.lines[64 * r + k][c];
      if (span > 32) SwapRound<32>(block, span, 0x00000000FFFFFFFFULL);
      if (span > 16) SwapRound<16>(block, span, 0x0000FFFF0000FFFFULL);
      if (span > 8) SwapRound<8>(block, span, 0x00FF00FF00FF00FFULL);
      SwapRound<4>(block, span, 0x0F0F0F0F0F0F0F0FULL);
      SwapRound<2>(block, span, 0x3333333333333333ULL);
      SwapRound<1>(block, span, 0x5555555555555555ULL);
      for (int k = 0; k < span; ++k)
        out.lines[64 * c + k][r] = block[k];
    }
  }
}

// Row k and column k of the square side by side, W words each: word i of a Bits holds bits
// 64i ... 64i+63 of the row in its first lane and of the column in its second, so that one
// vector operation does the same step for both lines (two 64-bit lanes: SSE2 on x86-64). Without
// the GNU vector type, a pair of words with the same operators, one lane after the other.
#if defined(PELORIM_PENALTY_GNU_EXTENSIONS)
using Pair = std::uint64_t __attribute__((vector_size(16)));
#else
struct Pair {
  std::array<std::uint64_t, 2> lane{};
  constexpr Pair() = default;
  constexpr Pair(std::uint64_t row, std::uint64_t column) : lane{row, column} {}
  std::uint64_t& operator[](std::size_t i) { return lane[i]; }
  std::uint64_t operator[](std::size_t i) const { return lane[i]; }
};

inline Pair operator>>(Pair a, int k) {
  return {a[0] >> k, a[1] >> k};
}
inline Pair operator<<(Pair a, int k) {
  return {a[0] << k, a[1] << k};
}
inline Pair operator&(Pair a, Pair b) {
  return {a[0] & b[0], a[1] & b[1]};
}
inline Pair operator|(Pair a, Pair b) {
  return {a[0] | b[0], a[1] | b[1]};
}
inline Pair operator^(Pair a, Pair b) {
  return {a[0] ^ b[0], a[1] ^ b[1]};
}
inline Pair operator~(Pair a) {
  return {~a[0], ~a[1]};
}
inline Pair& operator|=(Pair& a, Pair b) {
  return a = a | b;
}
#endif

template <int W>
struct Bits {
  std::array<Pair, W> w;
};

// Module x of both lines moved to x - k (Down) or x + k (Up), 1 <= k < 64; what comes in is
// light.
template <int W>
PELORIM_INLINE Bits<W> Down(const Bits<W>& a, int k) {
  Bits<W> r;
  for (int i = 0; i < W; ++i) {
    r.w[i] = a.w[i] >> k;
    if (i + 1 < W) r.w[i] |= a.w[i + 1] << (64 - k);
  }
  return r;
}

template <int W>
PELORIM_INLINE Bits<W> Up(const Bits<W>& a, int k) {
  Bits<W> r;
  for (int i = 0; i < W; ++i) {
    r.w[i] = a.w[i] << k;
    if (i > 0) r.w[i] |= a.w[i - 1] >> (64 - k);
  }
  return r;
}

#define PELORIM_BITS_OP(op)                                                \
  template <int W>                                                         \
  PELORIM_INLINE Bits<W> operator op(const Bits<W>& a, const Bits<W>& b) { \
    Bits<W> r;                                                             \
    for (int i = 0; i < W; ++i)                                            \
      r.w[i] = a.w[i] op b.w[i];                                           \
    return r;                                                              \
  }
PELORIM_BITS_OP(&)
PELORIM_BITS_OP(|)
PELORIM_BITS_OP(^)
#undef PELORIM_BITS_OP

template <int W>
PELORIM_INLINE Bits<W> operator~(const Bits<W>& a) {
  Bits<W> r;
  for (int i = 0; i < W; ++i)
    r.w[i] = ~a.w[i];
  return r;
}

// Set bits of both lines, and of the row alone.
template <int W>
PELORIM_INLINE int Count(const Bits<W>& a) {
  int count = 0;
  for (int i = 0; i < W; ++i)
    count += std::popcount(a.w[i][0]) + std::popcount(a.w[i][1]);
  return count;
}

template <int W>
PELORIM_INLINE int CountRow(const Bits<W>& a) {
  int count = 0;
  for (int i = 0; i < W; ++i)
    count += std::popcount(a.w[i][0]);
  return count;
}

template <int W>
PELORIM_INLINE bool None(const Bits<W>& a) {
  Pair any{};
  for (int i = 0; i < W; ++i)
    any |= a.w[i];
  return (any[0] | any[1]) == 0;
}

// The same line in both lanes.
template <int W>
PELORIM_INLINE Bits<W> Both(const Line& line) {
  Bits<W> r;
  for (int i = 0; i < W; ++i)
    r.w[i] = Pair{line[i], line[i]};
  return r;
}

// Where a module equals the next one, for modules 0 ... side-2 of the line.
template <class B>
PELORIM_INLINE B SameAsNext(const B& a, const B& pairs) {
  return ~(a ^ Down(a, 1)) & pairs;
}

// N1 and N3 of a row and a column, given their same-as-next bits.
template <class B>
PELORIM_INLINE void ScoreLines(const B& a, const B& same, Penalty& penalty) {
  // N1: bit x of five is set where modules x ... x+4 are one colour. A run of k >= 5 sets k - 4
  // of them and one start, so k - 4 + 2 * 1 = 3 + (k - 5).
  B five = same & Down(same, 1);
  five = five & Down(five, 2);
  const B starts = five & ~Up(five, 1);
  penalty.runs += Count(five) + 2 * Count(starts);
  // N3: "dark light" at x and at x+4, dark at x+2, x+3 and x+6 make 1011101 begin at x.
  const B dark_light = a & ~Down(a, 1);
  const B finder = dark_light & Down(dark_light, 4) & Down(a, 2) & Down(a, 3) & Down(a, 6);
  if (None(finder)) return;
  // Some dark module among x-4 ... x-1 (before) and among x+7 ... x+10 (after). Each is gathered
  // towards the side it is read from, so that no module is lost past either end of the line.
  B before = a | Up(a, 1);
  before = Up(before | Up(before, 2), 1);
  B after = a | Down(a, 1);
  after = Down(after | Down(after, 2), 7);
  const B flanked = ~(before & after);
  penalty.finders += 40 * Count(finder & flanked);
}

// Row k and column k of a square, side by side (see Bits).
using PairLine = std::array<Pair, kWords>;
struct PairSquare {
  std::array<PairLine, kLines> lines;
};

// Interleaves the row and the column forms of a square, lines 0 ... side-1, the words that hold
// modules (the scorer reads no others).
void Interleave(const BitSquare& rows, const BitSquare& columns, int side, PairSquare& out) {
  const int words = (side + 63) / 64;
  for (int k = 0; k < side; ++k) {
    for (int w = 0; w < words; ++w)
      out.lines[k][w] = Pair{rows.lines[k][w], columns.lines[k][w]};
  }
}

// A square to score: the modules before masking (lines), where the function modules are (with
// every bit past the side set) and the pattern, line k XORed with pattern[k % 12] (every pattern
// repeats every 12 lines) outside the function modules. A pattern of zeros scores the lines as
// they are.
using PairPattern = std::array<PairLine, 12>;

struct Masked {
  const PairSquare* lines;
  const PairSquare* function;
  const PairPattern* pattern;
};

template <int W>
PELORIM_INLINE Bits<W> LinesOf(const Masked& square, int k) {
  const PairLine& x = square.lines->lines[static_cast<std::size_t>(k)];
  const PairLine& f = square.function->lines[static_cast<std::size_t>(k)];
  const PairLine& p = (*square.pattern)[static_cast<std::size_t>(k % 12)];
  Bits<W> r;
  for (int i = 0; i < W; ++i)
    r.w[i] = x[i] ^ (p[i] & ~f[i]);
  return r;
}

// Built per instruction set (PELORIM_PENALTY_CLONES); everything it calls is inlined into it.
template <int W>
PELORIM_PENALTY_CLONES Penalty ScoreSquare(const Masked& square, int side) {
  // Where a module has a next one (modules 0 ... side-2), in both lines.
  const Bits<W> pairs = Both<W>(FirstBits(side - 1));
  Penalty penalty;
  int dark = 0;
  Bits<W> above{};
  Bits<W> above_same{};
  for (int k = 0; k < side; ++k) {
    const Bits<W> a = LinesOf<W>(square, k);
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
using PatternLines = std::array<PairPattern, 8>;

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
void Flip(PairSquare& square, ModulePosition at) {
  const auto x = static_cast<std::size_t>(at.x);
  const auto y = static_cast<std::size_t>(at.y);
  square.lines[y][x >> 6][0] ^= std::uint64_t{1} << (x & 63);
  square.lines[x][y >> 6][1] ^= std::uint64_t{1} << (y & 63);
}

// The penalty of every pattern: lines before masking, the format modules light, function as
// Masked wants it. The format modules of each pattern are set in lines in turn, those of the
// bits that differ from the previous pattern's word flipped.
std::array<int, 8> ScorePatterns(PairSquare& lines, const PairSquare& function,
                                 const PatternLines& patterns, int version, int level) {
  const FormatPositions& format_at = FormatInformationPositions(version);
  const int n = SymbolSize(version);
  std::array<int, 8> totals{};
  std::int32_t previous = 0;
  for (int p = 0; p < 8; ++p) {
    const std::int32_t word = FormatWord(level, p);
    for (auto changed = static_cast<std::uint32_t>(word ^ previous); changed != 0;
         changed &= changed - 1) {
      const auto i = static_cast<std::size_t>(std::countr_zero(changed));
      Flip(lines, format_at.first[i]);
      Flip(lines, format_at.second[i]);
    }
    previous = word;
    const Masked masked{&lines, &function, &patterns[static_cast<std::size_t>(p)]};
    totals[static_cast<std::size_t>(p)] = Score(masked, n).Total();
  }
  return totals;
}

}  // namespace

Penalty ScoreModules(std::span<const std::uint8_t> modules, int side) {
  if (side < 1 || side > kMaxPenaltySide) {
    throw std::invalid_argument("ScoreModules: side outside 1 ... 177");
  }
  const std::size_t cells = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
  if (modules.size() < cells) throw std::invalid_argument("ScoreModules: too few modules");
  auto squares = std::make_unique<std::array<BitSquare, 2>>();
  BitSquare& rows = (*squares)[0];
  BitSquare& columns = (*squares)[1];
  PackSquare(modules, side, side, rows);
  ClearLines(rows, side, kLines);
  Transpose(rows, columns, side);
  auto pairs = std::make_unique<std::array<PairSquare, 2>>();
  Interleave(rows, columns, side, (*pairs)[0]);
  static constexpr PairPattern kNoPattern{};
  return Score(Masked{&(*pairs)[0], &(*pairs)[1], &kNoPattern}, side);
}

std::array<int, 8> PatternPenalties(std::span<const std::uint8_t> matrix,
                                    std::span<const std::uint8_t> layer, int version, int level) {
  if (version < kMinVersion || version > kMaxVersion) {
    throw std::invalid_argument("PatternPenalties: version outside 1 ... 40");
  }
  const int n = SymbolSize(version);
  const int stride = MatrixStride(version);
  const int words = (n + 63) / 64;
  if (matrix.size() < static_cast<std::size_t>(stride) * stride ||
      layer.size() < static_cast<std::size_t>(n) * n) {
    throw std::invalid_argument("PatternPenalties: module matrix or data layer too small");
  }
  static const PatternLines kPatterns = MakePatternLines();

  // Row and column forms of the symbol before masking (function modules as drawn with the
  // version information, the format modules light, the others the placed bits) and of where the
  // function modules are (with every bit beyond the side set, so that the pattern changes
  // nothing there). Where the function modules are is the same mirrored about the main diagonal
  // (finders, separators, timing, alignment, format and version areas all are, and the dark
  // module's mirror is a format module), so its row form serves as its column form too; the
  // scorer tests of every version would catch a difference. On the stack: no allocation for the
  // evaluation (about 32 KiB).
  std::array<BitSquare, 3> squares;
  BitSquare& unmasked = squares[0];
  BitSquare& unmasked_t = squares[1];
  BitSquare& function = squares[2];
  PackSymbol(matrix, layer, n, stride, unmasked, function);
  SetVersionModules(unmasked, version);
  ClearLines(unmasked, n, 64 * words);
  Transpose(unmasked, unmasked_t, n);
  const Line beyond = FirstBits(n);
  for (int k = 0; k < n; ++k) {
    for (int w = 0; w < words; ++w)
      function.lines[k][w] |= ~beyond[w];
  }

  std::array<PairSquare, 2> pairs;
  PairSquare& lines = pairs[0];
  PairSquare& where_function = pairs[1];
  Interleave(unmasked, unmasked_t, n, lines);
  Interleave(function, function, n, where_function);
  return ScorePatterns(lines, where_function, kPatterns, version, level);
}

}  // namespace PELORIM_PENALTY_NAMESPACE
