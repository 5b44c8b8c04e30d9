// SPDX-License-Identifier: MIT
// pelorim-cli run as a process, as a user or a script runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "generation/generation.h"
#include "support/argument_vector.h"
#include "support/decode.h"
#include "support/file_contents.h"
#include "support/scratch_folder.h"
#include "support/svg_modules.h"
#include "support/text_modules.h"
#include "support/zbar.h"

namespace pelorim {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The length comes from the view, so zero bytes inside the text are kept and the result can be
// compared with a reader's raw bytes.
Bytes AsBytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// The default value also comes back when the pipes cannot be made, so its exit code of -1 fails a
// test that expects a status.
struct ToolRun {
  int exit_code = -1;  // -1: killed by a signal
  std::string out;
  std::string err;
};

// What one run needs. Everything but the arguments may stay empty: an empty input is closed at
// once, and an empty path means the pipe is used.
struct Launch {
  std::vector<std::string> arguments;
  std::string input;                      // written to standard input
  std::vector<std::string> environment;   // NAME=VALUE added to ours
  std::optional<rlim_t> file_size_limit;  // RLIMIT_FSIZE in bytes
  std::string input_path;                 // standard input from this file instead
  std::string output_path;                // standard output to this file instead
};

// Runs the tool, feeding standard input and collecting both outputs without deadlock.
ToolRun RunTool(const Launch& launch) {
  int in_pipe[2];
  int out_pipe[2];
  int err_pipe[2];
  // Close-on-exec matters for the child: after execv it keeps only descriptors 0, 1 and 2, which
  // dup2 makes without the flag. If it kept the write end of its own input pipe, it would never
  // see the end of standard input.
  if (::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0 ||
      ::pipe2(err_pipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return {};
  }
  // The argument array is built before the fork, so the child has it ready in its copy of the
  // memory and its pointers stay valid up to execv.
  const test_support::ArgumentVector argv(PELORIM_CLI_PATH, launch.arguments);

  const pid_t child = ::fork();
  if (child == 0) {
    int in_fd = in_pipe[0];
    // This open and the one below run in the child, so the test's own descriptors are not
    // affected.
    if (!launch.input_path.empty()) in_fd = ::open(launch.input_path.c_str(), O_RDONLY);
    int out_fd = out_pipe[1];
    // There is no O_CREAT, so an output path must exist already, as the device used by the tests
    // does.
    if (!launch.output_path.empty()) out_fd = ::open(launch.output_path.c_str(), O_WRONLY);
    // _Exit ends the child without running exit handlers or flushing buffers copied from the test
    // program, which would otherwise print the parent's pending output a second time.
    if (in_fd < 0 || out_fd < 0) std::_Exit(126);
    ::dup2(in_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(err_pipe[1], 2);
    // The variables are set after the fork, so they reach the tool but not this process or later
    // runs.
    for (const std::string& variable : launch.environment) {
      // The split is at the first "=": "LC_ALL=ru_RU.UTF-8" gives the name LC_ALL and the value
      // ru_RU.UTF-8. A value may hold further equals signs.
      const std::size_t equals = variable.find('=');
      ::setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
    }
    if (launch.file_size_limit) {
      // An ignored signal stays ignored across execv. With the default action the tool would be
      // killed at the limit and could not report the error.
      std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
      const rlimit limit{*launch.file_size_limit, *launch.file_size_limit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execv(argv.program(), argv.data());
    // execv returns only when it fails, so this line means that the tool could not be started. 127
    // is the status a shell gives for a command not found.
    std::_Exit(127);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // The parent's copies of the child's pipe ends were closed just above. If it kept the write
  // ends, the reads below would never reach end of file and the loop would not finish.
  ToolRun run;
  std::size_t written = 0;
  int in_fd = in_pipe[1];
  // With nothing to send, the pipe is closed now, so a tool that reads standard input sees its end
  // at once.
  if (launch.input.empty()) {
    ::close(in_fd);
    in_fd = -1;
  }
  bool out_open = true;
  bool err_open = true;
  // The tool may exit without reading its input. With the signal ignored, the write then fails
  // with EPIPE and the loop goes on, where the default action would kill the test program.
  std::signal(SIGPIPE, SIG_IGN);
  // The loop runs until both outputs have ended, whether or not all of the input was taken.
  while (out_open || err_open) {
    // The list is built anew on each pass, so descriptors that have been closed are no longer
    // polled.
    std::vector<pollfd> fds;
    if (in_fd >= 0) fds.push_back({in_fd, POLLOUT, 0});
    if (out_open) fds.push_back({out_pipe[0], POLLIN, 0});
    if (err_open) fds.push_back({err_pipe[0], POLLIN, 0});
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      // A signal that arrives during the wait is no failure, so the poll is repeated.
      if (errno == EINTR) continue;
      break;
    }
    for (const pollfd& p : fds) {
      // A hang-up or an error also sets revents, without being asked for, so a pipe whose writer
      // has gone still reaches the read below and is marked as ended there.
      if (p.revents == 0) continue;
      if (p.fd == in_fd) {
        const ssize_t n =
            ::write(in_fd, launch.input.data() + written, launch.input.size() - written);
        // A write may take only part of what is offered, so the position is remembered and the
        // next pass goes on from there.
        if (n > 0) written += static_cast<std::size_t>(n);
        // A failed write counts as the end of the input, not as a test failure: the tool is free
        // to stop reading early. Closing the pipe after the last byte is what gives the tool its
        // end of file.
        if (n < 0 || written == launch.input.size()) {
          ::close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      char buffer[65536];
      const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
      // 0 is the end of file and a negative value an error; both end this output only, and the
      // other one is read on.
      if (n <= 0) {
        (p.fd == out_pipe[0] ? out_open : err_open) = false;
        continue;
      }
      (p.fd == out_pipe[0] ? run.out : run.err).append(buffer, static_cast<std::size_t>(n));
    }
  }
  // Still open only if both outputs ended before all of the input was written.
  if (in_fd >= 0) ::close(in_fd);
  ::close(out_pipe[0]);
  ::close(err_pipe[0]);
  // Waiting comes after the outputs have been read to their end. Done earlier, it could wait for a
  // tool that is itself waiting for room in a full pipe.
  int status = 0;
  ::waitpid(child, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The short form for runs that need only arguments and standard input; the rest of the Launch
// keeps its defaults.
ToolRun RunTool(std::vector<std::string> arguments, std::string input = {}) {
  Launch launch;
  launch.arguments = std::move(arguments);
  launch.input = std::move(input);
  return RunTool(launch);
}

// --- Readers of what the tool writes ------------------------------------------------------------

struct Rgb {
  int width = 0;
  int height = 0;
  Bytes pixels;  // 3 bytes per pixel, top row first
};

std::optional<Rgb> ReadPng(std::string_view data) {
  png_image image{};
  // libpng's simplified interface needs the structure zeroed and its version set before the first
  // call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return std::nullopt;
  // The format is set between the two libpng calls: the first one fills in the file's own format,
  // and PNG_IMAGE_SIZE and the final read go by what stands here. Whatever the file stores, the
  // result is 3 bytes a pixel.
  image.format = PNG_FORMAT_RGB;
  Rgb rgb;
  rgb.width = static_cast<int>(image.width);
  rgb.height = static_cast<int>(image.height);
  rgb.pixels.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks for rows without padding, as the Rgb structure expects them.
  if (!png_image_finish_read(&image, nullptr, rgb.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return rgb;
}

// Reads count bytes at the given place, lowest byte first. The loop starts at the last byte and
// shifts: 28 00 00 00 gives 0x28 = 40. Four bytes are the most that fit the result, and at()
// throws when the place is beyond the data.
std::uint32_t Little(std::string_view data, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<std::uint8_t>(data.at(at + static_cast<std::size_t>(i)));
  }
  return value;
}

// A 24-bit uncompressed BMP, bottom-up, as the Windows bitmap format lays it out.
std::optional<Rgb> ReadBmp(std::string_view data) {
  // 54 bytes are the 14 of the file header and the 40 of the information header, so the fields
  // read below are all present.
  if (data.size() < 54 || data.substr(0, 2) != "BM") return std::nullopt;
  // The header's own size must be 40, the depth 24 bits and the compression 0; other kinds of BMP
  // are refused, not misread.
  if (Little(data, 14, 4) != 40 || Little(data, 28, 2) != 24 || Little(data, 30, 4) != 0) {
    return std::nullopt;
  }
  Rgb rgb;
  rgb.width = static_cast<int>(Little(data, 18, 4));
  rgb.height = static_cast<int>(Little(data, 22, 4));
  const std::size_t offset = Little(data, 10, 4);
  // Each row is padded to a multiple of 4 bytes. At 27 pixels, 81 bytes become (81 + 3) / 4 * 4 =
  // 84.
  const std::size_t row_bytes = (static_cast<std::size_t>(rgb.width) * 3 + 3) / 4 * 4;
  // A height above the range of int turns negative in the cast and is refused here, which also
  // covers top-down files, whose height is stored as a negative number. The size check then keeps
  // the reads below inside the data.
  if (rgb.width <= 0 || rgb.height <= 0 || data.size() < offset + row_bytes * rgb.height) {
    return std::nullopt;
  }
  rgb.pixels.resize(static_cast<std::size_t>(rgb.width) * rgb.height * 3);
  for (int y = 0; y < rgb.height; ++y) {
    // The file has its bottom row first, so picture row 0 is taken from the last row stored.
    const std::size_t row = offset + row_bytes * static_cast<std::size_t>(rgb.height - 1 - y);
    for (int x = 0; x < rgb.width; ++x) {
      const std::size_t at = row + 3 * static_cast<std::size_t>(x);
      std::uint8_t* out = &rgb.pixels[(static_cast<std::size_t>(y) * rgb.width + x) * 3];
      // A BMP pixel is stored blue, green, red, so the outer two bytes change places.
      out[0] = static_cast<std::uint8_t>(data[at + 2]);
      out[1] = static_cast<std::uint8_t>(data[at + 1]);
      out[2] = static_cast<std::uint8_t>(data[at]);
    }
  }
  return rgb;
}

test_support::Decoded DecodeRgbImage(const Rgb& rgb) {
  // The rows have no padding, so the distance from one to the next is exactly width * 3 bytes.
  return test_support::DecodeRgb(rgb.pixels.data(), rgb.width, rgb.height, rgb.width * 3);
}

// The utf8 form back to a picture: each character holds two rows, light modules drawn.
std::optional<Picture> ReadBlocks(std::string_view text) {
  // The list starts with one open line, and each line break opens another, so text that ends
  // properly leaves one empty line at the end.
  std::vector<std::vector<std::pair<bool, bool>>> lines(1);  // (top light, bottom light)
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\n') {
      lines.emplace_back();
      ++i;
    } else if (text[i] == ' ') {
      // A space leaves the terminal's background in both halves, which stands for two dark
      // modules, as it is the light ones that are drawn.
      lines.back().push_back({false, false});
      ++i;
    } else if (text.substr(i, 3) == "\xE2\x96\x88") {
      // The three sequences are the UTF-8 bytes of the full block, the upper half block and the
      // lower half block, so each moves the position on by 3.
      lines.back().push_back({true, true});
      i += 3;
    } else if (text.substr(i, 3) == "\xE2\x96\x80") {
      lines.back().push_back({true, false});
      i += 3;
    } else if (text.substr(i, 3) == "\xE2\x96\x84") {
      lines.back().push_back({false, true});
      i += 3;
    } else {
      // Any other character means that the output is not the block form, and the whole text is
      // refused.
      return std::nullopt;
    }
  }
  if (!lines.back().empty()) return std::nullopt;  // the last line ends with a line break
  lines.pop_back();
  Picture picture;
  picture.width = static_cast<int>(lines.at(0).size());
  // Every line of text is two rows of modules, so the height is always even, even when the symbol
  // with its margin has an odd number of rows.
  picture.height = 2 * static_cast<int>(lines.size());
  for (const auto& line : lines) {
    // All lines must be equally long, as the loop below reads each of them up to the width of the
    // first.
    if (static_cast<int>(line.size()) != picture.width) return std::nullopt;
  }
  picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, 0);
  for (std::size_t row = 0; row < lines.size(); ++row) {
    for (int x = 0; x < picture.width; ++x) {
      // The pairs record light while a Picture records dark, hence the negation.
      picture.pixels[(2 * row) * picture.width + x] = !lines[row][x].first;
      picture.pixels[(2 * row + 1) * picture.width + x] = !lines[row][x].second;
    }
  }
  return picture;
}

// Each test gets its own scratch folder; the paths given to the tool and the listing of what it
// wrote both go through it.
class CliProcessTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  std::vector<std::string> Entries() const { return scratch_.Entries(); }

  pelorim::test_support::ScratchFolder scratch_{"pelorim-cli"};
  // This is a reference into scratch_, so scratch_ has to be declared first: members are made in
  // the order of their declaration.
  const fs::path& folder_ = scratch_.path();
};

// --- Formats and sizes --------------------------------------------------------------------------

TEST_F(CliProcessTest, WritesEachPictureFormatAtItsSizeAndItDecodes) {
  // "HELLO" fits version 1 (21 modules) at level H: 5 alphanumeric characters.
  struct Case {
    const char* name;
    std::vector<std::string> options;
    const char* file;      // empty: standard output
    int side;              // pixels
    const char* err = "";  // the warnings expected
  };
  // Without options a picture has 8 pixels a module and a margin of 2 modules, so 25 * 8 = 200
  // pixels a side. The 27-pixel BMP has a row of 81 bytes, which is no multiple of 4 and so
  // exercises the row padding. --size names the side itself, even where it is no multiple of the
  // modules.
  const Case cases[] = {
      {"PngDefault", {}, "a.png", (21 + 4) * 8},
      {"PngScaleMargin", {"--scale", "3", "--margin", "4"}, "b.png", (21 + 8) * 3},
      {"PngNoMargin", {"--scale", "5", "--margin", "0"}, "c.png", 21 * 5},
      {"BmpDefault", {}, "a.bmp", (21 + 4) * 8},
      {"BmpOddWidth",
       {"--scale", "1", "--margin", "3"},
       "b.bmp",
       27,
       "pelorim-cli: warning: modules are 1.0 pixels wide in the 27x27 picture, below 2; use "
       "--scale 2 or more\n"},
      {"BmpSize", {"--size", "128"}, "s.bmp", 128},
      {"PngSize", {"-s", "513"}, "s.png", 513},
      {"PngTypeGiven", {"-t", "png"}, "symbol.image", (21 + 4) * 8},
      {"PngToStandardOutput", {"-t", "png"}, "", (21 + 4) * 8},
      {"BmpToStandardOutput", {"-t", "bmp", "--scale", "2"}, "", (21 + 4) * 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments = c.options;
    // Without a file name no -o is passed, and the picture is taken from standard output below.
    if (*c.file) {
      arguments.push_back("-o");
      arguments.push_back(Path(c.file));
    }
    arguments.push_back("HELLO");
    const ToolRun run = RunTool(arguments);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // Compared whole, so an unexpected warning fails the case just as a missing one does.
    EXPECT_EQ(run.err, c.err);
    const std::string data = *c.file ? test_support::ReadFileText(Path(c.file)) : run.out;
    // The first three letters of the case's name choose the reader, so a new BMP case must have a
    // name that starts with "Bmp".
    const bool is_bmp = std::string_view(c.name).substr(0, 3) == "Bmp";
    const std::optional<Rgb> rgb = is_bmp ? ReadBmp(data) : ReadPng(data);
    ASSERT_TRUE(rgb.has_value());
    EXPECT_EQ(rgb->width, c.side);
    EXPECT_EQ(rgb->height, c.side);
    const test_support::Decoded decoded = DecodeRgbImage(*rgb);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.bytes, AsBytes("HELLO"));
    // No case passes a level, so this is the tool's default.
    EXPECT_EQ(decoded.level, "H");
  }
}

TEST_F(CliProcessTest, WritesSvgAsOnePathSizedInModulesTimesScale) {
  const ToolRun run = RunTool({"--scale", "4", "--margin", "3", "-o", Path("a.svg"), "HELLO"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string svg = test_support::ReadFileText(Path("a.svg"));
  EXPECT_NE(svg.find("width=\"108\" height=\"108\" viewBox=\"0 0 27 27\""),
            std::string::npos);  // (21 + 6) * 4
  // With crispEdges a renderer does not blend the edges of the modules into grey.
  EXPECT_NE(svg.find("shape-rendering=\"crispEdges\""), std::string::npos);
  // The path's lines drawn as modules, and read.
  const std::optional<Picture> modules = test_support::SvgModules(svg);
  ASSERT_TRUE(modules.has_value()) << svg;
  const test_support::Decoded decoded = test_support::DecodeQr(*modules);
  ASSERT_TRUE(decoded.ok) << decoded.error;
  EXPECT_EQ(decoded.bytes, AsBytes("HELLO"));
}

// The readers are never loaded by pelorim-cli itself: the dynamic loader, asked to
// (LD_DEBUG=libs), names every library the process loads, its id first on the line. Without
// --verify no reader (zxing-cpp, zbar) is among them; with --verify the symbol is read back (by
// the reader program, in a process of its own) and pelorim-cli still loads none.
TEST_F(CliProcessTest, LoadsTheReadersOnlyForVerifyAndOnlyInTheReaderProcess) {
  // The libraries a process loads, by its id, from the loader's "calling init: PATH" lines.
  auto loaded = [](const std::string& err) {
    // Pairs of process id and library path, in the order in which the loader reported them.
    std::vector<std::pair<std::string, std::string>> libraries;
    // The first group is the process id and the second the path, so lines of two processes mixed
    // on standard error can be told apart.
    const std::regex line(R"re((\d+):\s+calling init: (\S+))re");
    for (auto it = std::sregex_iterator(err.begin(), err.end(), line); it != std::sregex_iterator();
         ++it) {
      libraries.emplace_back((*it)[1], (*it)[2]);
    }
    return libraries;
  };
  auto reader = [](const std::string& path) {
    return path.find("ZXing") != std::string::npos || path.find("zbar") != std::string::npos;
  };
  for (const char* type : {"png", "txt", "svg"}) {
    SCOPED_TRACE(type);
    Launch plain;
    plain.arguments = {"-t", type, "-o", Path(std::string("plain.") + type),
                       "https://example.com/"};
    // The loader writes its messages to standard error, where they mix with the tool's own output.
    plain.environment = {"LD_DEBUG=libs"};
    const ToolRun run = RunTool(plain);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto libraries = loaded(run.err);
    // Without this check a loader that prints nothing would let the test for absent readers pass.
    ASSERT_FALSE(libraries.empty()) << "the loader said nothing: " << run.err;
    // A library that has to be there shows that the lines were really understood, so the absence
    // of a reader below means something.
    EXPECT_TRUE(std::any_of(libraries.begin(), libraries.end(), [](const auto& library) {
      return library.second.find("libstdc++") != std::string::npos;
    }));
    for (const auto& [process, path] : libraries)
      EXPECT_FALSE(reader(path)) << path << " loaded without --verify";

    // The same command with --verify and --info in front, so only the reading back differs between
    // the two runs.
    Launch verify = plain;
    verify.arguments.insert(verify.arguments.begin(), {"--verify", "--info"});
    const ToolRun verified = RunTool(verify);
    ASSERT_EQ(verified.exit_code, 0) << verified.err;
    // Shows that the readers did run, although the loop below finds none of them in the main
    // process.
    EXPECT_NE(verified.err.find("\"readable\":true"), std::string::npos) << verified.err;
    const auto with_reader = loaded(verified.err);
    ASSERT_FALSE(with_reader.empty());
    // pelorim-cli is the process started first and its libraries are set up before its main
    // begins, so the first line carries its id. Lines with another id come from the processes it
    // starts.
    const std::string cli = with_reader.front().first;
    for (const auto& [process, path] : with_reader) {
      if (process == cli) {
        EXPECT_FALSE(reader(path)) << path << " loaded by pelorim-cli itself";
      }
    }
  }
}

// An SVG file rendered by librsvg (rsvg-convert) at its own size is the PNG file of the same
// symbol pixel for pixel, at one and at several pixels a module, and both readers read it.
TEST_F(CliProcessTest, SvgRendersToThePixelsOfThePng) {
  for (const char* scale : {"1", "3", "8"}) {
    SCOPED_TRACE(scale);
    const std::string text = "https://example.com/svg";
    // Both files are made from the same text, scale and level, so they hold the same symbol and
    // can be compared pixel by pixel.
    for (const char* type : {"svg", "png"}) {
      const ToolRun run =
          RunTool({"--scale", scale, "-l", "M", "-o", Path(std::string("s.") + type), text});
      ASSERT_EQ(run.exit_code, 0) << run.err;
    }
    const std::string command = "rsvg-convert -o '" + Path("r.png") + "' '" + Path("s.svg") + "'";
    // The status is 0 only when the command was found and succeeded, so a missing rsvg-convert
    // stops the test here.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::optional<Rgb> rendered = ReadPng(test_support::ReadFileText(Path("r.png")));
    const std::optional<Rgb> png = ReadPng(test_support::ReadFileText(Path("s.png")));
    ASSERT_TRUE(rendered.has_value());
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(rendered->width, png->width);
    EXPECT_EQ(rendered->height, png->height);
    // Written as a plain comparison so that a failure prints the short message and not every pixel
    // value of both pictures.
    EXPECT_TRUE(rendered->pixels == png->pixels) << "the rendered SVG differs from the PNG";
    const test_support::Decoded decoded = DecodeRgbImage(*rendered);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.bytes, AsBytes(text));
    // zbarimg finds no symbol at one pixel a module, in any file.
    if (std::string(scale) != "1") {
      EXPECT_EQ(test_support::ZbarTextOfFile(Path("r.png")), text);
    }
  }
}

TEST_F(CliProcessTest, WritesTheModulesAsTextAndAsBlockCharacters) {
  // Without -t or -o the tool writes the txt form to standard output.
  const ToolRun txt = RunTool({"https://example.com/"});
  ASSERT_EQ(txt.exit_code, 0) << txt.err;
  const std::optional<Picture> modules = test_support::ReadTxt(txt.out);
  ASSERT_TRUE(modules.has_value()) << txt.out;
  // 20 bytes at level H: version 3, 29 modules (Table 7: 2-H holds 14 bytes, 3-H 24).
  EXPECT_EQ(modules->width, 29 + 4);
  test_support::Decoded decoded = test_support::DecodeQr(*modules);
  ASSERT_TRUE(decoded.ok) << decoded.error;
  EXPECT_EQ(decoded.bytes, AsBytes("https://example.com/"));

  for (int margin : {2, 3}) {
    SCOPED_TRACE(margin);
    const ToolRun blocks =
        RunTool({"-t", "utf8", "--margin", std::to_string(margin), "https://example.com/"});
    ASSERT_EQ(blocks.exit_code, 0) << blocks.err;
    const std::optional<Picture> picture = ReadBlocks(blocks.out);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 29 + 2 * margin);
    // A character covers two rows, so an odd number is rounded up: margin 2 gives 33 rows and a
    // height of 34, margin 3 gives 35 and 36.
    EXPECT_EQ(picture->height, (29 + 2 * margin + 1) / 2 * 2);
    decoded = test_support::DecodeQr(*picture);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.bytes, AsBytes("https://example.com/"));
  }
}

TEST_F(CliProcessTest, SizeGivesTheWindowsSavedPicture) {
  // The same request through the shared generation routine in this process.
  for (int size : {128, 200, 256, 512}) {
    SCOPED_TRACE(size);
    const std::string file = Path("saved" + std::to_string(size) + ".png");
    // The background is given by its name and the foreground in hexadecimal, and the request below
    // has both as numbers, so the reading of colour names is tested along with the picture.
    const ToolRun run =
        RunTool({"--size", std::to_string(size), "-l", "M", "-m", "3", "--background", "浅绿",
                 "--foreground", "#102030", "-o", file, "https://pelorim.example/"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::optional<Rgb> rgb = ReadPng(test_support::ReadFileText(file));
    ASSERT_TRUE(rgb.has_value());

    // The request repeats the options of the command line one by one. An option changed above has
    // to be changed here too, or the two pictures no longer show the same symbol.
    QRCode encoder;
    GenerationRequest request;
    request.text = "https://pelorim.example/";
    request.level = kLevelM;
    request.mask = 3;
    request.size = size;
    request.background = Colour{0x80, 0xFF, 0x80};
    request.foreground = Colour{0x10, 0x20, 0x30};
    const Generation generation = Generate(encoder, request);
    // Without a saved picture there would be nothing to compare, and the line below would read an
    // empty optional.
    ASSERT_TRUE(generation.saved_picture.has_value());
    const Picture& saved = *generation.saved_picture;
    ASSERT_EQ(rgb->width, saved.width);
    ASSERT_EQ(rgb->height, saved.height);
    // The differences are counted, so a wrong picture gives one number and not a failure for each
    // pixel.
    int different = 0;
    for (int y = 0; y < saved.height; ++y) {
      for (int x = 0; x < saved.width; ++x) {
        const Colour colour = saved.ColourAt(x, y);
        const std::uint8_t* pixel =
            &rgb->pixels[(static_cast<std::size_t>(y) * saved.width + x) * 3];
        if (pixel[0] != colour.red || pixel[1] != colour.green || pixel[2] != colour.blue)
          ++different;
      }
    }
    EXPECT_EQ(different, 0);
  }
}

TEST_F(CliProcessTest, SizeBelowAPixelPerModuleIsRefusedNamingTheSmallest) {
  // "https://pelorim.example/" at level M is version 2: 25 modules, so 27 pixels at least.
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int exit_code;
    std::string err;
  };
  // The part of the message that follows the size given; the batch case has the same text after
  // its line number.
  const std::string too_small =
      "is too small for a symbol of 25 modules: 27 pixels is the smallest size that draws every "
      "module\n";
  // The warning for 27 pixels can be worked out: 25 modules and a margin of 2 on each side are 29,
  // and 27 / 29 is 0.93, shown as 0.9. Two pixels for each of the 29 modules give the 58 it
  // recommends.
  const Case cases[] = {
      {"Ten", {"-s", "10", "-o", Path("a.png")}, 2, "pelorim-cli: -s 10 " + too_small},
      {"OneBelow", {"-s", "26", "-o", Path("b.bmp")}, 2, "pelorim-cli: -s 26 " + too_small},
      // Written, with the warning that less than 2 pixels a module may not scan.
      {"Smallest",
       {"-s", "27", "-o", Path("c.png")},
       0,
       "pelorim-cli: warning: modules are 0.9 pixels wide in the 27x27 picture, below 2; use "
       "--size 58 or more\n"},
      {"Batch",
       {"--batch", "-s", "26", "-o", Path("%d.png")},
       2,
       "pelorim-cli: line 1: -s 26 " + too_small},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"-l", "M"});
    // In batch mode the text comes from the line on standard input, so no text is added to the
    // arguments.
    if (c.arguments[0] != "--batch") arguments.push_back("https://pelorim.example/");
    const ToolRun run = RunTool(arguments, "https://pelorim.example/\n");
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.err, c.err);
  }
  // Nothing is written for a refused size.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"c.png"}));
}

TEST_F(CliProcessTest, HelpSaysSizeIsTheWholePictureAndScaleIsPerModule) {
  const ToolRun run = RunTool({"--help"});
  ASSERT_EQ(run.exit_code, 0);
  // The text searched for includes the spaces between the option and its description, so a change
  // in the layout of the help must be repeated here.
  EXPECT_NE(run.out.find("--scale K            pixels per module"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("-s, --size N             the whole picture's side"), std::string::npos)
      << run.out;
}

TEST_F(CliProcessTest, AnUnknownAnsiOverrideIsNamedThenTheLocaleIsUsed) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string err;
  };
  const std::string warning =
      "pelorim-cli: PELORIM_ANSI_CODEPAGE='cp-nonsense' names no supported code page; using the "
      "locale's code page 1251\n";
  // The same letter is given as an argument and as a batch line, because both ways have to report
  // the unknown name. The last case encodes in UTF-8, where the code page is not used.
  const Case cases[] = {
      {"Single", {"--info", "-e", "ansi", "Ж"}, warning},
      {"Batch", {"--batch", "--info", "-e", "ansi"}, warning},
      {"NotUsed", {"--info", "-e", "utf-8", "Ж"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launch launch;
    launch.arguments = c.arguments;
    launch.input = "Ж\n";
    launch.environment = {"PELORIM_ANSI_CODEPAGE=cp-nonsense", "LC_ALL=ru_RU.UTF-8"};
    const ToolRun run = RunTool(launch);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    ASSERT_GE(run.err.size(), c.err.size());
    // Only the start is compared, since the JSON line of --info follows the warning.
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
    // Code page 1251 has Ж as one byte; UTF-8 has two.
    const char* segment =
        c.err.empty() ? R"({"mode":"byte","count":2})" : R"({"mode":"byte","count":1})";
    EXPECT_NE(run.err.find(segment), std::string::npos) << run.err;
  }
}

TEST_F(CliProcessTest, PaintsTheChosenColours) {
  const ToolRun run = RunTool({"--foreground", "#804020", "--background", "亮绿", "--scale", "2",
                               "-o", Path("c.bmp"), "HELLO"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::optional<Rgb> rgb = ReadBmp(test_support::ReadFileText(Path("c.bmp")));
  ASSERT_TRUE(rgb.has_value());
  int background = 0;
  int foreground = 0;
  int other = 0;
  // The step of 3 moves from pixel to pixel, and every pixel is sorted into one of three counts.
  for (std::size_t i = 0; i < rgb->pixels.size(); i += 3) {
    const Bytes pixel(rgb->pixels.begin() + i, rgb->pixels.begin() + i + 3);
    if (pixel == Bytes{0x00, 0xFF, 0x40}) {
      ++background;  // 亮绿 is &H40FF00: red 00, green FF, blue 40
    } else if (pixel == Bytes{0x80, 0x40, 0x20}) {
      ++foreground;
    } else {
      ++other;
    }
  }
  // No third colour may appear, such as one blended at the edge of a module.
  EXPECT_EQ(other, 0);
  EXPECT_GT(background, 0);
  EXPECT_GT(foreground, 0);
  // The first pixel lies in the margin and must have the background colour, which would fail if
  // the two colours had been exchanged.
  EXPECT_EQ(Bytes(rgb->pixels.begin(), rgb->pixels.begin() + 3), (Bytes{0x00, 0xFF, 0x40}));
}

TEST_F(CliProcessTest, EncodesStandardInputBytesUnchanged) {
  // The length is given because the text begins with a zero byte, at which a plain C string would
  // end. 4 bytes, 7 for " binary" and the line break make 12.
  const std::string binary("\x00\xFF\xFE\x80 binary\n", 12);
  // No text is given, so the tool reads standard input, and outside batch mode the closing line
  // break is part of the data.
  const ToolRun run = RunTool({"-t", "png"}, binary);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::optional<Rgb> rgb = ReadPng(run.out);
  ASSERT_TRUE(rgb.has_value());
  const test_support::Decoded decoded = DecodeRgbImage(*rgb);
  ASSERT_TRUE(decoded.ok) << decoded.error;
  EXPECT_EQ(decoded.bytes, AsBytes(binary));
}

// --- --info -------------------------------------------------------------------------------------

TEST_F(CliProcessTest, InfoDescribesTheSymbolAndItsSegments) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char* expected;  // counted by hand from ISO/IEC 18004, 7.4 and Tables 3 and 7
  };
  // capacity_bits is the number of data codewords times 8: 9 give 72, 16 give 128, 19 give 152 and
  // 88 give 704. The single digit in the last case takes 4 bits for the mode, 10 for the count and
  // 4 for the digit, 18 in all.
  const Case cases[] = {
      // 4 + 10 + 20 (two groups of three) + 7 (two digits) = 41 bits; 1-H has 9 codewords.
      {"Numeric",
       {"12345678"},
       R"({"version":1,"level":"H","mask":0,"size":21,"segments":[{"mode":"numeric","count":8}],"data_bits":41,"capacity_bits":72,"replaced_characters":0})"},
      // Alphanumeric "HELLO WORLD " (4 + 9 + 66) then numeric 9 digits (4 + 10 + 30): 123 bits,
      // less than 129 in one alphanumeric segment; 2-H has 16 data codewords.
      {"AlphanumericThenNumeric",
       {"HELLO WORLD 123456789"},
       R"({"version":2,"level":"H","mask":0,"size":25,"segments":[{"mode":"alphanumeric","count":12},{"mode":"numeric","count":9}],"data_bits":123,"capacity_bits":128,"replaced_characters":0})"},
      // The same at level L and mask 3: 1-L has 19 data codewords.
      {"LevelAndMask",
       {"-l", "L", "-m", "3", "HELLO WORLD 123456789"},
       R"({"version":1,"level":"L","mask":3,"size":21,"segments":[{"mode":"alphanumeric","count":12},{"mode":"numeric","count":9}],"data_bits":123,"capacity_bits":152,"replaced_characters":0})"},
      // Byte "a" (4 + 8 + 8) then 13 digits (4 + 10 + 40 + 4): 78 bits.
      {"ByteThenNumeric",
       {"a1234567890123"},
       R"({"version":2,"level":"H","mask":0,"size":25,"segments":[{"mode":"byte","count":1},{"mode":"numeric","count":13}],"data_bits":78,"capacity_bits":128,"replaced_characters":0})"},
      // Two Kanji characters in Shift JIS: 4 + 8 + 2 * 13 = 38 bits; count is characters.
      {"Kanji",
       {"-e", "shift_jis", "日本"},
       R"({"version":1,"level":"H","mask":0,"size":21,"segments":[{"mode":"kanji","count":2}],"data_bits":38,"capacity_bits":72,"replaced_characters":0})"},
      // The same characters in UTF-8 are 6 bytes: 4 + 8 + 48 = 60 bits.
      {"Utf8Bytes",
       {"日本"},
       R"({"version":1,"level":"H","mask":0,"size":21,"segments":[{"mode":"byte","count":6}],"data_bits":60,"capacity_bits":72,"replaced_characters":0})"},
      // A fixed version: 7 is 45 modules; 7-Q has 2 x 14 + 4 x 15 = 88 data codewords (Table 9).
      {"FixedVersion",
       {"-V", "7", "-l", "Q", "1"},
       R"({"version":7,"level":"Q","mask":0,"size":45,"segments":[{"mode":"numeric","count":1}],"data_bits":18,"capacity_bits":704,"replaced_characters":0})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments = {"--info", "-o", Path("info.png")};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ToolRun run = RunTool(arguments);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The whole line is compared, so the order of the keys and the absence of spaces are part of
    // what scripts can rely on.
    EXPECT_EQ(run.err, std::string(c.expected) + "\n");
    // The picture goes to the file, and the description goes to standard error, so nothing is left
    // for standard output.
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(CliProcessTest, AnsiFollowsTheLocaleAndTheOverride) {
  struct Case {
    const char* name;
    std::vector<std::string> environment;
    const char* text;
    const char* segment;
  };
  const Case cases[] = {
      // 中 in code page 936 is two bytes.
      {"Override936",
       {"PELORIM_ANSI_CODEPAGE=936", "LC_ALL=ja_JP.UTF-8"},
       "中",
       R"({"mode":"byte","count":2})"},
      // A Japanese locale gives Shift JIS, and with it Kanji mode.
      {"JapaneseLocale", {"LC_ALL=ja_JP.UTF-8"}, "日本", R"({"mode":"kanji","count":2})"},
      // A Western locale has no 中: one "?".
      {"WesternLocale", {"LC_ALL=en_US.UTF-8"}, "中", R"({"mode":"byte","count":1})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launch launch;
    launch.arguments = {"--info", "-e", "ansi", "-o", Path("ansi.png"), c.text};
    // The locale is set for the tool alone, so the cases do not depend on the locale the tests are
    // run in.
    launch.environment = c.environment;
    launch.environment.push_back("PELORIM_TEST=1");
    const ToolRun run = RunTool(launch);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.err.find(c.segment), std::string::npos) << run.err;
  }
  // What "?" stands for is decoded back as "?".
  Launch launch;
  // The count of 1 above does not show which byte was written, so this picture is decoded: the a
  // stays and the character that the code page lacks becomes one "?".
  launch.arguments = {"-e", "ansi", "-o", Path("q.png"), "a中"};
  launch.environment = {"LC_ALL=en_US.UTF-8"};
  ASSERT_EQ(RunTool(launch).exit_code, 0);
  const test_support::Decoded decoded =
      DecodeRgbImage(*ReadPng(test_support::ReadFileText(Path("q.png"))));
  ASSERT_TRUE(decoded.ok) << decoded.error;
  EXPECT_EQ(decoded.bytes, AsBytes("a?"));
}

// --- Errors ------------------------------------------------------------------------------------

TEST_F(CliProcessTest, EachErrorClassHasItsExitCodeAndOneLine) {
  const std::string long_text(100, 'a');  // 100 bytes: version 10 at level H (9-H holds 98)
  const std::string too_long(1300, 'a');  // more than 40-H's 1273 bytes
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int exit_code;
    std::string message;  // the whole of standard error, or its start when it ends in "*"
  };
  // Two classes share this list: status 2 for wrong usage and for files that cannot be read or
  // written, and status 1 for data that does not fit the symbol asked for.
  const Case cases[] = {
      {"UnknownOption",
       {"--frobnicate", "x"},
       2,
       "pelorim-cli: unknown option '--frobnicate' (see --help)\n"},
      {"BadNumber",
       {"-V", "41", "x"},
       2,
       "pelorim-cli: bad value '41' for -V (0 or auto for automatic, 1 to 40, M1 to M4, or an rMQR "
       "size R7x43 to R17x139)\n"},
      {"UnknownColour",
       {"--background", "pinkish", "x"},
       2,
       "pelorim-cli: unknown colour 'pinkish'*"},
      {"UnknownEncoding",
       {"-e", "ebcdic-klingon", "x"},
       2,
       "pelorim-cli: unknown encoding 'ebcdic-klingon'*"},
      {"MissingInputFile",
       {"--batch", "/nonexistent/lines.txt"},
       2,
       "pelorim-cli: cannot read /nonexistent/lines.txt: No such file or directory\n"},
      {"InputFileIsAFolder", {"--batch", "/"}, 2, "pelorim-cli: cannot read /: Is a directory\n"},
      {"MissingOutputFolder",
       {"-o", "/nonexistent/x.png", "x"},
       2,
       "pelorim-cli: cannot create a file beside /nonexistent/x.png: No such file or directory\n"},
      {"OutputIsAFolder",
       {"-o", "/tmp", "-t", "png", "x"},
       2,
       "pelorim-cli: cannot write /tmp: Is a directory\n"},
      {"FullDevice",
       {"-o", "/dev/full", "-t", "png", "x"},
       2,
       "pelorim-cli: cannot write /dev/full: No space left on device\n"},
      {"DoesNotFitVersion",
       {"-V", "1", long_text},
       1,
       "pelorim-cli: the data does not fit version 1 at level H (version 10 would hold it)\n"},
      {"DoesNotFitAny",
       {too_long},
       1,
       "pelorim-cli: the data does not fit any version at level H\n"},
      {"DoesNotFitAtAll",
       {"-V", "40", too_long},
       1,
       "pelorim-cli: the data does not fit version 40 at level H (too long for every version at "
       "this level)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code);
    if (c.message.back() == '*') {
      // The star is cut off before the comparison, and rfind from position 0 accepts the message
      // only at the start of the output.
      EXPECT_EQ(run.err.rfind(c.message.substr(0, c.message.size() - 1), 0), 0u) << run.err;
      // The rest of the message is not compared in these cases, so the number of lines is checked
      // separately.
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
      EXPECT_EQ(run.err.back(), '\n');
    } else {
      EXPECT_EQ(run.err, c.message);
    }
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(CliProcessTest, ReportsUnreadableStandardInput) {
  Launch launch;
  launch.input_path = "/";  // a folder: read() fails with EISDIR
  // No text is given, which makes the tool turn to standard input.
  launch.arguments = {"-t", "png"};
  const ToolRun run = RunTool(launch);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.err, "pelorim-cli: cannot read standard input: Is a directory\n");
}

TEST_F(CliProcessTest, ReportsAFullStandardOutput) {
  Launch launch;
  // This device accepts being opened but fails each write for lack of space, so the error appears
  // only when the output is written.
  launch.output_path = "/dev/full";
  launch.arguments = {"HELLO"};
  const ToolRun run = RunTool(launch);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.err, "pelorim-cli: cannot write standard output: No space left on device\n");
}

TEST_F(CliProcessTest, AFailedWriteLeavesTheOldFileWholeAndNothingBeside) {
  const std::string file = Path("symbol.png");
  // A good file has to exist first, so that there is something for the failing runs below to
  // damage.
  ASSERT_EQ(RunTool({"-o", file, "old"}).exit_code, 0);
  const std::string old = test_support::ReadFileText(file);

  // A file size limit below the new picture's size makes its write fail part-way.
  Launch launch;
  launch.arguments = {"-o", file, "--scale", "20", std::string(200, 'x')};
  // The limit applies to the child only and is smaller than the picture at 20 pixels a module, so
  // the write begins and then fails.
  launch.file_size_limit = 1024;
  const ToolRun run = RunTool(launch);
  EXPECT_EQ(run.exit_code, 2);
  // The message names the file the user asked for, not one used on the way.
  EXPECT_EQ(run.err, "pelorim-cli: cannot write " + file + ": File too large\n");
  EXPECT_EQ(test_support::ReadFileText(file), old);

  // Data that does not fit writes nothing either.
  EXPECT_EQ(RunTool({"-o", file, "-V", "1", std::string(100, 'y')}).exit_code, 1);
  EXPECT_EQ(test_support::ReadFileText(file), old);
  // The listing comes after both failures, so neither may leave a partly written file next to the
  // old one.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"symbol.png"}));
}

TEST_F(CliProcessTest, LeavesNoMemoryBehindUnderValgrind) {
  // The thread that takes the signals is joined at the end, not left running: a thread left
  // running at exit shows as memory "possibly lost".
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "valgrind cannot run a program built with AddressSanitizer";
#endif
  // A machine without valgrind skips the test and does not fail it.
  if (std::system("valgrind --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no valgrind";
  // Status 99 is kept for valgrind's findings, so a leak is not confused with a failure of the
  // tool. With -q the log holds only the errors, and it is printed if the check fails.
  const std::string command =
      "valgrind -q --leak-check=full --errors-for-leak-kinds=definite,possible "
      "--error-exitcode=99 --log-file='" +
      Path("valgrind.log") + "' " PELORIM_CLI_PATH " -o '" + Path("v.png") + "' valgrind";
  const int status = std::system(command.c_str());
  // system returns a wait status, so whether the command ended normally is checked before its exit
  // code is taken out.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << test_support::ReadFileText(Path("valgrind.log"));
}

TEST_F(CliProcessTest, HelpAndVersion) {
  const ToolRun help = RunTool({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  // Only the first line is fixed here; the options listed after it may change without touching
  // this test.
  EXPECT_EQ(help.out.rfind("Usage: pelorim-cli [OPTIONS] [TEXT]\n", 0), 0u);
  EXPECT_EQ(help.err, "");
  const ToolRun version = RunTool({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  // regex_match covers the whole output, so nothing may stand before or after the one line with
  // the version.
  EXPECT_TRUE(std::regex_match(version.out, std::regex("pelorim-cli [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << version.out;
}

// --- --batch ------------------------------------------------------------------------------------

TEST_F(CliProcessTest, BatchWritesEveryLineGoesOnAfterAFailingOneAndExits1) {
  const std::string too_long(1300, 'z');
  fs::create_directory(folder_ / "out");
  // The input mixes the forms a line can take: ended by CRLF, ended by LF, too long for a symbol,
  // empty, and last without a line break.
  const std::string lines = "one\r\ntwo\n" + too_long + "\n\nhttps://example.com/five";
  const ToolRun run = RunTool({"--batch", "-o", Path("out/%03d.png")}, lines);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "pelorim-cli: line 3: the data does not fit any version at level H\n");
  EXPECT_EQ(run.out, "");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"001.png", "one"},
      {"002.png", "two"},
      {"004.png", ""},
      {"005.png", "https://example.com/five"}};
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_ / "out")) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator gives its entries in no fixed order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"001.png", "002.png", "004.png", "005.png"}));
  for (const auto& [name, text] : expected) {
    SCOPED_TRACE(name);
    const std::optional<Rgb> rgb = ReadPng(test_support::ReadFileText(folder_ / "out" / name));
    ASSERT_TRUE(rgb.has_value());
    const test_support::Decoded decoded = DecodeRgbImage(*rgb);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.bytes, AsBytes(text));
  }
}

TEST_F(CliProcessTest, BatchKeepsTheOrderOnStandardOutputAndStandardError) {
  // Lines of different lengths take different times; the output must still follow the input.
  std::string input;
  std::vector<std::string> texts;
  for (int i = 1; i <= 300; ++i) {
    std::string text =
        "line " + std::to_string(i) + " " + std::string(static_cast<std::size_t>(i * 7 % 150), 'q');
    if (i % 50 == 0) text = std::string(1300, 'w');  // does not fit
    texts.push_back(text);
    input += text + "\n";
  }
  const std::string file = Path("lines.txt");
  std::ofstream(file, std::ios::binary) << input;
  const ToolRun run = RunTool({"--batch", "--info", "-j", "8", file});
  EXPECT_EQ(run.exit_code, 1);
  // Standard output: the symbols of the lines that fit, in order, one blank line between them.
  std::vector<std::string> symbols;
  std::size_t start = 0;
  while (start < run.out.size()) {
    std::size_t end = run.out.find("\n\n", start);
    // No blank line follows the last symbol, so its end is the final line break. The next start
    // then lies beyond the output and the loop ends.
    if (end == std::string::npos) end = run.out.size() - 1;
    // Each piece keeps the line break that ends its own last line, and the step of 2 below skips
    // the blank line.
    symbols.push_back(run.out.substr(start, end + 1 - start));
    start = end + 2;
  }
  std::vector<std::string> fitting;
  for (const std::string& text : texts) {
    if (text.size() < 1300) fitting.push_back(text);
  }
  // 300 lines less the 6 that fail leave 294 symbols, so a failed line may not leave a gap or an
  // extra blank line.
  ASSERT_EQ(symbols.size(), fitting.size());
  // Every seventh symbol is decoded, 42 of the 294, which saves time. The count above covers the
  // rest.
  for (std::size_t i = 0; i < symbols.size(); i += 7) {
    SCOPED_TRACE(fitting[i]);
    const std::optional<Picture> picture = test_support::ReadTxt(symbols[i]);
    ASSERT_TRUE(picture.has_value());
    const test_support::Decoded decoded = test_support::DecodeQr(*picture);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.bytes, AsBytes(fitting[i]));
  }
  // Standard error: one line per input line, in order; failures name their line.
  std::vector<std::string> messages;
  std::size_t line_start = 0;
  while (line_start < run.err.size()) {
    const std::size_t end = run.err.find('\n', line_start);
    ASSERT_NE(end, std::string::npos);
    messages.push_back(run.err.substr(line_start, end - line_start));
    line_start = end + 1;
  }
  // With --info each line gives one message, either its description or its error, so the counts
  // must be equal and the index is the line number less one.
  ASSERT_EQ(messages.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if ((i + 1) % 50 == 0) {
      EXPECT_EQ(messages[i], "pelorim-cli: line " + std::to_string(i + 1) +
                                 ": the data does not fit any version at level H");
    } else {
      EXPECT_EQ(messages[i].rfind("{\"version\":", 0), 0u) << messages[i];
    }
  }
}

// A large input split into blocks by GNU parallel, each block a --batch of its own that numbers its
// lines from --first-line on (the README's "Millions of codes"), gives exactly the files of one
// --batch over the whole input: the same names, the same bytes.
TEST_F(CliProcessTest, BatchBlocksUnderGnuParallelGiveTheFilesOfOneBatch) {
  // A missing GNU parallel fails this test instead of skipping it.
  ASSERT_EQ(std::system("parallel --version >/dev/null 2>&1"), 0) << "GNU parallel is missing";
  constexpr int kLines = 3000;
  // 3000 lines make seven full blocks and one of 200, so eight jobs run.
  constexpr int kBlock = 400;  // not a divisor of kLines: the last block is short
  std::string lines;
  // The remainder scatters the numbers and repeats none within these lines, so a file made from
  // the wrong line would differ in its bytes.
  for (int i = 1; i <= kLines; ++i)
    lines += "https://example.com/item/" + std::to_string(i * 7919 % 100003) + "\n";
  {
    // The braces around this stream close the file before the tool reads it.
    std::ofstream file(Path("lines.txt"), std::ios::binary);
    file << lines;
  }
  fs::create_directory(Path("one"));
  fs::create_directory(Path("blocks"));
  const ToolRun one = RunTool(
      {"--batch", "-l", "L", "--scale", "4", "-o", Path("one/%05d.png"), Path("lines.txt")});
  ASSERT_EQ(one.exit_code, 0) << one.err;
  // Parallel hands each job 400 lines on standard input, with two jobs at a time. The expression
  // between {= and =} counts the first line from the job's number: job 3 gets (3 - 1) * 400 + 1 =
  // 801. Without it every block would start at 1 and write over the files of the others. A failing
  // job stops the whole run.
  const std::string command =
      "parallel --will-cite --halt now,fail=1 --pipe -N " + std::to_string(kBlock) +
      " -j 2 '" PELORIM_CLI_PATH
      " --batch -j 1 -l L --scale 4 --first-line {= $_ = ($job->seq() - 1) * " +
      std::to_string(kBlock) + " + 1 =} -o " + Path("blocks/%05d.png") + "' < '" +
      Path("lines.txt") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(Path("one")))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), static_cast<std::size_t>(kLines));
  EXPECT_EQ(names.front(), "00001.png");
  // Five digits in the names keep their sorted order the same as the order of the lines.
  EXPECT_EQ(names.back(), "03000.png");
  std::vector<std::string> block_names;
  for (const fs::directory_entry& entry : fs::directory_iterator(Path("blocks")))
    block_names.push_back(entry.path().filename().string());
  std::sort(block_names.begin(), block_names.end());
  // Equal lists show that no block skipped or repeated a number; the bytes are compared only after
  // that.
  EXPECT_EQ(block_names, names);
  int differing = 0;
  for (const std::string& name : names) {
    if (test_support::ReadFileText(Path("one/" + name)) !=
        test_support::ReadFileText(Path("blocks/" + name))) {
      ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(CliProcessTest, BatchGivesTheSameSymbolsOnOneThreadAndOnMany) {
  std::string input;
  for (int i = 0; i < 200; ++i)
    input += "https://example.com/item/" + std::to_string(i * 7919) + "\n";
  // With one thread the lines are drawn one after another, which gives the reference for the run
  // with sixteen.
  const ToolRun one = RunTool({"--batch", "-j", "1"}, input);
  const ToolRun many = RunTool({"--batch", "-j", "16"}, input);
  ASSERT_EQ(one.exit_code, 0) << one.err;
  ASSERT_EQ(many.exit_code, 0) << many.err;
  EXPECT_EQ(one.out, many.out);
  // Two empty outputs would also be equal, so this makes sure that there was something to compare.
  EXPECT_FALSE(one.out.empty());
}

TEST_F(CliProcessTest, BatchReportsAnUnwritableFileAndGoesOn) {
  // Line 2's file would be a folder that exists: that line fails with exit status 2, the others
  // are written.
  fs::create_directory(folder_ / "2.bmp");
  const ToolRun run = RunTool({"--batch", "-o", Path("%d.bmp")}, "a\nb\nc\n");
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.err, "pelorim-cli: line 2: cannot write " + Path("2.bmp") + ": Is a directory\n");
  EXPECT_TRUE(fs::is_regular_file(folder_ / "1.bmp"));
  EXPECT_TRUE(fs::is_regular_file(folder_ / "3.bmp"));
}

TEST_F(CliProcessTest, BatchOfNoLinesDoesNothing) {
  // Input without a single byte has no lines at all, unlike an empty line between others, which
  // gets a symbol of its own.
  const ToolRun run = RunTool({"--batch", "-o", Path("%d.png")}, "");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(Entries().empty());
}

// --- Reading back ------------------------------------------------------------------------------

TEST_F(CliProcessTest, VerifyReadsBackWhatWasWritten) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    int exit_code;
    std::vector<std::string> err_holds;  // each found in standard error; none: it is empty
  };
  const std::string too_long(2000, 'a');  // more than version 40 holds at level H
  // Status 3 means that the file was written but does not read back. Version 40 has 177 modules,
  // 181 with the margin, so 256 pixels give 1.4 a module and the advice is 2 * 181 = 362. The
  // translucent foreground has alpha 0x20 = 32: black at that strength over white is a light grey,
  // which explains the contrast of 1.3. The same small picture without --verify only gets a
  // warning.
  const Case cases[] = {
      {"Readable", {"--verify", "-o", Path("a.png"), "https://example.com/"}, {}, 0, {}},
      {"TooSmall",
       {"--verify", "-V", "40", "-s", "256", "-o", Path("a.png"), "x"},
       {},
       3,
       {"pelorim-cli: the symbol written does not read back: modules are 1.4 pixels wide in "
        "the 256x256 picture, below 2; use --size 362 or more; "}},
      {"TooSmallWithoutVerify",
       {"-V", "40", "-s", "256", "-o", Path("a.png"), "x"},
       {},
       0,
       {"pelorim-cli: warning: modules are 1.4 pixels wide"}},
      {"BlackOnBlack",
       {"--verify", "--background", "黑色", "-o", Path("a.bmp"), "x"},
       {},
       3,
       {"contrast between foreground and background is 1.0:1, below 3:1"}},
      {"LightOnDarkSvg",
       {"--verify", "--foreground", "#FFFFFF", "--background", "#000000", "-o", Path("a.svg"), "x"},
       {},
       3,
       {"light modules on a dark background"}},
      // Fewer pixels than modules (181 modules in 179 pixels): decided without the reader.
      {"BelowAPixelAModule",
       {"--verify", "-V", "40", "-s", "179", "-o", Path("a.png"), "x"},
       {},
       3,
       {"modules are 1.0 pixels wide in the 179x179 picture, below 2; use --size 362 or more; "
        "modules smaller than a pixel\n"}},
      // A foreground that lets the page through: over a white page the modules are gone.
      {"TransparentForeground",
       {"--verify", "--foreground", "transparent", "-o", Path("a.png"), "x"},
       {},
       3,
       {"the foreground's alpha is 0 of 255: its modules fade to 1.0:1 contrast over a white page",
        "over a white page: no QR Code found"}},
      // Faded to 1.3:1 over a white page: zbar still reads the clean picture, and the warning
      // stays.
      {"TranslucentForegroundSvg",
       {"--verify", "--foreground", "#00000020", "-o", Path("a.svg"), "x"},
       {},
       0,
       {"warning: the foreground's alpha is 32 of 255"}},
      {"Svg", {"--verify", "-o", Path("a.svg"), "x"}, {}, 0, {}},
      {"Txt", {"--verify", "-t", "txt", "x"}, {}, 0, {}},
      {"Utf8", {"--verify", "-t", "utf8", "x"}, {}, 0, {}},
      {"AnsiUnderC",
       {"--verify", "-e", "ansi", "-o", Path("a.png"), "二维码 x"},
       {"LC_ALL=C"},
       0,
       {"pelorim-cli: warning: 3 characters are not in code page 1252 and became \"?\"\n"}},
      {"InfoWithVerify",
       {"--verify", "--info", "--background", "黑色", "-o", Path("a.png"), "x"},
       {},
       3,
       {R"("replaced_characters":0,"readable":false,"reasons":["contrast between foreground and background is 1.0:1, below 3:1"],"readers":{"zxing":false,"zbar":false},"text_shown":{}})"}},
      {"InfoNamesEachReaderAndItsText",
       {"--verify", "--info", "-o", Path("a.png"), "二维码"},
       {},
       0,
       {R"("readable":true,"reasons":[],"readers":{"zxing":true,"zbar":true},"text_shown":{"zxing":"二维码","zbar":"二维码"}})"}},
      // zxing-cpp 1.4 misses this stretched picture (2.9 pixels a module); zbar reads it.
      {"StretchedReadsWithOneReader",
       {"--verify", "-V", "37", "-l", "H", "-s", "512", "-o", Path("a.bmp"), std::string(700, 'a')},
       {},
       0,
       {"pelorim-cli: warning: the picture reads, but not once printed or shrunk"}},
      // GBK without ECI: the bytes read back, the text a reader shows does not.
      {"GbkBytesRead",
       {"--verify", "-e", "gbk", "-o", Path("a.png"), "中文二维码测试"},
       {},
       0,
       {"pelorim-cli: warning: the bytes read back, but zxing and zbar show another text than the "
        "one given (GBK without ECI)\n"}},
      {"GbkTextDoesNot",
       {"--verify=text", "-e", "gbk", "-o", Path("a.png"), "中文二维码测试"},
       {},
       3,
       {"pelorim-cli: the symbol written does not show the text given: the bytes read back, but "
        "zxing and zbar show another text than the one given (GBK without ECI)\n"}},
      {"Utf8TextShown", {"--verify=text", "-o", Path("a.png"), "中文二维码测试"}, {}, 0, {}},
      {"BatchUnreadable",
       {"--verify", "--batch", "-V", "40", "-s", "256", "-o", Path("%d.png"), Path("lines")},
       {},
       3,
       {"pelorim-cli: line 1: the symbol written does not read back",
        "pelorim-cli: line 2: the symbol written does not read back"}},
  };
  // Two lines for the batch case, written before the loop because the tool reads them by name.
  std::ofstream(Path("lines"), std::ios::binary) << "a\nb\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Launch launch;
    launch.arguments = c.arguments;
    launch.environment = c.environment;
    const ToolRun run = RunTool(launch);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    // An empty list stands for silence: a picture that reads back without remark prints nothing.
    if (c.err_holds.empty()) {
      EXPECT_EQ(run.err, "");
    }
    for (const std::string& part : c.err_holds)
      EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
  }
  // A line that does not fit fails worse than one written unreadable.
  std::ofstream(Path("lines"), std::ios::binary) << "a\n" + too_long + "\n";
  const ToolRun run = RunTool(
      {"--verify", "--batch", "-V", "40", "-s", "256", "-o", Path("%d.png"), Path("lines")});
  EXPECT_EQ(run.exit_code, 1) << run.err;
}

}  // namespace
}  // namespace pelorim
