// pelorim-cli: QR Codes from the command line.
#include <unistd.h>

#include <array>
#include <cerrno>
#include <iostream>
#include <streambuf>
#include <string>
#include <system_error>
#include <vector>

#include "cli/cli_run.h"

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

}  // namespace

int main(int argc, char** argv) {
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
