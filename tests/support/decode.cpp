// SPDX-License-Identifier: MIT
#include "support/decode.h"

// Result::text() as UTF-8 (std::string) rather than std::wstring.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace pelorim::test_support {

namespace {

// Makes up to two passes over the image and returns the first valid result, or a failed Decoded
// when neither pass finds a symbol of the given format. The ImageView only refers to the caller's
// pixels, so they must stay alive until this returns.
Decoded Read(const ZXing::ImageView& image, std::string_view character_set = {},
             ZXing::BarcodeFormat format = ZXing::BarcodeFormat::QRCode) {
  // A picture as we draw it is a pure symbol (no perspective, a quiet margin); try that reading
  // first, then the general detector.
  for (bool pure : {true, false}) {
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    hints.setIsPure(pure);
    // The second pass gets the slower, more thorough search, so its cost falls only on pictures
    // the pure reading could not handle.
    hints.setTryHarder(!pure);
    if (!character_set.empty()) hints.setCharacterSet(std::string(character_set));
    ZXing::Result result = ZXing::ReadBarcode(image, hints);
    if (!result.isValid()) continue;
    Decoded decoded;
    decoded.ok = true;
    const ZXing::ByteArray& bytes = result.bytes();
    // Copied out because the result, and the array it owns, ends with this pass of the loop.
    decoded.bytes.assign(bytes.begin(), bytes.end());
    decoded.text = result.text();
    decoded.has_eci = result.hasECI();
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
  Decoded failed;
  failed.error = format == ZXing::BarcodeFormat::QRCode ? "no QR Code found" : "no symbol found";
  return failed;
}

}  // namespace

Decoded DecodeGrey(const std::uint8_t* grey, int width, int height, int stride) {
  return Read(ZXing::ImageView(grey, width, height, ZXing::ImageFormat::Lum, stride));
}

Decoded DecodeRgb(const std::uint8_t* rgb, int width, int height, int stride) {
  return Read(ZXing::ImageView(rgb, width, height, ZXing::ImageFormat::RGB, stride));
}

namespace {

std::vector<std::uint8_t> GreyOf(const Picture& picture) {
  // Integer weights that add up to 1000, so nothing is rounded: white gives 255000.
  auto luminance = [](Colour c) { return 299 * c.red + 587 * c.green + 114 * c.blue; };
  // Equal luminance counts as a darker foreground.
  const bool foreground_darker = luminance(picture.foreground) <= luminance(picture.background);
  std::vector<std::uint8_t> grey(picture.pixels.size());
  for (std::size_t i = 0; i < grey.size(); ++i) {
    // For a light foreground on a dark background, a pixel of 0 gives false == false, so the
    // background becomes black and the symbol reaches the reader as dark on light.
    const bool dark = (picture.pixels[i] != 0) == foreground_darker;
    grey[i] = dark ? 0 : 255;
  }
  return grey;
}

}  // namespace

Decoded DecodeMicroQr(const Picture& picture) {
  const std::vector<std::uint8_t> grey = GreyOf(picture);
  // One byte per pixel without padding, so the stride equals the width. The grey vector is a named
  // local because the view does not keep it alive.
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

}  // namespace pelorim::test_support
