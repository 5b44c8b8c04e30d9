// SPDX-License-Identifier: MIT
// pelorim-cli: QR Codes from the command line.
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <iostream>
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
  std::array<char, 65536> buffer_{};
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
  std::array<char, 65536> buffer_{};
};

// SIGINT, SIGTERM and SIGHUP end the process as their default action does, after the temporary
// files of the writes in flight are removed. The signals are blocked in every thread and taken by
// one thread of their own with sigwait, so the clean-up runs as ordinary code (it takes a lock and
// unlinks files), never inside a signal handler. A signal this process was started ignoring (as
// with nohup) stays ignored. Call before any other thread starts: threads inherit the blocking.
void EndOnSignalsWithoutTemporaries() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
      sigaddset(&signals, signal);
  }
  if (::pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) return;
  try {
    std::thread([signals] {
      int signal = 0;
      while (::sigwait(&signals, &signal) != 0) {
      }
      pelorim::AbandonWritesInFlight();
      // The signal again, now with its default action and unblocked in this thread alone.
      std::signal(signal, SIG_DFL);
      sigset_t only;
      sigemptyset(&only);
      sigaddset(&only, signal);
      ::raise(signal);
      ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
      std::_Exit(128 + signal);  // not reached: the signal ends the process
    }).detach();
  } catch (const std::system_error&) {
    // Without the thread the signals would never be taken: let them act as they would.
    ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  EndOnSignalsWithoutTemporaries();
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  DescriptorInput input_buffer(STDIN_FILENO);
  DescriptorOutput output_buffer(STDOUT_FILENO);
  std::istream in(&input_buffer);
  std::ostream out(&output_buffer);
  in.exceptions(std::ios::badbit);
  out.exceptions(std::ios::badbit);
  std::ios::sync_with_stdio(false);
  return pelorim::cli::RunCli(arguments, in, out, std::cerr);
}
