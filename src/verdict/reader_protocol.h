// SPDX-License-Identifier: MIT
// The messages between the verdict and its reader program (pelorim-read), which decodes a grey
// picture in a process of its own so that a reader that aborts or hangs takes only itself down.
//
// The picture, on the program's standard input: "PQG1", its width and height (32-bit, little
// end first), then width x height grey levels row after row (0 black ... 255 white).
// The answer, on its standard output: "PQA1", one status byte (ReaderAnswer::Status), a 32-bit
// length (little end first) and that many bytes: what the reader decoded, or why it failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pelorim::reader {

inline constexpr std::size_t kPictureHeaderSize = 12;
inline constexpr std::size_t kAnswerHeaderSize = 9;
// Largest side and largest picture the reader program takes: the command-line tool's largest
// picture (8192 x 8192) and twice its side, with room to spare; bounded memory in the reader.
inline constexpr std::uint32_t kMaxSide = 16384;
inline constexpr std::size_t kMaxPixels = std::size_t{1} << 28;
// Longest answer: a symbol holds at most 2953 bytes; the rest is room for a failure's text.
inline constexpr std::uint32_t kMaxAnswerBytes = 1 << 16;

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
  Status status = Status::kNotFound;
  std::vector<std::uint8_t> bytes;
  friend bool operator==(const ReaderAnswer&, const ReaderAnswer&) = default;
};

std::vector<std::uint8_t> AnswerMessage(const ReaderAnswer& answer);

// A whole answer message, exactly; std::nullopt for anything else (short, long, another status,
// a length beyond kMaxAnswerBytes, bytes after a "not found").
std::optional<ReaderAnswer> ParseAnswer(std::span<const std::uint8_t> message);

}  // namespace pelorim::reader
