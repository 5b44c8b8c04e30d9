// SPDX-License-Identifier: MIT
#include "verdict/verdict.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <set>
#include <stdexcept>
#include <utility>

#include "encoder/codeword_layout.h"
#include "verdict/reader_process.h"
#include "verdict/reader_protocol.h"

namespace pelorim {

namespace {

// Below this many pixels a module, scaled pictures lose modules to rounding and cameras blur them.
constexpr double kMinPixelsPerModule = 2.0;
// Below one pixel a module, modules are lost from the picture altogether: no reader can read it,
// and some fail an internal check on such a picture instead of saying so.
constexpr double kMinReadablePixelsPerModule = 1.0;
// WCAG 2's minimum contrast for graphical objects (success criterion 1.4.11).
constexpr double kMinContrast = 3.0;
// A translucent foreground's modules take their shade from the page under them, which the verdict
// cannot see; over a white and over a black page they must keep WCAG 2's contrast for text
// (success criterion 1.4.3), the stricter figure.
constexpr double kMinTranslucentContrast = 4.5;
// The widest light margin a request may give, in modules.
constexpr int kMaxMarginModules = 1000;

// The grey level a camera would see: Rec. 601 luma of the colour.
std::uint8_t Luma(Colour colour) {
  return static_cast<std::uint8_t>(
      std::lround(0.299 * colour.red + 0.587 * colour.green + 0.114 * colour.blue));
}

// colour with opacity alpha laid over page, channel by channel as viewers blend them.
Colour Over(Colour colour, std::uint8_t alpha, Colour page) {
  const auto blend = [alpha](std::uint8_t top, std::uint8_t under) {
    return static_cast<std::uint8_t>(std::lround((top * alpha + under * (255.0 - alpha)) / 255.0));
  };
  return {blend(colour.red, page.red), blend(colour.green, page.green),
          blend(colour.blue, page.blue)};
}

// The grey levels of the light and the dark modules as a reader is given them.
struct Shades {
  std::uint8_t light = 255;
  std::uint8_t dark = 0;
};

// How the picture is seen: as it is, or over a page that shows through a translucent foreground.
struct Sight {
  const char* page = nullptr;  // nullptr: the picture as it is
  Shades shades;
};

std::vector<Sight> SightsOf(const Picture& picture, std::uint8_t foreground_alpha) {
  if (foreground_alpha == 255) {
    return {{nullptr, {Luma(picture.background), Luma(picture.foreground)}}};
  }
  std::vector<Sight> sights;
  for (const auto& [name, page] : {std::pair{"a white page", kWhite}, {"a black page", kBlack}}) {
    sights.push_back(
        {name, {Luma(picture.background), Luma(Over(picture.foreground, foreground_alpha, page))}});
  }
  return sights;
}

std::vector<std::uint8_t> GreyOf(const Picture& picture, Shades shades) {
  std::vector<std::uint8_t> grey(picture.pixels.size());
  std::transform(picture.pixels.begin(), picture.pixels.end(), grey.begin(),
                 [&](std::uint8_t pixel) { return pixel != 0 ? shades.dark : shades.light; });
  return grey;
}

// What one read gave.
struct ReadOutcome {
  Readability readability = Readability::kUnknown;
  std::string detail;
};

// One read of a grey image by the reader program, stopped at the limit.
ReadOutcome Read(const std::filesystem::path& reader, const std::vector<std::uint8_t>& grey,
                 int width, int height, std::span<const std::uint8_t> expected,
                 std::chrono::milliseconds limit) {
  const std::optional<std::vector<std::uint8_t>> message =
      reader::PictureMessage(grey, width, height);
  if (!message) {
    return {Readability::kUnknown, "the picture is too large for the reader (" +
                                       std::to_string(width) + "x" + std::to_string(height) + ")"};
  }
  const reader::ReaderRun run = reader::RunReader(reader, *message, limit);
  if (!run.answer) return {Readability::kUnknown, run.failure};
  const reader::ReaderAnswer& answer = *run.answer;
  switch (answer.status) {
    case reader::ReaderAnswer::Status::kFailed:
      return {Readability::kUnknown, std::string(answer.bytes.begin(), answer.bytes.end())};
    case reader::ReaderAnswer::Status::kNotFound:
      return {Readability::kUnreadable, "no QR Code found"};
    case reader::ReaderAnswer::Status::kFound:
      break;
  }
  if (!std::equal(answer.bytes.begin(), answer.bytes.end(), expected.begin(), expected.end())) {
    return {Readability::kUnreadable, "the reader returned " + std::to_string(answer.bytes.size()) +
                                          " bytes that differ from the " +
                                          std::to_string(expected.size()) + " encoded"};
  }
  return {Readability::kReadable, {}};
}

void CheckLogoArea(const LogoArea& area) {
  for (double edge : {area.left, area.top, area.right, area.bottom}) {
    if (!std::isfinite(edge)) throw std::invalid_argument("the logo area is not finite");
  }
}

bool Inside(double fraction, double low, double high) {
  return fraction >= low && fraction < high;
}

// The grey picture with the logo stretched over its area, nearest pixel; without a logo image
// the area takes the background's grey.
std::vector<std::uint8_t> GreyWithLogo(const Picture& picture, Shades shades, const LogoArea& area,
                                       const LogoImage* image) {
  std::vector<std::uint8_t> grey = GreyOf(picture, shades);
  const std::uint8_t fill = shades.light;
  const bool usable =
      image != nullptr && image->width > 0 && image->height > 0 &&
      image->grey.size() >= static_cast<std::size_t>(image->width) * image->height &&
      image->opaque.size() >= image->grey.size();
  for (int y = 0; y < picture.height; ++y) {
    const double fy = (y + 0.5) / picture.height;
    if (!Inside(fy, area.top, area.bottom)) continue;
    const int iy =
        usable
            ? std::min(image->height - 1,
                       static_cast<int>((fy - area.top) / (area.bottom - area.top) * image->height))
            : 0;
    for (int x = 0; x < picture.width; ++x) {
      const double fx = (x + 0.5) / picture.width;
      if (!Inside(fx, area.left, area.right)) continue;
      std::uint8_t& pixel = grey[static_cast<std::size_t>(y) * picture.width + x];
      if (!usable) {
        pixel = fill;
        continue;
      }
      const int ix =
          std::min(image->width - 1,
                   static_cast<int>((fx - area.left) / (area.right - area.left) * image->width));
      const std::size_t at = static_cast<std::size_t>(iy) * image->width + ix;
      if (image->opaque[at] != 0) pixel = image->grey[at];
    }
  }
  return grey;
}

std::string Fixed1(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// The logo's reason: its share of the symbol's modules and the block whose correctable codewords
// it uses up most.
std::optional<VerdictReason> LogoReason(const Symbol& symbol, int margin, const LogoArea& logo) {
  const int n = symbol.size();
  const CodewordMap map = MapCodewords(symbol.version(), symbol.level());
  const double side = n + 2.0 * margin;
  std::vector<std::set<int>> touched(map.block_ec.size());
  int covered = 0;
  for (int y = 0; y < n; ++y) {
    const double fy = (y + margin + 0.5) / side;
    if (!Inside(fy, logo.top, logo.bottom)) continue;
    for (int x = 0; x < n; ++x) {
      const double fx = (x + margin + 0.5) / side;
      if (!Inside(fx, logo.left, logo.right)) continue;
      ++covered;
      const int codeword = map.module_codeword[static_cast<std::size_t>(y) * n + x];
      if (codeword >= 0) touched[map.codeword_block[codeword]].insert(codeword);
    }
  }
  if (covered == 0) return std::nullopt;
  VerdictReason reason;
  reason.kind = VerdictReason::Kind::kLogo;
  reason.covered_share = static_cast<double>(covered) / (static_cast<double>(n) * n);
  // The worst block: the most touched codewords beyond (or least below) what it can correct.
  int worst_margin = 0;
  for (std::size_t block = 0; block < touched.size(); ++block) {
    const int count = static_cast<int>(touched[block].size());
    const int correctable = map.block_ec[block] / 2;
    const int over = count - correctable;
    if (block == 0 || over > worst_margin) {
      worst_margin = over;
      reason.worst_block = static_cast<int>(block) + 1;
      reason.touched_codewords = count;
      reason.correctable_codewords = correctable;
    }
  }
  reason.beyond_correction = reason.touched_codewords > reason.correctable_codewords;
  return reason;
}

}  // namespace

double RelativeLuminance(Colour colour) {
  auto linear = [](std::uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) + 0.0722 * linear(colour.blue);
}

double ContrastRatio(Colour a, Colour b) {
  const double la = RelativeLuminance(a);
  const double lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

CodewordMap MapCodewords(int version, int level) {
  // Both throw std::invalid_argument for a version outside 1 ... 40 or a level outside 1 ... 4.
  const std::vector<ModulePosition> order = DataModuleOrder(version);
  CodewordBlocks blocks = CodewordBlocksOf(version, level);

  CodewordMap map;
  map.size = 4 * version + 17;
  map.module_codeword.assign(static_cast<std::size_t>(map.size) * map.size, -1);
  // The first 8 * T data modules carry the codewords' bits, eight to a codeword; the remainder
  // modules behind them carry none.
  const std::size_t codeword_bits = 8 * blocks.codeword_block.size();
  for (std::size_t bit = 0; bit < codeword_bits; ++bit) {
    const ModulePosition at = order[bit];
    map.module_codeword[static_cast<std::size_t>(at.y) * map.size + at.x] =
        static_cast<int>(bit / 8);
  }
  map.codeword_block = std::move(blocks.codeword_block);
  map.block_ec.assign(static_cast<std::size_t>(blocks.blocks), blocks.ec_per_block);
  return map;
}

std::vector<VerdictReason> ExplainSymbol(const VerdictRequest& request) {
  if (request.symbol == nullptr) throw std::invalid_argument("a verdict needs the symbol");
  if (request.margin_modules < 0 || request.margin_modules > kMaxMarginModules) {
    throw std::invalid_argument("the margin must be 0 ... " + std::to_string(kMaxMarginModules) +
                                " modules");
  }
  if (request.logo) CheckLogoArea(*request.logo);
  const Symbol& symbol = *request.symbol;
  const int side_modules = symbol.size() + 2 * request.margin_modules;
  std::vector<VerdictReason> reasons;

  if (request.picture != nullptr && request.size_kind != SizeChoiceKind::kVector &&
      request.picture->width > 0) {
    const double pixels = static_cast<double>(request.picture->width) / side_modules;
    if (pixels < kMinPixelsPerModule) {
      VerdictReason reason;
      reason.kind = VerdictReason::Kind::kModulesTooSmall;
      reason.pixels_per_module = pixels;
      reason.picture_size = request.picture->width;
      reason.size_kind = request.size_kind;
      switch (request.size_kind) {
        case SizeChoiceKind::kWindowSizes:
          for (int size : kWindowPictureSizes) {
            if (size >= kMinPixelsPerModule * side_modules) {
              reason.suggested_size = size;
              break;
            }
          }
          break;
        case SizeChoiceKind::kFreeSize:
          reason.suggested_size = static_cast<int>(kMinPixelsPerModule) * side_modules;
          break;
        case SizeChoiceKind::kScale:
          reason.suggested_size = static_cast<int>(kMinPixelsPerModule);
          break;
        case SizeChoiceKind::kVector:
          break;
      }
      reasons.push_back(reason);
    }
  }

  const double contrast = ContrastRatio(request.foreground, request.background);
  if (contrast < kMinContrast) {
    VerdictReason reason;
    reason.kind = VerdictReason::Kind::kLowContrast;
    reason.contrast = contrast;
    reasons.push_back(reason);
  }
  if (RelativeLuminance(request.foreground) > RelativeLuminance(request.background)) {
    VerdictReason reason;
    reason.kind = VerdictReason::Kind::kLightOnDark;
    reasons.push_back(reason);
  }
  if (request.foreground_alpha < 255) {
    VerdictReason reason;
    reason.kind = VerdictReason::Kind::kTranslucentForeground;
    reason.foreground_alpha = request.foreground_alpha;
    reason.contrast_over_white = ContrastRatio(
        Over(request.foreground, request.foreground_alpha, kWhite), request.background);
    reason.contrast_over_black = ContrastRatio(
        Over(request.foreground, request.foreground_alpha, kBlack), request.background);
    if (std::min(reason.contrast_over_white, reason.contrast_over_black) <
        kMinTranslucentContrast) {
      reasons.push_back(reason);
    }
  }
  if (request.replaced_characters > 0) {
    VerdictReason reason;
    reason.kind = VerdictReason::Kind::kReplacedCharacters;
    reason.replaced_characters = request.replaced_characters;
    reason.code_page = request.code_page;
    reasons.push_back(reason);
  }
  if (request.logo) {
    if (std::optional<VerdictReason> reason =
            LogoReason(symbol, request.margin_modules, *request.logo)) {
      reasons.push_back(*reason);
    }
  }
  return reasons;
}

Picture WithLogoErased(const Picture& picture, const LogoArea& logo) {
  CheckLogoArea(logo);
  CheckPicture(picture);
  Picture covered = picture;
  for (int y = 0; y < picture.height; ++y) {
    if (!Inside((y + 0.5) / picture.height, logo.top, logo.bottom)) continue;
    for (int x = 0; x < picture.width; ++x) {
      if (Inside((x + 0.5) / picture.width, logo.left, logo.right)) {
        covered.pixels[static_cast<std::size_t>(y) * picture.width + x] = 0;
      }
    }
  }
  return covered;
}

namespace {

// The verdict with the given reader program, or none found.
Verdict Judge(const VerdictRequest& request, const std::optional<std::filesystem::path>& reader) {
  Verdict verdict;
  verdict.reasons = ExplainSymbol(request);
  if (request.picture == nullptr) {
    verdict.detail = "no picture to read";
    return verdict;
  }
  const Picture& picture = *request.picture;
  CheckPicture(picture);
  // A picture that has lost modules is decided here: the reader is never given it.
  const int side_modules = request.symbol->size() + 2 * request.margin_modules;
  if (std::min(picture.width, picture.height) < kMinReadablePixelsPerModule * side_modules) {
    verdict.readability = Readability::kUnreadable;
    verdict.detail = "modules smaller than a pixel";
    return verdict;
  }
  if (!reader) {
    verdict.detail = std::string("the reader program ") + reader::kProgramName +
                     " is missing (looked " + reader::ReaderProgramPlaces() + ")";
    return verdict;
  }
  // Every picture must read, in turn; the first that does not decides.
  ReadOutcome outcome;
  for (const detail::SeenPicture& seen : detail::SeenPictures(request)) {
    outcome = Read(*reader, seen.grey, picture.width, picture.height, request.bytes,
                   request.decode_limit);
    if (outcome.readability == Readability::kReadable) continue;
    if (seen.with_logo && outcome.readability == Readability::kUnreadable) {
      outcome.detail = "with the logo laid over it: " + outcome.detail;
    }
    if (seen.page != nullptr)
      outcome.detail = std::string("over ") + seen.page + ": " + outcome.detail;
    break;
  }
  verdict.readability = outcome.readability;
  verdict.detail = std::move(outcome.detail);
  return verdict;
}

}  // namespace

Verdict JudgeSymbol(const VerdictRequest& request) {
  return Judge(request, reader::FindReaderProgram());
}

std::vector<detail::SeenPicture> detail::SeenPictures(const VerdictRequest& request) {
  if (request.picture == nullptr) return {};
  const Picture& picture = *request.picture;
  CheckPicture(picture);
  if (request.logo) CheckLogoArea(*request.logo);
  std::vector<SeenPicture> pictures;
  for (const Sight& sight : SightsOf(picture, request.foreground_alpha)) {
    pictures.push_back({GreyOf(picture, sight.shades), sight.page, false});
    if (request.logo) {
      pictures.push_back({GreyWithLogo(picture, sight.shades, *request.logo, request.logo_image),
                          sight.page, true});
    }
  }
  return pictures;
}

Verdict detail::JudgeSymbolWithReader(const VerdictRequest& request,
                                      const std::filesystem::path& reader) {
  return Judge(request, reader);
}

std::string DescribeReason(const VerdictReason& reason) {
  switch (reason.kind) {
    case VerdictReason::Kind::kModulesTooSmall: {
      std::string text = "modules are " + Fixed1(reason.pixels_per_module) +
                         " pixels wide in the " + std::to_string(reason.picture_size) + "x" +
                         std::to_string(reason.picture_size) + " picture, below 2";
      if (reason.suggested_size > 0) {
        const std::string suggested = std::to_string(reason.suggested_size);
        switch (reason.size_kind) {
          case SizeChoiceKind::kScale:
            text += "; use --scale " + suggested + " or more";
            break;
          case SizeChoiceKind::kFreeSize:
            text += "; use --size " + suggested + " or more";
            break;
          case SizeChoiceKind::kWindowSizes:
            text += "; choose " + suggested + "x" + suggested;
            break;
          case SizeChoiceKind::kVector:
            break;
        }
      }
      return text;
    }
    case VerdictReason::Kind::kLowContrast:
      return "contrast between foreground and background is " + Fixed1(reason.contrast) +
             ":1, below 3:1";
    case VerdictReason::Kind::kLightOnDark:
      return "light modules on a dark background; many readers do not read inverted symbols";
    case VerdictReason::Kind::kReplacedCharacters:
      return std::to_string(reason.replaced_characters) + " characters are not in code page " +
             std::to_string(reason.code_page) + " and became \"?\"";
    case VerdictReason::Kind::kLogo:
      return "the logo covers " + std::to_string(std::lround(reason.covered_share * 100)) +
             "% of the modules; block " + std::to_string(reason.worst_block) + " has " +
             std::to_string(reason.touched_codewords) + " codewords under it, " +
             (reason.beyond_correction ? "more than the " : "within the ") +
             std::to_string(reason.correctable_codewords) + " it can correct";
    case VerdictReason::Kind::kTranslucentForeground:
      return "the foreground's alpha is " + std::to_string(reason.foreground_alpha) +
             " of 255: its modules fade to " + Fixed1(reason.contrast_over_white) +
             ":1 contrast over a white page and " + Fixed1(reason.contrast_over_black) +
             ":1 over a black one, below 4.5:1";
  }
  return {};
}

}  // namespace pelorim
