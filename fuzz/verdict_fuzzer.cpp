// SPDX-License-Identifier: MIT
// The verdict's own work on arbitrary pictures, colours, margins and logo placements (edges that
// may be NaN, infinite or reversed; logo pictures of any size, short of their bytes or not): the
// reasons, the pictures handed to the reader (each composited, with the logo laid over it), the
// picture messages built from them, and the parsing of the reader program's messages both ways.
// The reader itself runs in a process of its own and is not started here.
// Checks: a request is refused (std::invalid_argument) exactly when its margin is out of range,
// its logo area not finite or its picture short of pixels; each picture handed to the reader has
// width x height grey levels, the number of pictures is one per page and logo, and without a logo
// the pixels of each colour have one grey; a picture message announces
// its picture; an answer that parses is written back to the same bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "generation/generation.h"
#include "verdict/reader_protocol.h"
#include "verdict/verdict.h"

namespace {

using pelorim::Generation;
using pelorim::LogoArea;
using pelorim::LogoImage;
using pelorim::Picture;
using pelorim::VerdictRequest;
namespace reader = pelorim::reader;

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "verdict_fuzzer: %s\n", what);
  std::abort();
}

// Symbols of a few versions and levels, made once.
const std::vector<Generation>& Symbols() {
  static const std::vector<Generation> symbols = [] {
    std::vector<Generation> made;
    pelorim::QRCode encoder;
    for (int version : {1, 7, 21, 40}) {
      for (int level : {pelorim::kLevelL, pelorim::kLevelH}) {
        pelorim::GenerationRequest request;
        request.text = "HELLO";
        request.version = version;
        request.level = level;
        made.push_back(pelorim::Generate(encoder, request));
        Check(made.back().symbol.has_value(), "no symbol for the fuzzer's text");
      }
    }
    return made;
  }();
  return symbols;
}

// An edge: mostly a fraction near 0 ... 1, sometimes any double's bits (NaN, infinities, huge).
double FuzzedEdge(FuzzedDataProvider& provider) {
  if (provider.ConsumeIntegral<std::uint8_t>() < 200) {
    return provider.ConsumeFloatingPointInRange<double>(-0.25, 1.25);
  }
  return std::bit_cast<double>(provider.ConsumeIntegral<std::uint64_t>());
}

pelorim::Colour FuzzedColour(FuzzedDataProvider& provider) {
  return {provider.ConsumeIntegral<std::uint8_t>(), provider.ConsumeIntegral<std::uint8_t>(),
          provider.ConsumeIntegral<std::uint8_t>()};
}

