// SPDX-License-Identifier: MIT
// pelorim-read: the verdict's zxing-cpp reader program (reader_program.h). Arguments: "zxing",
// then "qr" or "micro-qr".
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <exception>
#include <string>
#include <vector>

#include "verdict/reader_program.h"

namespace {

using pelorim::reader::ReaderAnswer;

// Our pictures are pure symbols (upright, a quiet margin): that reading is quick. The general
// detector comes second, as a phone's reader would try. The text is zxing-cpp's own: the bytes
// in the character set their ECI names, else the one it guesses.
ReaderAnswer DecodeZxing(const std::vector<std::uint8_t>& grey, int width, int height,
                         pelorim::reader::Symbols symbols) {
  try {
    const ZXing::ImageView image(grey.data(), width, height, ZXing::ImageFormat::Lum);
    for (bool pure : {true, false}) {
      ZXing::DecodeHints hints;
      hints.setFormats(symbols == pelorim::reader::Symbols::kMicroQr
                           ? ZXing::BarcodeFormat::MicroQRCode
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
    return pelorim::reader::FailedAnswer(std::string("the reader failed: ") + thrown.what());
  } catch (...) {
    return pelorim::reader::FailedAnswer("the reader failed");
  }
}

}  // namespace

int main(int argc, char** argv) {
  return pelorim::reader::RunReaderProgram(argc, argv, pelorim::reader::kZxingArgument, true,
                                           DecodeZxing);
}
