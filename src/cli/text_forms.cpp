// SPDX-License-Identifier: MIT
#include "cli/text_forms.h"

#include <string_view>

#include "encoder/penalty.h"
#include "generation/generation.h"

namespace pelorim::cli {

// Writes a symbol as text, either as one JSON object or as a grid built row by row from the top.
// The forms with a margin loop over the whole picture and ask DarkWithMargin about each position,
// so none of them treats the border apart. The two block forms share Blocks and differ only in
// which modules they ask it to draw. InfoWithSequence extends an object that InfoJson has
// finished, so it has to run after it.
std::string InfoJson(const Symbol& symbol, bool with_penalty, int eci) {
  const bool qr = symbol.kind() == SymbolKind::kQr;
  // QR versions are numbers; the other kinds' are names ("M2", "R7x43"). M1 has no level.
  std::string json =
      "{\"version\":" +
      (qr ? std::to_string(symbol.version())
          : '"' + VersionName(symbol.kind(), symbol.version()) + '"') +
      ",\"level\":" +
      (symbol.level() == kNoLevel ? std::string("null")
                                  : std::string{'"', LevelLetter(symbol.level()), '"'}) +
      // rMQR has one mask and no mask number.
      ",\"mask\":" +
      (symbol.kind() == SymbolKind::kRmqr ? std::string("null") : std::to_string(symbol.mask()));
  // For the other kinds with_penalty has no effect.
  if (with_penalty && qr) json += ",\"penalty\":" + std::to_string(SymbolPenalty(symbol));
  json += ",\"size\":" + std::to_string(symbol.size());
  if (!qr) {
    json += ",\"symbol\":\"" + std::string(SymbolKindName(symbol.kind())) +
            "\",\"width\":" + std::to_string(symbol.width()) +
            ",\"height\":" + std::to_string(symbol.height());
  }
  json += ",\"segments\":[";
  if (eci != kNoEci) json += "{\"mode\":\"eci\",\"value\":" + std::to_string(eci) + '}';
  for (std::size_t i = 0; i < symbol.segments().size(); ++i) {
    // With an eci entry already written, even the first segment needs a comma before it.
    if (i > 0 || eci != kNoEci) json += ',';
    json += "{\"mode\":\"" + std::string(SegmentModeName(symbol.segments()[i].mode)) +
            "\",\"count\":" + std::to_string(symbol.segments()[i].char_count) + '}';
  }
  json += "],\"data_bits\":" + std::to_string(symbol.data_bits()) +
          ",\"capacity_bits\":" + std::to_string(symbol.capacity_bits()) + '}';
  return json;
}

// The info must end in its closing brace, which is removed unchecked. The two braces at the end
// close the new object and the outer one, so the result can be extended again. An index of 0 is
// written as 1.
std::string InfoWithSequence(std::string info, const StructuredAppendHeader& header) {
  info.pop_back();  // the closing brace
  return info + ",\"structured_append\":{\"index\":" + std::to_string(header.index + 1) +
         ",\"count\":" + std::to_string(header.count) +
         ",\"parity\":" + std::to_string(header.parity) + "}}";
}

std::string TextModules(const Symbol& symbol) {
  std::string text;
  // The extra column is the line break: 21 by 21 modules take 21 * 22 = 462 characters.
  text.reserve(static_cast<std::size_t>(symbol.height()) * (symbol.width() + 1));
  for (int y = 0; y < symbol.height(); ++y) {
    for (int x = 0; x < symbol.width(); ++x)
      text += symbol.IsDark(x, y) ? '1' : '0';
    text += '\n';
  }
  return text;
}

namespace {

// Whether module (x, y) of the picture with margin is dark; the margin is light.
bool DarkWithMargin(const Symbol& symbol, int margin, int x, int y) {
  // With a margin of 4, picture column 3 gives -1 and is light, and column 4 gives the symbol's
  // column 0. The range tests come before IsDark, so it is asked only about modules inside the
  // symbol.
  const int module_x = x - margin;
  const int module_y = y - margin;
  return module_x >= 0 && module_y >= 0 && module_x < symbol.width() &&
         module_y < symbol.height() && symbol.IsDark(module_x, module_y);
}

// Two module rows per line; drawn(x, y) says which modules get ink, and below the last row none
// does (the terminal's own background).
template <typename Drawn>
std::string Blocks(int width, int height, Drawn drawn) {
  // U+2588 FULL BLOCK, U+2580 UPPER HALF BLOCK, U+2584 LOWER HALF BLOCK in UTF-8.
  constexpr std::string_view kFull = "\xE2\x96\x88";
  constexpr std::string_view kUpper = "\xE2\x96\x80";
  constexpr std::string_view kLower = "\xE2\x96\x84";
  std::string text;
  // An odd height leaves a last line with only its upper half: 21 modules with a margin of 4 make
  // 29 rows and 15 lines.
  for (int y = 0; y < height; y += 2) {
    for (int x = 0; x < width; ++x) {
      const bool top = drawn(x, y);
      // The height test is needed for BlockCharacters, whose test counts everything outside the
      // symbol as light and would draw a row below the picture.
      const bool bottom = y + 1 < height && drawn(x, y + 1);
      text += top && bottom ? kFull : top ? kUpper : bottom ? kLower : std::string_view(" ");
    }
    text += '\n';
  }
  return text;
}

}  // namespace

// The test is inverted, so the margin is drawn as well and forms a bright frame around the symbol.
std::string BlockCharacters(const Symbol& symbol, int margin) {
  return Blocks(symbol.width() + 2 * margin, symbol.height() + 2 * margin,
                [&](int x, int y) { return !DarkWithMargin(symbol, margin, x, y); });
}

// The margin comes out as spaces here, so its colour is the terminal's own background.
std::string DarkBlockCharacters(const Symbol& symbol, int margin) {
  return Blocks(symbol.width() + 2 * margin, symbol.height() + 2 * margin,
                [&](int x, int y) { return DarkWithMargin(symbol, margin, x, y); });
}

std::string AsciiModules(const Symbol& symbol, int margin) {
  const int width = symbol.width() + 2 * margin;
  const int height = symbol.height() + 2 * margin;
  std::string text;
  // Two characters a module and a line break: 29 by 29 modules take 29 * 59 = 1711 characters.
  text.reserve(static_cast<std::size_t>(height) * (2 * width + 1));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      text += DarkWithMargin(symbol, margin, x, y) ? "##" : "  ";
    text += '\n';
  }
  return text;
}

std::string AnsiModules(const Symbol& symbol, int margin) {
  constexpr std::string_view kLight = "\x1B[47m";
  constexpr std::string_view kDark = "\x1B[40m";
  constexpr std::string_view kReset = "\x1B[0m";
  const int width = symbol.width() + 2 * margin;
  const int height = symbol.height() + 2 * margin;
  std::string text;
  for (int y = 0; y < height; ++y) {
    bool was_dark = false;
    for (int x = 0; x < width; ++x) {
      // A colour escape only where the colour changes.
      const bool dark = DarkWithMargin(symbol, margin, x, y);
      // The first module of a row needs its escape even when it is light like the starting
      // was_dark, because the reset at the end of the row before cleared the colour.
      if (x == 0 || dark != was_dark) text += dark ? kDark : kLight;
      text += "  ";
      was_dark = dark;
    }
    // The reset comes before the line break so that the background colour does not run on past the
    // picture's edge.
    text += kReset;
    text += '\n';
  }
  return text;
}

}  // namespace pelorim::cli
