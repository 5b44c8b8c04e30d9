// SPDX-License-Identifier: MIT
// pelorim-cli run as a process on inputs that are long, endless or interrupted: every file right,
// memory bounded, no temporary file left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "cli/text_forms.h"
#include "generation/generation.h"
#include "support/argument_vector.h"
#include "support/file_contents.h"
#include "support/scratch_folder.h"

namespace pelorim {
namespace {

namespace fs = std::filesystem;

// A started pelorim-cli; standard output and error go to files in the scratch folder.
class Tool {
 public:
  // in_fd becomes standard input (closed here after the start).
  Tool(const std::vector<std::string>& arguments, int in_fd, const fs::path& folder)
      : out_path_(folder / "tool.out"), err_path_(folder / "tool.err") {
    const test_support::ArgumentVector argv(PELORIM_CLI_PATH, arguments);
    const int out_fd = ::open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err_fd = ::open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_ = ::fork();
    if (pid_ == 0) {
      // The signals act as they do by default, whatever this test was started with.
      std::signal(SIGINT, SIG_DFL);
      std::signal(SIGTERM, SIG_DFL);
      std::signal(SIGPIPE, SIG_DFL);
      ::dup2(in_fd, 0);
      ::dup2(out_fd, 1);
      ::dup2(err_fd, 2);
      ::execv(argv.program(), argv.data());
      std::_Exit(127);
    }
    ::close(in_fd);
    ::close(out_fd);
    ::close(err_fd);
  }

  pid_t pid() const { return pid_; }

  // Waits for the end; returns the wait status and fills the peak memory in KiB.
  int Wait(long& peak_kib) {
    int status = 0;
    rusage usage{};
    ::wait4(pid_, &status, 0, &usage);
    peak_kib = usage.ru_maxrss;
    return status;
  }

  std::string Out() const { return test_support::ReadFileText(out_path_); }
  std::string Err() const { return test_support::ReadFileText(err_path_); }

 private:
  fs::path out_path_;
  fs::path err_path_;
  pid_t pid_ = -1;
};

int OpenForReading(const fs::path& path) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool IsCompletePng(const std::string& data) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return false;
  image.format = PNG_FORMAT_GRAY;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  const bool read = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
  if (!read) png_image_free(&image);
  return read;
}

class CliBatchTest : public ::testing::Test {
 protected:
  // The peak memory in KiB of the tool making one small symbol: what a run needs at least (much
  // more under a sanitizer), for comparing the peaks of long inputs with.
  long SmallRunPeak() {
    Tool tool({"small"}, OpenForReading("/dev/null"), folder_);
    long peak = 0;
    tool.Wait(peak);
    return peak;
  }

  fs::path Write(const std::string& name, const std::string& content) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  testing::ScratchFolder scratch_{"pelorim-cli-batch"};
  const fs::path& folder_ = scratch_.path();
};

TEST_F(CliBatchTest, ABatchLongerThanItsWindowGivesEveryFileRight) {
  // More lines than the tool keeps in flight at once, whatever the thread count.
  constexpr int kLines = 5000;
  std::string input;
  std::vector<std::string> texts;
  for (int i = 1; i <= kLines; ++i) {
    texts.push_back("item " + std::to_string(i) +
                    std::string(static_cast<std::size_t>(i % 40), 'x'));
    input += texts.back() + "\n";
  }
  const fs::path lines = Write("lines.txt", input);
  fs::create_directory(folder_ / "out");
  Tool tool({"--batch", "-j", "3", "-l", "M", "-o", (folder_ / "out" / "%d.txt").string(),
             lines.string()},
            OpenForReading("/dev/null"), folder_);
  long peak = 0;
  const int status = tool.Wait(peak);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << tool.Err();
  EXPECT_EQ(tool.Err(), "");
  const std::vector<std::string> names = Names(folder_ / "out");
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kLines));  // and nothing else: no temporary
  QRCode encoder;
  for (int i = 1; i <= kLines; ++i) {
    GenerationRequest request;
    request.text = texts[static_cast<std::size_t>(i - 1)];
    request.level = kLevelM;
    request.size = 0;
    const Generation generation = Generate(encoder, request);
    ASSERT_TRUE(generation.symbol.has_value());
    ASSERT_EQ(test_support::ReadFileText(folder_ / "out" / (std::to_string(i) + ".txt")),
              cli::TextModules(*generation.symbol))
        << "line " << i;
  }
}

