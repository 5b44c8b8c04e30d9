// SPDX-License-Identifier: MIT
// pelorim-cli --batch --csv: one symbol per row of a CSV file with a header line, its payload's
// fields (or its text) from the columns, its file named from the row number and the columns.
#pragma once

#include <iosfwd>

#include "cli/cli_options.h"

namespace pelorim::cli::detail {

// Makes the symbol of every row of the CSV input (options.input, or in when it is absent or "-")
// in the order of the rows and writes each to its file, or all in order to out. A row that
// cannot be made is reported with its line and column, and the next row is made; a header
// without a column the payload needs, or CSV that cannot be read, ends the batch. Returns the
// largest status of a row.
int RunCsvBatch(const Options& options, int code_page, std::istream& in, std::ostream& out,
                std::ostream& err);

}  // namespace pelorim::cli::detail
