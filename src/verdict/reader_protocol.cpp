// SPDX-License-Identifier: MIT
#include "verdict/reader_protocol.h"

#include <algorithm>
#include <array>

namespace pelorim::reader {

namespace {

// Each message opens with its magic, which the parsers test before they use any length or size in
// it.
constexpr std::array<std::uint8_t, 4> kPictureMagic = {'P', 'Q', 'G', '1'};
constexpr std::array<std::uint8_t, 4> kAnswerMagic = {'P', 'Q', 'A', '2'};

// Shifting the value makes the byte order the same on every host: 258 is appended as 2, 1, 0, 0.
void AppendWord(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The inverse of AppendWord: it starts from the highest byte, so 2, 1, 0, 0 gives 258. It checks
// no bounds; callers must make sure that at + 4 bytes are there.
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
  // The sides are tested before the product is formed. A picture of 16384 x 16384 has exactly
  // kMaxPixels and is still accepted.
  return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
         static_cast<std::size_t>(width) * height <= kMaxPixels;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> PictureMessage(std::span<const std::uint8_t> grey,
                                                        int width, int height) {
  // The signed test comes before the casts, which would turn -1 into 4294967295.
  if (width < 1 || height < 1 ||
      !WithinLimits(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height))) {
    return std::nullopt;
  }
  const PictureSize size{width, height};
  // A longer grey is accepted, but only its first width x height bytes are sent.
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

// The order of the fields here must stay the same as in AnswerExtent and ParseAnswer, which find
// each field by walking over the lengths before it.
std::vector<std::uint8_t> AnswerMessage(const ReaderAnswer& answer) {
  std::vector<std::uint8_t> message(kAnswerMagic.begin(), kAnswerMagic.end());
  message.push_back(static_cast<std::uint8_t>(answer.status));
  const auto append_field = [&message](std::span<const std::uint8_t> field) {
    // The length written is that of the cut field, so it still matches the bytes that follow.
    const std::size_t length = std::min<std::size_t>(field.size(), kMaxAnswerBytes);
    AppendWord(message, static_cast<std::uint32_t>(length));
    message.insert(message.end(), field.begin(), field.begin() + length);
  };
  const auto bytes_of = [](const std::string& text) {
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  };
  append_field(answer.bytes);
  append_field(bytes_of(answer.text));
  append_field(bytes_of(answer.sequence_id));
  // The cast sends -1 as 0xFFFFFFFF, which ParseAnswer's cast turns back into -1.
  AppendWord(message, static_cast<std::uint32_t>(answer.sequence_index));
  AppendWord(message, static_cast<std::uint32_t>(answer.sequence_count));
  return message;
}

std::optional<std::size_t> AnswerExtent(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kAnswerHeaderSize) return std::nullopt;
  if (!StartsWith(bytes, kAnswerMagic)) return std::nullopt;
  std::size_t at = kAnswerHeaderSize;
  for (int field = 0; field < 3; ++field) {
    // A length can carry at beyond the bytes received so far, and the min keeps the unsigned
    // subtraction from wrapping. With 9 bytes and a first length of 100, at becomes 109, the
    // difference is 0 and the answer is not known yet.
    if (bytes.size() - std::min(at, bytes.size()) < 4) return std::nullopt;
    const std::uint32_t length = WordAt(bytes, at);
    if (length > kMaxAnswerBytes) return std::nullopt;
    at += 4 + length;
  }
  // The two sequence numbers take the last 8 bytes. Three empty fields give 5 + 3 * 4 + 8 = 25,
  // and the result may exceed bytes.size() while the rest is still to come.
  return at + 8;
}

std::optional<ReaderAnswer> ParseAnswer(std::span<const std::uint8_t> message) {
  // This minimum also makes the status byte and the first length readable.
  if (message.size() < kAnswerFixedSize || !StartsWith(message, kAnswerMagic)) {
    return std::nullopt;
  }
  const std::uint8_t status = message[4];
  if (status > static_cast<std::uint8_t>(ReaderAnswer::Status::kFailed)) return std::nullopt;
  std::size_t at = kAnswerHeaderSize;
  // The next field, or std::nullopt when its length is beyond the limit or the message.
  const auto field = [&]() -> std::optional<std::span<const std::uint8_t>> {
    // Since at only advances past bytes known to be there, it never exceeds message.size() and
    // this subtraction cannot wrap.
    if (message.size() - at < 4) return std::nullopt;
    const std::uint32_t length = WordAt(message, at);
    at += 4;
    if (length > kMaxAnswerBytes || message.size() - at < length) return std::nullopt;
    const std::span<const std::uint8_t> bytes = message.subspan(at, length);
    at += length;
    return bytes;
  };
  const auto bytes = field();
  // Each field is read only if the one before it was good, so testing id below covers all three.
  const auto text = bytes ? field() : std::nullopt;
  const auto id = text ? field() : std::nullopt;
  // Exactly the two numbers must remain; a longer message is refused, not cut.
  if (!id || message.size() - at != 8) return std::nullopt;
  ReaderAnswer answer;
  answer.status = static_cast<ReaderAnswer::Status>(status);
  answer.bytes.assign(bytes->begin(), bytes->end());
  answer.text.assign(text->begin(), text->end());
  answer.sequence_id.assign(id->begin(), id->end());
  answer.sequence_index = static_cast<std::int32_t>(WordAt(message, at));
  answer.sequence_count = static_cast<std::int32_t>(WordAt(message, at + 4));
  // A word of 0xFFFFFFFE, for example, has become -2 and is refused; -1 is the lowest value with a
  // meaning.
  if (answer.sequence_index < -1 || answer.sequence_count < -1) return std::nullopt;
  if (answer.status == ReaderAnswer::Status::kNotFound &&
      (!answer.bytes.empty() || !answer.text.empty() || !answer.sequence_id.empty())) {
    return std::nullopt;
  }
  return answer;
}

}  // namespace pelorim::reader
