// Running pelorim-cli: a parsed command line against injected streams, so that tests can run the
// whole tool in-process; main() passes the process's own standard streams.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "encoder/qr_code.h"

namespace pelorim::cli {

// Runs the tool with the arguments after the program's name and returns the exit status: 0 done,
// 1 the data does not fit (with --batch: some line did not), 2 a usage error or a file that cannot
// be read or written, 3 with --verify a symbol written that does not read back (with --batch:
// some line, and none failed worse). Messages go to err, one line each, prefixed "pelorim-cli:".
// A stream whose buffer throws std::system_error (with badbit in its exception mask) has the
// error's reason reported; one that only sets badbit is reported without a reason. Never throws.
int RunCli(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
           std::ostream& err);

// The --info line: {"version":5,"level":"H","mask":0,"size":37,"segments":[...],"data_bits":...,
// "capacity_bits":...}, without a line break.
std::string InfoJson(const Symbol& symbol);

// The txt form: the symbol's own modules without margin, one row per line, "1" dark, "0" light.
std::string TextModules(const Symbol& symbol);

// The utf8 form: the symbol with margin light modules on every side, two module rows per line
// of block characters. Light modules are drawn ("█", "▀", "▄") and dark ones left blank, for a
// terminal with light text on a dark background.
std::string BlockCharacters(const Symbol& symbol, int margin);

// The processors this process may run on (its CPU affinity), at least 1.
int AvailableProcessors();

}  // namespace pelorim::cli
