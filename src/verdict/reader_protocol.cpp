// SPDX-License-Identifier: MIT
#include "verdict/reader_protocol.h"

#include <algorithm>
#include <array>

namespace pelorim::reader {

namespace {

constexpr std::array<std::uint8_t, 4> kPictureMagic = {'P', 'Q', 'G', '1'};
constexpr std::array<std::uint8_t, 4> kAnswerMagic = {'P', 'Q', 'A', '1'};

void AppendWord(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t WordAt(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = (value << 8) | bytes[at + i];
  return value;
}

bool StartsWith(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, 4>& magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

bool WithinLimits(std::uint32_t width, std::uint32_t height) {
  return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
         static_cast<std::size_t>(width) * height <= kMaxPixels;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> PictureMessage(std::span<const std::uint8_t> grey,
                                                        int width, int height) {
  if (width < 1 || height < 1 ||
      !WithinLimits(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height))) {
    return std::nullopt;
  }
  const PictureSize size{width, height};
  if (grey.size() < size.Pixels()) return std::nullopt;
  std::vector<std::uint8_t> message(kPictureMagic.begin(), kPictureMagic.end());
  message.reserve(kPictureHeaderSize + size.Pixels());
  AppendWord(message, static_cast<std::uint32_t>(width));
  AppendWord(message, static_cast<std::uint32_t>(height));
  message.insert(message.end(), grey.begin(), grey.begin() + size.Pixels());
  return message;
}

std::optional<PictureSize> ParsePictureHeader(std::span<const std::uint8_t> header) {
  if (header.size() != kPictureHeaderSize || !StartsWith(header, kPictureMagic)) {
    return std::nullopt;
  }
  const std::uint32_t width = WordAt(header, 4);
  const std::uint32_t height = WordAt(header, 8);
  if (!WithinLimits(width, height)) return std::nullopt;
  return PictureSize{static_cast<int>(width), static_cast<int>(height)};
}

std::vector<std::uint8_t> AnswerMessage(const ReaderAnswer& answer) {
  const std::size_t length = std::min<std::size_t>(answer.bytes.size(), kMaxAnswerBytes);
  std::vector<std::uint8_t> message(kAnswerMagic.begin(), kAnswerMagic.end());
  message.push_back(static_cast<std::uint8_t>(answer.status));
  AppendWord(message, static_cast<std::uint32_t>(length));
  message.insert(message.end(), answer.bytes.begin(), answer.bytes.begin() + length);
  return message;
}

std::optional<ReaderAnswer> ParseAnswer(std::span<const std::uint8_t> message) {
  if (message.size() < kAnswerHeaderSize || !StartsWith(message, kAnswerMagic)) {
    return std::nullopt;
  }
  const std::uint8_t status = message[4];
  const std::uint32_t length = WordAt(message, 5);
  if (status > static_cast<std::uint8_t>(ReaderAnswer::Status::kFailed) ||
      length > kMaxAnswerBytes || message.size() - kAnswerHeaderSize != length) {
    return std::nullopt;
  }
  ReaderAnswer answer;
  answer.status = static_cast<ReaderAnswer::Status>(status);
  if (answer.status == ReaderAnswer::Status::kNotFound && length != 0) return std::nullopt;
  answer.bytes.assign(message.begin() + kAnswerHeaderSize, message.end());
  return answer;
}

}  // namespace pelorim::reader
