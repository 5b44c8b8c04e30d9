// SPDX-License-Identifier: MIT
// pelorim-read-zbar: the verdict's zbar reader program (reader_program.h), through zbar's C API.
// Arguments: "zbar", then "qr" (zbar reads no Micro QR).
#include <zbar.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "verdict/reader_program.h"

namespace {

using pelorim::reader::ReaderAnswer;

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

ReaderAnswer DecodeZbar(const std::vector<std::uint8_t>& grey, int width, int height,
                        pelorim::reader::Symbols) {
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
    return pelorim::reader::FailedAnswer(std::string("the reader failed: ") + thrown.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  return pelorim::reader::RunReaderProgram(argc, argv, pelorim::reader::kZbarArgument, false,
                                           DecodeZbar);
}
