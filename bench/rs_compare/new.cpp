// SPDX-License-Identifier: MIT
// This tree's coder.
#include "coding/finite_field.h"
#include "coding/reed_solomon.h"
#include "common.h"
namespace pelorim {
#include "body.h"
}  // namespace pelorim
void RegisterNew() {
  pelorim::RegisterAll("new");
}
