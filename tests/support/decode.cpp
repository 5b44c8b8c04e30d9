// SPDX-License-Identifier: MIT
#include "support/decode.h"

// Result::text() as UTF-8 (std::string) rather than std::wstring.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <string>
#include <utility>

namespace pelorim::test_support {

namespace {

// A picture as we draw it is a pure symbol (no perspective, a quiet margin): the pure reading
// first, then the general detector; an invalid result when neither reads.
ZXing::Result ReadResult(const ZXing::ImageView& image, std::string_view character_set,
                         ZXing::BarcodeFormat format = ZXing::BarcodeFormat::QRCode) {
  for (bool pure : {true, false}) {
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    hints.setIsPure(pure);
    hints.setTryHarder(!pure);
    if (!character_set.empty()) hints.setCharacterSet(std::string(character_set));
    ZXing::Result result = ZXing::ReadBarcode(image, hints);
    if (result.isValid()) return result;
  }
  return ZXing::Result();
}

// The picture as 8-bit grey, dark 0 and light 255 (dark is the darker of its two colours).
std::vector<std::uint8_t> GreyOf(const Picture& picture) {
  auto luminance = [](Colour c) { return 299 * c.red + 587 * c.green + 114 * c.blue; };
  const bool foreground_darker = luminance(picture.foreground) <= luminance(picture.background);
  std::vector<std::uint8_t> grey(picture.pixels.size());
  for (std::size_t i = 0; i < grey.size(); ++i) {
    const bool dark = (picture.pixels[i] != 0) == foreground_darker;
    grey[i] = dark ? 0 : 255;
  }
  return grey;
}

Decoded Read(const ZXing::ImageView& image, std::string_view character_set = {},
             ZXing::BarcodeFormat format = ZXing::BarcodeFormat::QRCode) {
  const ZXing::Result result = ReadResult(image, character_set, format);
  if (!result.isValid()) {
    Decoded failed;
    failed.error = format == ZXing::BarcodeFormat::QRCode ? "no QR Code found" : "no symbol found";
    return failed;
  }
  Decoded decoded;
  decoded.ok = true;
  const ZXing::ByteArray& bytes = result.bytes();
  decoded.bytes.assign(bytes.begin(), bytes.end());
  decoded.text = result.text();
  decoded.has_eci = result.hasECI();
  decoded.sequence_index = result.sequenceIndex();
  decoded.sequence_size = result.sequenceSize();
  decoded.sequence_id = result.sequenceId();
  for (auto c : result.ecLevel())
    decoded.level.push_back(static_cast<char>(c));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  const ZXing::ByteArray& codewords = result.rawBytes();
#pragma GCC diagnostic pop
  decoded.codewords.assign(codewords.begin(), codewords.end());
  decoded.data_codewords = static_cast<int>(decoded.codewords.size());
  return decoded;
}

}  // namespace

Decoded DecodeGrey(const std::uint8_t* grey, int width, int height, int stride) {
  return Read(ZXing::ImageView(grey, width, height, ZXing::ImageFormat::Lum, stride));
}

Decoded DecodeRgb(const std::uint8_t* rgb, int width, int height, int stride) {
  return Read(ZXing::ImageView(rgb, width, height, ZXing::ImageFormat::RGB, stride));
}

Decoded DecodeMicroQr(const Picture& picture) {
  const std::vector<std::uint8_t> grey = GreyOf(picture);
  return Read(ZXing::ImageView(grey.data(), picture.width, picture.height, ZXing::ImageFormat::Lum,
                               picture.width),
              {}, ZXing::BarcodeFormat::MicroQRCode);
}

Decoded DecodeQr(const Picture& picture, std::string_view character_set) {
  const std::vector<std::uint8_t> grey = GreyOf(picture);
  return Read(ZXing::ImageView(grey.data(), picture.width, picture.height, ZXing::ImageFormat::Lum,
                               picture.width),
              character_set);
}

Decoded DecodeSequence(const std::vector<Picture>& pictures) {
  Decoded merged;
  ZXing::Results results;
  for (const Picture& picture : pictures) {
    const std::vector<std::uint8_t> grey = GreyOf(picture);
    ZXing::Result result = ReadResult(ZXing::ImageView(grey.data(), picture.width, picture.height,
                                                       ZXing::ImageFormat::Lum, picture.width),
                                      {});
    if (!result.isValid()) {
      merged.error = "part " + std::to_string(results.size() + 1) + ": no QR Code found";
      return merged;
    }
    results.push_back(std::move(result));
  }
  const ZXing::Result whole = ZXing::MergeStructuredAppendSequence(results);
  if (!whole.isValid()) {
    merged.error = "the reader did not merge the parts";
    return merged;
  }
  merged.ok = true;
  merged.bytes.assign(whole.bytes().begin(), whole.bytes().end());
  merged.text = whole.text();
  merged.sequence_index = whole.sequenceIndex();
  merged.sequence_size = whole.sequenceSize();
  merged.sequence_id = whole.sequenceId();
  return merged;
}

}  // namespace pelorim::test_support
