// SPDX-License-Identifier: MIT
#include "encoder/function_patterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "encoder/codeword_layout.h"
#include "encoder/masks.h"
#include "encoder/qr_code.h"
#include "encoder/tables.h"

namespace pelorim::detail {
namespace {

// These tests draw the function patterns of a version into a zeroed square matrix and read the
// cells back by column x and row y. The matrix is stride cells wide but only the first n columns
// and rows belong to the symbol, so an index is y * stride + x: at version 1, with stride 24, cell
// (3, 2) is index 51. At checks no bounds, and an x between n and stride reads padding instead of
// failing.
struct Drawn {
  int n = 0;
  int stride = 0;
  std::vector<std::uint8_t> cells;
  std::uint8_t At(int x, int y) const { return cells[static_cast<std::size_t>(y) * stride + x]; }
};

// The cells start at 0, so whatever still reads 0 afterwards was left free by the drawing.
Drawn Draw(int version) {
  Drawn d;
  d.n = SymbolSize(version);
  d.stride = MatrixStride(version);
  d.cells.assign(static_cast<std::size_t>(d.stride) * d.stride, 0);
  DrawFunctionPatterns(d.cells, version);
  return d;
}

// Stays inside the n x n symbol. The padding is zero too, and at version 1 it would add 24 * 24 -
// 21 * 21 = 135 false free modules.
int CountValue(const Drawn& d, std::uint8_t value) {
  int count = 0;
  for (int y = 0; y < d.n; ++y) {
    for (int x = 0; x < d.n; ++x)
      count += d.At(x, y) == value ? 1 : 0;
  }
  return count;
}

// The 5 x 5 alignment pattern centred at (cx, cy): dark border, light ring, dark centre.
void ExpectAlignmentAt(const Drawn& d, int cx, int cy) {
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      // The larger of the two distances numbers the square rings from the centre: offset (-2, 1)
      // is ring 2, dark, and (1, 0) is ring 1, light.
      const int ring = std::max(std::abs(dx), std::abs(dy));
      const std::uint8_t expected = ring == 1 ? kLightFunction : kDarkFunction;
      EXPECT_EQ(d.At(cx + dx, cy + dy), expected)
          << "alignment (" << cx << ", " << cy << ") offset (" << dx << ", " << dy << ")";
    }
  }
}

// tests/data/function_patterns.txt: for each version, its rows as zxing-cpp's writer draws them
// ('#' '.' function, 'f' format, 'V' 'v' version information, '-' data; the file's header and
// tests/encoder/write_function_patterns.cpp say how it was made), keyed by version.
std::map<int, std::vector<std::string>> ReadLayouts() {
  std::ifstream file(PELORIM_TEST_DATA_DIR "/function_patterns.txt");
  std::map<int, std::vector<std::string>> layouts;
  std::vector<std::string>* rows = nullptr;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == ';') continue;
    if (line.rfind("version ", 0) == 0) {
      rows = &layouts[std::stoi(line.substr(8))];
    } else if (rows != nullptr) {
      rows->push_back(line);
    }
  }
  return layouts;
}

// Data modules the writer leaves dark in every symbol although they carry data: the first bit of
// the mode indicator (0 in byte mode) and the remainder bits (always 0), where the row and column
// are both multiples of 6 and so every mask pattern inverts the bit. The layout cannot tell them
// from dark function modules; the test knows them by their place in the walk.
std::vector<ModulePosition> AlwaysDarkDataModules(int version) {
  const std::vector<ModulePosition> order = DataModuleOrder(version);
  std::vector<ModulePosition> zero_bits{order.front()};
  zero_bits.insert(zero_bits.end(), order.end() - RemainderModuleCount(version), order.end());
  std::vector<ModulePosition> always_dark;
  for (const ModulePosition at : zero_bits) {
    bool every_mask_inverts = true;
    for (int pattern = 0; pattern < 8; ++pattern)
      every_mask_inverts = every_mask_inverts && MaskCondition(pattern, at.y, at.x);
    if (every_mask_inverts) always_dark.push_back(at);
  }
  return always_dark;
}

