// SPDX-License-Identifier: MIT
// The program's title line: the main window's caption and the help window's first line.
#pragma once

#include <string_view>

namespace pelorim {

inline constexpr std::string_view kWindowTitle = "Pelorimv2.2 - Quenbay专版0475";

}  // namespace pelorim
