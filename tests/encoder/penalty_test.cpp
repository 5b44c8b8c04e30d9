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
#include "encoder/masks.h"
#include "encoder/qr_code.h"
#include "encoder/tables.h"
#include "render/symbol_picture.h"
#include "support/decode.h"
#include "support/format_bits.h"
#include "support/penalty_reference.h"

namespace pelorim {
namespace {

using detail::Penalty;
using testing::ReferencePenalty;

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
    EXPECT_EQ(ReferencePenalty(modules, c.side), c.expected);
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
    EXPECT_EQ(ReferencePenalty(modules, side).finders, c.finders);
    EXPECT_EQ(detail::ScoreModules(modules, side), ReferencePenalty(modules, side));
  }
}

TEST(Penalty, RandomGridsOfEverySide) {
  std::mt19937 random(20261218);
  for (int side = 1; side <= detail::kMaxPenaltySide; ++side) {
    // Dense, sparse and balanced grids, and grids of long runs, so that every rule fires.
    for (int kind = 0; kind < 4; ++kind) {
      SCOPED_TRACE(::testing::Message() << "side " << side << " kind " << kind);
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
      EXPECT_EQ(detail::ScoreModules(modules, side), ReferencePenalty(modules, side));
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
      const Penalty reference = ReferencePenalty(Modules(symbol), symbol.size());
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
// in the layer's function cells, which the evaluation must ignore. Versions 1 and 2 and the
// sizes on either side of them take different paths through the scorer.
TEST(Penalty, EveryPatternScoredAsTheReferenceScoresItsSymbol) {
  QRCode qr;
  std::mt19937 random(20261219);
  for (int version : {1, 2, 3, 4, 6, 7, 8, 10, 11, 12, 25, 40}) {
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
      for (int pattern = 0; pattern < 8; ++pattern) {
        const Symbol& symbol = symbols[static_cast<std::size_t>(pattern)];
        EXPECT_EQ(scored[static_cast<std::size_t>(pattern)],
                  ReferencePenalty(Modules(symbol), symbol.size()).Total())
            << "pattern " << pattern;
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
        const int total = ReferencePenalty(Modules(symbol), symbol.size()).Total();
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
      const testing::Decoded decoded = testing::DecodeQr(*picture);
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
}

}  // namespace
}  // namespace pelorim