void CheckMessages(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= reader::kPictureHeaderSize) {
    if (const auto size = reader::ParsePictureHeader(bytes.first(reader::kPictureHeaderSize))) {
      Check(size->width >= 1 && size->height >= 1 &&
                size->width <= static_cast<int>(reader::kMaxSide) &&
                size->height <= static_cast<int>(reader::kMaxSide) &&
                size->Pixels() <= reader::kMaxPixels,
            "a picture header beyond the limits was taken");
    }
  }
  if (const auto answer = reader::ParseAnswer(bytes)) {
    const std::vector<std::uint8_t> written = reader::AnswerMessage(*answer);
    Check(std::equal(written.begin(), written.end(), bytes.begin(), bytes.end()),
          "an answer did not write back to its own bytes");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::vector<Generation>& symbols = Symbols();
  const Generation& generation =
      symbols[provider.ConsumeIntegralInRange<std::size_t>(0, symbols.size() - 1)];

  VerdictRequest request;
  request.symbol = &*generation.symbol;
  request.bytes = generation.bytes;
  request.margin_modules = provider.ConsumeIntegral<std::uint8_t>() < 230
                               ? provider.ConsumeIntegralInRange<int>(-1, 12)
                               : provider.ConsumeIntegral<int>();
  request.background = FuzzedColour(provider);
  request.foreground = FuzzedColour(provider);
  request.foreground_alpha = provider.ConsumeIntegral<std::uint8_t>();
  request.size_kind = static_cast<pelorim::SizeChoiceKind>(provider.ConsumeIntegralInRange(0, 3));
  request.replaced_characters = provider.ConsumeIntegralInRange(0, 3);

  Picture picture;
  picture.width = provider.ConsumeIntegralInRange(0, 300);
  picture.height = provider.ConsumeIntegralInRange(0, 300);
  picture.background = request.background;
  picture.foreground = request.foreground;
  const std::size_t pixels = static_cast<std::size_t>(picture.width) * picture.height;
  const bool short_of_pixels = provider.ConsumeIntegral<std::uint8_t>() < 10;
  picture.pixels.resize(short_of_pixels && pixels > 0 ? pixels - 1 : pixels);
  const std::vector<std::uint8_t> drawn =
      provider.ConsumeBytes<std::uint8_t>(provider.ConsumeIntegralInRange<std::size_t>(0, 4096));
  for (std::size_t i = 0; i < picture.pixels.size() && !drawn.empty(); ++i)
    picture.pixels[i] = drawn[i % drawn.size()] & 1;
  request.picture = &picture;

  bool finite_logo = true;
  LogoImage logo_image;
  if (provider.ConsumeBool()) {
    LogoArea area{FuzzedEdge(provider), FuzzedEdge(provider), FuzzedEdge(provider),
                  FuzzedEdge(provider)};
    for (double edge : {area.left, area.top, area.right, area.bottom})
      finite_logo = finite_logo && std::isfinite(edge);
    request.logo = area;
    if (provider.ConsumeBool()) {
      logo_image.width = provider.ConsumeIntegralInRange(-1, 40);
      logo_image.height = provider.ConsumeIntegralInRange(-1, 40);
      logo_image.grey =
          provider.ConsumeBytes<std::uint8_t>(provider.ConsumeIntegralInRange(0, 1700));
      logo_image.opaque =
          provider.ConsumeBytes<std::uint8_t>(provider.ConsumeIntegralInRange(0, 1700));
      request.logo_image = &logo_image;
    }
  }
  const bool margin_ok = request.margin_modules >= 0 && request.margin_modules <= 1000;
  const bool picture_ok = pixels > 0 && !short_of_pixels;

  try {
    const std::vector<pelorim::VerdictReason> reasons = pelorim::ExplainSymbol(request);
    Check(margin_ok && finite_logo, "a request with a bad margin or logo area was explained");
    for (const pelorim::VerdictReason& reason : reasons)
      Check(!pelorim::DescribeReason(reason).empty(), "a reason without words");
  } catch (const std::invalid_argument&) {
    Check(!margin_ok || !finite_logo, "a sound request was refused");
  }

  try {
    const std::vector<pelorim::detail::SeenPicture> seen = pelorim::detail::SeenPictures(request);
    Check(picture_ok && finite_logo, "a short picture or a bad logo area was composited");
    const std::size_t pages = request.foreground_alpha == 255 ? 1 : 2;
    Check(seen.size() == pages * (request.logo ? 2 : 1), "not one picture per page and logo");
    for (const pelorim::detail::SeenPicture& one : seen) {
      Check(one.grey.size() == pixels, "a picture handed to the reader of another size");
      // Without a logo, every dark pixel has one grey and every light pixel another.
      int shade[2] = {-1, -1};
      for (std::size_t i = 0; i < pixels && !one.with_logo; ++i) {
        int& expected = shade[picture.pixels[i] != 0 ? 1 : 0];
        if (expected < 0) expected = one.grey[i];
        Check(one.grey[i] == expected, "pixels of one colour handed over in two greys");
      }
      const auto message = reader::PictureMessage(one.grey, picture.width, picture.height);
      Check(message.has_value(), "no message for a picture within the limits");
      const auto announced =
          reader::ParsePictureHeader(std::span(*message).first(reader::kPictureHeaderSize));
      Check(announced && announced->width == picture.width && announced->height == picture.height,
            "a picture message announces another size");
    }
    if (request.logo) {
      const Picture erased = pelorim::WithLogoErased(picture, *request.logo);
      Check(erased.pixels.size() == picture.pixels.size(), "the erased picture changed size");
    }
  } catch (const std::invalid_argument&) {
    Check(!picture_ok || !finite_logo, "a sound picture was refused");
  }

  const std::vector<std::uint8_t> rest = provider.ConsumeRemainingBytes<std::uint8_t>();
  CheckMessages(rest);
  return 0;
}
