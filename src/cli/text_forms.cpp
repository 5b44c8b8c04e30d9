#include "cli/text_forms.h"

#include <string_view>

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

std::string InfoJson(const Symbol& symbol) {
  std::string json = "{\"version\":" + std::to_string(symbol.version()) + ",\"level\":\"" +
                     LevelLetter(symbol.level()) + "\",\"mask\":" + std::to_string(symbol.mask()) +
                     ",\"size\":" + std::to_string(symbol.size()) + ",\"segments\":[";
  for (std::size_t i = 0; i < symbol.segments().size(); ++i) {
    if (i > 0) json += ',';
    json += "{\"mode\":\"" + std::string(ModeName(symbol.segments()[i].mode)) +
            "\",\"count\":" + std::to_string(symbol.segments()[i].char_count) + '}';
  }
  json += "],\"data_bits\":" + std::to_string(symbol.data_bits()) +
          ",\"capacity_bits\":" + std::to_string(symbol.capacity_bits()) + '}';
  return json;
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

std::string BlockCharacters(const Symbol& symbol, int margin) {
  const int side = symbol.size() + 2 * margin;
  auto light = [&](int x, int y) {
    if (y >= side) return false;  // below the picture: the terminal's own background
    const int module_x = x - margin;
    const int module_y = y - margin;
    const bool inside =
        module_x >= 0 && module_y >= 0 && module_x < symbol.size() && module_y < symbol.size();
    return !inside || !symbol.IsDark(module_x, module_y);
  };
  // U+2588 FULL BLOCK, U+2580 UPPER HALF BLOCK, U+2584 LOWER HALF BLOCK in UTF-8.
  constexpr std::string_view kFull = "\xE2\x96\x88";
  constexpr std::string_view kUpper = "\xE2\x96\x80";
  constexpr std::string_view kLower = "\xE2\x96\x84";
  std::string text;
  for (int y = 0; y < side; y += 2) {
    for (int x = 0; x < side; ++x) {
      const bool top = light(x, y);
      const bool bottom = light(x, y + 1);
      text += top && bottom ? kFull : top ? kUpper : bottom ? kLower : std::string_view(" ");
    }
    text += '\n';
  }
  return text;
}

}  // namespace pelorim::cli
