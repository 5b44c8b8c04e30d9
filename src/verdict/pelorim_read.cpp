// SPDX-License-Identifier: MIT
// pelorim-read: the verdict's reader program. Reads one grey picture message from standard input,
// decodes it with the reader its first argument names (zxing-cpp, "zxing", or zbar, "zbar")
// looking for the symbols its second names ("qr", "micro-qr"), and writes one answer message to
// standard output (the formats are in reader_protocol.h). It runs as a process of its own so that
// a failed assertion or a hang in a reader ends only this process: the verdict gives it a time
// limit and kills it past that.
// Exit status: 0 with an answer written, 2 when the input is no picture message or the arguments
// name no reader or symbol this program knows.
// zbar's C++ wrappers (zbar.h includes them) name classes that zxing-cpp's headers define as
// macros: zbar comes first. Its text() is the UTF-8 one.
#include <zbar.h>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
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

enum class Reader { kZxing, kZbar };
enum class Symbols { kQr, kMicroQr };

// Our pictures are pure symbols (upright, a quiet margin): that reading is quick. The general
// detector comes second, as a phone's reader would try. The text is zxing-cpp's own: the bytes
// in the character set their ECI names, else the one it guesses.
ReaderAnswer DecodeZxing(const std::vector<std::uint8_t>& grey, int width, int height,
                         Symbols symbols) {
  try {
    const ZXing::ImageView image(grey.data(), width, height, ZXing::ImageFormat::Lum);
    for (bool pure : {true, false}) {
      ZXing::DecodeHints hints;
      hints.setFormats(symbols == Symbols::kMicroQr ? ZXing::BarcodeFormat::MicroQRCode
                                                    : ZXing::BarcodeFormat::QRCode);
      hints.setIsPure(pure);
      hints.setTryHarder(!pure);
      hints.setTryRotate(!pure);
      hints.setMaxNumberOfSymbols(1);
      const ZXing::Result result = ZXing::ReadBarcode(image, hints);
      if (!result.isValid()) continue;
      ReaderAnswer answer{ReaderAnswer::Status::kFound,
                          std::vector<std::uint8_t>(result.bytes().begin(), result.bytes().end())};
      answer.text = result.text();
      if (result.isPartOfSequence()) {
        answer.sequence_index = result.sequenceIndex();
        answer.sequence_count = result.sequenceSize();
        answer.sequence_id = result.sequenceId();
      }
      return answer;
    }
    return {ReaderAnswer::Status::kNotFound, {}};
  } catch (const std::exception& thrown) {
    return Failed(std::string("the reader failed: ") + thrown.what());
  } catch (...) {
    return Failed("the reader failed");
  }
}

// The data of the first QR Code zbar finds in the picture: with binary the bytes as they are in
// the symbol, else the text zbar makes of them (UTF-8, from the ECI's character set or the one it
// guesses). std::nullopt when it finds none.
std::optional<std::string> ScanZbar(const std::vector<std::uint8_t>& grey, int width, int height,
                                    bool binary) {
  const std::unique_ptr<zbar::zbar_image_scanner_t, void (*)(zbar::zbar_image_scanner_t*)> scanner(
      zbar::zbar_image_scanner_create(), zbar::zbar_image_scanner_destroy);
  const std::unique_ptr<zbar::zbar_image_t, void (*)(zbar::zbar_image_t*)> image(
      zbar::zbar_image_create(), zbar::zbar_image_destroy);
  if (!scanner || !image) throw std::bad_alloc();
  zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
  zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY,
                                      binary ? 1 : 0);
  zbar::zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
  zbar::zbar_image_set_size(image.get(), static_cast<unsigned>(width),
                            static_cast<unsigned>(height));
  // zbar only reads the pixels; the picture outlives the image.
  zbar::zbar_image_set_data(image.get(), grey.data(), grey.size(), nullptr);
  if (zbar::zbar_scan_image(scanner.get(), image.get()) < 0) {
    throw std::runtime_error("zbar could not scan the picture");
  }
  for (const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(image.get());
       symbol != nullptr; symbol = zbar::zbar_symbol_next(symbol)) {
    if (zbar::zbar_symbol_get_type(symbol) != zbar::ZBAR_QRCODE) continue;
    return std::string(zbar::zbar_symbol_get_data(symbol),
                       zbar::zbar_symbol_get_data_length(symbol));
  }
  return std::nullopt;
}

ReaderAnswer DecodeZbar(const std::vector<std::uint8_t>& grey, int width, int height) {
  try {
    const std::optional<std::string> bytes = ScanZbar(grey, width, height, true);
    if (!bytes) return {ReaderAnswer::Status::kNotFound, {}};
    ReaderAnswer answer{ReaderAnswer::Status::kFound,
                        std::vector<std::uint8_t>(bytes->begin(), bytes->end())};
    // Text made of the bytes: bytes below 0x80 are shown as they are under every character set
    // zbar guesses, so the second scan is only needed for the others.
    const bool ascii = std::all_of(bytes->begin(), bytes->end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    answer.text = ascii ? *bytes : ScanZbar(grey, width, height, false).value_or(std::string());
    return answer;
  } catch (const std::exception& thrown) {
    return Failed(std::string("the reader failed: ") + thrown.what());
  }
}

std::optional<Reader> ReaderNamed(std::string_view name) {
  if (name == pelorim::reader::kZxingArgument) return Reader::kZxing;
  if (name == pelorim::reader::kZbarArgument) return Reader::kZbar;
  return std::nullopt;
}

std::optional<Symbols> SymbolsNamed(std::string_view name) {
  if (name == pelorim::reader::kQrArgument) return Symbols::kQr;
  if (name == pelorim::reader::kMicroQrArgument) return Symbols::kMicroQr;
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Reader> reader =
      argc > 1 ? ReaderNamed(argv[1]) : std::optional<Reader>(Reader::kZxing);
  const std::optional<Symbols> symbols =
      argc > 2 ? SymbolsNamed(argv[2]) : std::optional<Symbols>(Symbols::kQr);
  // zbar reads no Micro QR.
  if (!reader || !symbols || argc > 3 || (*reader == Reader::kZbar && *symbols != Symbols::kQr)) {
    return 2;
  }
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
  const ReaderAnswer answer = *reader == Reader::kZbar
                                  ? DecodeZbar(grey, size->width, size->height)
                                  : DecodeZxing(grey, size->width, size->height, *symbols);
  return WriteAll(STDOUT_FILENO, pelorim::reader::AnswerMessage(answer)) ? 0 : 2;
}
