// SPDX-License-Identifier: MIT
// pelorim-cli fed what nobody would choose on purpose: every byte value on standard input,
// numbers far out of range, and outputs that cannot take the picture (a full file system, a
// read-only one, a folder that is a file, a full device as standard output). Each run has one
// outcome: the symbol, or exit status 2 and one line, with the file that was there unchanged.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/argument_vector.h"
#include "support/decode.h"
#include "support/file_contents.h"

namespace pelorim {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The result of one RunCli call. The exit code also stays -1 when the process could not be started
// or waited for, and out stays empty when the caller named its own output path.
struct ToolRun {
  int exit_code = -1;  // -1: killed by a signal
  std::string out;     // standard output, when it went to a file of ours
  std::string err;
};

// Writes by length, so NUL bytes in the input are kept, and truncates, so nothing of a longer
// earlier input remains behind a shorter one.
void WriteAll(const fs::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs the tool with standard input from a file holding input, standard output to
// output_path (a file of ours when empty) and standard error to a file of ours. Files rather than
// pipes: no deadlock whatever the sizes, and /dev/full can stand in for standard output.
ToolRun RunCli(const fs::path& scratch, const std::vector<std::string>& arguments,
               std::string_view input = {}, const std::string& output_path = {}) {
  // Each run uses these same three names again, so two runs must not share a scratch folder at the
  // same time. The test that lists the folder also relies on the names.
  const fs::path in = scratch / "stdin";
  const fs::path out = scratch / "stdout";
  const fs::path err = scratch / "stderr";
  WriteAll(in, input);
  // The arguments and paths are built before the fork, which leaves the child little to do beyond
  // opening files, moving descriptors and starting the tool.
  const test_support::ArgumentVector argv(PELORIM_CLI_PATH, arguments);
  const std::string out_name = output_path.empty() ? out.string() : output_path;

  const pid_t child = ::fork();
  if (child == 0) {
    const int in_fd = ::open(in.c_str(), O_RDONLY);
    const int out_fd = ::open(out_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _Exit ends the child without running exit handlers or flushing output buffers copied from
    // the test process. The codes 126 and 127 differ from the 0 and 2 the tests expect, so a
    // failed start shows up as a wrong exit code.
    if (in_fd < 0 || out_fd < 0 || err_fd < 0) std::_Exit(126);
    ::dup2(in_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    ::execv(argv.program(), argv.data());
    // execv returns only when it fails, so this line is not reached once the tool has started.
    std::_Exit(127);
  }
  ToolRun run;
  int status = 0;
  // The fork result is tested first, so waitpid is not called with -1, which would wait for any
  // child. Waiting here also means the tool has finished with its output files before they are
  // read below.
  if (child < 0 || ::waitpid(child, &status, 0) != child) {
    ADD_FAILURE() << "could not run " << PELORIM_CLI_PATH;
    return run;
  }
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  if (output_path.empty()) run.out = test_support::ReadFileText(out);
  run.err = test_support::ReadFileText(err);
  return run;
}

// A 24-bit BMP as the tool writes it (BITMAPINFOHEADER, bottom-up rows padded to 4 bytes), read
// back through zxing-cpp.
test_support::Decoded DecodeBmp(const std::string& file) {
  test_support::Decoded failed;
  // Reads four bytes as a little-endian number, from the highest byte down: 36 00 00 00 in hex
  // gives 54. The cast to an unsigned byte keeps values from 0x80 up from being sign-extended
  // where char is signed.
  auto read32 = [&file](std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
      value = (value << 8) | static_cast<std::uint8_t>(file[at + static_cast<std::size_t>(i)]);
    return value;
  };
  // 54 bytes are the 14-byte file header and the 40-byte BITMAPINFOHEADER. Checking the size first
  // keeps the reads at 10, 18 and 22 inside the file.
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') {
    failed.error = "not a BMP file";
    return failed;
  }
  const std::uint32_t offset = read32(10);
  const int width = static_cast<int>(read32(18));
  const int height = static_cast<int>(read32(22));
  // Rounds the row length up to a multiple of 4: 25 pixels take 75 bytes and are stored in 76.
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  // The signs are tested before the size is multiplied out, so a negative height, which marks a
  // top-down BMP, is refused here. The last test makes sure that every row the loop reads lies
  // inside the file.
  if (width <= 0 || height <= 0 || file.size() < offset + stride * height) {
    failed.error = "a BMP file of an unexpected form";
    return failed;
  }
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    // Turns the picture the right way up: with 25 rows, y = 0 reads stored row 24 and y = 24 reads
    // stored row 0.
    const std::size_t row = offset + stride * static_cast<std::size_t>(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c) {  // stored blue, green, red
        // The target rows have no padding, hence the width times 3 passed as row length below. For
        // c = 0, red, the source is byte 2 of the stored pixel; for c = 2, blue, it is byte 0.
        rgb[(static_cast<std::size_t>(y) * width + x) * 3 + static_cast<std::size_t>(c)] =
            static_cast<std::uint8_t>(file[row + static_cast<std::size_t>(x) * 3 + 2 - c]);
      }
    }
  }
  return test_support::DecodeRgb(rgb.data(), width, height, width * 3);
}

// True for exactly one line break, at the very end, behind the tool's own prefix. The empty text
// is ruled out first because back() needs a character.
bool IsOneLine(const std::string& text) {
  return !text.empty() && text.back() == '\n' && std::count(text.begin(), text.end(), '\n') == 1 &&
         text.rfind("pelorim-cli: ", 0) == 0;
}

// Gives each test a scratch folder of its own and removes it afterwards. A test may also mount a
// small file system inside it, which TearDown has to take away before the folder can be deleted.
class CliHostileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pelorim-cli-hostile-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so the pattern has to be a writable
    // array, and scratch_ is set only once the folder exists.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    scratch_ = pattern;
  }
  void TearDown() override {
    if (mounted_) {
      // A mount point cannot be removed while something is mounted on it, so this comes before
      // remove_all. If the plain unmount fails, for instance because the file system is busy, the
      // lazy one detaches it from the folder at once.
      if (::umount(mount_point_.c_str()) != 0) ::umount2(mount_point_.c_str(), MNT_DETACH);
    }
    fs::remove_all(scratch_);
  }

  // A tmpfs of 256 KiB at scratch/small; false (and the reason) when this process may not mount.
  bool MountSmallFileSystem(std::string& reason) {
    mount_point_ = scratch_ / "small";
    fs::create_directory(mount_point_);
    // The size is chosen against the pictures: a 512-pixel BMP needs 786,486 bytes and cannot fit
    // in 262,144, while a 200-pixel one needs 120,054 and can.
    if (::mount("tmpfs", mount_point_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") != 0) {
      reason = std::string("cannot mount a tmpfs here (") + std::strerror(errno) +
               "); run as root, or with CAP_SYS_ADMIN, to test a full or read-only file system";
      return false;
    }
    // Set after the mount has succeeded, so that TearDown does not try to unmount a plain folder.
    mounted_ = true;
    return true;
  }

  // Writes a filler file until the file system says it is full.
  static void Fill(const fs::path& folder) {
    const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::vector<char> block(4096, 'f');
    int error = 0;
    while (error == 0) {
      // errno is kept at once, because the later write and close calls may change it. A write that
      // takes part of a block is not an error; the loop goes on until one fails.
      if (::write(fd, block.data(), block.size()) < 0) error = errno;
    }
    // Then the last bytes that fit.
    while (::write(fd, block.data(), 1) == 1) {
    }
    ::close(fd);
    // Checked after the close, so a failure here does not leave the descriptor open. A loop that
    // ended for another reason, such as an I/O error, would not have filled the file system.
    ASSERT_EQ(error, ENOSPC);
  }

  // Sorted because directory_iterator gives no fixed order. Names starting with a dot are listed
  // too, so a hidden temporary file left behind would make the comparison fail.
  static std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // RunCli keeps its stdin, stdout and stderr files here, outside the small file system, so they
  // can still be written when that one is full or read-only.
  fs::path scratch_;
  fs::path mount_point_;
  bool mounted_ = false;
};

