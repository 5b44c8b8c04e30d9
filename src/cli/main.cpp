// SPDX-License-Identifier: MIT
// pelorim-cli: QR Codes from the command line.
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <iostream>
#include <optional>
#include <streambuf>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/cli_run.h"
#include "render/atomic_file.h"

namespace {

// Standard input and output as stream buffers over the file descriptors, so that a read or write
// failure reaches the tool with its reason (std::system_error) instead of a silent bad stream.
class DescriptorInput : public std::streambuf {
 public:
  explicit DescriptorInput(int fd) : fd_(fd) {}

 protected:
  int_type underflow() override {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw std::system_error(errno, std::generic_category(), "read");
      if (got == 0) return traits_type::eof();
      setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
      return traits_type::to_int_type(buffer_[0]);
    }
  }

 private:
  int fd_;
  // Left unset: only the bytes read or put in are ever looked at, and a run that reads or writes
  // a few bytes touches one page of each rather than clearing 64 KiB.
  std::array<char, 65536> buffer_;
};

class DescriptorOutput : public std::streambuf {
 public:
  explicit DescriptorOutput(int fd) : fd_(fd) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }
  ~DescriptorOutput() override {
    try {
      Drain();
    } catch (...) {
      // Reported by the last explicit flush already.
    }
  }

 protected:
  int_type overflow(int_type c) override {
    Drain();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override {
    Drain();
    return 0;
  }

 private:
  void Drain() {
    const char* next = pbase();
    while (next < pptr()) {
      const ssize_t written = ::write(fd_, next, static_cast<std::size_t>(pptr() - next));
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) {
        const int error = errno;
        setp(buffer_.data(), buffer_.data() + buffer_.size());  // drop what cannot be written
        throw std::system_error(error, std::generic_category(), "write");
      }
      next += written;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }

  int fd_;
  // Left unset, as in DescriptorInput.
  std::array<char, 65536> buffer_;
};

// A write to a closed pipe fails with EPIPE and one past the file size limit with EFBIG, instead of
// ending the process: both are reported.
void IgnorePipeAndFileSize() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

// The signals whose default action ends the process and that can be held back, taken here so
// that the temporary files of the writes in flight are removed first. Not among them: the signals
// a fault raises in the thread that caused it (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS),
// which blocking cannot hold back; SIGPIPE and SIGXFSZ, ignored instead (below).
std::vector<int> EndingSignals() {
  std::vector<int> signals{SIGHUP,  SIGINT,    SIGQUIT, SIGABRT,   SIGUSR1, SIGUSR2, SIGALRM,
                           SIGTERM, SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR};
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
    signals.push_back(signal);
  return signals;
}

// Every signal that would end the process ends it as its default action does (with its exit
// status, and a core dump where that is its default), after the temporary files of the writes in
// flight are removed. The signals are blocked in every thread and taken by one thread of their
// own with sigwaitinfo, so the clean-up runs as ordinary code (it takes a lock and unlinks files),
// never inside a signal handler. A signal this process was started ignoring (as with nohup) stays
// ignored. SIGPIPE is ignored, so that a write to a closed pipe fails with EPIPE and is reported
// (on standard error, unless that is the closed pipe) as the end of the run; SIGXFSZ is ignored,
// so that a write past the file size limit (ulimit -f) fails with EFBIG, is reported, and its
// temporary file removed. Construct before any other thread starts: threads inherit the
// blocking. The destructor ends the thread.
class EndOnSignalsWithoutTemporaries {
 public:
  EndOnSignalsWithoutTemporaries() {
    IgnorePipeAndFileSize();
    sigemptyset(&signals_);
    for (const int signal : EndingSignals()) {
      struct sigaction current {};
      if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
        sigaddset(&signals_, signal);
        if (wake_ == 0) wake_ = signal;
      }
    }
    if (wake_ == 0 || ::pthread_sigmask(SIG_BLOCK, &signals_, nullptr) != 0) return;
    try {
      thread_ = std::thread([this] { Take(); });
    } catch (const std::system_error&) {
      // Without the thread the signals would never be taken: let them act as they would.
      ::pthread_sigmask(SIG_UNBLOCK, &signals_, nullptr);
    }
  }
  EndOnSignalsWithoutTemporaries(const EndOnSignalsWithoutTemporaries&) = delete;
  EndOnSignalsWithoutTemporaries& operator=(const EndOnSignalsWithoutTemporaries&) = delete;

  // The run is over: the thread is told by a signal of this process's own and joined. A signal
  // from outside that comes first is taken as any other.
  ~EndOnSignalsWithoutTemporaries() {
    if (!thread_.joinable()) return;
    ending_.store(true);
    ::pthread_kill(thread_.native_handle(), wake_);
    thread_.join();
  }

 private:
  void Take() {
    for (;;) {
      siginfo_t info{};
      const int signal = ::sigwaitinfo(&signals_, &info);
      if (signal < 0) continue;  // interrupted
      // Sent by this process (the destructor's pthread_kill), not from outside or by the kernel.
      if (ending_.load() && info.si_code <= 0 && info.si_pid == ::getpid()) return;
      pelorim::AbandonWritesInFlight();
      // The signal again, now with its default action and unblocked in this thread alone.
      std::signal(signal, SIG_DFL);
      sigset_t only;
      sigemptyset(&only);
      sigaddset(&only, signal);
      ::raise(signal);
      ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
      std::_Exit(128 + signal);  // not reached: the signal ends the process
    }
  }

  sigset_t signals_{};
  int wake_ = 0;  // a signal of the set, to end the thread with
  std::atomic<bool> ending_{false};
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // The thread that takes the signals is started only for a run that may leave temporary files
  // (before any other thread, which inherits the blocking); any other run lets the signals act as
  // they would.
  std::optional<EndOnSignalsWithoutTemporaries> signals;
  if (pelorim::cli::MayWriteTemporaries(arguments)) {
    signals.emplace();
  } else {
    IgnorePipeAndFileSize();
  }
  DescriptorInput input_buffer(STDIN_FILENO);
  DescriptorOutput output_buffer(STDOUT_FILENO);
  std::istream in(&input_buffer);
  std::ostream out(&output_buffer);
  in.exceptions(std::ios::badbit);
  out.exceptions(std::ios::badbit);
  // std::cerr stays synchronised with C's unbuffered stderr: standard input and output above do
  // not go through the standard streams, so unsynchronising them would gain nothing and would
  // build six stream buffers (with a buffer each) on every run.
  return pelorim::cli::RunCli(arguments, in, out, std::cerr);
}
