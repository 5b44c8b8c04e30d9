// SPDX-License-Identifier: MIT
// The desktop program started with a PELORIM_ANSI_CODEPAGE it cannot use: one line on standard
// error names the value before the window opens.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

namespace pelorim {
namespace {

// Starts the program with the override and returns standard error up to its first line break
// (or what came within the time limit); the program is then ended.
std::string FirstLineOfStandardError(const char* override_page) {
  int err_pipe[2];
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(err_pipe[1], 2);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::setenv("PELORIM_ANSI_CODEPAGE", override_page, 1);
    ::setenv("LC_ALL", "zh_TW.UTF-8", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::signal(SIGTERM, SIG_DFL);
    ::execl(PELORIM_WINDOW_PATH, PELORIM_WINDOW_PATH, static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  ::close(err_pipe[1]);
  std::string err;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (err.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd descriptor{err_pipe[0], POLLIN, 0};
    if (::poll(&descriptor, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(err_pipe[0], buffer, sizeof buffer);
    if (n <= 0) break;
    err.append(buffer, static_cast<std::size_t>(n));
  }
  ::kill(child, SIGTERM);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(err_pipe[0]);
  return err.substr(0, err.find('\n') + 1);
}

TEST(AnsiOverrideAtStartUp, AnUnknownValueIsNamedInOneLine) {
  EXPECT_EQ(FirstLineOfStandardError("not-a-code-page"),
            "pelorim: PELORIM_ANSI_CODEPAGE='not-a-code-page' names no supported code page; using "
            "the locale's code page 950\n");
}

}  // namespace
}  // namespace pelorim
