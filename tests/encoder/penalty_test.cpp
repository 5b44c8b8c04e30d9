// SPDX-License-Identifier: MIT
#include "encoder/penalty.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "encoder/function_patterns.h"
#include "encoder/mask_penalty.h"
#include "encoder/masks.h"
#include "encoder/qr_code.h"
#include "encoder/tables.h"
#include "penalty_variants.h"
#include "render/symbol_picture.h"
#include "support/decode.h"
#include "support/format_bits.h"

namespace pelorim {
namespace {

using detail::ModuleSquare;
using detail::Penalty;
using detail::PlainPenalty;

// A grid from rows of '#' (dark) and '.' (light); rows shorter than the side are light after
// their end, missing rows all light.
std::vector<std::uint8_t> Grid(int side, const std::vector<std::string>& rows) {
  std::vector<std::uint8_t> modules(static_cast<std::size_t>(side) * side, 0);
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < rows[y].size(); ++x)
      modules[y * side + x] = rows[y][x] == '#' ? 1 : 0;
  }
  return modules;
}

struct HandCase {
  const char* name;
  int side;
  std::vector<std::string> rows;
  Penalty expected;
};

// Worked out by hand from the four rules.
const std::vector<HandCase> kHandCases{
    // 10 lines of one run of 5: 10 * 3; 16 blocks: 48; no dark module: 10 * (250 / 25) = 100.
    {"light 5 x 5", 5, {}, {30, 48, 0, 100}},
    // 14 runs of 7: 14 * 5; 36 blocks: 108; all dark: 10 * (|980 - 490| / 49) = 100.
    {"dark 7 x 7",
     7,
     {"#######", "#######", "#######", "#######", "#######", "#######", "#######"},
     {70, 108, 0, 100}},
    // Nothing repeats: no run, no block, 18 of 36 dark.
    {"checkerboard 6 x 6",
     6,
     {"#.#.#.", ".#.#.#", "#.#.#.", ".#.#.#", "#.#.#.", ".#.#.#"},
     {0, 0, 0, 0}},
    // Row 0 holds 1011101 then four light: one finder at 0 (outside counts light), counted once.
    // Runs: rows 1-10 of 11 light (9 each); columns under a dark module 10 light (8, five of
    // them), the others 11 (9, six of them): 90 + 40 + 54. Blocks: 90 in rows 1-10, 3 more
    // where row 0 has two light side by side (7-8, 8-9, 9-10): 279. 5 of 121 dark:
    // 10 * (|100 - 1210| / 121) = 90.
    {"finder at the edge", 11, {"#.###.#...."}, {184, 279, 40, 90}},
};

TEST(Penalty, HandComputedGrids) {
  for (const HandCase& c : kHandCases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> modules = Grid(c.side, c.rows);
    const ModuleSquare square{modules, c.side};
    EXPECT_EQ(detail::RunsPenalty(square), c.expected.runs);
    EXPECT_EQ(detail::BlocksPenalty(square), c.expected.blocks);
    EXPECT_EQ(detail::FinderPatternsPenalty(square), c.expected.finders);
    EXPECT_EQ(detail::BalancePenalty(square), c.expected.balance);
    EXPECT_EQ(PlainPenalty(modules, c.side), c.expected);
    EXPECT_EQ(detail::ScoreModules(modules, c.side), c.expected);
  }
}

TEST(Penalty, FinderNeedsFourLightModulesOnOneSide) {
  struct Case {
    const char* row;
    int finders;
  };
  const std::vector<Case> cases{
      {"#.#.###.#.#", 0},     // dark within four on both sides
      {"....#.###.##", 40},   // light before, dark after
      {"#.#.###.#....", 40},  // dark before, light after: the four after count to the edge
      {"##.###.#...", 40},    // begins at 1; the one before is dark, the four after light
      {"#.###.#.###.#", 80},  // two patterns sharing a module, each light at its edge side
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const int side = static_cast<int>(std::string(c.row).size());
    const std::vector<std::uint8_t> modules = Grid(side, {c.row});
    // The row alone holds the pattern; columns have at most one dark module.
    EXPECT_EQ(detail::FinderPatternsPenalty({modules, side}), c.finders);
    EXPECT_EQ(detail::ScoreModules(modules, side), PlainPenalty(modules, side));
  }
}

