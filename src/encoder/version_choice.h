// SPDX-License-Identifier: MIT
// The automatic version choice: internal to the encoder (the pipeline and the Structured Append
// split use it); exposed for tests.
#pragma once

#include <cstdint>
#include <span>

#include "encoder/segment.h"

namespace pelorim::detail {

// The length of a Structured Append header: 0011, index, count - 1, parity.
inline constexpr int kStructuredAppendHeaderBits = 20;

// The length of the ECI designator of assignment number eci (0 ... 999999), 0 for none (eci < 0).
int EciDesignatorBits(int eci);

// The smallest version (1 ... 40) that holds data at level (1 ... 4) behind header_bits bits of
// headers (an ECI designator, a Structured Append header), or 0 when none does.
int SmallestFittingVersion(std::span<const std::uint8_t> data, int level, InputText text,
                           int header_bits);

}  // namespace pelorim::detail
