// SPDX-License-Identifier: MIT
#include "verdict/reader_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <exception>
#include <system_error>
#include <utility>
#include <vector>

extern char** environ;

namespace pelorim::reader {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kMalformed = "the reader gave a malformed answer";

// The installed reader program's folder relative to the installed programs' folder.
constexpr const char* kInstalledFromPrograms = PELORIM_READER_FROM_PROGRAMS;

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Close(); }
  int get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

std::string ErrorText(int error) {
  return std::generic_category().message(error);
}

bool IsProgram(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

std::filesystem::path ProgramsFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
}

void KillAndReap(pid_t child) {
  ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

std::string TooSlow(std::chrono::milliseconds limit) {
  return "the reader took longer than the " + std::to_string(limit.count()) +
         " ms allowed and was stopped";
}

// Waits for the child until deadline: its wait status; std::nullopt when it had been reaped by
// someone else (SIGCHLD ignored). A child still running at the deadline is killed and reaped, and
// *timed_out set.
std::optional<int> Reap(pid_t child, Clock::time_point deadline, bool* timed_out) {
  *timed_out = false;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) return status;
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return std::nullopt;
    if (Clock::now() >= deadline) break;
    const timespec pause{0, 100'000};
    ::nanosleep(&pause, nullptr);
  }
  *timed_out = true;
  KillAndReap(child);
  return std::nullopt;
}

// Attributes for the child: every signal at its default action and none blocked, whatever the
// calling thread has set (the command-line tool blocks its signals in every thread).
class SpawnSettings {
 public:
  SpawnSettings() {
    ::posix_spawn_file_actions_init(&actions_);
    ::posix_spawnattr_init(&attributes_);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    ::posix_spawnattr_setsigmask(&attributes_, &none);
    ::posix_spawnattr_setsigdefault(&attributes_, &all);
    ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;
  ~SpawnSettings() {
    ::posix_spawn_file_actions_destroy(&actions_);
    ::posix_spawnattr_destroy(&attributes_);
  }
  // The child's standard input and output are fd, its standard error /dev/null; it keeps no
  // other descriptor of ours, even one opened without O_CLOEXEC.
  bool Redirect(int fd) {
    bool done =
        ::posix_spawn_file_actions_adddup2(&actions_, fd, STDIN_FILENO) == 0 &&
        ::posix_spawn_file_actions_adddup2(&actions_, fd, STDOUT_FILENO) == 0 &&
        ::posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
    done = done && ::posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1) == 0;
#endif
    return done;
  }
  const posix_spawn_file_actions_t* actions() const {
    return &actions_;
  }
  const posix_spawnattr_t* attributes() const {
    return &attributes_;
  }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

// What the child's wait status says went wrong; empty when it exited with status 0 (or had been
// reaped by someone else).
std::string ExitFailure(std::optional<int> status) {
  if (status && WIFSIGNALED(*status)) {
    const int signal_number = WTERMSIG(*status);
    const char* name = ::sigabbrev_np(signal_number);
    return "the reader was ended by signal " + std::to_string(signal_number) +
           (name != nullptr ? std::string(" (SIG") + name + ")" : std::string());
  }
  if (status && WIFEXITED(*status) && WEXITSTATUS(*status) != 0) {
    return "the reader exited with status " + std::to_string(WEXITSTATUS(*status));
  }
  return {};
}

// The whole answers received starts with, at most count, up to the first that is not one;
// *clean when they are count and take every byte.
std::vector<ReaderAnswer> WholeAnswers(std::span<const std::uint8_t> received, std::size_t count,
                                       bool* clean) {
  std::vector<ReaderAnswer> answers;
  std::size_t at = 0;
  while (answers.size() < count) {
    const std::optional<std::size_t> extent = AnswerExtent(received.subspan(at));
    if (!extent || received.size() - at < *extent) break;
    std::optional<ReaderAnswer> answer = ParseAnswer(received.subspan(at, *extent));
    if (!answer) break;
    answers.push_back(std::move(*answer));
    at += *extent;
  }
  *clean = answers.size() == count && at == received.size();
  return answers;
}

// The runs for count pictures: the answers, then from the picture the reader failed on the
// failure. A reader that fails after answering every picture (it hangs or crashes on its way out)
// is trusted with none of them.
std::vector<ReaderRun> Runs(std::vector<ReaderAnswer> answers, std::size_t count,
                            const std::string& failure) {
  std::vector<ReaderRun> runs(count);
  const std::size_t failed =
      failure.empty() ? count : (answers.size() < count ? answers.size() : 0);
  for (std::size_t i = 0; i < count; ++i) {
    if (i < failed) {
      runs[i].answer = std::move(answers[i]);
    } else {
      runs[i].failure = failure;
    }
  }
  return runs;
}

}  // namespace

std::optional<std::filesystem::path> FindReaderProgram(const char* name) {
  const std::filesystem::path folder = ProgramsFolder();
  if (folder.empty()) return std::nullopt;
  for (const std::filesystem::path& candidate :
       {folder / name, (folder / kInstalledFromPrograms / name).lexically_normal()}) {
    if (IsProgram(candidate)) return candidate;
  }
  return std::nullopt;
}

