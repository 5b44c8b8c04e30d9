// SPDX-License-Identifier: MIT
// The earlier revision's coder, its namespace renamed so that it links beside this tree's.
#include "common.h"
#define pelorim pelorim_old
#include "coding/finite_field.h"
#include "coding/reed_solomon.h"
#undef pelorim
namespace pelorim_old {
#include "body.h"
}  // namespace pelorim_old
void RegisterOld() {
  pelorim_old::RegisterAll("old");
}