// --- Every byte value ---------------------------------------------------------------------

TEST_F(CliHostileTest, EveryByteValueOnStandardInputComesBackExactly) {
  std::string all;
  for (int value = 0; value < 256; ++value)
    all.push_back(static_cast<char>(value));
  // The same 256 values with 0xFF first and NUL last, so the input starts with bytes that are not
  // valid UTF-8.
  const std::string reversed(all.rbegin(), all.rend());
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
  };
  const Case cases[] = {
      {"AllBytesDefaultEncoding", {"-t", "bmp"}, all},
      {"AllBytesUtf8", {"-e", "utf-8", "-t", "bmp"}, all},
      {"AllBytesReversedUtf8", {"--encoding=utf-8", "-t", "bmp", "-l", "L"}, reversed},
      {"AllBytesTwiceSavedSize", {"-t", "bmp", "-s", "512", "-l", "M"}, all + all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = RunCli(scratch_, c.arguments, c.input);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // Bytes that are not valid UTF-8 are no error even with -e utf-8: the run succeeds, prints no
    // warning, and the decoded bytes must equal the input.
    EXPECT_EQ(run.err, "");
    const test_support::Decoded decoded = DecodeBmp(run.out);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_TRUE(decoded.bytes == Bytes(c.input.begin(), c.input.end()));
  }
}

