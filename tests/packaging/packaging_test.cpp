// SPDX-License-Identifier: MIT
// The installed tree, as a packager gets it from `cmake --install` into a DESTDIR: the programs
// run from there, the metadata passes its validators, the manual pages and completions are well
// formed and cover every option, and the README lists exactly the files installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/argument_vector.h"
#include "support/decode.h"
#include "support/file_contents.h"
#include "support/scratch_folder.h"
#include "support/text_modules.h"
#include "version.h"

namespace pelorim {
namespace {

namespace fs = std::filesystem;

// The build defines these paths and the switch as macros. Installed files are looked up below
// kPrefix, while kSource is needed only for the README, which is read from the source tree.
const fs::path kRoot = PELORIM_INSTALL_ROOT;
const fs::path kPrefix = kRoot / "usr";
const fs::path kSource = PELORIM_SOURCE_DIR;
// Tests of the desktop program skip themselves when this is false; tests that cover both programs
// shorten their lists instead.
constexpr bool kWithGui = PELORIM_WITH_GUI;

// What RunProgram hands back. The default exit code of -1 can't be mistaken for a program's own,
// which lies between 0 and 255.
struct Outcome {
  int exit_code = -1;  // -1: did not start, or killed by a signal
  std::string out;
  std::string err;
};

// Runs a program with standard input from input (/dev/null unless told) and both outputs into
// files. The environment is ours without the variables named in unset, plus the NAME=VALUE
// entries of set.
Outcome RunProgram(const std::vector<std::string>& arguments,
                   const std::vector<std::string>& unset = {},
                   const std::vector<std::string>& set = {}, const fs::path& input = "/dev/null") {
  // Output goes to files rather than pipes, so a program that writes a lot to both streams can't
  // block while the parent waits for it to end.
  test_support::ScratchFolder scratch("pelorim-packaging-run");
  const fs::path out_path = scratch.path() / "out";
  const fs::path err_path = scratch.path() / "err";
  // Built before the fork, so the child only has to use it.
  const test_support::ArgumentVector argv(arguments);
  const pid_t child = ::fork();
  if (child == 0) {
    const int in = ::open(input.c_str(), O_RDONLY);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The child leaves through _Exit here and below, so that the copy of the test process runs no
    // destructors or exit handlers and flushes no buffered test output a second time.
    if (in < 0 || out < 0 || err < 0) std::_Exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // Removal comes before setting, so a name given in both lists ends up with the value from set.
    for (const std::string& name : unset)
      ::unsetenv(name.c_str());
    for (const std::string& variable : set) {
      // Splits at the first '=', so a value may itself contain more of them. Each entry must have
      // one.
      const std::size_t equals = variable.find('=');
      ::setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
    }
    ::execvp(argv.program(), argv.data());
    // Reached only when execvp fails, so a program that can't be found gives 127, the shell's own
    // code for that, and 126 means that one of the three files could not be opened. -1 is left for
    // a failed fork or wait, or death by a signal.
    std::_Exit(127);
  }
  Outcome run;
  int status = 0;
  // The output files are read only after the child has ended, when they are complete. On this
  // early return both texts stay empty.
  if (child < 0 || ::waitpid(child, &status, 0) != child) return run;
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  run.out = test_support::ReadFileText(out_path);
  run.err = test_support::ReadFileText(err_path);
  return run;
}

// Goes through sh because "command -v" is built into the shell. The name is pasted into the
// command unquoted, so it must be a plain program name.
bool HaveProgram(const std::string& name) {
  return RunProgram({"sh", "-c", "command -v " + name}).exit_code == 0;
}

// Splits at any run of white space, so blank lines yield no words and an empty text yields an
// empty list.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

std::string InstalledCli() {
  return (kPrefix / "bin" / "pelorim-cli").string();
}

// The long options an installed program's --help names.
std::set<std::string> LongOptionsOfHelp(const std::string& program = "pelorim-cli") {
  // The display variables are removed because the desktop program is asked for its help here too,
  // and must answer without a screen.
  const Outcome help = RunProgram({(kPrefix / "bin" / program).string(), "--help"},
                                  {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"});
  // An ASSERT can't be used in a function that returns a value, so a failed run is recorded here
  // and the callers check for an empty set.
  EXPECT_EQ(help.exit_code, 0) << help.err;
  std::set<std::string> options;
  // An option counts only at the start or after a blank or comma, and the second group leaves that
  // character out. In "-V, --symbol-version=N" the match is ", --symbol-version"-like text cut at
  // "=", of which "--symbol-version" is kept.
  const std::regex option(R"((^|[\s,])(--[a-z][a-z-]*))");
  for (std::sregex_iterator it(help.out.begin(), help.out.end(), option), end; it != end; ++it) {
    options.insert((*it)[2]);
  }
  return options;
}

TEST(Installed, CommandLineToolMakesSymbolsThatReadBack) {
  struct Case {
    std::vector<std::string> arguments;
    std::string expected;  // the bytes the reader gives back
  };
  // Expected values are bytes in the chosen encoding, not UTF-8: the three characters of the last
  // case take nine bytes on the command line and six in the symbol.
  const std::vector<Case> cases = {
      {{"https://example.com/"}, "https://example.com/"},
      {{"-l", "L", "-V", "3", "-m", "5", "HELLO 123"}, "HELLO 123"},
      {{"-e", "gb18030", "二维码"}, "\xB6\xFE\xCE\xAC\xC2\xEB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // The program stays at index 0, so the comparison below can swap in the one from the build
    // folder and keep the other arguments as they are.
    std::vector<std::string> installed = {InstalledCli(), "-t", "txt"};
    installed.insert(installed.end(), c.arguments.begin(), c.arguments.end());
    const Outcome run = RunProgram(installed);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::optional<Picture> picture = test_support::ReadTxt(run.out);
    ASSERT_TRUE(picture.has_value()) << run.out;
    const test_support::Decoded decoded = test_support::DecodeQr(*picture);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(std::string(decoded.bytes.begin(), decoded.bytes.end()), c.expected);

    // The installed program draws what the one in the build folder draws.
    installed[0] = PELORIM_BUILT_CLI;
    // Both programs get identical arguments, so their output must agree byte for byte.
    EXPECT_EQ(RunProgram(installed).out, run.out);
  }
  // --verify reads back with the installed reader program, found from the installed tool.
  test_support::ScratchFolder scratch("pelorim-packaging-verify");
  const Outcome verify =
      RunProgram({InstalledCli(), "--verify", "-o", (scratch.path() / "a.png").string(), "x"});
  EXPECT_EQ(verify.exit_code, 0) << verify.err;
  // The exit code alone would prove nothing: as the copy without a reader shows below, a symbol
  // that could not be read back still exits with 0 and only warns here.
  EXPECT_EQ(verify.err, "");
  // A copy of the tool without the reader beside it or under ../libexec cannot tell, and says so.
  const fs::path alone = scratch.path() / "bin" / "pelorim-cli";
  // copy_file does not create the target's folder. Placing the copy in a bin folder inside the
  // scratch folder makes ../libexec point into the scratch folder too, where there is no reader.
  fs::create_directories(alone.parent_path());
  fs::copy_file(InstalledCli(), alone);
  const Outcome unread =
      RunProgram({alone.string(), "--verify", "-o", (scratch.path() / "b.png").string(), "x"});
  // A missing reader is no failure of the tool: the run succeeds and the exact warning on standard
  // error is the only sign.
  EXPECT_EQ(unread.exit_code, 0) << unread.err;
  EXPECT_EQ(unread.err,
            "pelorim-cli: warning: could not read the symbol back: the reader program "
            "pelorim-read is missing (looked beside the program or in ../libexec/pelorim relative "
            "to its folder)\n");
}

TEST(Installed, ProgramsPrintTheirVersionAndHelpWithoutADisplay) {
  // With these variables gone, the desktop program can answer only if it deals with the option
  // before it needs a display.
  const std::vector<std::string> no_display = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
  struct Case {
    std::string program;
    std::string argument;
    std::string expected_out;  // exactly, or for --help a text it holds
  };
  std::vector<Case> cases = {
      {"pelorim-cli", "--version", std::string("pelorim-cli ") + PELORIM_VERSION + "\n"},
      {"pelorim-cli", "--help", "--symbol-version"},
  };
  // The desktop program also takes short and single-dash spellings, each of which must give the
  // same answer as the long one.
  if (kWithGui) {
    cases.push_back({"pelorim", "--version", std::string("Pelorim ") + PELORIM_VERSION + "\n"});
    cases.push_back({"pelorim", "-v", std::string("Pelorim ") + PELORIM_VERSION + "\n"});
    cases.push_back({"pelorim", "-version", std::string("Pelorim ") + PELORIM_VERSION + "\n"});
    cases.push_back({"pelorim", "--help", "--version"});
    cases.push_back({"pelorim", "-h", "--version"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.argument);
    const Outcome run =
        RunProgram({(kPrefix / "bin" / c.program).string(), c.argument}, no_display);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Help texts are only searched for the expected option, since their full wording may change;
    // version lines must match completely, including the newline at the end.
    if (c.argument.find("help") != std::string::npos || c.argument == "-h") {
      EXPECT_NE(run.out.find(c.expected_out), std::string::npos) << run.out;
    } else {
      EXPECT_EQ(run.out, c.expected_out);
    }
  }
}

TEST(Installed, LogoDecoderLiesWhereTheWindowLooksAndDecodes) {
  if (!kWithGui) GTEST_SKIP() << "built without the desktop program";
  // The window starts it at libexec/pelorim beside its own bin folder; it needs no display.
  const fs::path decoder = kPrefix / "bin" / ".." / "libexec/pelorim/pelorim-decode-logo";
  test_support::ScratchFolder scratch("pelorim-packaging-logo");
  // A 1 x 1 24-bit BMP: its answer carries the picture; an empty file's says there is none.
  const std::string bmp(
      "BM\x3A\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0"
      "\0\0\0\0\x04\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x11\x22\x33\0",
      58);
  const fs::path logo = scratch.path() / "logo.bmp";
  // The length of 58 has to be given because the literal is full of zero bytes: 14 for the file
  // header, 40 for the info header and 4 for the single row, three colour bytes padded to a
  // multiple of four. The temporary stream closes at the end of this statement, so the file is
  // complete before the decoder reads it.
  std::ofstream(logo, std::ios::binary) << bmp;
  const std::vector<std::string> no_display = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
  // The picture arrives on standard input and the argument names its format.
  const Outcome picture = RunProgram({decoder.string(), "bmp"}, no_display, {}, logo);
  EXPECT_EQ(picture.exit_code, 0) << picture.err;
  EXPECT_EQ(picture.out.substr(0, 4), "PLGO");
  // Without an input path RunProgram connects /dev/null, so the decoder sees an empty file.
  const Outcome none = RunProgram({decoder.string()}, no_display);
  EXPECT_EQ(none.exit_code, 0) << none.err;
  // An input without a picture still counts as a proper answer, with exit code 0 and the same four
  // leading bytes; only what follows differs.
  EXPECT_EQ(none.out.substr(0, 4), "PLGO");
  // The picture's pixels (blue, green, red 0x11, 0x22, 0x33) are in the first answer only.
  EXPECT_GT(picture.out.size(), none.out.size());
  EXPECT_NE(picture.out.find("\x11\x22\x33"), std::string::npos);
}

TEST(Installed, WindowWithoutADisplayStillSaysSoAndFails) {
  if (!kWithGui) GTEST_SKIP() << "built without the desktop program";
  const Outcome run = RunProgram({(kPrefix / "bin" / "pelorim").string()},
                                 {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("pelorim: cannot open a display"), std::string::npos) << run.err;
  // The message belongs on standard error, and nothing may reach standard output.
  EXPECT_EQ(run.out, "");
}

TEST(Installed, DesktopEntryPassesItsValidator) {
  if (!kWithGui) GTEST_SKIP() << "built without the desktop program";
  if (!HaveProgram("desktop-file-validate")) GTEST_SKIP() << "desktop-file-validate missing";
  const fs::path entry = kPrefix / "share/applications/io.github.pelorim.Pelorim.desktop";
  const Outcome run = RunProgram({"desktop-file-validate", entry.string()});
  EXPECT_EQ(run.exit_code, 0);
  // Any output fails the test, so remarks the validator prints while still exiting with 0 count
  // too.
  EXPECT_EQ(run.out + run.err, "");
  // One main category, the rest additional ones.
  EXPECT_NE(test_support::ReadFileText(entry).find("\nCategories=Graphics;Qt;\n"),
            std::string::npos);
}

TEST(Installed, MetainfoPassesItsValidatorAndCarriesTheVersion) {
  if (!kWithGui) GTEST_SKIP() << "built without the desktop program";
  const fs::path metainfo = kPrefix / "share/metainfo/io.github.pelorim.Pelorim.metainfo.xml";
  const std::string text = test_support::ReadFileText(metainfo);
  // These two checks come before the search for the validator, so they also run on machines that
  // don't have it.
  EXPECT_NE(text.find(std::string("<release version=\"") + PELORIM_VERSION + "\""),
            std::string::npos);
  EXPECT_NE(text.find("<project_license>MIT</project_license>"), std::string::npos);
  if (!HaveProgram("appstreamcli")) GTEST_SKIP() << "appstreamcli missing";
  // --no-net keeps the result independent of a network connection.
  const Outcome run =
      RunProgram({"appstreamcli", "validate", "--pedantic", "--no-net", metainfo.string()});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  // Errors and warnings fail; informational and pedantic notes are allowed.
  for (const std::string& line : {std::string("\nE:"), std::string("\nW:")}) {
    // The newline put before the output lets a finding on the very first line match as well; the
    // search then hits only lines that begin with "E:" or "W:".
    EXPECT_EQ(("\n" + run.out).find(line), std::string::npos) << run.out;
  }
}

TEST(Installed, ManualPagesFormatWithoutWarningsAndNameEveryOption) {
  std::vector<std::string> pages = {"pelorim-cli"};
  if (kWithGui) pages.push_back("pelorim");
  const bool have_groff = HaveProgram("groff");
  for (const std::string& page : pages) {
    SCOPED_TRACE(page);
    const fs::path file = kPrefix / "share/man/man1" / (page + ".1.gz");
    ASSERT_TRUE(fs::is_regular_file(file));
    // The page is searched in its source form, unpacked but not formatted.
    const Outcome text = RunProgram({"gzip", "-dc", file.string()});
    ASSERT_EQ(text.exit_code, 0) << text.err;
    const std::set<std::string> options = LongOptionsOfHelp(page);
    EXPECT_FALSE(options.empty());
    // Manual page sources write a literal dash as \-, so "--verify" is looked up as "\-\-verify".
    // An option written with bare dashes counts as missing.
    for (const std::string& option : options) {
      std::string escaped;
      for (char c : option)
        escaped += c == '-' ? std::string("\\-") : std::string(1, c);
      EXPECT_NE(text.out.find(escaped), std::string::npos) << option;
    }
    if (have_groff) {
      // The file reaches the script as $1, and the "sh" before it fills $0. groff comes last in
      // the pipe, so its exit code is the one reported; -ww turns on all warnings and -z drops the
      // formatted page, leaving only messages on standard error.
      const Outcome groff = RunProgram(
          {"sh", "-c", "gzip -dc \"$1\" | groff -man -Tutf8 -ww -z", "sh", file.string()}, {},
          {"LC_ALL=C.UTF-8"});
      EXPECT_EQ(groff.exit_code, 0);
      EXPECT_EQ(groff.err, "");
    }
  }
}

TEST(Installed, ShellCompletionsAreWellFormed) {
  struct Case {
    std::string shell;
    std::vector<std::string> check;  // the command, the file appended
    fs::path file;
  };
  // Each command only parses the file without running it, so these checks find syntax errors but
  // no wrong completions. Bash and fish are tried out further below.
  const std::vector<Case> cases = {
      {"bash", {"bash", "-n"}, kPrefix / "share/bash-completion/completions/pelorim-cli"},
      {"zsh", {"zsh", "-n"}, kRoot / "usr" / PELORIM_ZSH_COMPLETION_DIR / "_pelorim-cli"},
      {"fish",
       {"fish", "--no-execute"},
       kPrefix / "share/fish/vendor_completions.d/pelorim-cli.fish"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shell);
    ASSERT_TRUE(fs::is_regular_file(c.file));
    // The file must be installed even where its shell is not. Moving on, rather than skipping the
    // test, keeps the remaining shells checked.
    if (!HaveProgram(c.shell)) continue;
    std::vector<std::string> command = c.check;
    command.push_back(c.file.string());
    const Outcome run = RunProgram(command);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
}

// What the bash completion offers after the words typed so far (the last one being completed).
std::vector<std::string> BashOffers(const std::string& typed) {
  const fs::path file = kPrefix / "share/bash-completion/completions/pelorim-cli";
  // Sets by hand the variables bash fills in before it calls a completion function. "pelorim-cli
  // --" gives two words and index 1; "pelorim-cli -l " gives two words plus an empty one for the
  // trailing blank, so index 2 and the value of -l is being completed.
  const std::string script =
      "source \"$1\"; read -r -a COMP_WORDS <<< \"$2\"; "
      "[[ $2 == *' ' ]] && COMP_WORDS+=(''); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
      "COMP_LINE=$2; COMP_POINT=${#COMP_LINE}; _pelorim_cli; printf '%s\\n' \"${COMPREPLY[@]}\"";
  // After the script come $0, then the completion file as $1 and the typed line as $2, so neither
  // needs quoting inside the script.
  const Outcome run = RunProgram({"bash", "-c", script, "bash", file.string(), typed});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // With no offers printf still prints one empty line, which Words drops, so the result is an
  // empty list.
  return Words(run.out);
}

// What the fish completion offers for the line typed so far.
std::vector<std::string> FishOffers(const std::string& typed) {
  const fs::path file = kPrefix / "share/fish/vendor_completions.d/pelorim-cli.fish";
  // "complete -C" prints the candidates for a line, each followed by a tab and its description
  // where it has one; the replacement cuts from the tab on. --no-config keeps the user's own
  // settings out of the result.
  const Outcome run =
      RunProgram({"fish", "--no-config", "-c",
                  "source $argv[1]; complete -C $argv[2] | string replace -r '\\t.*' ''",
                  file.string(), typed});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return Words(run.out);
}

TEST(Installed, CompletionsOfferEveryOptionAndOnlyValuesTheToolAccepts) {
  const std::set<std::string> options = LongOptionsOfHelp();
  ASSERT_FALSE(options.empty());
  // Pairs a shell's name with the function that asks it, so the same checks run for both.
  struct Shell {
    std::string name;
    std::vector<std::string> (*offers)(const std::string&);
  };
  for (const Shell& shell : {Shell{"bash", BashOffers}, Shell{"fish", FishOffers}}) {
    SCOPED_TRACE(shell.name);
    if (!HaveProgram(shell.name)) continue;
    // The line ends in "--" without a blank, so the shell completes that word and should offer the
    // long options.
    const std::vector<std::string> offered = shell.offers("pelorim-cli --");
    for (const std::string& option : options) {
      EXPECT_NE(std::find(offered.begin(), offered.end(), option), offered.end()) << option;
    }
    struct Value {
      std::string option;
      std::size_t at_least;  // how many values must be offered
    };
    // The numbers are lower bounds, so added values don't break the test, while a list that comes
    // back empty or cut short does.
    for (const Value& value : {Value{"-l", 4}, Value{"-m", 9}, Value{"-t", 5}, Value{"-e", 20},
                               Value{"-V", 41}, Value{"--background", 13}}) {
      SCOPED_TRACE(value.option);
      // The blank after the option makes its value the word to complete.
      const std::vector<std::string> values = shell.offers("pelorim-cli " + value.option + " ");
      EXPECT_GE(values.size(), value.at_least);
      for (const std::string& v : values) {
        // Runs the tool once for each value offered, with "x" as the text. A completion that lists
        // a value the tool refuses fails here, and the message names the value.
        const Outcome run = RunProgram({InstalledCli(), value.option, v, "x"});
        EXPECT_EQ(run.exit_code, 0) << v << ": " << run.err;
      }
    }
  }
  // The zsh completion names every option too (it is only checked for syntax above).
  const std::string zsh =
      test_support::ReadFileText(kRoot / "usr" / PELORIM_ZSH_COMPLETION_DIR / "_pelorim-cli");
  for (const std::string& option : options) {
    EXPECT_NE(zsh.find(option), std::string::npos) << option;
  }
}

TEST(Installed, ReadmeListsExactlyTheInstalledFiles) {
  if (!kWithGui) GTEST_SKIP() << "the README lists the files of a build with the window";
  // The paths relative to the prefix in the fenced blocks of the README's Installing section.
  std::ifstream readme(kSource / "README.md");
  std::set<std::string> listed;
  bool in_section = false;
  bool in_block = false;
  for (std::string line; std::getline(readme, line);) {
    // Only second-level headings switch the section on or off. "### " does not begin with "## ",
    // so subsections of Installing still belong to it.
    if (line.rfind("## ", 0) == 0) in_section = line == "## Installing";
    if (!in_section) continue;
    // Opening and closing fences look alike here, with or without a language name, so each one
    // flips the state. The fence itself is never read as a path.
    if (line.rfind("```", 0) == 0) {
      in_block = !in_block;
      continue;
    }
    if (in_block && (line.rfind("bin/", 0) == 0 || line.rfind("libexec/", 0) == 0 ||
                     line.rfind("share/", 0) == 0)) {
      // A description may follow the path after a blank: "bin/pelorim-cli  the tool" gives
      // "bin/pelorim-cli". Without a blank the whole line is the path.
      std::string path = line.substr(0, line.find(' '));
      // The zsh folder is chosen when the build is configured.
      const std::string zsh = "share/zsh/site-functions/";
      if (path.rfind(zsh, 0) == 0) {
        // The README names the usual folder; its file name is kept and the configured folder put
        // in front, so the entry matches what was actually installed.
        path = std::string(PELORIM_ZSH_COMPLETION_DIR) + "/" + path.substr(zsh.size());
      }
      listed.insert(path);
    }
  }
  // A README that can't be opened or whose section was renamed gives an empty list. Stopping here
  // shows that directly instead of reporting every installed file as unlisted.
  ASSERT_GE(listed.size(), 10u);
  std::set<std::string> installed;
  for (const auto& entry : fs::recursive_directory_iterator(kPrefix)) {
    // Paths are made relative to the prefix, the form the README uses. Folders are left out
    // because only files are compared.
    if (!entry.is_directory()) installed.insert(fs::relative(entry.path(), kPrefix).string());
  }
  // Comparing in both directions with two loops names each file that is out of step, where
  // comparing the sets at once would only say that they differ.
  for (const std::string& path : listed) {
    EXPECT_TRUE(installed.count(path)) << "listed, not installed: " << path;
  }
  for (const std::string& path : installed) {
    EXPECT_TRUE(listed.count(path)) << "installed, not listed: " << path;
  }
}

// The control fields of the Debian package: "Name: value" lines, continuation lines (those that
// begin with a blank) joined to their field.
std::map<std::string, std::string> ControlFields() {
  // A control file that can't be opened gives an empty map, which the caller checks for first.
  std::ifstream in(fs::path(PELORIM_DEB_FOLDER) / "control");
  std::map<std::string, std::string> fields;
  std::string last;
  for (std::string line; std::getline(in, line);) {
    // A continuation line keeps its leading blank and is joined by a newline. The check on last
    // ignores such a line when no field has come before it.
    if (!line.empty() && line[0] == ' ' && !last.empty()) {
      fields[last] += "\n" + line;
      continue;
    }
    // Splits at the first colon followed by a blank: "Depends: libc6 (>= 2.34)" becomes the field
    // "Depends" with the value "libc6 (>= 2.34)". Later colons stay in the value.
    const std::size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    last = line.substr(0, colon);
    fields[last] = line.substr(colon + 2);
  }
  return fields;
}

// The package names of a dependency field, each alternative group as written ("a | b").
std::set<std::string> Relations(const std::string& field) {
  // Splitting at commas only keeps alternatives together: "libc6 (>= 2.34), a | b" yields "libc6"
  // and "a | b".
  std::set<std::string> relations;
  std::stringstream in(field);
  for (std::string relation; std::getline(in, relation, ',');) {
    // Without the version: "libc6 (>= 2.34)" is libc6.
    relation = std::regex_replace(relation, std::regex(R"(\s*\([^)]*\))"), "");
    // Removes the blank left after each comma, and line breaks from joined continuation lines, so
    // that lookups by exact name succeed.
    relation = std::regex_replace(relation, std::regex(R"(^\s+|\s+$)"), "");
    relations.insert(relation);
  }
  return relations;
}

TEST(Package, ControlFieldsBringWhatTheWindowNeeds) {
  const std::map<std::string, std::string> fields = ControlFields();
  ASSERT_FALSE(fields.empty()) << "no control fields in " << PELORIM_DEB_FOLDER;
  EXPECT_EQ(fields.at("Package"), "pelorim");
  // The packaged version is the program's followed by a dash and a revision. Including the dash in
  // the prefix keeps 1.2 from matching 1.20-1.
  EXPECT_EQ(fields.at("Version").rfind(std::string(PELORIM_VERSION) + "-", 0), 0u);
  EXPECT_EQ(fields.at("Section"), "graphics");
  const std::set<std::string> depends = Relations(fields.at("Depends"));
  // Recommends may be absent, in which case the set is empty. The fields read with at() are
  // required: a missing one throws and so fails the test.
  const std::set<std::string> recommends =
      fields.count("Recommends") ? Relations(fields.at("Recommends")) : std::set<std::string>{};
  if (kWithGui) {
    // A CJK font for the labels; Qt's translations for the dialogs' own buttons.
    EXPECT_TRUE(depends.count("fonts-wqy-microhei | fonts-noto-cjk")) << fields.at("Depends");
    // Either field will do for the translations, since a package that depends on them brings them
    // in as well.
    EXPECT_TRUE(recommends.count("qt6-translations-l10n") || depends.count("qt6-translations-l10n"))
        << "Recommends: " << (fields.count("Recommends") ? fields.at("Recommends") : "");
  }
  // Every library a program of the package loads comes from a package it depends on
  // (dpkg-shlibdeps): the readers' among them.
  const fs::path root = fs::path(PELORIM_DEB_FOLDER) / "root";
  std::vector<fs::path> programs = {root / "usr/bin/pelorim-cli",
                                    root / "usr/libexec/pelorim/pelorim-read",
                                    root / "usr/libexec/pelorim/pelorim-read-zbar"};
  if (kWithGui) {
    programs.push_back(root / "usr/bin/pelorim");
    programs.push_back(root / "usr/libexec/pelorim/pelorim-decode-logo");
  }
  std::set<std::string> libraries;
  for (const fs::path& program : programs) {
    SCOPED_TRACE(program.string());
    ASSERT_TRUE(fs::is_regular_file(program));
    // The C locale keeps readelf's wording in English, which the pattern below relies on.
    const Outcome needed = RunProgram({"readelf", "-d", program.string()}, {}, {"LC_ALL=C"});
    ASSERT_EQ(needed.exit_code, 0) << needed.err;
    // From a line such as "(NEEDED) Shared library: [libz.so.1]" this captures "libz.so.1".
    const std::regex entry(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
    for (std::sregex_iterator it(needed.out.begin(), needed.out.end(), entry), end; it != end;
         ++it) {
      // The set merges the libraries of all programs, so one that several of them need is looked
      // up only once.
      libraries.insert((*it)[1]);
    }
  }
  // Shows that the readelf output was really understood: if no names were captured, the loop over
  // libraries further down would pass without checking anything. Names are compared by prefix
  // because a version such as ".1" follows them. Only the Qt library may be absent, in a build
  // without the window.
  for (const char* library : {"libZXing.so", "libzbar.so", "libQt6Widgets.so", "libz.so"}) {
    EXPECT_TRUE(std::any_of(libraries.begin(), libraries.end(),
                            [&](const std::string& l) { return l.rfind(library, 0) == 0; }) ||
                (!kWithGui && std::string(library) == "libQt6Widgets.so"))
        << library;
  }
  const Outcome architecture = RunProgram({"dpkg", "--print-architecture"});
  ASSERT_EQ(architecture.exit_code, 0);
  // Drops the newline and puts the colon in front, so "amd64" becomes ":amd64", the ending dpkg
  // gives a package name of that architecture.
  const std::string arch = ":" + architecture.out.substr(0, architecture.out.find('\n'));
  for (const std::string& library : libraries) {
    SCOPED_TRACE(library);
    // "libc6-i386: /lib32/libm.so.6" and "libc6:amd64: /lib/x86_64-linux-gnu/libm.so.6": the
    // package of this machine's architecture.
    const Outcome owners = RunProgram({"dpkg-query", "--search", "*/" + library});
    ASSERT_EQ(owners.exit_code, 0) << owners.err;
    std::string package;
    std::istringstream lines(owners.out);
    // Stops after the first line that gave a package of the right architecture.
    for (std::string line; std::getline(lines, line) && package.empty();) {
      // Cuts the line before its path. The blank and slash in the search matter because the name
      // can hold a colon itself: "libc6:amd64: /lib/x" leaves "libc6:amd64". Several owners of one
      // path are separated by commas.
      std::istringstream names(line.substr(0, line.find(": /")));
      for (std::string name; std::getline(names, name, ',');) {
        name = std::regex_replace(name, std::regex(R"(^\s+)"), "");
        // Compares the end of the name and then cuts it off: "libc6:amd64" ends in ":amd64" and
        // leaves "libc6", the form Depends uses after Relations has removed the versions.
        // "libc6-i386" has no such ending and is passed over. The length check comes first so that
        // the subtraction can't wrap around.
        if (name.size() > arch.size() &&
            name.compare(name.size() - arch.size(), arch.size(), arch) == 0) {
          package = name.substr(0, name.size() - arch.size());
        }
      }
    }
    // Empty when no owner carries this machine's architecture; the full answer is printed to show
    // what was found instead.
    ASSERT_FALSE(package.empty()) << owners.out;
    EXPECT_TRUE(depends.count(package)) << package << " not in Depends: " << fields.at("Depends");
  }
  // The unpacked programs run: the package holds what they need of their own.
  const Outcome version = RunProgram({(root / "usr/bin/pelorim-cli").string(), "--version"});
  EXPECT_EQ(version.exit_code, 0) << version.err;
  EXPECT_EQ(version.out, std::string("pelorim-cli ") + PELORIM_VERSION + "\n");
}

}  // namespace
}  // namespace pelorim