// A random grid of one of four kinds: balanced, sparse, dense, and long runs, so that every rule
// fires.
std::vector<std::uint8_t> RandomGrid(int side, int kind, std::mt19937& random) {
  std::vector<std::uint8_t> modules(static_cast<std::size_t>(side) * side);
  std::uint8_t last = 0;
  for (std::uint8_t& module : modules) {
    const unsigned r = random() % 100;
    switch (kind) {
      case 0:
        module = r < 50 ? 1 : 0;
        break;
      case 1:
        module = r < 15 ? 1 : 0;
        break;
      case 2:
        module = r < 85 ? 1 : 0;
        break;
      default:
        module = r < 10 ? 1 - last : last;
    }
    last = module;
  }
  return modules;
}

constexpr int kGridKinds = 4;

TEST(Penalty, RandomGridsOfEverySide) {
  std::mt19937 random(20261218);
  for (int side = 1; side <= detail::kMaxPenaltySide; ++side) {
    for (int kind = 0; kind < kGridKinds; ++kind) {
      SCOPED_TRACE(::testing::Message() << "side " << side << " kind " << kind);
      const std::vector<std::uint8_t> modules = RandomGrid(side, kind, random);
      EXPECT_EQ(detail::ScoreModules(modules, side), PlainPenalty(modules, side));
    }
  }
}

std::vector<std::uint8_t> Modules(const Symbol& symbol) {
  std::vector<std::uint8_t> modules;
  for (int y = 0; y < symbol.size(); ++y) {
    for (int x = 0; x < symbol.size(); ++x)
      modules.push_back(symbol.IsDark(x, y) ? 1 : 0);
  }
  return modules;
}

// The pattern the format information records; both copies must agree.
int RecordedMask(const Symbol& symbol) {
  auto sample = [&](int x, int y) { return symbol.IsDark(x, y); };
  const int first = test_support::ReadFormatBits(sample);
  EXPECT_EQ(first, test_support::ReadSecondFormatBits(sample, symbol.size()));
  return test_support::DecodeFormatBits(first).mask;
}

// Random bytes as long as fits the version at the level, so that the symbol is of that version.
std::vector<std::uint8_t> FillingBytes(QRCode& qr, int version, int level, std::mt19937& random) {
  std::vector<std::uint8_t> data;
  for (;;) {
    data.push_back(static_cast<std::uint8_t>(random()));
    if (std::holds_alternative<EncodeFailure>(
            qr.EncodeSymbol(data, version, level, 0, KanjiMode::kOff))) {
      data.pop_back();
      return data;
    }
    // Grow faster once far from the end.
    if (data.size() % 64 == 0 && version > 3) {
      for (int i = 0; i < 32; ++i)
        data.push_back(static_cast<std::uint8_t>(random()));
      if (std::holds_alternative<EncodeFailure>(
              qr.EncodeSymbol(data, version, level, 0, KanjiMode::kOff))) {
        data.resize(data.size() - 32);
      }
    }
  }
}