// Every module of every version as the outside layout has it: data modules free, dark function
// modules dark, light function modules and the format and version areas light or reserved.
TEST(FunctionPatterns, EveryVersionMatchesTheOutsideLayout) {
  const std::map<int, std::vector<std::string>> layouts = ReadLayouts();
  ASSERT_EQ(layouts.size(), 40u) << "cannot read " PELORIM_TEST_DATA_DIR "/function_patterns.txt";
  for (const auto& [version, rows] : layouts) {
    SCOPED_TRACE(::testing::Message() << "version " << version);
    const Drawn d = Draw(version);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(d.n));
    std::vector<std::string> layout = rows;
    for (const ModulePosition at : AlwaysDarkDataModules(version)) {
      ASSERT_EQ(layout[at.y][at.x], '#') << "module (" << at.x << ", " << at.y << ")";
      layout[at.y][at.x] = '-';
    }
    int wrong = 0;
    for (int y = 0; y < d.n; ++y) {
      ASSERT_EQ(layout[y].size(), static_cast<std::size_t>(d.n)) << "row " << y;
      for (int x = 0; x < d.n; ++x) {
        const char golden = layout[y][x];
        const std::uint8_t expected = golden == '-'   ? kFreeModule
                                      : golden == '#' ? kDarkFunction
                                                      : kLightFunction;
        if (d.At(x, y) != expected && ++wrong <= 3) {
          ADD_FAILURE() << "module (" << x << ", " << y << ") is " << int{d.At(x, y)}
                        << ", the layout has '" << golden << "'";
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// The version information our finished symbols carry (versions 7 to 40) is the outside layout's.
TEST(FunctionPatterns, VersionInformationMatchesTheOutsideLayout) {
  const std::map<int, std::vector<std::string>> layouts = ReadLayouts();
  ASSERT_EQ(layouts.size(), 40u);
  QRCode encoder;
  const std::vector<std::uint8_t> data{'v'};
  for (int version = 7; version <= 40; ++version) {
    SCOPED_TRACE(::testing::Message() << "version " << version);
    const EncodeResult result = encoder.EncodeSymbol(data, version, 1, 0, KanjiMode::kOff);
    const Symbol& symbol = std::get<Symbol>(result);
    const std::vector<std::string>& rows = layouts.at(version);
    int modules = 0;
    for (int y = 0; y < symbol.size(); ++y) {
      for (int x = 0; x < symbol.size(); ++x) {
        const char golden = rows[y][x];
        if (golden != 'V' && golden != 'v') continue;
        ++modules;
        EXPECT_EQ(symbol.IsDark(x, y), golden == 'V') << "module (" << x << ", " << y << ")";
      }
    }
    EXPECT_EQ(modules, 36);
  }
}

// The three counts add up to 21 * 21 = 441, so no cell holds any other value. The 106 dark ones
// are 3 * 33 in the finders, 6 in the timing patterns and the single dark module.
TEST(FunctionPatterns, Version1Counts) {
  const Drawn d = Draw(1);
  EXPECT_EQ(CountValue(d, 1), 106);
  EXPECT_EQ(CountValue(d, 2), 127);
  EXPECT_EQ(CountValue(d, 0), 208);
}

TEST(FunctionPatterns, FreeModulesEqualRawModuleCountForEveryVersion) {
  for (int v = 1; v <= 40; ++v) {
    SCOPED_TRACE(v);
    const Drawn d = Draw(v);
    EXPECT_EQ(CountValue(d, 0), RawModuleCount(v));
  }
  // A fixed number, so that the drawing and RawModuleCount cannot pass by sharing the same error.
  EXPECT_EQ(CountValue(Draw(40), 0), 29648);
}

TEST(FunctionPatterns, NothingOutsideTheSymbolIsWritten) {
  for (int v : {1, 2, 7, 40}) {
    SCOPED_TRACE(v);
    const int n = SymbolSize(v);
    const int stride = MatrixStride(v);
    // 0x55 marks the padding; it differs from the cell values 0, 1 and 2, so a stray write of any
    // of them shows.
    std::vector<std::uint8_t> cells(static_cast<std::size_t>(stride) * stride, 0x55);
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x)
        cells[static_cast<std::size_t>(y) * stride + x] = 0;
    }
    DrawFunctionPatterns(cells, v);
    for (int y = 0; y < stride; ++y) {
      for (int x = 0; x < stride; ++x) {
        if (x < n && y < n) continue;
        ASSERT_EQ(cells[static_cast<std::size_t>(y) * stride + x], 0x55) << x << ", " << y;
      }
    }
  }
}

TEST(FunctionPatterns, FindersAndSeparators) {
  for (int v : {1, 7, 40}) {
    SCOPED_TRACE(v);
    const Drawn d = Draw(v);
    const int n = d.n;
    // The finder is 7 x 7: dark outer ring, light ring, 3 x 3 dark core (ISO/IEC 18004, 6.3.3).
    auto finder_value = [](int c, int r) {
      // Rings 0 and 1 form the dark core, ring 2 is light and ring 3 is the dark border.
      const int ring = std::max(std::abs(c - 3), std::abs(r - 3));
      return ring == 2 ? kLightFunction : kDarkFunction;
    };
    for (int r = 0; r < 7; ++r) {
      for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(d.At(c, r), finder_value(c, r));
        EXPECT_EQ(d.At(n - 7 + c, r), finder_value(c, r));
        EXPECT_EQ(d.At(c, n - 7 + r), finder_value(c, r));
      }
    }
    // Separators: one light module wide on the inner sides.
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(d.At(7, i), kLightFunction);
      EXPECT_EQ(d.At(i, 7), kLightFunction);
      EXPECT_EQ(d.At(n - 8, i), kLightFunction);
      EXPECT_EQ(d.At(n - 1 - i, 7), kLightFunction);
      EXPECT_EQ(d.At(i, n - 8), kLightFunction);
      EXPECT_EQ(d.At(7, n - 1 - i), kLightFunction);
    }
  }
}

