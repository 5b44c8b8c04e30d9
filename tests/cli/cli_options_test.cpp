// SPDX-License-Identifier: MIT
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "cli/cli_run_detail.h"
#include "cli/text_forms.h"
#include "render/scaling.h"

namespace pelorim::cli {
namespace {

using Arguments = std::vector<std::string>;

// Unwraps a parse that is expected to succeed. ASSERT macros need a function returning void, so a
// usage error is recorded with ADD_FAILURE and default options are returned: the caller goes on,
// but the test has failed.
Options Parsed(const Arguments& arguments) {
  ParseResult result = ParseOptions(arguments);
  if (const UsageError* error = std::get_if<UsageError>(&result)) {
    ADD_FAILURE() << "usage error: " << error->message;
    return {};
  }
  return std::get<Options>(result);
}

TEST(ParseOptions, DefaultsAreTheWindows) {
  const Options options = Parsed({});
  EXPECT_EQ(options.action, Action::kEncode);
  EXPECT_EQ(options.version, 0);
  EXPECT_EQ(options.level, kLevelH);
  // -1 is also what "-m auto" sets, so leaving the option out and asking for auto are the same
  // request.
  EXPECT_EQ(options.mask, -1);
  EXPECT_FALSE(options.ansi);
  EXPECT_EQ(options.code_page, kCodePageUtf8);
  EXPECT_EQ(options.output, "-");
  EXPECT_EQ(options.type, FileType::kTxt);
  EXPECT_EQ(options.scale, 8);
  EXPECT_FALSE(options.size.has_value());
  EXPECT_EQ(options.margin, 2);
  EXPECT_EQ(options.foreground, kBlack);
  EXPECT_EQ(options.background, kWhite);
  EXPECT_FALSE(options.info);
  EXPECT_FALSE(options.batch);
  // No value means that no TEXT was given, which RunCli answers by reading standard input. An
  // empty TEXT is a value, as the EmptyText case below shows.
  EXPECT_FALSE(options.input.has_value());
}

// Each case checks just the fields its arguments should change. The check is a plain function
// pointer, so its lambda cannot capture anything and must see all it needs in the Options it is
// handed.
TEST(ParseOptions, ReadsEachOptionInItsForms) {
  struct Case {
    const char* name;
    Arguments arguments;
    bool (*check)(const Options&);
  };
  // Some cases pin down how options combine. A later value replaces an earlier one: "-m 3 --mask
  // AUTO" ends at -1, and a named encoding after ansi clears the ansi flag. An explicit -t beats
  // the extension of the output name. Help is returned even where the other options would be
  // refused together, as --size with svg is.
  const Case cases[] = {
      {"ShortVersion", {"-V", "5"}, [](const Options& o) { return o.version == 5; }},
      {"ShortVersionAttached", {"-V40"}, [](const Options& o) { return o.version == 40; }},
      {"LongVersionEquals",
       {"--symbol-version=0"},
       [](const Options& o) { return o.version == 0; }},
      {"LongVersion", {"--symbol-version", "17"}, [](const Options& o) { return o.version == 17; }},
      {"LevelLower", {"-l", "q"}, [](const Options& o) { return o.level == kLevelQ; }},
      {"LevelLong", {"--level=L"}, [](const Options& o) { return o.level == kLevelL; }},
      {"LevelM", {"-lM"}, [](const Options& o) { return o.level == kLevelM; }},
      {"MaskNumber", {"-m", "7"}, [](const Options& o) { return o.mask == 7; }},
      {"MaskAuto", {"-m", "3", "--mask", "AUTO"}, [](const Options& o) { return o.mask == -1; }},
      {"MaskBest", {"-m", "best"}, [](const Options& o) { return o.mask == kMaskEvaluate; }},
      {"MaskBestLong", {"--mask=BEST"}, [](const Options& o) { return o.mask == kMaskEvaluate; }},
      {"VerifyBytes", {"--verify"}, [](const Options& o) { return o.verify && !o.verify_text; }},
      {"VerifyText", {"--verify=text"}, [](const Options& o) { return o.verify && o.verify_text; }},
      {"EncodingShiftJis",
       {"-e", "shift_jis"},
       [](const Options& o) { return o.code_page == 932; }},
      {"EncodingGb18030",
       {"--encoding=gb18030"},
       [](const Options& o) { return o.code_page == 54936; }},
      {"EncodingAnsi", {"-e", "ANSI"}, [](const Options& o) { return o.ansi; }},
      {"EncodingAnsiThenNamed",
       {"-e", "ansi", "-e", "big5"},
       [](const Options& o) { return !o.ansi && o.code_page == 950; }},
      {"TypeFromExtension",
       {"-o", "out/symbol.PNG"},
       [](const Options& o) { return o.type == FileType::kPng && o.output == "out/symbol.PNG"; }},
      {"TypeBmpExtension",
       {"-o", "a.b/x.bmp"},
       [](const Options& o) { return o.type == FileType::kBmp; }},
      {"TypeSvgExtension",
       {"--output=x.svg"},
       [](const Options& o) { return o.type == FileType::kSvg; }},
      {"TypeTxtExtension",
       {"-o", "x.txt"},
       [](const Options& o) { return o.type == FileType::kTxt; }},
      {"TypeOverridesExtension",
       {"-o", "x.png", "-t", "bmp"},
       [](const Options& o) { return o.type == FileType::kBmp; }},
      {"TypeForOddName",
       {"-o", "symbol", "-t", "svg"},
       [](const Options& o) { return o.type == FileType::kSvg; }},
      {"TypeUtf8", {"-t", "utf8"}, [](const Options& o) { return o.type == FileType::kUtf8; }},
      {"PngToStandardOutput",
       {"-t", "png"},
       [](const Options& o) { return o.type == FileType::kPng && o.output == "-"; }},
      {"Scale", {"--scale", "3", "-t", "png"}, [](const Options& o) { return o.scale == 3; }},
      {"Size", {"-s", "128", "-o", "x.png"}, [](const Options& o) { return o.size == 128; }},
      {"Margin", {"--margin=0"}, [](const Options& o) { return o.margin == 0; }},
      {"ForegroundHex",
       {"--foreground", "#FF8040"},
       [](const Options& o) {
         // The digits are read in pairs from the left: FF, 80 and 40 fill the three members of
         // Colour in that order.
         return o.foreground == Colour{0xFF, 0x80, 0x40};
       }},
      {"BackgroundName",
       {"--background", "亮绿"},
       [](const Options& o) {
         // Colour names may be Chinese, given as UTF-8 text; this one means bright green.
         return o.background == Colour{0x00, 0xFF, 0x40};
       }},
      {"BackgroundHexLower",
       {"--background=#c0ffee"},
       [](const Options& o) {
         // Lower-case hex digits count the same as upper-case ones: c0, ff, ee.
         return o.background == Colour{0xC0, 0xFF, 0xEE};
       }},
      {"Info", {"--info"}, [](const Options& o) { return o.info; }},
      {"Text", {"hello world"}, [](const Options& o) { return o.input == "hello world"; }},
      {"DashIsText", {"-"}, [](const Options& o) { return o.input == "-"; }},
      {"TextAfterDoubleDash", {"--", "-V"}, [](const Options& o) { return o.input == "-V"; }},
      {"EmptyText", {""}, [](const Options& o) { return o.input == ""; }},
      {"TextBetweenOptions",
       {"-l", "L", "abc", "-m", "2"},
       [](const Options& o) { return o.input == "abc" && o.mask == 2 && o.level == kLevelL; }},
      {"BatchToFiles",
       {"--batch", "-o", "out/%04d.png", "lines.txt"},
       [](const Options& o) {
         // The file name is split around %04d into the part before it, the width 4 and the part
         // after it, and the type still comes from the extension. With --batch the free argument
         // names the file of lines instead of being the text to encode.
         return o.batch && o.type == FileType::kPng && o.input == "lines.txt" &&
                o.pattern == OutputPattern{"out/", 4, ".png"};
       }},
      {"BatchToStandardOutput",
       {"--batch", "-t", "utf8"},
       [](const Options& o) { return o.batch && !o.pattern.has_value(); }},
      {"BatchJobs", {"--batch", "-j", "3"}, [](const Options& o) { return o.jobs == 3; }},
      {"BatchFirstLine",
       {"--batch", "--first-line", "4001"},
       [](const Options& o) { return o.first_line == 4001; }},
      {"BatchFirstLineByDefault", {"--batch"}, [](const Options& o) { return o.first_line == 1; }},
      {"Help", {"-h"}, [](const Options& o) { return o.action == Action::kHelp; }},
      {"HelpWinsOverLaterChecks",
       {"--size", "5", "--help", "-t", "svg"},
       [](const Options& o) { return o.action == Action::kHelp; }},
      {"ProgramVersion",
       {"--version"},
       [](const Options& o) { return o.action == Action::kVersion; }},
  };
  // EXPECT rather than ASSERT lets the remaining cases run after one fails, and the trace names
  // the case that did.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.check(Parsed(c.arguments)));
  }
}

TEST(ParseOptions, RejectsBadInputWithAClearMessage) {
  // Holding a part of the message keeps the cases independent of the rest of its wording.
  struct Case {
    const char* name;
    Arguments arguments;
    const char* message_part;
  };
  // Messages repeat the option as the user typed it, so -V and --symbol-version are expected in
  // their own spelling. The value 99999999999999999999 does not fit in 64 bits and must be
  // refused, not wrapped into the range. The last case has a line break in the option name, which
  // must come out as the four characters \x0a.
  const Case cases[] = {
      {"UnknownLong", {"--frobnicate"}, "unknown option '--frobnicate'"},
      {"UnknownShort", {"-x"}, "unknown option '-x'"},
      {"AbbreviatedLong", {"--lev", "H"}, "unknown option '--lev'"},
      {"FlagWithJunk", {"-hx"}, "unknown option '-hx'"},
      {"FlagWithValue", {"--info=yes"}, "--info takes no value"},
      {"VerifyOtherValue", {"--verify=bytes"}, "bad value 'bytes' for --verify (nothing, or text)"},
      {"MissingValue", {"-V"}, "-V needs a value"},
      {"MissingLongValue", {"--output"}, "--output needs a value"},
      {"VersionTooLarge", {"-V", "41"}, "bad value '41' for -V"},
      {"VersionNegative", {"--symbol-version=-1"}, "bad value '-1' for --symbol-version"},
      {"VersionNotANumber", {"-V", "five"}, "bad value 'five'"},
      {"VersionEmpty", {"-V", ""}, "bad value ''"},
      {"VersionWithBlank", {"-V", " 5"}, "bad value ' 5'"},
      {"VersionHuge", {"-V", "99999999999999999999"}, "bad value"},
      {"LevelUnknown", {"-l", "X"}, "bad value 'X' for -l"},
      {"LevelWord", {"-l", "high"}, "L, M, Q or H"},
      {"MaskTooLarge", {"-m", "8"}, "bad value '8' for -m"},
      {"EncodingUnknown", {"-e", "klingon"}, "unknown encoding 'klingon'"},
      {"TypeUnknown", {"-t", "gif"}, "bad value 'gif' for -t"},
      {"ExtensionUnknown", {"-o", "x.jpg"}, "cannot tell the file type from 'x.jpg'"},
      {"NoExtension", {"-o", "symbol"}, "cannot tell the file type"},
      {"EmptyOutput", {"-o", ""}, "bad value ''"},
      {"ScaleZero", {"--scale", "0"}, "bad value '0' for --scale"},
      {"ScaleTooLarge", {"--scale", "101"}, "bad value '101' for --scale"},
      {"MarginTooLarge", {"--margin", "101"}, "for --margin"},
      {"SizeZero", {"-s", "0", "-o", "x.png"}, "bad value '0' for -s"},
      {"SizeTooLarge", {"-s", "8193", "-o", "x.png"}, "bad value '8193'"},
      {"SizeForSvg", {"-s", "200", "-o", "x.svg"}, "--size applies to bmp and png only"},
      {"SizeForText", {"-s", "200"}, "--size applies to bmp and png only"},
      {"SizeWithScale",
       {"-s", "200", "--scale", "2", "-o", "x.png"},
       "takes no --scale or --margin"},
      {"SizeWithMargin", {"-s", "200", "--margin", "4", "-t", "bmp"}, "takes no --scale"},
      {"ColourName", {"--foreground", "reddish"}, "unknown colour 'reddish' for --foreground"},
      {"ColourShortHex", {"--background", "#12345"}, "unknown colour '#12345'"},
      {"ColourBadHex", {"--background", "#12345G"}, "unknown colour"},
      {"TwoTexts", {"hello", "world"}, "more than one TEXT"},
      {"BatchWithoutPlaceholder", {"--batch", "-o", "x.png"}, "exactly one %d or %0Nd"},
      {"BatchTwoPlaceholders", {"--batch", "-o", "%d-%02d.png"}, "exactly one %d"},
      {"BatchPictureToStandardOutput", {"--batch", "-t", "png"}, "--batch writes bmp, png and svg"},
      {"JobsWithoutBatch", {"-j", "2"}, "--jobs applies to --batch only"},
      {"FirstLineWithoutBatch", {"--first-line", "2"}, "--first-line applies to --batch only"},
      {"JobsZero", {"--batch", "-j", "0"}, "bad value '0'"},
      {"FirstLineZero", {"--batch", "--first-line", "0"}, "bad value '0' for --first-line"},
      {"ControlCharactersQuoted", {"--bad\nname"}, "unknown option '--bad\\x0aname'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParseResult result = ParseOptions(c.arguments);
    // The pointer is null when the arguments were accepted, so the ASSERT has to come before the
    // message is read; it also ends the test at that case.
    const UsageError* error = std::get_if<UsageError>(&result);
    ASSERT_NE(error, nullptr);
    EXPECT_NE(error->message.find(c.message_part), std::string::npos) << error->message;
    // A message has to stay on one line, even when it quotes an argument that contains a line
    // break.
    EXPECT_EQ(error->message.find('\n'), std::string::npos) << error->message;
  }
}

TEST(ParseOptions, NeverThrowsOnArbitraryArguments) {
  // Pieces of real options, values and junk, in random order (fixed seed).
  const std::vector<std::string> pieces = {"-V",
                                           "--symbol-version",
                                           "-l",
                                           "--level=",
                                           "-m",
                                           "-e",
                                           "-o",
                                           "-t",
                                           "--scale",
                                           "-s",
                                           "--margin",
                                           "--foreground",
                                           "--background",
                                           "--info",
                                           "--batch",
                                           "-j",
                                           "-h",
                                           "--version",
                                           "--",
                                           "-",
                                           "",
                                           "0",
                                           "41",
                                           "-1",
                                           "H",
                                           "auto",
                                           "utf-8",
                                           "ansi",
                                           "x.png",
                                           "%d.bmp",
                                           "%05d",
                                           "#FFFFFF",
                                           "白色",
                                           "\xFF",
                                           "=",
                                           "--=",
                                           "-=",
                                           "99999999999",
                                           "svg",
                                           "utf8",
                                           "%"};
  // The standard fixes the numbers mt19937 gives for a seed, and they are used directly with %
  // instead of through a distribution, whose results may differ between libraries. A failing round
  // therefore repeats anywhere.
  std::mt19937 random(20240611);
  for (int round = 0; round < 20000; ++round) {
    Arguments arguments;
    // From 0 to 6 arguments, so the empty command line is tried as well.
    const int count = static_cast<int>(random() % 7);
    for (int i = 0; i < count; ++i) {
      std::string argument = pieces[random() % pieces.size()];
      // About one argument in four is two pieces joined, which makes attached values such as -V41
      // or --level=H as well as nonsense such as -h%.
      if (random() % 4 == 0) argument += pieces[random() % pieces.size()];
      arguments.push_back(argument);
    }
    // The result is dropped on purpose: options and a usage error are equally good answers here,
    // and an exception is the one failure.
    EXPECT_NO_THROW(ParseOptions(arguments));
  }
}

TEST(ParseOutputPattern, FindsTheOnePlaceholder) {
  struct Case {
    const char* file;
    // nullopt is expected when the name has no placeholder, more than one, or one in a form that
    // is not accepted.
    std::optional<OutputPattern> expected;
  };
  // Width 0 stands for a plain %d. A percent sign that starts no placeholder stays as it is, so
  // "100%-%d.bmp" keeps "100%-" in front, and %% is no escape: "a%%d" is "a%" followed by %d. A
  // width needs a leading zero and one digit from 1 to 9, which rules out %5d, %00d and %010d.
  const Case cases[] = {
      {"%d.png", OutputPattern{"", 0, ".png"}},
      {"out/%04d.png", OutputPattern{"out/", 4, ".png"}},
      {"100%-%d.bmp", OutputPattern{"100%-", 0, ".bmp"}},
      {"a%%d", OutputPattern{"a%", 0, ""}},
      {"%09d", OutputPattern{"", 9, ""}},
      {"x%", std::nullopt},
      {"x.png", std::nullopt},
      {"%5d.png", std::nullopt},
      {"%00d.png", std::nullopt},
      {"%010d.png", std::nullopt},
      {"%s.png", std::nullopt},
      {"%d%d", std::nullopt},
      {"%d/%03d.png", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(ParseOutputPattern(c.file), c.expected);
  }
}

TEST(OutputFileName, PadsTheLineNumberToTheWidth) {
  // The width is a minimum. 7 at width 4 becomes 0007, 12345 at width 2 keeps all five digits, and
  // width 0 adds no zeros.
  EXPECT_EQ(OutputFileName({"out/", 4, ".png"}, 7), "out/0007.png");
  EXPECT_EQ(OutputFileName({"", 2, ""}, 12345), "12345");
  EXPECT_EQ(OutputFileName({"a", 0, "b"}, 1), "a1b");
}

// In-process runs: the same runner main() uses, with string streams.
TEST(RunCli, WritesHelpAndVersionToStandardOutput) {
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunCli({"--help"}, in, out, err), 0);
  // rfind with position 0 can match at the start alone, so a result of 0 means the output begins
  // with this text.
  EXPECT_EQ(out.str().rfind("Usage: pelorim-cli", 0), 0u);
  EXPECT_EQ(err.str(), "");
  // The stream still holds the help text; without emptying it the next check would see that
  // instead of the version.
  out.str("");
  EXPECT_EQ(RunCli({"--version"}, in, out, err), 0);
  EXPECT_EQ(out.str().rfind("pelorim-cli ", 0), 0u);
}

TEST(RunCli, ReadsStandardInputWhenThereIsNoText) {
  std::istringstream in("HELLO");
  std::ostringstream from_input;
  std::ostringstream err;
  EXPECT_EQ(RunCli({}, in, from_input, err), 0);
  // This stream is empty, so the second symbol can come from the argument alone.
  std::istringstream unused;
  std::ostringstream from_argument;
  EXPECT_EQ(RunCli({"HELLO"}, unused, from_argument, err), 0);
  EXPECT_EQ(from_input.str(), from_argument.str());
  // Both runs wrote to the same err, so one check covers the two.
  EXPECT_EQ(err.str(), "");
}

TEST(RunCli, ReportsAStandardOutputThatCannotBeWritten) {
  std::istringstream in;
  std::ostringstream out;
  // With badbit set, each write to the stream fails without throwing, which stands in for an
  // output that cannot take the data.
  out.setstate(std::ios::badbit);
  std::ostringstream err;
  EXPECT_EQ(RunCli({"x"}, in, out, err), 2);
  EXPECT_EQ(err.str().rfind("pelorim-cli: cannot write standard output", 0), 0u) << err.str();
}

TEST(SmallestSavedSize, IsWhereTheSavedPictureFirstDrawsEveryModule) {
  // For every symbol size: probe each module column with a picture dark in that column alone
  // (the saved picture samples rows as it samples columns), at sizes around the smallest.
  for (int version = 1; version <= 40; ++version) {
    // The side of a QR symbol: 21 modules for version 1, 177 for version 40.
    const int modules = 17 + 4 * version;
    SCOPED_TRACE(modules);
    const int smallest = detail::SmallestSavedSize(modules);
    // Tells whether a picture saved at this size shows each module column. One row is enough
    // because rows are sampled like columns, which keeps the probe small.
    auto draws_every_module = [&](int size) {
      Picture probe;
      // Two margin modules on each side. For version 1 the probe is 25 wide and the symbol takes
      // columns 2 to 22, the range of the loop below.
      probe.width = modules + 4;
      probe.height = 1;
      for (int column = 2; column < modules + 2; ++column) {
        // Makes the whole row light again, so the column set next is the only dark one and a dark
        // pixel in the saved picture can come from nowhere else.
        probe.pixels.assign(static_cast<std::size_t>(probe.width), 0);
        probe.pixels[static_cast<std::size_t>(column)] = 1;
        const Picture saved = ScaleForSaving(probe, size);
        bool drawn = false;
        for (int x = 0; x < saved.width && !drawn; ++x)
          drawn = saved.IsDark(x, 0);
        // One column that leaves no dark pixel settles the answer for this size.
        if (!drawn) return false;
      }
      return true;
    };
    // One pixel less must lose a module, or the size returned would not be the smallest.
    EXPECT_FALSE(draws_every_module(smallest - 1));
    // Which columns are sampled changes with the size, so the next three sizes are probed too
    // instead of being taken for granted.
    for (int size = smallest; size <= smallest + 3; ++size)
      EXPECT_TRUE(draws_every_module(size)) << size;
  }
}

// Only a run that may put a temporary file beside an output file needs the thread that takes the
// ending signals: a new or regular output file, or a batch with file names.
TEST(MayWriteTemporaries, OnlyForOutputFilesThatAreNewOrRegular) {
  const std::string scratch = ::testing::TempDir() + "/may-write-temporaries.png";
  {
    // The inner block closes the file before the cases run, so scratch exists as a regular file by
    // then.
    std::ofstream file(scratch);
    file << "old";
  }
  // /dev/null and the folder have no extension to tell a type from, so those cases pass -t png;
  // without it they would be usage errors and give false for another reason. The usage error case
  // names the regular file scratch and still expects false, because such a run never gets as far
  // as writing.
  const struct {
    const char* name;
    Arguments arguments;
    bool expected;
  } cases[] = {
      {"StandardOutput", {"x"}, false},
      {"StandardOutputNamed", {"-o", "-", "x"}, false},
      {"Device", {"-t", "png", "-o", "/dev/null", "x"}, false},
      {"NewFile", {"-o", ::testing::TempDir() + "/no-such-file.png", "x"}, true},
      {"RegularFile", {"-o", scratch, "x"}, true},
      {"Folder", {"-t", "png", "-o", ::testing::TempDir(), "x"}, false},
      {"BatchFiles", {"--batch", "-o", "%d.png"}, true},
      {"BatchToStandardOutput", {"--batch", "-t", "txt"}, false},
      {"Help", {"--help"}, false},
      {"Version", {"--version"}, false},
      {"UsageError", {"--no-such-option", "-o", scratch}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MayWriteTemporaries(c.arguments), c.expected);
  }
}

}  // namespace
}  // namespace pelorim::cli
