// SPDX-License-Identifier: MIT
// Random input for the segmentation and the data bit stream: runs of bytes that favour one mode
// each, so that the segments change often and every mode meets every other.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace pelorim::test_support {

struct RandomInputShape {
  int min_runs = 1;  // number of runs: min_runs ... max_runs
  int max_runs = 6;
  int max_run = 12;         // length of a run: 1 ... max_run
  int long_run_one_in = 0;  // one run in this many is long instead (0: none)
  int long_run_min = 100;   // length of a long run: long_run_min ... long_run_max
  int long_run_max = 700;
};

// Runs of one kind each: digits; upper-case letters, space, symbols and digits; lower-case
// letters with a digit now and then; Shift JIS pairs (lead bytes at the edges of the Kanji
// ranges, second bytes 0x3F-0xFF, so some pairs do not qualify); any byte.
std::vector<std::uint8_t> RandomInput(std::mt19937& rng, const RandomInputShape& shape);

}  // namespace pelorim::test_support
