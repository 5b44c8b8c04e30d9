// SPDX-License-Identifier: MIT
#include "verdict/reader_program.h"

#include <unistd.h>

#include <cerrno>
#include <new>
#include <optional>

namespace pelorim::reader {

namespace {

bool ReadExactly(int fd, std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t got = ::read(fd, data, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
  const std::uint8_t* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > 0) {
    const ssize_t put = ::write(fd, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

std::optional<Symbols> SymbolsNamed(std::string_view name, bool micro_qr) {
  if (name == kQrArgument) return Symbols::kQr;
  if (micro_qr && name == kMicroQrArgument) return Symbols::kMicroQr;
  return std::nullopt;
}

}  // namespace

ReaderAnswer FailedAnswer(const std::string& why) {
  return {ReaderAnswer::Status::kFailed, std::vector<std::uint8_t>(why.begin(), why.end())};
}

int RunReaderProgram(int argc, char** argv, std::string_view reader, bool micro_qr,
                     Decoder decode) {
  if (argc > 3 || (argc > 1 && argv[1] != reader)) return 2;
  const std::optional<Symbols> symbols =
      argc > 2 ? SymbolsNamed(argv[2], micro_qr) : std::optional<Symbols>(Symbols::kQr);
  if (!symbols) return 2;
  std::uint8_t header[kPictureHeaderSize];
  if (!ReadExactly(STDIN_FILENO, header, sizeof header)) return 2;
  const auto size = ParsePictureHeader(header);
  if (!size) return 2;
  std::vector<std::uint8_t> grey;
  try {
    grey.resize(size->Pixels());
  } catch (const std::bad_alloc&) {
    return WriteAll(STDOUT_FILENO, AnswerMessage(FailedAnswer("no memory for the picture"))) ? 0
                                                                                             : 2;
  }
  if (!ReadExactly(STDIN_FILENO, grey.data(), grey.size())) return 2;
  return WriteAll(STDOUT_FILENO, AnswerMessage(decode(grey, size->width, size->height, *symbols)))
             ? 0
             : 2;
}

}  // namespace pelorim::reader
