// SPDX-License-Identifier: MIT
#include "verdict/degraded_copy.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace pelorim {

namespace {

// One line of `count` values `stride` apart, averaged from `from` to `to` values: each new value
// is the mean of the span of old ones it covers, the spans' ends weighted by the part they cover.
void AverageLine(const float* in, int from, float* out, int to, std::size_t stride) {
  const double step = static_cast<double>(from) / to;
  for (int i = 0; i < to; ++i) {
    const double begin = i * step;
    const double end = std::min<double>(from, begin + step);
    double sum = 0;
    for (int j = static_cast<int>(begin); j < end; ++j) {
      const double cover = std::min<double>(j + 1, end) - std::max<double>(j, begin);
      sum += cover * in[static_cast<std::size_t>(j) * stride];
    }
    out[static_cast<std::size_t>(i) * stride] = static_cast<float>(sum / (end - begin));
  }
}

// A normalised Gaussian of standard deviation sigma, cut at three of them.
std::vector<float> GaussianKernel(double sigma) {
  const int radius = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
  std::vector<float> kernel(2 * static_cast<std::size_t>(radius) + 1);
  double sum = 0;
  for (int k = -radius; k <= radius; ++k) {
    const double weight = std::exp(-(k * k) / (2 * sigma * sigma));
    kernel[static_cast<std::size_t>(k + radius)] = static_cast<float>(weight);
    sum += weight;
  }
  for (float& weight : kernel)
    weight = static_cast<float>(weight / sum);
  return kernel;
}

// One line blurred, its ends repeated beyond the picture (the margin goes on being light).
void BlurLine(const float* in, float* out, int count, std::size_t stride,
              const std::vector<float>& kernel) {
  const int radius = static_cast<int>(kernel.size() / 2);
  for (int i = 0; i < count; ++i) {
    float sum = 0;
    for (int k = -radius; k <= radius; ++k) {
      const int j = std::clamp(i + k, 0, count - 1);
      sum +=
          kernel[static_cast<std::size_t>(k + radius)] * in[static_cast<std::size_t>(j) * stride];
    }
    out[static_cast<std::size_t>(i) * stride] = sum;
  }
}

}  // namespace

GreyPicture DegradedCopy(std::span<const std::uint8_t> grey, int width, int height,
                         int side_modules) {
  if (width < 1 || height < 1 || side_modules < 1 ||
      grey.size() < static_cast<std::size_t>(width) * height) {
    throw std::invalid_argument("a degraded copy needs a picture and its modules");
  }
  const double pixels_per_module = static_cast<double>(width) / side_modules;
  const double shrink = std::max(1.0, pixels_per_module / kDegradedPixelsPerModule);
  const int to_width = std::max(1, static_cast<int>(std::lround(width / shrink)));
  const int to_height = std::max(1, static_cast<int>(std::lround(height / shrink)));

  std::vector<float> source(grey.begin(),
                            grey.begin() + static_cast<std::ptrdiff_t>(width) * height);
  std::vector<float> across(static_cast<std::size_t>(to_width) * height);
  for (int y = 0; y < height; ++y) {
    AverageLine(source.data() + static_cast<std::size_t>(y) * width, width,
                across.data() + static_cast<std::size_t>(y) * to_width, to_width, 1);
  }
  std::vector<float> small(static_cast<std::size_t>(to_width) * to_height);
  for (int x = 0; x < to_width; ++x) {
    AverageLine(across.data() + x, height, small.data() + x, to_height,
                static_cast<std::size_t>(to_width));
  }

  const std::vector<float> kernel =
      GaussianKernel(kDegradedBlurModules * pixels_per_module / shrink);
  std::vector<float> blurred(small.size());
  for (int y = 0; y < to_height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * to_width;
    BlurLine(small.data() + row, blurred.data() + row, to_width, 1, kernel);
  }
  for (int x = 0; x < to_width; ++x) {
    BlurLine(blurred.data() + x, small.data() + x, to_height, static_cast<std::size_t>(to_width),
             kernel);
  }

  GreyPicture copy{to_width, to_height, std::vector<std::uint8_t>(small.size())};
  std::transform(small.begin(), small.end(), copy.grey.begin(), [](float value) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
  });
  return copy;
}

}  // namespace pelorim
