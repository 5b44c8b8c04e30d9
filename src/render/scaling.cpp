// SPDX-License-Identifier: MIT
#include "render/scaling.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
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

// Output pixels [start, start + length) all take source column `column`.
struct Run {
  int start;
  int length;
  int column;
};

// Fills row[0 ... width-1] from source_row through the runs. When no run is longer than 8, each
// run is one 8-byte store of its value repeated (the stores go left to right, so a later run
// overwrites what an earlier one wrote past its end); row must then have 8 bytes of slack.
void FillRow(std::uint8_t* row, const std::uint8_t* source_row, const std::vector<Run>& runs,
             bool short_runs) {
  if (short_runs) {
    for (const Run& run : runs) {
      const std::uint64_t value = source_row[run.column] * 0x0101010101010101ULL;
      std::memcpy(row + run.start, &value, sizeof value);
    }
    return;
  }
  for (const Run& run : runs)
    std::memset(row + run.start, source_row[run.column], static_cast<std::size_t>(run.length));
}

Picture Resample(const Picture& source, int width, int height, std::int64_t span_x,
                 std::int64_t span_y, int offset_sixths) {
  if (source.width < 1 || source.height < 1 ||
      source.pixels.size() < static_cast<std::size_t>(source.width) * source.height) {
    throw std::invalid_argument("the source picture is empty or incomplete");
  }
  if (width < 1 || height < 1 || width > kMaxScaledSide || height > kMaxScaledSide) {
    throw std::invalid_argument("the picture size must be 1 to " + std::to_string(kMaxScaledSide) +
                                " pixels a side");
  }
  const std::vector<int> columns = SampleIndexes(width, source.width, span_x, offset_sixths);
  const std::vector<int> rows = SampleIndexes(height, source.height, span_y, offset_sixths);

  // The sample indexes never decrease, so each source column serves one run of output pixels.
  std::vector<Run> runs;
  int longest = 0;
  for (int x = 0; x < width; ++x) {
    const int column = columns[static_cast<std::size_t>(x)];
    if (runs.empty() || runs.back().column != column) {
      runs.push_back({x, 0, column});
    }
    longest = std::max(longest, ++runs.back().length);
  }
  const bool short_runs = longest <= 8;

  Picture result;
  result.width = width;
  result.height = height;
  result.background = source.background;
  result.foreground = source.foreground;
  result.pixels.reserve(static_cast<std::size_t>(width) * height);
  // One output row at a time; rows that sample the same source row as the row above are copies.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) + 8);
  int filled_from = -1;
  for (int y = 0; y < height; ++y) {
    const int source_y = rows[static_cast<std::size_t>(y)];
    if (source_y != filled_from) {
      FillRow(row.data(), source.pixels.data() + static_cast<std::size_t>(source_y) * source.width,
              runs, short_runs);
      filled_from = source_y;
    }
    result.pixels.insert(result.pixels.end(), row.begin(), row.begin() + width);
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
