// SPDX-License-Identifier: MIT
#include "support/random_input.h"

#include <array>
#include <string_view>

namespace pelorim::test_support {

std::vector<std::uint8_t> RandomInput(std::mt19937& rng, const RandomInputShape& shape) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  constexpr std::string_view kAlnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:0123456789";
  // 0xEB is listed twice, so it is drawn twice as often as any other lead byte.
  constexpr std::array<std::uint8_t, 8> kLeads = {0x81, 0x93, 0x9F, 0xE0, 0xE4, 0xEA, 0xEB, 0xEB};
  std::vector<std::uint8_t> out;
  // Every choice draws from the one rng, so adding, removing or reordering a pick changes all the
  // input generated after it, also in later calls.
  const int runs = pick(shape.min_runs, shape.max_runs);
  for (int r = 0; r < runs; ++r) {
    const int kind = pick(0, 4);
    // When long_run_one_in is 0 the test stops before pick, so no draw is spent and no empty range
    // is asked for.
    const bool long_run = shape.long_run_one_in > 0 && pick(1, shape.long_run_one_in) == 1;
    const int length =
        long_run ? pick(shape.long_run_min, shape.long_run_max) : pick(1, shape.max_run);
    // length counts steps, not bytes: a Shift JIS run of 12 steps adds 24 bytes.
    for (int k = 0; k < length; ++k) {
      switch (kind) {
        case 0:
          out.push_back(static_cast<std::uint8_t>('0' + pick(0, 9)));
          break;
        case 1:
          out.push_back(static_cast<std::uint8_t>(kAlnum[pick(0, kAlnum.size() - 1)]));
          break;
        case 2:
          // About one character in four is a digit.
          out.push_back(
              static_cast<std::uint8_t>(pick(0, 3) == 0 ? '0' + pick(0, 9) : 'a' + pick(0, 25)));
          break;
        case 3:
          out.push_back(kLeads[pick(0, kLeads.size() - 1)]);
          out.push_back(static_cast<std::uint8_t>(pick(0x3F, 0xFF)));
          break;
        default:
          out.push_back(static_cast<std::uint8_t>(pick(0, 255)));
          break;
      }
    }
  }
  return out;
}

}  // namespace pelorim::test_support
