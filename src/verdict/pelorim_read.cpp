// SPDX-License-Identifier: MIT
// pelorim-read: the verdict's reader program. Reads one grey picture message from standard input,
// decodes it with zxing-cpp and writes one answer message to standard output (the formats are in
// reader_protocol.h). It runs as a process of its own so that a failed assertion or a hang in the
// reader ends only this process: the verdict gives it a time limit and kills it past that.
// Exit status: 0 with an answer written, 2 when the input is no picture message.
#include <ZXing/ReadBarcode.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "verdict/reader_protocol.h"

namespace {

using pelorim::reader::ReaderAnswer;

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

ReaderAnswer Failed(const std::string& why) {
  return {ReaderAnswer::Status::kFailed, std::vector<std::uint8_t>(why.begin(), why.end())};
}

// Our pictures are pure symbols (upright, a quiet margin): that reading is quick. The general
// detector comes second, as a phone's reader would try.
ReaderAnswer Decode(const std::vector<std::uint8_t>& grey, int width, int height) {
  try {
    const ZXing::ImageView image(grey.data(), width, height, ZXing::ImageFormat::Lum);
    for (bool pure : {true, false}) {
      ZXing::DecodeHints hints;
      hints.setFormats(ZXing::BarcodeFormat::QRCode);
      hints.setIsPure(pure);
      hints.setTryHarder(!pure);
      hints.setTryRotate(!pure);
      hints.setMaxNumberOfSymbols(1);
      const ZXing::Result result = ZXing::ReadBarcode(image, hints);
      if (!result.isValid()) continue;
      return {ReaderAnswer::Status::kFound,
              std::vector<std::uint8_t>(result.bytes().begin(), result.bytes().end())};
    }
    return {ReaderAnswer::Status::kNotFound, {}};
  } catch (const std::exception& thrown) {
    return Failed(std::string("the reader failed: ") + thrown.what());
  } catch (...) {
    return Failed("the reader failed");
  }
}

}  // namespace

int main() {
  std::uint8_t header[pelorim::reader::kPictureHeaderSize];
  if (!ReadExactly(STDIN_FILENO, header, sizeof header)) return 2;
  const auto size = pelorim::reader::ParsePictureHeader(header);
  if (!size) return 2;
  std::vector<std::uint8_t> grey;
  try {
    grey.resize(size->Pixels());
  } catch (const std::bad_alloc&) {
    return WriteAll(STDOUT_FILENO,
                    pelorim::reader::AnswerMessage(Failed("no memory for the picture")))
               ? 0
               : 2;
  }
  if (!ReadExactly(STDIN_FILENO, grey.data(), grey.size())) return 2;
  return WriteAll(STDOUT_FILENO,
                  pelorim::reader::AnswerMessage(Decode(grey, size->width, size->height)))
             ? 0
             : 2;
}
