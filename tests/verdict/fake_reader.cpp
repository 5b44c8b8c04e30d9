// SPDX-License-Identifier: MIT
// Reader programs that misbehave, in place of pelorim-read, for the verdict's tests: each is this
// file built with FAKE_READER set to one of the behaviours below.
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "verdict/reader_protocol.h"

namespace {

enum Behaviour {
  kAbort,          // takes the header, then aborts, as a failed assertion does
  kHang,           // takes the whole picture, then never answers
  kHangUnread,     // takes nothing and never answers: the picture's writer must not block
  kQuitUnread,     // exits at once, status 0, without reading or answering
  kGarbage,        // answers with bytes that are no answer message
  kStatusOne,      // takes the picture, exits with status 1
  kAnswerLingers,  // answers "found", closes its output, then never exits
  kFoundOther,     // answers "found" with the bytes "other"
  kArguments,      // answers "found" with its arguments as the bytes, one space between them
  kInSequence,     // answers "found" with the bytes "part", symbol 2 of 3 of sequence "42"
  // Answers the first picture as kArguments does, then aborts once it has taken the second.
  kArgumentsThenAbort,
};
// Those that answer answer every picture they are given, until their input ends (kGarbage and
// kStatusOne the first only).

// Takes one picture message; false when the input ended before it.
bool TakePicture() {
  std::uint8_t header[pelorim::reader::kPictureHeaderSize];
  std::size_t got = 0;
  while (got < sizeof header) {
    const ssize_t n = ::read(STDIN_FILENO, header + got, sizeof header - got);
    if (n == 0 && got == 0) return false;
    if (n <= 0) std::_Exit(2);
    got += static_cast<std::size_t>(n);
  }
  const auto size = pelorim::reader::ParsePictureHeader(header);
  if (!size) std::_Exit(2);
  std::vector<std::uint8_t> pixels(size->Pixels());
  got = 0;
  while (got < pixels.size()) {
    const ssize_t n = ::read(STDIN_FILENO, pixels.data() + got, pixels.size() - got);
    if (n <= 0) std::_Exit(2);
    got += static_cast<std::size_t>(n);
  }
  return true;
}

void Write(const std::vector<std::uint8_t>& bytes) {
  if (::write(STDOUT_FILENO, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::_Exit(2);
  }
}

[[noreturn]] void Forever() {
  for (;;)
    ::pause();
}

// Every picture answered with answer, until the input ends.
int AnswerEach(const pelorim::reader::ReaderAnswer& answer) {
  while (TakePicture())
    Write(pelorim::reader::AnswerMessage(answer));
  return 0;
}

// "found", with the program's arguments as the bytes and the text, one space between them.
pelorim::reader::ReaderAnswer ArgumentsAnswer(int argc, char** argv) {
  std::string joined;
  for (int i = 1; i < argc; ++i)
    joined += (i > 1 ? " " : "") + std::string(argv[i]);
  pelorim::reader::ReaderAnswer answer(pelorim::reader::ReaderAnswer::Status::kFound,
                                       {joined.begin(), joined.end()});
  answer.text = joined;
  return answer;
}

}  // namespace

int main(int argc, char** argv) {
  using pelorim::reader::ReaderAnswer;
  switch (FAKE_READER) {
    case kAbort: {
      std::uint8_t header[pelorim::reader::kPictureHeaderSize];
      if (::read(STDIN_FILENO, header, sizeof header) <= 0) return 2;
      std::abort();
    }
    case kHang:
      TakePicture();
      Forever();
    case kHangUnread:
      Forever();
    case kQuitUnread:
      return 0;
    case kGarbage:
      TakePicture();
      Write({'n', 'o', 't', ' ', 'a', 'n', ' ', 'a', 'n', 's', 'w', 'e', 'r'});
      return 0;
    case kStatusOne:
      TakePicture();
      return 1;
    case kAnswerLingers:
      AnswerEach({ReaderAnswer::Status::kFound, {'x'}});
      ::close(STDOUT_FILENO);
      ::close(STDIN_FILENO);
      Forever();
    case kFoundOther:
      return AnswerEach({ReaderAnswer::Status::kFound, {'o', 't', 'h', 'e', 'r'}});
    case kArguments:
      return AnswerEach(ArgumentsAnswer(argc, argv));
    case kInSequence: {
      ReaderAnswer answer(ReaderAnswer::Status::kFound, {'p', 'a', 'r', 't'});
      answer.text = "part";
      answer.sequence_index = 1;
      answer.sequence_count = 3;
      answer.sequence_id = "42";
      return AnswerEach(answer);
    }
    case kArgumentsThenAbort:
      if (!TakePicture()) return 0;
      Write(pelorim::reader::AnswerMessage(ArgumentsAnswer(argc, argv)));
      if (!TakePicture()) return 0;
      std::abort();
  }
  return 2;
}
