// SPDX-License-Identifier: MIT
#include "verdict/reader_program.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>

namespace pelorim::reader {

namespace {

// Reads size bytes: kWhole when they all came, kEnded when the input ended before the first,
// kBroken when it ended or failed within them.
enum class Got : std::uint8_t { kWhole, kEnded, kBroken };

Got ReadExactly(int fd, std::uint8_t* data, std::size_t size) {
  bool any = false;
  while (size > 0) {
    const ssize_t got = ::read(fd, data, size);
    if (got < 0 && errno == EINTR) continue;
    // An end of input is a normal end only while nothing has been read. With 5 of a header's 12
    // bytes in hand, the same zero return gives kBroken, as does an error at any point.
    if (got <= 0) return any || got < 0 ? Got::kBroken : Got::kEnded;
    any = true;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return Got::kWhole;
}

// Reads and drops size bytes, a piece at a time.
bool Skip(int fd, std::size_t size) {
  // A small fixed buffer, because the caller skips a picture just after failing to get memory for
  // it.
  std::uint8_t piece[4096];
  while (size > 0) {
    const std::size_t part = std::min(size, sizeof piece);
    if (ReadExactly(fd, piece, part) != Got::kWhole) return false;
    size -= part;
  }
  return true;
}

// A write may take only part of the bytes, so the loop moves on by what was taken until none are
// left. False means the answer may have gone out in part.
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

// Without micro_qr, "micro-qr" is refused just like an unknown name, and the program then exits
// with status 2.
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
  // Comparing with a string_view compares the characters, not the pointers.
  if (argc > 3 || (argc > 1 && argv[1] != reader)) return 2;
  const std::optional<Symbols> symbols =
      argc > 2 ? SymbolsNamed(argv[2], micro_qr) : std::optional<Symbols>(Symbols::kQr);
  if (!symbols) return 2;
  // Each picture in turn, its answer written before the next is taken, until the input ends.
  for (;;) {
    std::uint8_t header[kPictureHeaderSize];
    const Got got = ReadExactly(STDIN_FILENO, header, sizeof header);
    if (got == Got::kEnded) return 0;
    if (got == Got::kBroken) return 2;
    const auto size = ParsePictureHeader(header);
    // Without a valid size there is no telling where the next picture starts, so the exchange
    // cannot go on.
    if (!size) return 2;
    std::vector<std::uint8_t> grey;
    try {
      grey.resize(size->Pixels());
    } catch (const std::bad_alloc&) {
      // The picture's levels are still waiting in the input. They must be dropped, or the next
      // header would be read from the middle of them, and a failure must be answered to keep one
      // answer for each picture in order.
      if (!Skip(STDIN_FILENO, size->Pixels()) ||
          !WriteAll(STDOUT_FILENO, AnswerMessage(FailedAnswer("no memory for the picture")))) {
        return 2;
      }
      continue;
    }
    // The header promised at least one level, so even an end before the first byte is an error
    // here.
    if (ReadExactly(STDIN_FILENO, grey.data(), grey.size()) != Got::kWhole) return 2;
    if (!WriteAll(STDOUT_FILENO,
                  AnswerMessage(decode(grey, size->width, size->height, *symbols)))) {
      return 2;
    }
  }
}

}  // namespace pelorim::reader