TEST(Penalty, EveryVersionAndPatternAgainstTheReference) {
  QRCode qr;
  std::mt19937 random(18004);
  for (int version = 1; version <= 40; ++version) {
    const int level = kLevelL + version % 4;
    std::vector<std::uint8_t> data(static_cast<std::size_t>(random() % (version * 8) + 1));
    for (std::uint8_t& byte : data)
      byte = static_cast<std::uint8_t>(random());
    int lowest = -1;
    int lowest_pattern = -1;
    std::vector<Symbol> symbols;
    for (int pattern = 0; pattern < 8; ++pattern) {
      SCOPED_TRACE(::testing::Message() << "version " << version << " pattern " << pattern);
      const EncodeResult result = qr.EncodeSymbol(data, version, level, pattern, KanjiMode::kOff);
      ASSERT_TRUE(std::holds_alternative<Symbol>(result));
      const Symbol& symbol = std::get<Symbol>(result);
      const Penalty reference = PlainPenalty(Modules(symbol), symbol.size());
      EXPECT_EQ(detail::ScoreModules(Modules(symbol), symbol.size()), reference);
      EXPECT_EQ(SymbolPenalty(symbol), reference.Total());
      if (lowest < 0 || reference.Total() < lowest) {
        lowest = reference.Total();
        lowest_pattern = pattern;
      }
      symbols.push_back(symbol);
    }
    SCOPED_TRACE(::testing::Message() << "version " << version << " evaluated");
    const EncodeResult result =
        qr.EncodeSymbol(data, version, level, kMaskEvaluate, KanjiMode::kOff);
    ASSERT_TRUE(std::holds_alternative<Symbol>(result));
    const Symbol& chosen = std::get<Symbol>(result);
    EXPECT_EQ(chosen.mask(), lowest_pattern);
    EXPECT_EQ(RecordedMask(chosen), lowest_pattern);
    EXPECT_TRUE(chosen == symbols[static_cast<std::size_t>(lowest_pattern)]);
    EXPECT_EQ(SymbolPenalty(chosen), lowest);
  }
}

// Every pattern's penalty as the evaluation scores it, from the unmasked symbol: the function
// patterns drawn and the layer rebuilt from the pattern-0 symbol's free modules, with random bits
// in the layer's function cells, which the evaluation must ignore; the plain evaluation the same.
// The versions on either side of 64 and 128 modules (versions 11, 12, 27, 28) and of the version
// information (6, 7) take different paths through the fast scorer.
TEST(Penalty, EveryPatternScoredAsTheReferenceScoresItsSymbol) {
  QRCode qr;
  std::mt19937 random(20261219);
  for (int version : {1, 2, 3, 4, 6, 7, 8, 10, 11, 12, 25, 27, 28, 40}) {
    for (int round = 0; round < (version <= 3 ? 40 : 4); ++round) {
      const int level = kLevelL + static_cast<int>(random() % 4);
      SCOPED_TRACE(::testing::Message()
                   << "version " << version << " level " << level << " round " << round);
      // Short enough for the version at level H; every other text of 0 and 1 bytes, for long
      // runs.
      std::vector<std::uint8_t> data(static_cast<std::size_t>(random() % (version * 5) + 1));
      for (std::uint8_t& byte : data)
        byte = static_cast<std::uint8_t>(random() % (round % 2 == 0 ? 256 : 2));
      std::vector<Symbol> symbols;
      for (int pattern = 0; pattern < 8; ++pattern) {
        const EncodeResult result = qr.EncodeSymbol(data, version, level, pattern, KanjiMode::kOff);
        ASSERT_TRUE(std::holds_alternative<Symbol>(result));
        symbols.push_back(std::get<Symbol>(result));
      }
      const int n = detail::SymbolSize(version);
      const int stride = detail::MatrixStride(version);
      std::vector<std::uint8_t> matrix(static_cast<std::size_t>(stride) * stride, 0);
      detail::DrawFunctionPatterns(matrix, version);
      std::vector<std::uint8_t> layer(static_cast<std::size_t>(n) * n);
      for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
          const bool free = matrix[static_cast<std::size_t>(y) * stride + x] == 0;
          layer[static_cast<std::size_t>(y) * n + x] =
              free ? (symbols[0].IsDark(x, y) != detail::MaskCondition(0, y, x) ? 1 : 0)
                   : static_cast<std::uint8_t>(random() % 2);
        }
      }
      const std::array<int, 8> scored = detail::PatternPenalties(matrix, layer, version, level);
      const std::array<int, 8> plain = detail::PlainPatternPenalties(matrix, layer, version, level);
      for (int pattern = 0; pattern < 8; ++pattern) {
        const Symbol& symbol = symbols[static_cast<std::size_t>(pattern)];
        const int total = PlainPenalty(Modules(symbol), symbol.size()).Total();
        EXPECT_EQ(scored[static_cast<std::size_t>(pattern)], total) << "pattern " << pattern;
        EXPECT_EQ(plain[static_cast<std::size_t>(pattern)], total) << "pattern " << pattern;
      }
    }
  }
}

