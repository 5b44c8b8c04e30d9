// SPDX-License-Identifier: MIT
// -m best through the whole tool, in-process: the pattern and the penalty --info reports against
// the plain scorer over the symbols of all eight patterns.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "encoder/mask_penalty.h"
#include "support/cli_in_process.h"
#include "support/format_bits.h"

namespace pelorim {
namespace {

using test_support::Outcome;
using test_support::RunInProcess;

// The txt form back into modules: one row per line, '1' dark.
std::vector<std::uint8_t> Modules(const std::string& text, int& side) {
  std::vector<std::uint8_t> modules;
  // The first line break sits right after the first row. The symbol is square and this form has no
  // margin, so that position is the side in modules.
  side = static_cast<int>(text.find('\n'));
  for (const char c : text) {
    // Rows follow one another without a gap, so module (x, y) lands at y * side + x, the order
    // RecordedMask reads.
    if (c != '\n') modules.push_back(c == '1' ? 1 : 0);
  }
  return modules;
}

// Takes the first match of the quoted key followed by digits. A missing key, or a value that does
// not begin with a digit such as null, gives -1, which no expectation here asks for.
int JsonNumber(const std::string& json, const std::string& key) {
  std::smatch match;
  const std::regex pattern("\"" + key + "\":([0-9]+)");
  if (!std::regex_search(json, match, pattern)) return -1;
  return std::stoi(match[1]);
}

// The pattern the format information around the upper-left finder records.
int RecordedMask(const std::vector<std::uint8_t>& modules, int side) {
  auto at = [&](int x, int y) { return modules[static_cast<std::size_t>(y) * side + x] != 0; };
  return test_support::DecodeFormatBits(test_support::ReadFormatBits(at)).mask;
}

TEST(CliBestMask, ChoosesTheLowestPenaltyAndReportsIt) {
  const std::vector<std::vector<std::string>> inputs{
      {"HELLO WORLD"},
      {"-l", "L", "https://example.com/a/long/path?with=query&and=more"},
      {"-V", "7", "-l", "Q", "1234567890"},
      {"-l", "M", std::string(1200, 'x') + "0123456789"},
  };
  for (const std::vector<std::string>& input : inputs) {
    SCOPED_TRACE(input.back().substr(0, 40));
    // -1 means that no pattern is scored yet. The strict comparison below keeps the first of equal
    // totals, so 400, 380, 380 would give pattern 1, and the tool has to settle ties the same way.
    int lowest = -1;
    int lowest_pattern = -1;
    std::vector<std::string> texts;
    for (int pattern = 0; pattern < 8; ++pattern) {
      std::vector<std::string> arguments{"-t", "txt", "-m", std::to_string(pattern)};
      arguments.insert(arguments.end(), input.begin(), input.end());
      const Outcome outcome = RunInProcess(arguments);
      ASSERT_EQ(outcome.status, 0) << outcome.err;
      int side = 0;
      const std::vector<std::uint8_t> modules = Modules(outcome.out, side);
      const int total = detail::PlainPenalty(modules, side).Total();
      if (lowest < 0 || total < lowest) {
        lowest = total;
        lowest_pattern = pattern;
      }
      // A failed ASSERT leaves the test, so the entries arrive in pattern order and texts[p] is
      // the drawing with pattern p.
      texts.push_back(outcome.out);
    }
    std::vector<std::string> arguments{"-t", "txt", "--info", "-m", "best"};
    arguments.insert(arguments.end(), input.begin(), input.end());
    const Outcome best = RunInProcess(arguments);
    ASSERT_EQ(best.status, 0) << best.err;
    // The info line is on standard error and the symbol on standard output, so one run can be
    // checked for both.
    EXPECT_EQ(JsonNumber(best.err, "mask"), lowest_pattern);
    EXPECT_EQ(JsonNumber(best.err, "penalty"), lowest);
    EXPECT_EQ(best.out, texts[static_cast<std::size_t>(lowest_pattern)]);
    int side = 0;
    const std::vector<std::uint8_t> modules = Modules(best.out, side);
    // Read from the drawn modules, this catches a symbol whose format information disagrees with
    // the reported mask.
    EXPECT_EQ(RecordedMask(modules, side), lowest_pattern);
  }
}

TEST(CliBestMask, OtherMasksReportNoPenalty) {
  const Outcome outcome = RunInProcess({"--info", "-m", "2", "HELLO"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err.find("penalty"), std::string::npos);
  EXPECT_EQ(JsonNumber(outcome.err, "mask"), 2);
}

TEST(CliBestMask, DefaultStaysPatternZero) {
  const Outcome outcome = RunInProcess({"--info", "HELLO"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(JsonNumber(outcome.err, "mask"), 0);
}

TEST(CliBestMask, BadMaskValues) {
  // "b" is a beginning of best and "bestest" runs past it, so the word must match whole; 8 and -1
  // lie just outside the range.
  for (const std::string value : {"bestest", "8", "-1", "", "b"}) {
    SCOPED_TRACE(value);
    const Outcome outcome = RunInProcess({"-m", value, "HELLO"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err,
              "pelorim-cli: bad value '" + value + "' for -m (auto, best, or 0 to 7)\n");
  }
}

}  // namespace
}  // namespace pelorim
