// SPDX-License-Identifier: MIT
#include "verdict/degraded_copy.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace pelorim {

namespace {

// One output value of a linear map along one dimension: the input values it takes, with their
// weights.
struct Tap {
  int index;
  float weight;
};
using Taps = std::vector<std::vector<Tap>>;

// Averaging `from` values down to `to`: each new value is the mean of the span of old ones it
// covers, the span's ends weighted by the part they cover.
Taps AverageTaps(int from, int to) {
  Taps taps(static_cast<std::size_t>(to));
  const double step = static_cast<double>(from) / to;
  for (int i = 0; i < to; ++i) {
    const double begin = i * step;
    const double end = std::min<double>(from, begin + step);
    for (int j = static_cast<int>(begin); j < end; ++j) {
      const double cover = std::min<double>(j + 1, end) - std::max<double>(j, begin);
      if (cover > 0) {
        taps[static_cast<std::size_t>(i)].push_back({j, static_cast<float>(cover / (end - begin))});
      }
    }
  }
  return taps;
}

// A Gaussian blur of standard deviation sigma over `count` values, cut at three of them, the
// ends repeated beyond the picture (the margin goes on being light).
Taps BlurTaps(int count, double sigma) {
  const int radius = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
  std::vector<double> kernel(2 * static_cast<std::size_t>(radius) + 1);
  double sum = 0;
  for (int k = -radius; k <= radius; ++k) {
    kernel[static_cast<std::size_t>(k + radius)] = std::exp(-(k * k) / (2 * sigma * sigma));
    sum += kernel[static_cast<std::size_t>(k + radius)];
  }
  Taps taps(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    for (int k = -radius; k <= radius; ++k) {
      taps[static_cast<std::size_t>(i)].push_back(
          {std::clamp(i + k, 0, count - 1),
           static_cast<float>(kernel[static_cast<std::size_t>(k + radius)] / sum)});
    }
  }
  return taps;
}

// first, then second: one map of the input of first to the output of second.
Taps Compose(const Taps& first, const Taps& second) {
  Taps taps(second.size());
  for (std::size_t i = 0; i < second.size(); ++i) {
    for (const Tap& outer : second[i]) {
      for (const Tap& inner : first[static_cast<std::size_t>(outer.index)]) {
        auto& row = taps[i];
        const auto same = std::find_if(row.begin(), row.end(),
                                       [&](const Tap& tap) { return tap.index == inner.index; });
        if (same != row.end()) {
          same->weight += outer.weight * inner.weight;
        } else {
          row.push_back({inner.index, outer.weight * inner.weight});
        }
      }
    }
  }
  return taps;
}

}  // namespace

GreyPicture DegradedCopy(std::span<const std::uint8_t> grey, int width, int height,
                         int side_modules) {
  return DegradedCopy(grey, width, height, side_modules, kDegradedPixelsPerModule,
                      kDegradedBlurModules);
}

GreyPicture DegradedCopy(std::span<const std::uint8_t> grey, int width, int height,
                         int side_modules, double pixels_per_module_kept, double blur_modules) {
  if (width < 1 || height < 1 || side_modules < 1 ||
      grey.size() < static_cast<std::size_t>(width) * height) {
    throw std::invalid_argument("a degraded copy needs a picture and its modules");
  }
  const double pixels_per_module = static_cast<double>(width) / side_modules;
  const double shrink = std::max(1.0, pixels_per_module / pixels_per_module_kept);
  const int to_width = std::max(1, static_cast<int>(std::lround(width / shrink)));
  const int to_height = std::max(1, static_cast<int>(std::lround(height / shrink)));

  const double sigma = blur_modules * pixels_per_module / shrink;
  const Taps across = Compose(AverageTaps(width, to_width), BlurTaps(to_width, sigma));
  const Taps down = Compose(AverageTaps(height, to_height), BlurTaps(to_height, sigma));

  // Across each row, then down: each new row a weighted sum of whole rows, which keeps to the
  // memory's order.
  std::vector<float> rows(static_cast<std::size_t>(to_width) * height);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = grey.data() + static_cast<std::size_t>(y) * width;
    float* out = rows.data() + static_cast<std::size_t>(y) * to_width;
    for (int x = 0; x < to_width; ++x) {
      float sum = 0;
      for (const Tap& tap : across[static_cast<std::size_t>(x)])
        sum += tap.weight * in[tap.index];
      out[x] = sum;
    }
  }
  std::vector<float> small(static_cast<std::size_t>(to_width) * to_height, 0.0f);
  for (int y = 0; y < to_height; ++y) {
    float* out = small.data() + static_cast<std::size_t>(y) * to_width;
    for (const Tap& tap : down[static_cast<std::size_t>(y)]) {
      const float* in = rows.data() + static_cast<std::size_t>(tap.index) * to_width;
      for (int x = 0; x < to_width; ++x)
        out[x] += tap.weight * in[x];
    }
  }

  GreyPicture copy{to_width, to_height, std::vector<std::uint8_t>(small.size())};
  std::transform(small.begin(), small.end(), copy.grey.begin(), [](float value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f) + 0.5f);
  });
  return copy;
}

}  // namespace pelorim