TEST(FunctionPatterns, TimingDarkModuleAndFormatReservations) {
  for (int v : {1, 6, 7, 21, 40}) {
    SCOPED_TRACE(v);
    const Drawn d = Draw(v);
    const int n = d.n;
    // The range runs between the separators, 8 to 12 at version 1. It needs no exception for
    // alignment patterns centred on row or column 6: their middle line alternates in step with the
    // timing pattern, as at 20 to 24 around centre 22.
    for (int j = 8; j <= n - 9; ++j) {
      const std::uint8_t expected = j % 2 == 0 ? kDarkFunction : kLightFunction;
      if (d.At(j, 6) != expected) ADD_FAILURE() << "row 6 at " << j;
      if (d.At(6, j) != expected) ADD_FAILURE() << "column 6 at " << j;
    }
    // The one dark module beside the lower left finder. The last loop of this test stops at n - 7,
    // just short of it.
    EXPECT_EQ(d.At(8, n - 8), kDarkFunction);
    EXPECT_EQ(d.At(8, 8), kLightFunction);
    EXPECT_EQ(d.At(7, 8), kLightFunction);
    EXPECT_EQ(d.At(8, 7), kLightFunction);
    // Here the timing patterns cross the format strips, and 8 is even, hence dark. The loop to 5
    // below leaves these two cells out.
    EXPECT_EQ(d.At(6, 8), kDarkFunction);
    EXPECT_EQ(d.At(8, 6), kDarkFunction);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(d.At(8, i), kLightFunction);
      EXPECT_EQ(d.At(i, 8), kLightFunction);
    }
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(d.At(n - 1 - i, 8), kLightFunction);
    for (int i = 0; i < 7; ++i)
      EXPECT_EQ(d.At(8, n - 1 - i), kLightFunction);
  }
}

TEST(FunctionPatterns, Version2Alignment) {
  const Drawn d = Draw(2);
  ExpectAlignmentAt(d, 18, 18);
  // 625 cells less 192 for finders with separators, 18 for timing, 31 for format and dark module,
  // and 25 for the alignment pattern.
  EXPECT_EQ(CountValue(d, 0), 359);
}

