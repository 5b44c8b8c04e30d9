// SPDX-License-Identifier: MIT
#include "encoder/placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "encoder/codeword_layout.h"
#include "encoder/function_patterns.h"
#include "encoder/masks.h"
#include "encoder/tables.h"
#include "support/reference_symbol.h"

namespace pelorim::detail {
namespace {

struct Grid {
  int version = 0;
  int n = 0;
  int stride = 0;
  std::vector<std::uint8_t> matrix;
  std::vector<std::uint8_t> layer;

  explicit Grid(int v)
      : version(v),
        n(SymbolSize(v)),
        stride(MatrixStride(v)),
        matrix(static_cast<std::size_t>(stride) * stride, 0),
        layer(static_cast<std::size_t>(n) * n, 0) {
    DrawFunctionPatterns(matrix, v);
  }
  std::uint8_t Module(int x, int y) const {
    return matrix[static_cast<std::size_t>(y) * stride + x];
  }
  std::uint8_t Layer(int x, int y) const { return layer[static_cast<std::size_t>(y) * n + x]; }
};

std::vector<std::uint8_t> StreamWithOneBit(int index) {
  std::vector<std::uint8_t> stream(32768, 0);
  stream[index] = 1;
  return stream;
}

TEST(Placement, WorkedBitsOfVersion1) {
  // ISO/IEC 18004, Figure 13: the first codeword fills the bottom-right 2 x 4 block upward,
  // right column first; codeword 1 continues up the rightmost column pair (rows 16 to 13). Rows
  // 9 ... 20 of the first pair hold codewords 0 to 2; codeword 3 starts the second pair (17, 18)
  // downward at row 9, the first free row below the upper-right finder.
  struct Case {
    int bit;
    int x;
    int y;
  };
  const std::array<Case, 12> cases{{{0, 20, 20},
                                    {1, 19, 20},
                                    {2, 20, 19},
                                    {3, 19, 19},
                                    {4, 20, 18},
                                    {5, 19, 18},
                                    {6, 20, 17},
                                    {7, 19, 17},
                                    {8, 20, 16},
                                    {15, 19, 13},
                                    {24, 18, 9},
                                    {26, 18, 10}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "bit " << c.bit);
    Grid g(1);
    PlaceCodewords(g.matrix, g.layer, StreamWithOneBit(c.bit), 1);
    int ones = 0;
    for (int y = 0; y < g.n; ++y) {
      for (int x = 0; x < g.n; ++x)
        ones += g.Layer(x, y);
    }
    EXPECT_EQ(ones, 1);
    EXPECT_EQ(g.Layer(c.x, c.y), 1);
  }
}

// The fast walk puts stream entry k on module DataModuleOrder(version)[k], for every entry of every
// version: entry k is labelled k + 1 in binary, one placement per label bit, and each cell's label
// read back from the layers. A cell that takes no entry (function module, remainder module) reads
// 0.
TEST(Placement, FastWalkFollowsDataModuleOrder) {
  for (int v = 1; v <= 40; ++v) {
    SCOPED_TRACE(::testing::Message() << "version " << v);
    const int entries = 8 * CodewordCount(v);
    Grid g(v);
    std::vector<int> label(static_cast<std::size_t>(g.n) * g.n, 0);
    std::vector<std::uint8_t> stream(static_cast<std::size_t>(entries));
    for (int bit = 0; (entries >> bit) != 0; ++bit) {
      for (int k = 0; k < entries; ++k)
        stream[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(((k + 1) >> bit) & 1);
      PlaceCodewords(g.matrix, g.layer, stream, v);
      for (std::size_t cell = 0; cell < label.size(); ++cell)
        label[cell] |= g.layer[cell] << bit;
    }
    std::vector<int> expected(label.size(), 0);
    const std::vector<ModulePosition> order = DataModuleOrder(v);
    ASSERT_EQ(order.size(), static_cast<std::size_t>(entries + RemainderModuleCount(v)));
    for (int k = 0; k < entries; ++k) {
      const ModulePosition at = order[static_cast<std::size_t>(k)];
      expected[static_cast<std::size_t>(at.y) * g.n + at.x] = k + 1;
    }
    int wrong = 0;
    for (std::size_t cell = 0; cell < label.size(); ++cell) {
      if (label[cell] != expected[cell] && ++wrong <= 3) {
        ADD_FAILURE() << "cell (" << cell % g.n << ", " << cell / g.n << ") holds entry "
                      << label[cell] - 1 << ", expected " << expected[cell] - 1;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Placement, every mask and assembly against their plain cell-by-cell forms, for every version:
// random codeword bits, then each stage compared cell for cell, so that a fault names its stage.
TEST(Placement, EveryVersionAndMaskEqualsThePlainStages) {
  std::mt19937 random(7);
  for (int v = 1; v <= 40; ++v) {
    SCOPED_TRACE(::testing::Message() << "version " << v);
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(CodewordCount(v)) * 8);
    for (auto& bit : bits)
      bit = static_cast<std::uint8_t>(random() & 1);
    Grid g(v);
    // Placement must not depend on what the layer held before.
    std::fill(g.layer.begin(), g.layer.end(), std::uint8_t{0x5A});
    PlaceCodewords(g.matrix, g.layer, bits, v);
    const std::vector<std::uint8_t> plain_layer = test_support::PlaceCodewordsPlainly(v, bits);
    ASSERT_EQ(g.layer, plain_layer) << "PlaceCodewords";

    const std::vector<std::uint8_t> functions = test_support::FunctionModules(v);
    for (int pattern = 0; pattern < 8; ++pattern) {
      SCOPED_TRACE(::testing::Message() << "pattern " << pattern);
      std::vector<std::uint8_t> layer = g.layer;
      ApplyMask(layer, g.n, pattern);
      std::vector<std::uint8_t> plain = plain_layer;
      test_support::ApplyMaskPlainly(plain, g.n, pattern);
      ASSERT_EQ(layer, plain) << "ApplyMask";

      std::vector<std::uint8_t> matrix = g.matrix;
      AssembleMatrix(matrix, layer, v);
      const std::vector<std::uint8_t> modules = test_support::AssemblePlainly(v, functions, plain);
      int wrong = 0;
      for (int y = 0; y < g.stride; ++y) {
        for (int x = 0; x < g.stride; ++x) {
          const std::size_t at = static_cast<std::size_t>(y) * g.stride + x;
          const bool inside = x < g.n && y < g.n;
          const std::uint8_t expected =
              inside ? modules[static_cast<std::size_t>(y) * g.n + x] : g.matrix[at];
          if (matrix[at] != expected) ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0) << "AssembleMatrix";
    }
  }
}

TEST(Placement, EveryBitLandsOnAFreeModuleAndRemaindersStayZero) {
  for (int v = 1; v <= 40; ++v) {
    SCOPED_TRACE(v);
    Grid g(v);
    const std::vector<std::uint8_t> ones(32768, 1);
    PlaceCodewords(g.matrix, g.layer, ones, v);
    int placed = 0;
    int free_unplaced = 0;
    int on_function = 0;
    for (int y = 0; y < g.n; ++y) {
      for (int x = 0; x < g.n; ++x) {
        const bool free = g.Module(x, y) == 0;
        if (g.Layer(x, y) == 1) {
          ++placed;
          if (!free) ++on_function;
        } else if (free) {
          ++free_unplaced;
        }
      }
    }
    EXPECT_EQ(placed, 8 * CodewordCount(v));
    EXPECT_EQ(on_function, 0);
    EXPECT_EQ(free_unplaced, RemainderModuleCount(v));
  }
}

TEST(Placement, RemainderModulesAreTheLastFreeCellsOfTheWalk) {
  // The walk ends in the leftmost pair (0, 1), walked downward: the free cells not reached are
  // the lowest free cells of columns 0 and 1 above the lower-left finder and version block.
  for (int v : {2, 14, 21}) {
    SCOPED_TRACE(v);
    Grid g(v);
    const std::vector<std::uint8_t> ones(32768, 1);
    PlaceCodewords(g.matrix, g.layer, ones, v);
    for (int y = 0; y < g.n; ++y) {
      for (int x = 2; x < g.n; ++x) {
        if (g.Module(x, y) == 0) {
          ASSERT_EQ(g.Layer(x, y), 1) << x << ", " << y;
        }
      }
    }
  }
}

TEST(Placement, ShortStreamThrows) {
  Grid g(1);
  const std::vector<std::uint8_t> stream(8 * 26 - 1, 0);
  EXPECT_THROW(PlaceCodewords(g.matrix, g.layer, stream, 1), std::invalid_argument);
}

TEST(Assembly, MergesFunctionValuesAndData) {
  Grid g(7);
  // Fill the margin with a marker that assembly must not touch, and every layer cell with 1.
  for (int y = 0; y < g.stride; ++y) {
    for (int x = 0; x < g.stride; ++x) {
      if (x >= g.n || y >= g.n) g.matrix[static_cast<std::size_t>(y) * g.stride + x] = 7;
    }
  }
  const std::vector<std::uint8_t> before = g.matrix;
  std::fill(g.layer.begin(), g.layer.end(), 1);
  AssembleMatrix(g.matrix, g.layer, 7);
  for (int y = 0; y < g.stride; ++y) {
    for (int x = 0; x < g.stride; ++x) {
      const std::uint8_t was = before[static_cast<std::size_t>(y) * g.stride + x];
      const std::uint8_t now = g.Module(x, y);
      if (x >= g.n || y >= g.n) {
        ASSERT_EQ(now, 7) << x << ", " << y;
      } else if (was == 0) {
        ASSERT_EQ(now, 1) << x << ", " << y;  // data bit
      } else {
        ASSERT_EQ(now, was == 1 ? 1 : 0) << x << ", " << y;  // dark stays, light/reserved 0
      }
    }
  }
  // The always-dark module is dark; the reserved format and version modules are light.
  EXPECT_EQ(g.Module(8, g.n - 8), 1);
  EXPECT_EQ(g.Module(8, 8), 0);
  EXPECT_EQ(g.Module(0, g.n - 11), 0);
}

TEST(Assembly, ZeroLayerGivesLightData) {
  Grid g(1);
  AssembleMatrix(g.matrix, g.layer, 1);
  int dark = 0;
  for (int y = 0; y < g.n; ++y) {
    for (int x = 0; x < g.n; ++x)
      dark += g.Module(x, y);
  }
  EXPECT_EQ(dark, 106);  // the dark function modules of version 1
}

}  // namespace
}  // namespace pelorim::detail
