// SPDX-License-Identifier: MIT
// A verdict request for a generated symbol's saved picture, as the front ends make one.
#pragma once

#include "generation/generation.h"
#include "verdict/verdict.h"

namespace pelorim::test_support {

// The symbol, the bytes encoded and the saved picture of generation, which must hold a symbol;
// the rest as VerdictRequest's defaults. The request points into generation.
inline VerdictRequest VerdictRequestOf(const Generation& generation) {
  VerdictRequest request;
  request.symbol = &*generation.symbol;
  request.bytes = generation.bytes;
  request.picture = &*generation.saved_picture;
  return request;
}

}  // namespace pelorim::test_support
