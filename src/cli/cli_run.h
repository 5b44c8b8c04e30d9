// SPDX-License-Identifier: MIT
// Running pelorim-cli: a parsed command line against injected streams, so that tests can run the
// whole tool in-process; main() passes the process's own standard streams.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace pelorim::cli {

// Runs the tool with the arguments after the program's name and returns the exit status: 0 done,
// 1 the data does not fit (with --batch: some line did not), 2 a usage error or a file that cannot
// be read or written, 3 with --verify a symbol written that does not read back (with --batch:
// some line, and none failed worse). Messages go to err, one line each, prefixed "pelorim-cli:".
// A stream whose buffer throws std::system_error (with badbit in its exception mask) has the
// error's reason reported; one that only sets badbit is reported without a reason. Never throws.
int RunCli(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
           std::ostream& err);

// Whether a run with these arguments may put a temporary file beside an output file (a file
// written whole through a temporary, see render/atomic_file.h): false for standard output, a
// device or pipe named as the output, --help, --version and a usage error. Only such a run needs
// to take the signals that end it, so as to remove its temporaries first.
bool MayWriteTemporaries(const std::vector<std::string>& arguments);

// The processors this process may run on (its CPU affinity), at least 1.
int AvailableProcessors();

}  // namespace pelorim::cli