TEST(Penalty, FullSymbolsChooseTheLowestAndReadBack) {
  QRCode qr;
  std::mt19937 random(7);
  for (int version : {1, 2, 7, 14, 27, 40}) {
    for (int level = kLevelL; level <= kLevelH; ++level) {
      SCOPED_TRACE(::testing::Message() << "version " << version << " level " << level);
      const std::vector<std::uint8_t> data = FillingBytes(qr, version, level, random);
      int lowest = -1;
      int lowest_pattern = -1;
      for (int pattern = 0; pattern < 8; ++pattern) {
        const Symbol symbol =
            std::get<Symbol>(qr.EncodeSymbol(data, version, level, pattern, KanjiMode::kOff));
        const int total = PlainPenalty(Modules(symbol), symbol.size()).Total();
        if (lowest < 0 || total < lowest) {
          lowest = total;
          lowest_pattern = pattern;
        }
      }
      const EncodeResult result = qr.EncodeSymbol(data, 0, level, kMaskEvaluate, KanjiMode::kOff);
      ASSERT_TRUE(std::holds_alternative<Symbol>(result));
      const Symbol& chosen = std::get<Symbol>(result);
      EXPECT_EQ(chosen.version(), version);
      EXPECT_EQ(chosen.mask(), lowest_pattern);
      EXPECT_EQ(RecordedMask(chosen), lowest_pattern);
      EXPECT_EQ(SymbolPenalty(chosen), lowest);
      const std::optional<Picture> picture =
          Encode(qr, data, 0, level, kMaskEvaluate, KanjiMode::kOff);
      ASSERT_TRUE(picture.has_value());
      const test_support::Decoded decoded = test_support::DecodeQr(*picture);
      ASSERT_TRUE(decoded.ok) << decoded.error;
      EXPECT_EQ(decoded.bytes, data);
    }
  }
}

TEST(Penalty, OtherOutOfRangeMasksStillMeanPatternZero) {
  QRCode qr;
  const std::vector<std::uint8_t> data{'A', 'B', 'C'};
  for (int mask : {kMaskEvaluate - 1, kMaskEvaluate + 1, -kMaskEvaluate}) {
    SCOPED_TRACE(mask);
    const EncodeResult result = qr.EncodeSymbol(data, 0, kLevelM, mask, KanjiMode::kOff);
    EXPECT_EQ(std::get<Symbol>(result).mask(), 0);
  }
}

TEST(Penalty, BadSidesAreRefused) {
  const std::vector<std::uint8_t> modules(200 * 200, 0);
  EXPECT_THROW(detail::ScoreModules(modules, 0), std::invalid_argument);
  EXPECT_THROW(detail::ScoreModules(modules, 178), std::invalid_argument);
  EXPECT_THROW(detail::ScoreModules(std::span(modules).first(24), 5), std::invalid_argument);
  EXPECT_THROW(PlainPenalty(modules, 0), std::invalid_argument);
  EXPECT_THROW(PlainPenalty(modules, 178), std::invalid_argument);
  EXPECT_THROW(PlainPenalty(std::span(modules).first(24), 5), std::invalid_argument);
}

