// SPDX-License-Identifier: MIT
// The messages between the verdict and its reader program (pelorim-read), which decodes a grey
// picture in a process of its own so that a reader that aborts or hangs takes only itself down.
//
// A picture, on the program's standard input: "PQG1", its width and height (32-bit, little
// end first), then width x height grey levels row after row (0 black ... 255 white). The program
// takes pictures one after another until its input ends (one start serves every picture of a
// verdict) and answers each in turn, in order.
// The reader and the symbols it looks for are the program's arguments: "zxing" or "zbar", then
// "qr" or "micro-qr" (both optional: zxing, qr).
// An answer, on its standard output: "PQA2", one status byte (ReaderAnswer::Status), then three
// fields, each a 32-bit length (little end first) and that many bytes: what the reader decoded
// (or why it failed), the text it shows for them (UTF-8) and the Structured Append sequence's id;
// then the symbol's place in its sequence and the sequence's length, 32-bit each (0xFFFFFFFF when
// the symbol is not part of one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace pelorim::reader {

inline constexpr std::size_t kPictureHeaderSize = 12;
inline constexpr std::size_t kAnswerHeaderSize = 5;
// The status byte's successors before any field's bytes: three lengths and two numbers.
inline constexpr std::size_t kAnswerFixedSize = kAnswerHeaderSize + 5 * 4;
// Largest side and largest picture the reader program takes: the command-line tool's largest
// picture (8192 x 8192) and twice its side, with room to spare; bounded memory in the reader.
inline constexpr std::uint32_t kMaxSide = 16384;
inline constexpr std::size_t kMaxPixels = std::size_t{1} << 28;
// Longest field of an answer: a symbol holds at most 2953 bytes, shown as at most three times as
// many bytes of UTF-8; the rest is room for a failure's text.
inline constexpr std::uint32_t kMaxAnswerBytes = 1 << 16;
// Longest whole answer.
inline constexpr std::size_t kMaxAnswerSize = kAnswerFixedSize + 3 * std::size_t{kMaxAnswerBytes};

// The readers the reader program holds, and their argument.
inline constexpr const char* kZxingArgument = "zxing";
inline constexpr const char* kZbarArgument = "zbar";
// The symbols it looks for.
inline constexpr const char* kQrArgument = "qr";
inline constexpr const char* kMicroQrArgument = "micro-qr";

struct PictureSize {
  int width = 0;
  int height = 0;
  std::size_t Pixels() const { return static_cast<std::size_t>(width) * height; }
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// The message for a grey picture; std::nullopt when its size is beyond the limits above or grey
// holds fewer than width x height bytes.
std::optional<std::vector<std::uint8_t>> PictureMessage(std::span<const std::uint8_t> grey,
                                                        int width, int height);

// The size a picture message's first kPictureHeaderSize bytes announce; std::nullopt when they
// are not such a header or the size is empty or beyond the limits.
std::optional<PictureSize> ParsePictureHeader(std::span<const std::uint8_t> header);

struct ReaderAnswer {
  enum class Status : std::uint8_t {
    kNotFound = 0,  // no symbol found; no bytes
    kFound = 1,     // bytes: what the symbol holds
    kFailed = 2,    // bytes: the reader's own words (English) for why it failed
  };
  ReaderAnswer() = default;
  ReaderAnswer(Status status_, std::vector<std::uint8_t> bytes_ = {})
      : status(status_), bytes(std::move(bytes_)) {}

  Status status = Status::kNotFound;
  std::vector<std::uint8_t> bytes;
  std::string text;  // kFound: the text the reader shows for the bytes, in its charset handling
  // kFound, a symbol of a Structured Append sequence: its 0-based place, the sequence's length
  // and its id (the parity data, as the reader gives it); -1, -1 and empty otherwise.
  int sequence_index = -1;
  int sequence_count = -1;
  std::string sequence_id;
  friend bool operator==(const ReaderAnswer&, const ReaderAnswer&) = default;
};

// Fields longer than kMaxAnswerBytes are cut there.
std::vector<std::uint8_t> AnswerMessage(const ReaderAnswer& answer);

// The length of the answer message that bytes start with, known once its three lengths have
// come: std::nullopt before then, and for bytes that start no answer (another magic, a length
// beyond kMaxAnswerBytes). It tells where one answer of a run of them ends; ParseAnswer judges it.
std::optional<std::size_t> AnswerExtent(std::span<const std::uint8_t> bytes);

// A whole answer message, exactly; std::nullopt for anything else (short, long, another status,
// a length beyond kMaxAnswerBytes, anything but empty fields after a "not found", a place in a
// sequence below -1).
std::optional<ReaderAnswer> ParseAnswer(std::span<const std::uint8_t> message);

}  // namespace pelorim::reader
