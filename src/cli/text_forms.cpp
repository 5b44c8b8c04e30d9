// SPDX-License-Identifier: MIT
#include "cli/text_forms.h"

#include <string_view>

#include "encoder/penalty.h"
#include "generation/generation.h"

namespace pelorim::cli {

namespace {

std::string_view ModeName(SegmentMode mode) {
  switch (mode) {
    case SegmentMode::kNumeric:
      return "numeric";
    case SegmentMode::kAlphanumeric:
      return "alphanumeric";
    case SegmentMode::kByte:
      return "byte";
    case SegmentMode::kKanji:
      return "kanji";
  }
  return "byte";
}

}  // namespace

std::string InfoJson(const Symbol& symbol, bool with_penalty, int eci) {
  std::string json = "{\"version\":" + std::to_string(symbol.version()) + ",\"level\":\"" +
                     LevelLetter(symbol.level()) + "\",\"mask\":" + std::to_string(symbol.mask());
  if (with_penalty) json += ",\"penalty\":" + std::to_string(SymbolPenalty(symbol));
  json += ",\"size\":" + std::to_string(symbol.size()) + ",\"segments\":[";
  if (eci != kNoEci) json += "{\"mode\":\"eci\",\"value\":" + std::to_string(eci) + '}';
  for (std::size_t i = 0; i < symbol.segments().size(); ++i) {
    if (i > 0 || eci != kNoEci) json += ',';
    json += "{\"mode\":\"" + std::string(ModeName(symbol.segments()[i].mode)) +
            "\",\"count\":" + std::to_string(symbol.segments()[i].char_count) + '}';
  }
  json += "],\"data_bits\":" + std::to_string(symbol.data_bits()) +
          ",\"capacity_bits\":" + std::to_string(symbol.capacity_bits()) + '}';
  return json;
}

std::string InfoWithSequence(std::string info, const StructuredAppendHeader& header) {
  info.pop_back();  // the closing brace
  return info + ",\"structured_append\":{\"index\":" + std::to_string(header.index + 1) +
         ",\"count\":" + std::to_string(header.count) +
         ",\"parity\":" + std::to_string(header.parity) + "}}";
}

std::string TextModules(const Symbol& symbol) {
  std::string text;
  text.reserve(static_cast<std::size_t>(symbol.size()) * (symbol.size() + 1));
  for (int y = 0; y < symbol.size(); ++y) {
    for (int x = 0; x < symbol.size(); ++x)
      text += symbol.IsDark(x, y) ? '1' : '0';
    text += '\n';
  }
  return text;
}

namespace {

// Whether module (x, y) of the picture with margin is dark; the margin is light.
bool DarkWithMargin(const Symbol& symbol, int margin, int x, int y) {
  const int module_x = x - margin;
  const int module_y = y - margin;
  return module_x >= 0 && module_y >= 0 && module_x < symbol.size() && module_y < symbol.size() &&
         symbol.IsDark(module_x, module_y);
}

// Two module rows per line; drawn(x, y) says which modules get ink, and below the last row none
// does (the terminal's own background).
template <typename Drawn>
std::string Blocks(int side, Drawn drawn) {
  // U+2588 FULL BLOCK, U+2580 UPPER HALF BLOCK, U+2584 LOWER HALF BLOCK in UTF-8.
  constexpr std::string_view kFull = "\xE2\x96\x88";
  constexpr std::string_view kUpper = "\xE2\x96\x80";
  constexpr std::string_view kLower = "\xE2\x96\x84";
  std::string text;
  for (int y = 0; y < side; y += 2) {
    for (int x = 0; x < side; ++x) {
      const bool top = drawn(x, y);
      const bool bottom = y + 1 < side && drawn(x, y + 1);
      text += top && bottom ? kFull : top ? kUpper : bottom ? kLower : std::string_view(" ");
    }
    text += '\n';
  }
  return text;
}

}  // namespace

std::string BlockCharacters(const Symbol& symbol, int margin) {
  return Blocks(symbol.size() + 2 * margin,
                [&](int x, int y) { return !DarkWithMargin(symbol, margin, x, y); });
}

std::string DarkBlockCharacters(const Symbol& symbol, int margin) {
  return Blocks(symbol.size() + 2 * margin,
                [&](int x, int y) { return DarkWithMargin(symbol, margin, x, y); });
}

std::string AsciiModules(const Symbol& symbol, int margin) {
  const int side = symbol.size() + 2 * margin;
  std::string text;
  text.reserve(static_cast<std::size_t>(side) * (2 * side + 1));
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x)
      text += DarkWithMargin(symbol, margin, x, y) ? "##" : "  ";
    text += '\n';
  }
  return text;
}

std::string AnsiModules(const Symbol& symbol, int margin) {
  constexpr std::string_view kLight = "\x1B[47m";
  constexpr std::string_view kDark = "\x1B[40m";
  constexpr std::string_view kReset = "\x1B[0m";
  const int side = symbol.size() + 2 * margin;
  std::string text;
  for (int y = 0; y < side; ++y) {
    bool was_dark = false;
    for (int x = 0; x < side; ++x) {
      // A colour escape only where the colour changes.
      const bool dark = DarkWithMargin(symbol, margin, x, y);
      if (x == 0 || dark != was_dark) text += dark ? kDark : kLight;
      text += "  ";
      was_dark = dark;
    }
    text += kReset;
    text += '\n';
  }
  return text;
}

}  // namespace pelorim::cli
