// SPDX-License-Identifier: MIT
// What pelorim-cli says about a symbol it wrote: the reasons it may not scan (always, as
// warnings) and, with --verify, whether what was written reads back.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"
#include "generation/generation.h"
#include "verdict/verdict.h"

namespace pelorim::cli {

// Exit status of a symbol written that does not read back.
inline constexpr int kUnreadableStatus = 3;

struct ReadBack {
  std::vector<VerdictReason> reasons;
  std::optional<Verdict> verdict;  // with --verify
  bool verify_text = false;        // --verify=text: the text shown must be the text given
  int replaced_characters = 0;
  std::vector<std::string> warnings;  // more warnings, one line each, that cost no decoding
};

// written: the bmp or png picture as written, nullptr for every other type (read back drawn at 4
// pixels a module with a 4-module margin).
// code_page: the one the text was converted to; eci: the designator written before it, if any;
// text: the text given (UTF-8), which the text each reader shows is compared with; std::nullopt
// for a part of a Structured Append sequence, whose bytes alone are compared.
ReadBack CheckWritten(const Options& options, int code_page, int eci,
                      std::optional<std::string_view> text, const Generation& generation,
                      const Picture* written);

namespace detail {

// A part of a Structured Append sequence reads only when a reader that gives the header gives
// this one (index, count, parity); zbar, which gives none, counts by its bytes. Marks the readers
// that gave another header, or none, unreadable with a detail saying what they read.
void CheckSequenceRead(Verdict& verdict, const StructuredAppendHeader& header);

}  // namespace detail

// The --info line with the read-back fields added before its closing brace:
// "replaced_characters", and with --verify "readable" (true, false, or null when the readers
// could not tell), "reasons", "readers" (each reader that reads the kind of symbol: true, false,
// or null when it could not tell) and "text_shown" (the text each reader that read the bytes
// shows for them).
std::string InfoWithReadBack(std::string info, const ReadBack& read_back);

// Lines for standard error, each starting with where ("pelorim-cli: " or "pelorim-cli: line
// N: "): one per warning, then one warning per reason, or, when --verify found the symbol
// unreadable, one line naming all of them.
std::string ReadBackMessages(const ReadBack& read_back, std::string_view where);

// kUnreadableStatus when --verify found the symbol unreadable, or --verify=text found that a
// reader shows another text than the one given; else 0.
int ReadBackStatus(const ReadBack& read_back);

// The status of a batch from those of two lines: a line that failed (1, 2) outranks one that was
// written unreadable (3), which outranks success (0).
int WorseStatus(int a, int b);

}  // namespace pelorim::cli
