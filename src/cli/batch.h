// SPDX-License-Identifier: MIT
// pelorim-cli --batch: one symbol per input line, made by a pool of threads and reported in the
// order of the lines.
#pragma once

#include <iosfwd>

#include "cli/cli_options.h"

namespace pelorim::cli::detail {

// Makes the symbol of every line of the input (options.input, or in when it is absent or "-") and
// writes each to its file, or all in order to out; returns the largest status of a line.
int RunBatch(const Options& options, int code_page, std::istream& in, std::ostream& out,
             std::ostream& err);

}  // namespace pelorim::cli::detail