TEST(Penalty, BadSymbolsAreRefusedByBothEvaluations) {
  const std::vector<std::uint8_t> cells(184 * 184, 0);
  for (const int version : {0, 41}) {
    EXPECT_THROW(detail::PatternPenalties(cells, cells, version, kLevelM), std::invalid_argument);
    EXPECT_THROW(detail::PlainPatternPenalties(cells, cells, version, kLevelM),
                 std::invalid_argument);
  }
  const std::span<const std::uint8_t> short_matrix = std::span(cells).first(24 * 24 - 1);
  const std::span<const std::uint8_t> short_layer = std::span(cells).first(21 * 21 - 1);
  EXPECT_THROW(detail::PatternPenalties(short_matrix, cells, 1, kLevelM), std::invalid_argument);
  EXPECT_THROW(detail::PatternPenalties(cells, short_layer, 1, kLevelM), std::invalid_argument);
  EXPECT_THROW(detail::PlainPatternPenalties(short_matrix, cells, 1, kLevelM),
               std::invalid_argument);
  EXPECT_THROW(detail::PlainPatternPenalties(cells, short_layer, 1, kLevelM),
               std::invalid_argument);
}

// Every build of the fast scorer (penalty_variants.h), run whether or not this processor is the
// one the loader would pick it for; skipped only where the processor lacks its instructions.
struct Variant {
  const char* name;
  bool (*runs_here)();
  Penalty (*score_modules)(std::span<const std::uint8_t>, int);
  std::array<int, 8> (*pattern_penalties)(std::span<const std::uint8_t>,
                                          std::span<const std::uint8_t>, int, int);
};

bool Always() {
  return true;
}

const Variant kVariants[] = {
    {"plain_extensions", Always, detail::penalty_plain_extensions::ScoreModules,
     detail::penalty_plain_extensions::PatternPenalties},
#if defined(PELORIM_PENALTY_CLONE_VARIANTS)
    {"x86_64_v3", [] { return __builtin_cpu_supports("x86-64-v3") != 0; },
     detail::penalty_x86_64_v3::ScoreModules, detail::penalty_x86_64_v3::PatternPenalties},
    {"popcnt", [] { return __builtin_cpu_supports("popcnt") != 0; },
     detail::penalty_popcnt::ScoreModules, detail::penalty_popcnt::PatternPenalties},
    {"baseline", Always, detail::penalty_baseline::ScoreModules,
     detail::penalty_baseline::PatternPenalties},
#endif
};

class PenaltyVariants : public ::testing::TestWithParam<Variant> {
 protected:
  void SetUp() override {
    if (!GetParam().runs_here()) GTEST_SKIP() << "this processor lacks " << GetParam().name;
  }
};

TEST_P(PenaltyVariants, RandomGridsOfEverySideAsThePlainScorer) {
  std::mt19937 random(20270101);
  for (int side = 1; side <= detail::kMaxPenaltySide; ++side) {
    for (int kind = 0; kind < kGridKinds; ++kind) {
      SCOPED_TRACE(::testing::Message() << "side " << side << " kind " << kind);
      const std::vector<std::uint8_t> modules = RandomGrid(side, kind, random);
      EXPECT_EQ(GetParam().score_modules(modules, side), PlainPenalty(modules, side));
    }
  }
}

// The function patterns of every version with random layers (random bits in the function cells
// too, which both must ignore), at every level in turn.
TEST_P(PenaltyVariants, EveryVersionAndPatternAsThePlainEvaluation) {
  std::mt19937 random(20270102);
  for (int version = detail::kMinVersion; version <= detail::kMaxVersion; ++version) {
    const int n = detail::SymbolSize(version);
    const int stride = detail::MatrixStride(version);
    std::vector<std::uint8_t> matrix(static_cast<std::size_t>(stride) * stride, 0);
    detail::DrawFunctionPatterns(matrix, version);
    for (int kind = 0; kind < kGridKinds; ++kind) {
      const int level = kLevelL + (version + kind) % 4;
      SCOPED_TRACE(::testing::Message()
                   << "version " << version << " kind " << kind << " level " << level);
      const std::vector<std::uint8_t> layer = RandomGrid(n, kind, random);
      EXPECT_EQ(GetParam().pattern_penalties(matrix, layer, version, level),
                detail::PlainPatternPenalties(matrix, layer, version, level));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, PenaltyVariants, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<Variant>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace pelorim
