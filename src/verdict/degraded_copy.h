// SPDX-License-Identifier: MIT
// A picture as it comes back from paper or a shrunk screen: its pixels averaged down to a few a
// module, then blurred. A symbol that reads only in the perfect picture has little margin.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pelorim {

// Pixels a module the copy keeps: the least the verdict asks of a picture (kModulesTooSmall).
inline constexpr double kDegradedPixelsPerModule = 2.0;
// The blur: a Gaussian whose standard deviation is this share of a module.
inline constexpr double kDegradedBlurModules = 1.0 / 3.0;

struct GreyPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> grey;  // row after row, 0 black ... 255 white
};

// The grey picture (width x height, side_modules modules across, margin included) box-filtered
// (each new pixel the average of the area it covers) down to kDegradedPixelsPerModule pixels a
// module when it has more, then blurred by kDegradedBlurModules of a module. Throws
// std::invalid_argument for an empty picture, fewer than width x height levels or side_modules
// below 1.
GreyPicture DegradedCopy(std::span<const std::uint8_t> grey, int width, int height,
                         int side_modules);
// The same with other figures, for trials of them (bench/margin_trials.cpp).
GreyPicture DegradedCopy(std::span<const std::uint8_t> grey, int width, int height,
                         int side_modules, double pixels_per_module_kept, double blur_modules);

}  // namespace pelorim
