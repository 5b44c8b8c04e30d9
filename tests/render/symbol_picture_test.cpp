// SPDX-License-Identifier: MIT
#include "render/symbol_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <variant>
#include <vector>

#include "support/decode.h"

namespace pelorim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The braces pick the vector's range constructor, since iterators cannot be elements of a byte
// list, so the text is copied character by character.
Bytes AsBytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// The symbol of text at the smallest version, level H, mask 0, as the window makes it.
Symbol SymbolOf(std::string_view text) {
  QRCode encoder;
  EncodeResult result = encoder.EncodeSymbol(AsBytes(text), 0, kLevelH, 0, KanjiMode::kOff);
  // If the encoder returned anything but a symbol, std::get throws and the calling test fails here
  // rather than going on with no symbol.
  return std::get<Symbol>(std::move(result));
}

TEST(DrawSymbol, PutsEachModuleOnScaleSquaredPixelsInsideTheMargin) {
  const Symbol symbol = SymbolOf("DRAW");
  const Colour background{250, 240, 200};
  const Colour foreground{40, 20, 10};
  struct Case {
    int margin;
    int scale;
  };
  for (const Case c : {Case{0, 1}, Case{2, 1}, Case{4, 3}, Case{1, 8}}) {
    SCOPED_TRACE(::testing::Message() << "margin " << c.margin << " scale " << c.scale);
    const Picture picture = DrawSymbol(symbol, c.margin, c.scale, background, foreground);
    // The margin is counted in modules and is scaled too: 21 modules with margin 4 at scale 3 give
    // (21 + 8) * 3 = 87 pixels.
    const int side = (symbol.size() + 2 * c.margin) * c.scale;
    ASSERT_EQ(picture.width, side);
    ASSERT_EQ(picture.height, side);
    EXPECT_EQ(picture.background, background);
    EXPECT_EQ(picture.foreground, foreground);
    int wrong = 0;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        // The division has to come before the margin is taken off. With margin 4 and scale 3,
        // pixel 11 gives 3 - 4 = -1, outside the symbol; (11 - 12) / 3 would truncate to 0 and
        // count it as the first module.
        const int mx = x / c.scale - c.margin;
        const int my = y / c.scale - c.margin;
        const bool inside = mx >= 0 && my >= 0 && mx < symbol.size() && my < symbol.size();
        // Testing inside first keeps the symbol from being asked for modules beyond its edge;
        // margin pixels must be light.
        if (picture.IsDark(x, y) != (inside && symbol.IsDark(mx, my))) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
    // Without a margin there is no quiet zone for a reader to find the symbol by, so that case is
    // checked by its pixels alone.
    if (c.margin >= 1) {
      const test_support::Decoded decoded = test_support::DecodeQr(picture);
      ASSERT_TRUE(decoded.ok) << decoded.error;
      EXPECT_EQ(decoded.bytes, AsBytes("DRAW"));
    }
  }
  // Margin 2 at one pixel per module is the encoder's own symbol picture.
  EXPECT_EQ(DrawSymbol(symbol, 2, 1, background, foreground),
            SymbolPicture(symbol, background, foreground));
}

TEST(DrawSymbol, RejectsSizesOutOfRange) {
  const Symbol symbol = SymbolOf("a");
  EXPECT_THROW(DrawSymbol(symbol, -1, 1), std::invalid_argument);
  EXPECT_THROW(DrawSymbol(symbol, 2, 0), std::invalid_argument);
  EXPECT_THROW(DrawSymbol(symbol, 1001, 1), std::invalid_argument);
  // The margins alone would take 2 * 1000 * 1000 = 2,000,000 pixels a side, so the call must throw
  // rather than try to build the picture.
  EXPECT_THROW(DrawSymbol(symbol, 1000, 1000), std::invalid_argument);
}

}  // namespace
}  // namespace pelorim
