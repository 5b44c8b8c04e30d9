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
#include <memory>
#include <optional>
#include <set>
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
  // in_fd becomes standard input (closed here after the start); out_fd and err_fd, when given,
  // standard output and error (closed here too). file_size_limit: RLIMIT_FSIZE in bytes, with
  // SIGXFSZ acting as by default.
  Tool(const std::vector<std::string>& arguments, int in_fd, const fs::path& folder,
       int out_fd = -1, int err_fd = -1, std::optional<rlim_t> file_size_limit = std::nullopt)
      : out_path_(folder / "tool.out"), err_path_(folder / "tool.err") {
    const test_support::ArgumentVector argv(PELORIM_CLI_PATH, arguments);
    if (out_fd < 0)
      out_fd = ::open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (err_fd < 0)
      err_fd = ::open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_ = ::fork();
    if (pid_ == 0) {
      // Every signal acts as it does by default, whatever this test was started with, and none
      // leaves a core file.
      for (int signal = 1; signal <= SIGRTMAX; ++signal)
        std::signal(signal, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      if (file_size_limit) {
        const rlimit limit{*file_size_limit, *file_size_limit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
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

  test_support::ScratchFolder scratch_{"pelorim-cli-batch"};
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

// Starts a batch of 200 000 lines into folder_/out and waits until its first file is in place, so
// that writes are in flight.
class CliBatchSignalTest : public CliBatchTest, public ::testing::WithParamInterface<int> {
 protected:
  std::unique_ptr<Tool> StartLongBatch() {
    if (!fs::exists(folder_ / "lines.txt")) {
      std::string input;
      for (int i = 0; i < 200000; ++i)
        input += "https://example.com/" + std::to_string(i) + "\n";
      Write("lines.txt", input);
    }
    fs::create_directories(out_);
    auto tool = std::make_unique<Tool>(
        std::vector<std::string>{"--batch", "-j", "4", "-o", (out_ / "%d.png").string(),
                                 (folder_ / "lines.txt").string()},
        OpenForReading("/dev/null"), folder_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool started = false;
    while (!started && std::chrono::steady_clock::now() < deadline) {
      for (const auto& entry : fs::directory_iterator(out_)) {
        const std::string name = entry.path().filename().string();
        if (name[0] != '.' && !before_.contains(name)) started = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(started);
    return tool;
  }

  // The hidden files in folder_/out: temporaries and lock files.
  std::set<std::string> Hidden() const {
    std::set<std::string> hidden;
    for (const std::string& name : Names(out_)) {
      if (name[0] == '.') hidden.insert(name);
    }
    return hidden;
  }

  // Every file in folder_/out is a whole PNG and nothing is hidden.
  void ExpectWholeFilesOnly() const {
    const std::vector<std::string> names = Names(out_);
    EXPECT_LT(names.size(), 200000u);
    for (const std::string& name : names) {
      ASSERT_NE(name[0], '.') << "left behind: " << name;
      ASSERT_TRUE(IsCompletePng(test_support::ReadFileText(out_ / name))) << name;
    }
  }

  const fs::path out_ = folder_ / "out";
  std::set<std::string> before_;  // names of files there before the batch
};

TEST_P(CliBatchSignalTest, EndsWithTheSignalLeavingWholeFilesAndNoTemporary) {
  const int signal = GetParam();
  const std::unique_ptr<Tool> tool = StartLongBatch();
  ASSERT_EQ(::kill(tool->pid(), signal), 0);
  long peak = 0;
  const int status = tool->Wait(peak);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status << ": " << tool->Err();
  EXPECT_EQ(WTERMSIG(status), signal);
  ExpectWholeFilesOnly();
}

// Every signal whose default action ends the process, but those a fault raises (SIGSEGV, SIGBUS,
// SIGILL, SIGFPE, SIGTRAP, SIGSYS) and SIGPIPE and SIGXFSZ, which are tested apart.
INSTANTIATE_TEST_SUITE_P(Signals, CliBatchSignalTest,
                         ::testing::Values(SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGABRT, SIGUSR1,
                                           SIGUSR2, SIGALRM, SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF,
                                           SIGIO, SIGPWR, SIGRTMIN, SIGRTMAX),
                         [](const ::testing::TestParamInfo<int>& info) {
                           const char* name = ::sigabbrev_np(info.param);
                           return name != nullptr ? std::string(name)
                                                  : "Realtime" + std::to_string(info.param);
                         });

class CliBatchLeftoverTest : public CliBatchSignalTest {};

TEST_F(CliBatchLeftoverTest, ALaterRunRemovesWhatAKilledRunLeftButNotALiveRunsFiles) {
  // A run killed outright leaves its temporaries (tried again in the rare case it left none).
  std::set<std::string> killed;
  for (int attempt = 0; attempt < 10 && killed.empty(); ++attempt) {
    const std::unique_ptr<Tool> tool = StartLongBatch();
    ASSERT_EQ(::kill(tool->pid(), SIGKILL), 0);
    long peak = 0;
    tool->Wait(peak);
    killed = Hidden();
    for (const std::string& name : Names(out_))
      before_.insert(name);
  }
  ASSERT_FALSE(killed.empty());
  // A live run, stopped while it has temporaries of its own in the same folder.
  std::unique_ptr<Tool> live;
  std::set<std::string> live_files;
  for (int attempt = 0; attempt < 10 && live_files.empty(); ++attempt) {
    live = StartLongBatch();
    ASSERT_EQ(::kill(live->pid(), SIGSTOP), 0);
    int stopped = 0;  // waits until it has stopped: from then on its files stay as they are
    ASSERT_EQ(::waitpid(live->pid(), &stopped, WUNTRACED), live->pid());
    ASSERT_TRUE(WIFSTOPPED(stopped));
    for (const std::string& name : Hidden()) {
      if (!killed.contains(name)) live_files.insert(name);
    }
    if (live_files.empty()) {
      ::kill(live->pid(), SIGKILL);
      long peak = 0;
      live->Wait(peak);
      live.reset();
    }
  }
  ASSERT_FALSE(live_files.empty());
  // Another run writes into the folder: what the killed run left goes, the live run's stays.
  Tool later({"-o", (out_ / "later.png").string(), "later"}, OpenForReading("/dev/null"), folder_);
  long peak = 0;
  const int status = later.Wait(peak);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << later.Err();
  EXPECT_EQ(Hidden(), live_files);
  // The live run goes on and ends on SIGTERM, removing its own.
  ASSERT_EQ(::kill(live->pid(), SIGTERM), 0);
  ASSERT_EQ(::kill(live->pid(), SIGCONT), 0);
  const int live_status = live->Wait(peak);
  EXPECT_TRUE(WIFSIGNALED(live_status) && WTERMSIG(live_status) == SIGTERM) << live_status;
  ExpectWholeFilesOnly();
}

// A producer that writes the next line only once the symbol of the last one has come out: every
// line read is handed to the workers before the reader waits for more input, so none waits for
// the lines after it or for the end of the input.
TEST_F(CliBatchTest, EachLineComesOutBeforeTheNextIsWritten) {
  int in[2];
  int out[2];
  ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  Tool tool({"--batch", "-t", "txt", "-l", "L", "-j", "4"}, in[0], folder_, out[1]);
  // "line N" fits version 1: 21 rows of 21 modules and a "\n"; a "\n" between two symbols.
  constexpr std::size_t kSymbolBytes = 21 * 22;
  std::string received;
  bool all_came = true;
  for (int line = 1; line <= 3 && all_came; ++line) {
    const std::string text = "line " + std::to_string(line) + "\n";
    ASSERT_EQ(::write(in[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    const std::size_t expected = line * kSymbolBytes + (line - 1);
    while (received.size() < expected) {
      pollfd readable{out[0], POLLIN, 0};
      // A generous bound for a slow machine: a symbol held back never comes without more input.
      if (::poll(&readable, 1, 30000) != 1) {
        all_came = false;
        break;
      }
      char buffer[4096];
      const ssize_t got = ::read(out[0], buffer, sizeof buffer);
      if (got <= 0) {
        all_came = false;
        break;
      }
      received.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_TRUE(all_came) << "the symbol of line " << line << " did not come before the next line";
  }
  ::close(in[1]);
  long peak = 0;
  const int status = tool.Wait(peak);
  ::close(out[0]);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << tool.Err();
}

TEST_F(CliBatchTest, AClosedPipeOnStandardOutputOrErrorEndsTheBatchCleanly) {
  std::string input;
  for (int i = 0; i < 20000; ++i)
    input += "https://example.com/" + std::to_string(i) + "\n";
  const fs::path lines = Write("lines.txt", input);
  fs::create_directory(folder_ / "out");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool closed_error;  // else standard output is the closed pipe
    std::string message;
  };
  const Case cases[] = {
      {"Output",
       {"--batch", "-t", "txt", lines.string()},
       false,
       "pelorim-cli: cannot write standard output: Broken pipe\n"},
      // --info says something about every line on standard error.
      {"Error",
       {"--batch", "--info", "-o", (folder_ / "out" / "%d.png").string(), lines.string()},
       true,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int pipe_fds[2];
    ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
    ::close(pipe_fds[0]);  // nobody reads
    Tool tool(c.arguments, OpenForReading("/dev/null"), folder_, c.closed_error ? -1 : pipe_fds[1],
              c.closed_error ? pipe_fds[1] : -1);
    long peak = 0;
    const int status = tool.Wait(peak);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 2);
    if (!c.closed_error) {
      EXPECT_EQ(tool.Err(), c.message);
    }
    const std::vector<std::string> names = Names(folder_ / "out");
    EXPECT_LT(names.size(), 20000u);
    for (const std::string& name : names) {
      ASSERT_NE(name[0], '.') << "left behind: " << name;
      ASSERT_TRUE(IsCompletePng(test_support::ReadFileText(folder_ / "out" / name))) << name;
    }
  }
}

TEST_F(CliBatchTest, AWritePastTheFileSizeLimitIsReportedAndLeavesNothing) {
  // Under ulimit -f, with SIGXFSZ as by default: each file of version 20 is larger than the
  // limit; the messages on standard error are not.
  constexpr rlim_t kLimit = 2000;
  fs::create_directory(folder_ / "out");
  const fs::path lines = Write("lines.txt", "one\ntwo\n");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> messages;
  };
  const std::string out = (folder_ / "out").string();
  const Case cases[] = {
      {"Single",
       {"-V", "20", "-o", out + "/single.png", "x"},
       {"pelorim-cli: cannot write " + out + "/single.png: File too large"}},
      {"Batch",
       {"--batch", "-j", "2", "-V", "20", "-o", out + "/%d.png", lines.string()},
       {"pelorim-cli: line 1: cannot write " + out + "/1.png: File too large",
        "pelorim-cli: line 2: cannot write " + out + "/2.png: File too large"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tool tool(c.arguments, OpenForReading("/dev/null"), folder_, -1, -1, kLimit);
    long peak = 0;
    const int status = tool.Wait(peak);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::string expected;
    for (const std::string& message : c.messages)
      expected += message + "\n";
    EXPECT_EQ(tool.Err(), expected);
    EXPECT_TRUE(Names(folder_ / "out").empty());
  }
}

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