TEST(FunctionPatterns, Version7AlignmentsAndVersionReservations) {
  const Drawn d = Draw(7);
  const int n = d.n;
  ASSERT_EQ(n, 45);
  const std::array<std::array<int, 2>, 6> centres{
      {{22, 22}, {38, 22}, {22, 38}, {38, 38}, {22, 6}, {6, 22}}};
  for (const auto& c : centres)
    ExpectAlignmentAt(d, c[0], c[1]);
  // Version reservations: x 0 ... 5, y 34 ... 36 and the transposed block.
  for (int y = 34; y <= 36; ++y) {
    for (int x = 0; x <= 5; ++x) {
      EXPECT_EQ(d.At(x, y), kLightFunction) << x << ", " << y;
      EXPECT_EQ(d.At(y, x), kLightFunction) << y << ", " << x;
    }
    // The seventh column / row is timing pattern.
    EXPECT_EQ(d.At(6, y), y % 2 == 0 ? kDarkFunction : kLightFunction);
    EXPECT_EQ(d.At(y, 6), y % 2 == 0 ? kDarkFunction : kLightFunction);
  }
  // Just outside the reserved blocks the modules are free.
  EXPECT_EQ(d.At(0, 33), kFreeModule);
  EXPECT_EQ(d.At(33, 0), kFreeModule);
  // The two alignment patterns on the timing lines share 5 cells each with them, so the six add
  // 140 cells, not 150.
  EXPECT_EQ(CountValue(d, 0), 1568);
}

TEST(FunctionPatterns, AlignmentsOfVersions32And40) {
  // ISO/IEC 18004, Table E.1.
  struct Case {
    int version;
    std::vector<int> centres;
  };
  const Case cases[] = {{32, {6, 34, 60, 86, 112, 138}}, {40, {6, 30, 58, 86, 114, 142, 170}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const Drawn d = Draw(c.version);
    const int last = c.centres.back();
    for (int cy : c.centres) {
      for (int cx : c.centres) {
        // Three corners of the grid of centres fall on finders and carry no alignment pattern; the
        // fourth, (last, last), does. That leaves 33 patterns at version 32 and 46 at version 40.
        const bool meets_finder =
            (cx == 6 && cy == 6) || (cx == 6 && cy == last) || (cx == last && cy == 6);
        if (!meets_finder) ExpectAlignmentAt(d, cx, cy);
      }
    }
  }
}

TEST(FunctionPatterns, Version6HasNoVersionReservation) {
  const Drawn d = Draw(6);
  const int n = d.n;
  // The same place, counted from the far edge, as the blocks reserved at version 7, where n - 11
  // is 34.
  for (int y = n - 11; y <= n - 9; ++y) {
    for (int x = 0; x <= 5; ++x) {
      EXPECT_EQ(d.At(x, y), kFreeModule);
      EXPECT_EQ(d.At(y, x), kFreeModule);
    }
  }
}

TEST(FunctionPatterns, InvalidVersionsWriteNothing) {
  for (int v : {0, 41, -1, -2, -3, -4}) {
    SCOPED_TRACE(v);
    // 180 is the stride of version 40, 177 + 3. An exception would fail the test as well: these
    // versions must return quietly.
    std::vector<std::uint8_t> cells(180 * 180, 0);
    DrawFunctionPatterns(cells, v);
    EXPECT_EQ(std::count(cells.begin(), cells.end(), 0), 180 * 180);
  }
}

TEST(FunctionPatterns, TooSmallMatrixThrows) {
  // Version 1 needs 24 * 24 = 576 cells and gets 441. Unlike an invalid version, this is reported
  // by throwing.
  std::vector<std::uint8_t> cells(21 * 21, 0);  // n x n, not (n+3) x (n+3)
  EXPECT_THROW(DrawFunctionPatterns(cells, 1), std::invalid_argument);
}

}  // namespace
}  // namespace pelorim::detail
