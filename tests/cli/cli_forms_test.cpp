// SPDX-License-Identifier: MIT
// The terminal forms (ascii, ansi, utf8i) read back into modules and decoded, and --read; in
// process, and the built tool once as a process.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "render/picture.h"
#include "support/cli_in_process.h"
#include "support/decode.h"
#include "support/scratch_folder.h"

namespace pelorim {
namespace {

using test_support::Outcome;
using test_support::RunInProcess;

// Modules as rows of booleans (true dark), one picture pixel each.
using Grid = std::vector<std::vector<bool>>;

// Gives DecodeQr one pixel a module, 1 for dark. The empty check comes first because the width is
// read from the first row. A row of another length gives nullopt, so the pixel count is width
// times height in each picture returned.
std::optional<Picture> ToPicture(const Grid& grid) {
  if (grid.empty()) return std::nullopt;
  Picture picture;
  picture.width = static_cast<int>(grid[0].size());
  picture.height = static_cast<int>(grid.size());
  for (const std::vector<bool>& row : grid) {
    if (static_cast<int>(row.size()) != picture.width) return std::nullopt;
    for (const bool dark : row)
      picture.pixels.push_back(dark ? 1 : 0);
  }
  return picture;
}

// Splits at line feeds and drops them. A text whose last line has no line break gives no lines at
// all: "A\nB" returns an empty list, not "A", so the grid read from it is empty and cannot equal
// the expected modules.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) return {};  // every line ends with a line break
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Two equal characters make one module, so "##  ##" reads as dark, light, dark. An odd length or a
// mixed pair such as "# " refuses the whole text instead of guessing a module.
std::optional<Grid> ReadAscii(const std::string& text) {
  Grid grid;
  for (const std::string& line : Lines(text)) {
    if (line.size() % 2 != 0) return std::nullopt;
    std::vector<bool>& row = grid.emplace_back();
    for (std::size_t i = 0; i < line.size(); i += 2) {
      const std::string pair = line.substr(i, 2);
      if (pair != "##" && pair != "  ") return std::nullopt;
      row.push_back(pair == "##");
    }
  }
  return grid;
}

// Walks each line with the current background colour as state: an escape sets it, and two spaces
// add one module in it. A light escape, four spaces, a dark escape, two spaces and the reset read
// as light, light, dark. Spaces before the first colour, or any other bytes, refuse the text.
std::optional<Grid> ReadAnsi(const std::string& text) {
  const std::string light = "\x1B[47m";
  const std::string dark = "\x1B[40m";
  const std::string reset = "\x1B[0m";
  Grid grid;
  for (const std::string& line : Lines(text)) {
    std::vector<bool>& row = grid.emplace_back();
    int colour = -1;  // 0 light, 1 dark, -1 none yet
    std::size_t i = 0;
    while (i < line.size()) {
      if (line.compare(i, light.size(), light) == 0) {
        colour = 0;
        i += light.size();
      } else if (line.compare(i, dark.size(), dark) == 0) {
        colour = 1;
        i += dark.size();
      } else if (line.compare(i, 2, "  ") == 0 && colour >= 0) {
        row.push_back(colour == 1);
        i += 2;
      } else if (line.compare(i, reset.size(), reset) == 0 && i + reset.size() == line.size()) {
        // Reached when the reset is the last thing on the line, so this step ends the loop.
        // Clearing the colour tells the check below that the line was closed.
        i += reset.size();
        colour = -1;
      } else {
        return std::nullopt;
      }
    }
    if (colour >= 0) return std::nullopt;  // every line resets the colour at its end
  }
  return grid;
}

// Block characters with ink on the dark modules; two module rows a line.
std::optional<Grid> ReadDarkBlocks(const std::string& text) {
  Grid grid;
  for (const std::string& line : Lines(text)) {
    std::vector<bool> top;
    std::vector<bool> bottom;
    std::size_t i = 0;
    while (i < line.size()) {
      // The block characters are three bytes each in UTF-8. substr stops at the end of the line,
      // so a character cut short compares unequal below and is refused without reading past the
      // end.
      const std::string block = line.substr(i, 3);
      if (line[i] == ' ') {
        top.push_back(false);
        bottom.push_back(false);
        ++i;
        continue;
      }
      if (block != "\xE2\x96\x88" && block != "\xE2\x96\x80" && block != "\xE2\x96\x84")
        return std::nullopt;
      // Of the full, upper half and lower half blocks, the lower half alone leaves the top module
      // light, and the upper half alone leaves the bottom one light.
      top.push_back(block != "\xE2\x96\x84");
      bottom.push_back(block != "\xE2\x96\x80");
      i += 3;
    }
    // Both rows go in even when the symbol has no module row for the second, so the grid has an
    // even number of rows. The test takes the extra one off.
    grid.push_back(top);
    grid.push_back(bottom);
  }
  return grid;
}

// The txt form (no margin) with margin light modules around it.
Grid WithMargin(const std::string& txt, int margin) {
  // The symbol is square, so the number of lines gives its side: 21 lines with margin 2 make a
  // grid of 25 by 25. It starts all light, and the txt modules are then copied in, shifted by the
  // margin.
  const std::vector<std::string> lines = Lines(txt);
  const std::size_t side = lines.size() + 2 * static_cast<std::size_t>(margin);
  Grid grid(side, std::vector<bool>(side, false));
  for (std::size_t y = 0; y < lines.size(); ++y) {
    for (std::size_t x = 0; x < lines[y].size(); ++x)
      grid[y + margin][x + margin] = lines[y][x] == '1';
  }
  return grid;
}

// The txt output for the same text and level is the reference: each drawn form must give the same
// modules once the margin is added. The modules are compared before decoding, so a wrong drawing
// shows up even where error correction would still read it.
TEST(CliTextForms, EachFormHoldsTheSymbolsModulesAndDecodes) {
  struct Form {
    const char* type;
    std::optional<Grid> (*read)(const std::string&);
  };
  const Form forms[] = {{"ascii", ReadAscii}, {"ansi", ReadAnsi}, {"utf8i", ReadDarkBlocks}};
  const std::string text = "https://example.com/forms?q=1";
  for (const Form& form : forms) {
    for (const int margin : {0, 2, 3}) {
      SCOPED_TRACE(::testing::Message() << form.type << " margin " << margin);
      const Outcome txt = RunInProcess({"-t", "txt", "-l", "M", text});
      ASSERT_EQ(txt.status, 0) << txt.err;
      const Outcome drawn =
          RunInProcess({"-t", form.type, "-l", "M", "--margin", std::to_string(margin), text});
      ASSERT_EQ(drawn.status, 0) << drawn.err;
      std::optional<Grid> grid = form.read(drawn.out);
      // Checked before the grid is used, since a refused form leaves nothing to dereference. The
      // message shows the start of the output only.
      ASSERT_TRUE(grid.has_value()) << drawn.out.substr(0, 200);
      Grid expected = WithMargin(txt.out, margin);
      // Two module rows a line: an odd side gets a light half row at the bottom.
      if (grid->size() == expected.size() + 1) {
        // A QR symbol's side is odd and the margins add an even number, so utf8i needs this row at
        // each margin tried: 21 modules with margin 2 make 25 rows, drawn in 13 lines and read
        // back as 26. It must be light before it is dropped.
        EXPECT_EQ(grid->back(), std::vector<bool>(expected.size(), false));
        grid->pop_back();
      }
      EXPECT_EQ(*grid, expected);
      // A reader needs a light quiet zone: decode with at least two modules of it.
      const std::optional<Picture> picture =
          ToPicture(margin >= 2 ? *grid : WithMargin(txt.out, 2));
      ASSERT_TRUE(picture.has_value());
      const test_support::Decoded decoded = test_support::DecodeQr(*picture);
      ASSERT_TRUE(decoded.ok) << decoded.error;
      EXPECT_EQ(std::string(decoded.bytes.begin(), decoded.bytes.end()), text);
    }
  }
}

// No -o is given, so the output of both lines has to arrive on standard output. The test asks for
// success and some output, not for its exact form.
TEST(CliTextForms, TextTypesGoToStandardOutputInABatch) {
  for (const char* type : {"ascii", "ansi", "utf8i"}) {
    SCOPED_TRACE(type);
    const Outcome outcome = RunInProcess({"--batch", "-t", type}, "A\nB\n");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_FALSE(outcome.out.empty());
  }
}

TEST(CliRead, ReadsTheFilesBytesUnchanged) {
  const test_support::ScratchFolder folder("pelorim-read");
  // The length is given because a NUL sits inside the text; without it the string would end after
  // "\r\n". The 20 bytes are the 19 written out and the literal's own closing NUL.
  const std::string bytes("line one\r\n\x00\xFF\xFE tail\n", 20);
  const std::string file = (folder.path() / "text.bin").string();
  // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
  // before the tool opens it.
  std::ofstream(file, std::ios::binary) << bytes;
  // Standard input with the same bytes is the reference for both streams. The count of 20 in the
  // --info line shows that no line end was converted or stripped and that the NUL did not end the
  // text.
  const Outcome from_file = RunInProcess({"--info", "-r", file});
  const Outcome from_input = RunInProcess({"--info"}, bytes);
  ASSERT_EQ(from_file.status, 0) << from_file.err;
  EXPECT_EQ(from_file.out, from_input.out);
  EXPECT_EQ(from_file.err, from_input.err);
  EXPECT_NE(from_file.err.find(R"({"mode":"byte","count":20})"), std::string::npos);
  const Outcome long_form = RunInProcess({"--read=" + file});
  EXPECT_EQ(long_form.out, from_input.out);
}

TEST(CliRead, TheBuiltToolReadsAFile) {
  const test_support::ScratchFolder folder("pelorim-read-process");
  const std::string input = (folder.path() / "in.txt").string();
  const std::string output = (folder.path() / "out.txt").string();
  std::ofstream(input, std::ios::binary) << "HELLO FROM A FILE";
  // The command goes through the shell, so the quotes keep a space in a scratch path from
  // splitting it into two arguments.
  const std::string command =
      std::string(PELORIM_CLI_PATH) + " -r '" + input + "' -t txt -o '" + output + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream written(output, std::ios::binary);
  const std::string got((std::istreambuf_iterator<char>(written)), {});
  // The file written by the process must hold the same bytes as the in-process run puts on
  // standard output, final line break included.
  EXPECT_EQ(got, RunInProcess({"-t", "txt", "HELLO FROM A FILE"}).out);
}

TEST(CliBadValues, NewOptionsAndTypes) {
  const test_support::ScratchFolder folder("pelorim-bad");
  // This path is not created. In the cases that combine it with TEXT or --batch, the expected
  // message is about the combination, so that check has to come before the attempt to open the
  // file.
  const std::string missing = (folder.path() / "missing").string();
  struct Case {
    std::vector<std::string> arguments;
    const char* message;  // the whole line after "pelorim-cli: ", or its start when ending "..."
  };
  const std::vector<Case> cases{
      {{"-t", "asci", "x"},
       "bad value 'asci' for -t (bmp, png, svg, eps, pdf, txt, utf8, utf8i, ascii or ansi)"},
      {{"-r", "", "x"}, "bad value '' for -r (a file name)"},
      {{"--read"}, "--read needs a value"},
      {{"-r", missing}, "cannot read ..."},
      {{"-r", folder.path().string()}, "cannot read ..."},
      {{"-r", missing, "TEXT"}, "give the text as TEXT or with --read, not both"},
      {{"-r", missing, "--batch"},
       "--read takes one symbol's text; --batch reads its FILE of lines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Outcome outcome = RunInProcess(c.arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    std::string expected = std::string("pelorim-cli: ") + c.message;
    if (expected.ends_with("...")) {
      // Cuts the three dots, so the rest is compared as a prefix and the tail of the message stays
      // open. The first line break must then be the last character, which keeps the message to one
      // line.
      expected.resize(expected.size() - 3);
      EXPECT_EQ(outcome.err.rfind(expected, 0), 0u) << outcome.err;
      EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    } else {
      EXPECT_EQ(outcome.err, expected + "\n");
    }
  }
}

}  // namespace
}  // namespace pelorim