std::string ReaderProgramPlaces() {
  return std::string("beside the program or in ") + kInstalledFromPrograms +
         " relative to its folder";
}

ReaderRun RunReader(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                    std::span<const std::uint8_t> message, std::chrono::milliseconds limit) {
  const std::vector<std::vector<std::uint8_t>> messages{{message.begin(), message.end()}};
  return std::move(RunReaderOnEach(program, arguments, messages, limit).front());
}

std::vector<ReaderRun> RunReaderOnEach(const std::filesystem::path& program,
                                       const std::vector<std::string>& arguments,
                                       std::span<const std::vector<std::uint8_t>> messages,
                                       std::chrono::milliseconds limit, const FollowUp& follow_up) {
  std::size_t count = messages.size();
  if (count == 0) return {};
  const auto failed = [count](const std::string& failure) { return Runs({}, count, failure); };
  std::vector<std::uint8_t> request;
  std::size_t total = 0;
  for (const std::vector<std::uint8_t>& message : messages)
    total += message.size();
  request.reserve(total);
  for (const std::vector<std::uint8_t>& message : messages)
    request.insert(request.end(), message.begin(), message.end());
  // A socket rather than a pipe: writing with MSG_NOSIGNAL to a reader that has gone gives EPIPE
  // and never SIGPIPE, which would end the whole process.
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    return failed("cannot start the reader: " + ErrorText(errno));
  }
  Descriptor ours(ends[0]);
  Descriptor theirs(ends[1]);
  SpawnSettings settings;
  if (!settings.Redirect(theirs.get())) return failed("cannot start the reader");
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, program.c_str(), settings.actions(),
                                    settings.attributes(), argv.data(), environ);
  theirs.Close();
  if (spawned != 0) {
    return failed("cannot start the reader " + program.string() + ": " + ErrorText(spawned));
  }
  ::fcntl(ours.get(), F_SETFL, ::fcntl(ours.get(), F_GETFL) | O_NONBLOCK);

  // Write the pictures and read the answers at the same time: a reader answers each picture
  // before it takes the next (and may fail before it has taken the whole of one), and the socket
  // holds only part of a large picture. The end of the pictures is the end of our writing.
  Clock::time_point deadline = Clock::now() + limit;
  std::size_t sent = 0;
  bool shut = false;
  bool asked = !follow_up;  // whether follow_up has been asked
  std::vector<std::uint8_t> received;
  std::size_t answered = 0;     // whole answers received
  std::size_t answers_end = 0;  // where they end in received
  bool ended = false;           // end of the answers, or the socket broke
  bool too_long = false;        // more than any answers hold
  while (!ended) {
    if (!asked && answered == count) {
      asked = true;
      bool clean = false;
      std::optional<std::vector<std::uint8_t>> more;
      try {
        more = follow_up(WholeAnswers(received, count, &clean));
      } catch (const std::exception&) {
        more.reset();  // no memory for it: none
      }
      if (more && !more->empty() && clean) {
        request.insert(request.end(), more->begin(), more->end());
        ++count;
        deadline = Clock::now() + limit;  // its own time, from now
      }
    }
    if (sent == request.size() && asked && !shut) {
      ::shutdown(ours.get(), SHUT_WR);
      shut = true;
    }
    const int wait = MillisecondsLeft(deadline);
    if (wait == 0) break;
    pollfd watched{ours.get(), static_cast<short>(POLLIN | (sent < request.size() ? POLLOUT : 0)),
                   0};
    const int ready = ::poll(&watched, 1, wait);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    if ((watched.revents & POLLOUT) != 0 && sent < request.size()) {
      const ssize_t put = ::send(ours.get(), request.data() + sent, request.size() - sent,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
      if (put > 0) {
        sent += static_cast<std::size_t>(put);
      } else if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        sent = request.size();  // the reader has gone; its status will say why
      }
    }
    if ((watched.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      std::uint8_t buffer[4096];
      const ssize_t got = ::recv(ours.get(), buffer, sizeof buffer, MSG_DONTWAIT);
      if (got > 0) {
        received.insert(received.end(), buffer, buffer + got);
        if (received.size() > count * kMaxAnswerSize) {
          too_long = true;
          ended = true;
        }
        // Each whole answer gives the next picture its own time from now.
        while (answered < count) {
          const std::span<const std::uint8_t> rest = std::span(received).subspan(answers_end);
          const std::optional<std::size_t> extent = AnswerExtent(rest);
          if (!extent || rest.size() < *extent) break;
          answers_end += *extent;
          ++answered;
          deadline = Clock::now() + limit;
        }
      } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        ended = true;
      }
    }
  }
  ours.Close();
  bool clean = false;
  std::vector<ReaderAnswer> answers = WholeAnswers(received, count, &clean);
  if (!ended || too_long) {
    KillAndReap(child);
    return Runs(std::move(answers), count, too_long ? kMalformed : TooSlow(limit));
  }
  bool timed_out = false;
  const std::optional<int> status = Reap(child, deadline, &timed_out);
  if (timed_out) return Runs(std::move(answers), count, TooSlow(limit));
  std::string failure = ExitFailure(status);
  if (failure.empty() && !clean) failure = kMalformed;
  return Runs(std::move(answers), count, failure);
}

}  // namespace pelorim::reader
