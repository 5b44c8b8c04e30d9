#include "render/scaling.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace pelorim {

namespace {

// For each of count output pixels, the source index under its centre when the source's
// source_size pixels cover span output pixels starting offset_sixths / 6 pixels before the
// output's first pixel: floor((x + 1/2 + offset_sixths / 6) * source_size / span), in integers as
// floor((6x + 3 + offset_sixths) * source_size / (6 * span)), clamped to the source.
std::vector<int> SampleIndexes(int count, int source_size, std::int64_t span, int offset_sixths) {
  std::vector<int> indexes(static_cast<std::size_t>(count));
  for (int x = 0; x < count; ++x) {
    const std::int64_t numerator = (6 * static_cast<std::int64_t>(x) + 3 + offset_sixths) *
                                   static_cast<std::int64_t>(source_size);
    const std::int64_t index = numerator / (6 * span);
    indexes[static_cast<std::size_t>(x)] =
        static_cast<int>(std::clamp<std::int64_t>(index, 0, source_size - 1));
  }
  return indexes;
}

Picture Resample(const Picture& source, int width, int height, std::int64_t span_x,
                 std::int64_t span_y, int offset_sixths) {
  if (source.width < 1 || source.height < 1 ||
      source.pixels.size() < static_cast<std::size_t>(source.width) * source.height) {
    throw std::invalid_argument("the source picture is empty or incomplete");
  }
  if (width < 1 || height < 1) throw std::invalid_argument("the picture size must be at least 1");
  const std::vector<int> columns = SampleIndexes(width, source.width, span_x, offset_sixths);
  const std::vector<int> rows = SampleIndexes(height, source.height, span_y, offset_sixths);
  Picture result;
  result.width = width;
  result.height = height;
  result.background = source.background;
  result.foreground = source.foreground;
  result.pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* source_row =
        source.pixels.data() +
        static_cast<std::size_t>(rows[static_cast<std::size_t>(y)]) * source.width;
    std::uint8_t* row = result.pixels.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x)
      row[x] = source_row[columns[static_cast<std::size_t>(x)]];
  }
  return result;
}

}  // namespace

Picture StretchNearest(const Picture& source, int width, int height) {
  return Resample(source, width, height, width, height, 0);
}

Picture ScaleForSaving(const Picture& symbol_picture, int size) {
  // The window paints at (-20, -20) twips over a square of (size + 2) * 15 twips: a span of
  // size + 2 pixels starting 20 / 15 = 4/3 = 8/6 pixel before the kept picture's corner.
  constexpr int kPaintingOffsetSixths = 8;
  return Resample(symbol_picture, size, size, static_cast<std::int64_t>(size) + 2,
                  static_cast<std::int64_t>(size) + 2, kPaintingOffsetSixths);
}

}  // namespace pelorim
