// SPDX-License-Identifier: MIT
// --split: one text as a Structured Append sequence of symbols, one file each.
#pragma once

#include <iosfwd>

#include "cli/cli_options.h"

namespace pelorim::cli {

// Splits the one text (TEXT, --read FILE or standard input) into the symbols options.split asks
// for and writes them: to the files of options.pattern, numbered from 1, or one after another to
// standard output (text types), an empty line between two. Nothing is written unless every symbol
// was made. Returns the exit status: 0, 1 the text does not fit 16 symbols (--split auto), 2 it
// does not fit the count asked for or has fewer characters, or a file cannot be written, 3 with
// --verify some symbol does not read back.
int RunSequence(const Options& options, int code_page, std::istream& in, std::ostream& out,
                std::ostream& err);

}  // namespace pelorim::cli
