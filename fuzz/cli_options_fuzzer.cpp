// SPDX-License-Identifier: MIT
// The command-line parser of pelorim-cli with arbitrary arguments: the input is cut into
// arguments at NUL bytes. Checks: ParseOptions never throws; a usage error is one non-empty line;
// parsed options are within their documented ranges; every argument taken as a --batch output
// pattern either is refused or gives file names made of its prefix, the number and its suffix;
// ParseColourValue never throws.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <variant>
#include <vector>

#include "cli/cli_options.h"
#include "cli/colours.h"
#include "generation/text_encoding.h"

namespace {

namespace cli = pelorim::cli;

// Aborting, unlike an assert, does not depend on NDEBUG, and it ends the process so that libFuzzer
// reports the current input as a crash.
void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "cli_options_fuzzer: %s\n", what);
    std::abort();
  }
}

void CheckOptions(const cli::Options& options) {
  Check(options.version >= 0 && options.version <= 40, "version outside 0 ... 40");
  Check(options.level >= 1 && options.level <= 4, "level outside 1 ... 4");
  Check((options.mask >= -1 && options.mask <= 7) || options.mask == pelorim::kMaskEvaluate,
        "mask outside -1 ... 7 and not best");
  // With ansi set, code_page is not examined, so it may hold any value then.
  Check(options.ansi || pelorim::IsSupportedCodePage(options.code_page), "unsupported code page");
  Check(options.scale >= 1 && options.scale <= cli::kMaxScale, "scale out of range");
  Check(options.margin >= 0 && options.margin <= cli::kMaxMargin, "margin out of range");
  if (options.size) {
    Check(*options.size >= 1 && *options.size <= cli::kMaxPixelSide, "size out of range");
  }
  Check(options.jobs >= 0 && options.jobs <= cli::kMaxJobs, "jobs out of range");
  Check(!options.output.empty(), "empty output name");
  // The rule runs one way: --batch without a pattern passes.
  if (options.pattern) Check(options.batch, "an output pattern without --batch");
}

// An argument that is refused as a pattern passes at once; an accepted one is tried with several
// line numbers.
void CheckPattern(const std::string& argument) {
  const std::optional<cli::OutputPattern> pattern = cli::ParseOutputPattern(argument);
  if (!pattern) return;
  Check(pattern->width >= 0 && pattern->width <= 9, "pattern width outside 0 ... 9");
  // One, two and thirteen digits: the short numbers need filling when the width is larger, and the
  // last is longer than the greatest width, 9, so it must come out uncut.
  for (const long long line : {1LL, 42LL, 1234567890123LL}) {
    const std::string name = cli::OutputFileName(*pattern, line);
    const std::string number = std::to_string(line);
    // This has to come before the checks below, whose unsigned subtractions would wrap on a
    // shorter name. It also rules out overlap: prefix "ab" and suffix "bc" would both match a name
    // "abc1bc" cut down to "abc".
    Check(name.size() >= pattern->prefix.size() + number.size() + pattern->suffix.size(),
          "file name shorter than its parts");
    Check(name.compare(0, pattern->prefix.size(), pattern->prefix) == 0,
          "file name without its prefix");
    Check(name.compare(name.size() - pattern->suffix.size(), pattern->suffix.size(),
                       pattern->suffix) == 0,
          "file name without its suffix");
    const std::string digits = name.substr(
        pattern->prefix.size(), name.size() - pattern->prefix.size() - pattern->suffix.size());
    Check(static_cast<int>(digits.size()) >= pattern->width, "number narrower than its width");
    Check(std::stoll(digits) == line, "file name holds another number");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  std::vector<std::string> arguments;
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] == 0) {
      arguments.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(bytes[i]);
    }
  }
  // The last argument has no NUL after it. The bytes "a", NUL give "a" and an empty argument;
  // empty input gives no arguments at all.
  if (size > 0) arguments.push_back(current);

  try {
    const cli::ParseResult result = cli::ParseOptions(arguments);
    if (const auto* options = std::get_if<cli::Options>(&result)) {
      CheckOptions(*options);
    } else {
      const std::string& message = std::get<cli::UsageError>(result).message;
      Check(!message.empty(), "empty usage error");
      Check(message.find('\n') == std::string::npos, "usage error of more than one line");
    }
    // Runs whether or not ParseOptions accepted the list, so patterns and colours are also tried
    // from refused command lines.
    for (const std::string& argument : arguments) {
      CheckPattern(argument);
      (void)cli::ParseColourValue(argument);
    }
  } catch (const std::exception& error) {
    // Exceptions from the checks land here too, such as std::stoll finding no number in a file
    // name.
    std::fprintf(stderr, "cli_options_fuzzer: exception: %s\n", error.what());
    std::abort();
  }
  return 0;
}