// A single byte leaves no neighbours to hide a change. Value 10 is a lone line feed and value 0 a
// lone NUL; both must come back as text, neither stripped nor taken for empty input.
TEST_F(CliHostileTest, EachByteAloneOnStandardInputComesBackExactly) {
  for (int value = 0; value < 256; ++value) {
    SCOPED_TRACE(value);
    const std::string input(1, static_cast<char>(value));
    const ToolRun run = RunCli(scratch_, {"-e", "utf-8", "-t", "bmp", "--scale", "2"}, input);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const test_support::Decoded decoded = DecodeBmp(run.out);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.bytes, Bytes{static_cast<std::uint8_t>(value)});
  }
}

// --- Numbers out of range -----------------------------------------------------------------

TEST_F(CliHostileTest, OutOfRangeValuesExit2WithOneLineNamingThem) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string quoted;  // the line quotes the bad value so
  };
  // Several values lie just past a limit: 41 after version 40, 8 after mask 7, 2147483648 after
  // the largest 32-bit int. The mask 4294967296 is 2 to the 32nd, which would turn into the valid
  // mask 0 if it were cut to 32 bits. A value such as -1 must be taken as the option's value, not
  // as another option.
  const Case cases[] = {
      {"Version41", {"-V", "41", "x"}, "'41'"},
      {"VersionMinusOne", {"-V", "-1", "x"}, "'-1'"},
      {"VersionMinusOneLong", {"--symbol-version=-1", "x"}, "'-1'"},
      {"VersionLetters", {"-V", "abc", "x"}, "'abc'"},
      {"VersionEmpty", {"-V", "", "x"}, "''"},
      {"VersionEmptyLong", {"--symbol-version=", "x"}, "''"},
      {"VersionIntMaxPlusOne", {"-V", "2147483648", "x"}, "'2147483648'"},
      {"VersionIntMinMinusOne", {"-V", "-2147483649", "x"}, "'-2147483649'"},
      {"VersionHuge", {"-V", "99999999999999999999999999", "x"}, "'99999999999999999999999999'"},
      {"VersionFraction", {"-V", "1.5", "x"}, "'1.5'"},
      {"VersionHex", {"-V", "0x10", "x"}, "'0x10'"},
      {"LevelX", {"-l", "X", "x"}, "'X'"},
      {"LevelEmpty", {"-l", "", "x"}, "''"},
      {"LevelNumber", {"-l", "5", "x"}, "'5'"},
      {"LevelTwoLetters", {"-l", "LM", "x"}, "'LM'"},
      {"Mask8", {"-m", "8", "x"}, "'8'"},
      {"MaskMinusOne", {"-m", "-1", "x"}, "'-1'"},
      {"MaskEmpty", {"--mask=", "x"}, "''"},
      {"MaskHuge", {"-m", "4294967296", "x"}, "'4294967296'"},
      {"ScaleHuge", {"--scale", "99999999999", "-t", "png", "x"}, "'99999999999'"},
      {"ScaleNegative", {"--scale", "-8", "-t", "png", "x"}, "'-8'"},
      {"ScaleEmpty", {"--scale", "", "-t", "png", "x"}, "''"},
      {"SizeHuge", {"-s", "2147483647", "-t", "png", "x"}, "'2147483647'"},
      {"SizeNegative", {"-s", "-512", "-t", "png", "x"}, "'-512'"},
      {"MarginHuge", {"--margin", "99999999999", "x"}, "'99999999999'"},
      {"MarginNegative", {"--margin", "-1", "x"}, "'-1'"},
      {"JobsHuge", {"--batch", "-j", "99999999999", "-o", "%d.png"}, "'99999999999'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = RunCli(scratch_, c.arguments, "from standard input\n");
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_TRUE(IsOneLine(run.err)) << run.err;
    EXPECT_NE(run.err.find(c.quoted), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  // Nothing was written beside the scratch files.
  EXPECT_EQ(Entries(scratch_), (std::vector<std::string>{"stderr", "stdin", "stdout"}));
}

// --- Outputs that cannot take the picture ---------------------------------------------------

TEST_F(CliHostileTest, AFullStandardOutputIsReportedForEveryFileType) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
  };
  // /dev/full opens normally and fails each write with ENOSPC, so the error has to be noticed
  // while writing or flushing. Short outputs matter here because their failure may not appear
  // before the last flush.
  const Case cases[] = {
      {"Text", {"x"}},
      {"BlockCharacters", {"-t", "utf8", "x"}},
      {"Svg", {"-t", "svg", "x"}},
      {"Png", {"-t", "png", "x"}},
      {"Bmp512", {"-t", "bmp", "-s", "512", "x"}},  // 786 KB, far more than any buffer
      {"Batch", {"--batch"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = RunCli(scratch_, c.arguments, "one\ntwo\n", "/dev/full");
    EXPECT_EQ(run.exit_code, 2);
    // The batch case expects this same single message although it has two input lines: a broken
    // standard output is reported once and without a line number, unlike the failing files of a
    // batch further down.
    EXPECT_EQ(run.err, "pelorim-cli: cannot write standard output: No space left on device\n");
  }
}

TEST_F(CliHostileTest, AFullFileSystemKeepsTheOldFileWholeAndLeavesNothingBeside) {
  std::string reason;
  if (!MountSmallFileSystem(reason)) GTEST_SKIP() << reason;
  const fs::path file = mount_point_ / "symbol.bmp";
  // The old file is made while there is still room. RunCli must succeed here, or the comparisons
  // below would have nothing to protect.
  ASSERT_EQ(RunCli(scratch_, {"-o", file.string(), "--scale", "1", "old"}).exit_code, 0);
  const std::string old = test_support::ReadFileText(file);
  ASSERT_GT(old.size(), 54u);
  // A fatal assertion inside Fill returns from Fill alone, so this wrapper is needed to stop the
  // test as well.
  ASSERT_NO_FATAL_FAILURE(Fill(mount_point_));

  // Both types aim at the same symbol.bmp, so the second round also shows that the first left the
  // old file usable. The long text and the 512-pixel size make a picture far larger than the old
  // one.
  for (const char* type : {"bmp", "png"}) {
    SCOPED_TRACE(type);
    const ToolRun run =
        RunCli(scratch_, {"-o", file.string(), "-t", type, "-s", "512", std::string(300, 'n')});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err,
              "pelorim-cli: cannot write " + file.string() + ": No space left on device\n");
    EXPECT_EQ(test_support::ReadFileText(file), old);
    // The filler and the old file must be the only names left, so a partly written temporary file
    // would be found here.
    EXPECT_EQ(Entries(mount_point_), (std::vector<std::string>{"filler", "symbol.bmp"}));
  }
  // A batch reports each line and goes on; nothing is left behind either.
  const fs::path pattern = mount_point_ / "%d.bmp";
  const ToolRun batch =
      RunCli(scratch_, {"--batch", "-o", pattern.string(), "-s", "512"}, "a\nb\n");
  EXPECT_EQ(batch.exit_code, 2);
  EXPECT_EQ(batch.err, "pelorim-cli: line 1: cannot write " + (mount_point_ / "1.bmp").string() +
                           ": No space left on device\n"
                           "pelorim-cli: line 2: cannot write " +
                           (mount_point_ / "2.bmp").string() + ": No space left on device\n");
  EXPECT_EQ(Entries(mount_point_), (std::vector<std::string>{"filler", "symbol.bmp"}));

  // With room again the same command replaces the file.
  fs::remove(mount_point_ / "filler");
  const ToolRun again = RunCli(scratch_, {"-o", file.string(), "-s", "200", "new"});
  EXPECT_EQ(again.exit_code, 0) << again.err;
  // A row of 200 pixels takes 600 bytes, already a multiple of 4, so there is no padding and the
  // size is exactly 120,054. Any other size would mean a partial write or remains of the old file.
  EXPECT_EQ(test_support::ReadFileText(file).size(), 54u + 200u * 200u * 3u);
  EXPECT_EQ(Entries(mount_point_), (std::vector<std::string>{"symbol.bmp"}));
}

TEST_F(CliHostileTest, AReadOnlyFileSystemKeepsTheOldFile) {
  std::string reason;
  if (!MountSmallFileSystem(reason)) GTEST_SKIP() << reason;
  const fs::path file = mount_point_ / "symbol.png";
  // The old file has to be written before the remount below, after which nothing can be created
  // here.
  ASSERT_EQ(RunCli(scratch_, {"-o", file.string(), "old"}).exit_code, 0);
  const std::string old = test_support::ReadFileText(file);
  // Read-only for every user, root included.
  ASSERT_EQ(::mount(nullptr, mount_point_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  const ToolRun run = RunCli(scratch_, {"-o", file.string(), "new"});
  EXPECT_EQ(run.exit_code, 2);
  // Here the failure comes when the new file is created, before any data is written, so the
  // message differs from that of a full file system. It still names the requested target, not a
  // temporary name.
  EXPECT_EQ(run.err, "pelorim-cli: cannot create a file beside " + file.string() +
                         ": Read-only file system\n");
  EXPECT_EQ(test_support::ReadFileText(file), old);
  EXPECT_EQ(Entries(mount_point_), (std::vector<std::string>{"symbol.png"}));
}

TEST_F(CliHostileTest, AFolderThatIsAFileIsReported) {
  // Fails for every user, root included.
  const fs::path not_a_folder = scratch_ / "plain";
  // The path asked for below runs through this file as if it were a folder, which the system
  // refuses with "Not a directory" whatever the user's rights. The last check makes sure that the
  // attempt did not replace or empty it.
  WriteAll(not_a_folder, "a plain file");
  const std::string target = (not_a_folder / "symbol.png").string();
  const ToolRun run = RunCli(scratch_, {"-o", target, "x"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.err, "pelorim-cli: cannot create a file beside " + target + ": Not a directory\n");
  EXPECT_EQ(test_support::ReadFileText(not_a_folder), "a plain file");
}

}  // namespace
}  // namespace pelorim