TEST_F(CliBatchTest, TheMostThreadsGiveWhatOneThreadGives) {
  std::string input;
  for (int i = 0; i < 3000; ++i)
    input += "https://example.com/" + std::to_string(i * 7919) + "\n";
  const fs::path lines = Write("lines.txt", input);
  std::string outputs[2];
  const char* const jobs[2] = {"1", "1024"};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(jobs[k]);
    Tool tool({"--batch", "-j", jobs[k], lines.string()}, OpenForReading("/dev/null"), folder_);
    long peak = 0;
    const int status = tool.Wait(peak);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << tool.Err();
    outputs[k] = tool.Out();
  }
  EXPECT_FALSE(outputs[0].empty());
  EXPECT_EQ(outputs[0], outputs[1]);
}

class CliBatchSignalTest : public CliBatchTest, public ::testing::WithParamInterface<int> {};

TEST_P(CliBatchSignalTest, EndsWithTheSignalLeavingWholeFilesAndNoTemporary) {
  const int signal = GetParam();
  std::string input;
  for (int i = 0; i < 200000; ++i)
    input += "https://example.com/" + std::to_string(i) + "\n";
  const fs::path lines = Write("lines.txt", input);
  const fs::path out = folder_ / "out";
  fs::create_directory(out);
  Tool tool({"--batch", "-j", "4", "-o", (out / "%d.png").string(), lines.string()},
            OpenForReading("/dev/null"), folder_);
  // Once files are being put in place, writes are in flight.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool started = false;
  while (!started && std::chrono::steady_clock::now() < deadline) {
    for (const auto& entry : fs::directory_iterator(out)) {
      if (entry.path().filename().string()[0] != '.') started = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(started);
  ASSERT_EQ(::kill(tool.pid(), signal), 0);
  long peak = 0;
  const int status = tool.Wait(peak);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status << ": " << tool.Err();
  EXPECT_EQ(WTERMSIG(status), signal);
  const std::vector<std::string> names = Names(out);
  EXPECT_LT(names.size(), 200000u);
  for (const std::string& name : names) {
    ASSERT_NE(name[0], '.') << "left behind: " << name;
    ASSERT_TRUE(IsCompletePng(test_support::ReadFileText(out / name))) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, CliBatchSignalTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "Sigterm" : "Sigint");
                         });

// Writes to fd until the reader goes away or limit bytes are written; returns how many were.
std::size_t FeedUntilClosed(int fd, std::size_t limit, const std::string& tail = {}) {
  std::signal(SIGPIPE, SIG_IGN);
  const std::string chunk(65536, '7');
  std::size_t written = 0;
  while (written < limit) {
    const ssize_t n = ::write(fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  if (!tail.empty()) {
    const ssize_t n = ::write(fd, tail.data(), tail.size());
    if (n > 0) written += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return written;
}

TEST_F(CliBatchTest, StandardInputLongerThanAnySymbolIsRefusedWithoutReadingItAll) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
  };
  const long baseline = SmallRunPeak();
  const Case cases[] = {
      {"Utf8", {}},
      {"CodePage", {"-e", "gbk"}},
      {"FixedVersion", {"-V", "1", "-l", "L"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int pipe_fds[2];
    ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
    Tool tool(c.arguments, pipe_fds[0], folder_);
    // An input that would go on for 4 GiB: the tool must stop reading long before.
    const std::size_t written = FeedUntilClosed(pipe_fds[1], std::size_t{4} << 30);
    long peak = 0;
    const int status = tool.Wait(peak);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(tool.Err().find("the data does not fit"), std::string::npos) << tool.Err();
    EXPECT_LT(written, std::size_t{16} << 20);
    EXPECT_LT(peak, baseline + 32 * 1024) << "KiB";
    EXPECT_EQ(tool.Out(), "");
  }
}

TEST_F(CliBatchTest, AnEndlessLineInABatchKeepsTheMemorySmall) {
  // 256 MiB in one line, then a short one: the long line is refused and the next one made.
  const long baseline = SmallRunPeak();
  int pipe_fds[2];
  ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
  Tool tool({"--batch", "-t", "txt"}, pipe_fds[0], folder_);
  FeedUntilClosed(pipe_fds[1], std::size_t{256} << 20, "\nok\n");
  long peak = 0;
  const int status = tool.Wait(peak);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(tool.Err(), "pelorim-cli: line 1: the data does not fit any version at level H\n");
  QRCode encoder;
  GenerationRequest request;
  request.text = "ok";
  request.size = 0;
  EXPECT_EQ(tool.Out(), cli::TextModules(*Generate(encoder, request).symbol));
  EXPECT_LT(peak, baseline + 32 * 1024) << "KiB";
}

}  // namespace
}  // namespace pelorim
