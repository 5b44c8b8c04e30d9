// SPDX-License-Identifier: MIT
// The mask penalty computed module by module, each rule as it reads, to check the word-at-a-time
// scorer against.
#pragma once

#include <cstdint>
#include <vector>

#include "encoder/penalty.h"

namespace pelorim::testing {

// side x side modules, row after row, x fastest: 0 light, 1 dark.
detail::Penalty ReferencePenalty(const std::vector<std::uint8_t>& modules, int side);

}  // namespace pelorim::testing
