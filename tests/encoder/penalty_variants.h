// SPDX-License-Identifier: MIT
// The fast mask scorer (encoder/penalty_fast.cpp) built once more for each variant the program
// loader can pick, and once with its compiler extensions replaced by their plain fallbacks, each
// under a namespace of its own (tests/encoder/CMakeLists.txt), so that the tests run every
// variant whatever this processor would pick.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "encoder/mask_penalty.h"

#define PELORIM_DECLARE_PENALTY_VARIANT(name)                                           \
  namespace pelorim::detail::name {                                                     \
  Penalty ScoreModules(std::span<const std::uint8_t> modules, int side);                \
  std::array<int, 8> PatternPenalties(std::span<const std::uint8_t> matrix,             \
                                      std::span<const std::uint8_t> layer, int version, \
                                      int level);                                       \
  }

// The one built with no compiler extension at all, on every platform.
PELORIM_DECLARE_PENALTY_VARIANT(penalty_plain_extensions)

#if defined(PELORIM_PENALTY_CLONE_VARIANTS)
// The three instruction sets the library is built for with g++ on x86-64.
PELORIM_DECLARE_PENALTY_VARIANT(penalty_x86_64_v3)
PELORIM_DECLARE_PENALTY_VARIANT(penalty_popcnt)
PELORIM_DECLARE_PENALTY_VARIANT(penalty_baseline)
#endif

#undef PELORIM_DECLARE_PENALTY_VARIANT
