// SPDX-License-Identifier: MIT
#include "verdict/verdict.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>

#include "encoder/codeword_layout.h"
#include "render/scaling.h"
#include "render/symbol_picture.h"
#include "verdict/degraded_copy.h"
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
  // The three weights sum to 1, so the rounded result stays within 0 to 255 and fits the byte:
  // white gives 255, black 0, and pure red 76 (76.245 rounded).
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
  std::string text;
  std::optional<ReaderVerdict::Sequence> sequence;
};

// The reader program's arguments for a reader and a kind of symbol.
std::vector<std::string> ReaderArguments(ReaderName reader, SymbolKind kind) {
  return {reader == ReaderName::kZbar ? reader::kZbarArgument : reader::kZxingArgument,
          kind == SymbolKind::kMicroQr ? reader::kMicroQrArgument : reader::kQrArgument};
}

// Whether the reader reads the kind of symbol.
bool Reads(ReaderName reader, SymbolKind kind) {
  switch (kind) {
    case SymbolKind::kQr:
      return true;
    case SymbolKind::kMicroQr:
      return reader == ReaderName::kZxing;
    case SymbolKind::kRmqr:
      return false;
  }
  return false;
}

// A grey picture to be read, and its size.
struct GreyView {
  const std::vector<std::uint8_t>* grey = nullptr;
  int width = 0;
  int height = 0;
};

// What the reader program's run on one picture says, compared with the bytes expected.
ReadOutcome OutcomeOf(const reader::ReaderRun& run, std::span<const std::uint8_t> expected) {
  if (!run.answer) return {Readability::kUnknown, run.failure, {}, {}};
  const reader::ReaderAnswer& answer = *run.answer;
  switch (answer.status) {
    case reader::ReaderAnswer::Status::kFailed:
      return {Readability::kUnknown, std::string(answer.bytes.begin(), answer.bytes.end()), {}, {}};
    case reader::ReaderAnswer::Status::kNotFound:
      return {Readability::kUnreadable, "no QR Code found", {}, {}};
    case reader::ReaderAnswer::Status::kFound:
      break;
  }
  if (!std::equal(answer.bytes.begin(), answer.bytes.end(), expected.begin(), expected.end())) {
    return {Readability::kUnreadable,
            "the reader returned " + std::to_string(answer.bytes.size()) +
                " bytes that differ from the " + std::to_string(expected.size()) + " encoded",
            {},
            {}};
  }
  ReadOutcome outcome{Readability::kReadable, {}, answer.text, {}};
  if (answer.sequence_index >= 0 && answer.sequence_count > 0) {
    outcome.sequence =
        ReaderVerdict::Sequence{answer.sequence_index, answer.sequence_count, answer.sequence_id};
  }
  return outcome;
}

// Reads of grey pictures by one start of the reader program, each stopped at the limit: one
// outcome for each picture, in order, and one more for the picture follow_up gave, if any.
std::vector<ReadOutcome> ReadEach(const std::filesystem::path& program,
                                  const std::vector<std::string>& arguments,
                                  std::span<const GreyView> pictures,
                                  std::span<const std::uint8_t> expected,
                                  std::chrono::milliseconds limit,
                                  const reader::FollowUp& follow_up = {}) {
  std::vector<ReadOutcome> outcomes(pictures.size());
  std::vector<std::vector<std::uint8_t>> messages;
  std::vector<std::size_t> sent;  // the picture of each message
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const GreyView& picture = pictures[i];
    std::optional<std::vector<std::uint8_t>> message =
        reader::PictureMessage(*picture.grey, picture.width, picture.height);
    if (!message) {
      outcomes[i] = {Readability::kUnknown,
                     "the picture is too large for the reader (" + std::to_string(picture.width) +
                         "x" + std::to_string(picture.height) + ")",
                     {},
                     {}};
      continue;
    }
    messages.push_back(std::move(*message));
    sent.push_back(i);
  }
  const std::vector<reader::ReaderRun> runs =
      reader::RunReaderOnEach(program, arguments, messages, limit, follow_up);
  for (std::size_t m = 0; m < runs.size(); ++m) {
    if (m < sent.size()) {
      outcomes[sent[m]] = OutcomeOf(runs[m], expected);
    } else {
      outcomes.push_back(OutcomeOf(runs[m], expected));
    }
  }
  return outcomes;
}

// One read of a grey image by the reader program, stopped at the limit.
ReadOutcome Read(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const std::vector<std::uint8_t>& grey, int width, int height,
                 std::span<const std::uint8_t> expected, std::chrono::milliseconds limit) {
  const GreyView picture{&grey, width, height};
  return std::move(ReadEach(program, arguments, std::span(&picture, 1), expected, limit).front());
}

void CheckLogoArea(const LogoArea& area) {
  for (double edge : {area.left, area.top, area.right, area.bottom}) {
    if (!std::isfinite(edge)) throw std::invalid_argument("the logo area is not finite");
  }
}

// Half-open: areas that share an edge never both claim a point on it, and an area with low equal
// to high holds nothing. Callers that divide by high - low do so after this test, so the divisor
// is above zero there.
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
  // The logo area is a fraction of the whole picture, margins included, so modules are measured on
  // that scale: with n = 21 and a margin of 2 the side is 25, and the centre of module 0 lies at
  // 2.5 / 25 = 0.1.
  const double side = n + 2.0 * margin;
  // One set for each block: a codeword spreads over several modules, and the set counts it once
  // however many of them are covered.
  std::vector<std::set<int>> touched(map.block_ec.size());
  int covered = 0;
  for (int y = 0; y < n; ++y) {
    const double fy = (y + margin + 0.5) / side;
    if (!Inside(fy, logo.top, logo.bottom)) continue;
    for (int x = 0; x < n; ++x) {
      const double fx = (x + margin + 0.5) / side;
      if (!Inside(fx, logo.left, logo.right)) continue;
      // Counts function modules as well, since the share is of the whole symbol; only modules that
      // carry a codeword (not -1) go on to the block sets.
      ++covered;
      const int codeword = map.module_codeword[static_cast<std::size_t>(y) * n + x];
      if (codeword >= 0) touched[map.codeword_block[codeword]].insert(codeword);
    }
  }
  // A logo that covers no module centre, for instance one lying in the margin, gives no reason at
  // all.
  if (covered == 0) return std::nullopt;
  VerdictReason reason;
  reason.kind = VerdictReason::Kind::kLogo;
  reason.covered_share = static_cast<double>(covered) / (static_cast<double>(n) * n);
  // The worst block: the most touched codewords beyond (or least below) what it can correct.
  int worst_margin = 0;
  for (std::size_t block = 0; block < touched.size(); ++block) {
    const int count = static_cast<int>(touched[block].size());
    // Reed-Solomon correction spends two error correction codewords on each wrong codeword whose
    // position is unknown: 10 of them repair 5.
    const int correctable = map.block_ec[block] / 2;
    const int over = count - correctable;
    // Block 0 always seeds the maximum because over is negative while a block is within its limit:
    // 5 touched of 8 gives -3, and a later block with 7 of 8 gives -1 and replaces it. On a tie
    // the earlier block stays. The block number is stored counting from 1, for display.
    if (block == 0 || over > worst_margin) {
      worst_margin = over;
      reason.worst_block = static_cast<int>(block) + 1;
      reason.touched_codewords = count;
      reason.correctable_codewords = correctable;
    }
  }
  // Touching exactly as many codewords as can be corrected is still within the limit.
  reason.beyond_correction = reason.touched_codewords > reason.correctable_codewords;
  return reason;
}

}  // namespace

// Undoes the gamma curve of each channel before weighting, unlike Luma, which weights the stored
// values directly. The result runs from 0 for black to 1 for white.
double RelativeLuminance(Colour colour) {
  auto linear = [](std::uint8_t channel) {
    const double c = channel / 255.0;
    // The straight part near black covers channel values up to 10 (10 / 255 = 0.0392); from 11 on
    // the power curve applies.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) + 0.0722 * linear(colour.blue);
}

// The order of the colours does not matter, as the lighter one always goes on top. Equal colours
// give 1, and black with white gives 1.05 / 0.05 = 21. The added 0.05 also keeps the divisor above
// zero.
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

// The degraded copy of a picture, made once for all the readers that need it, when one does.
class DegradedPicture {
 public:
  DegradedPicture(const std::vector<std::uint8_t>& grey, int width, int height, int side_modules)
      : grey_(grey), width_(width), height_(height), side_modules_(side_modules) {}
  const GreyPicture& get() {
    if (!made_) copy_ = DegradedCopy(grey_, width_, height_, side_modules_);
    made_ = true;
    return copy_;
  }

 private:
  const std::vector<std::uint8_t>& grey_;
  int width_;
  int height_;
  int side_modules_;
  bool made_ = false;
  GreyPicture copy_;
};

// One reader over every picture the request asks to be read, with one start of its program
// (the first that does not read decides). With degraded, the reader reads that copy in the same
// start once it has read every picture (the copy is made then); *degraded_read is what it made of
// it.
ReaderVerdict ReadWith(ReaderName name, const std::filesystem::path& program,
                       const VerdictRequest& request,
                       const std::vector<detail::SeenPicture>& pictures, DegradedPicture* degraded,
                       std::optional<Readability>* degraded_read) {
  ReaderVerdict result;
  result.reader = name;
  const Picture& picture = *request.picture;
  std::vector<GreyView> views;
  for (const detail::SeenPicture& seen : pictures)
    views.push_back({&seen.grey, picture.width, picture.height});
  reader::FollowUp read_degraded;
  if (degraded != nullptr) {
    read_degraded = [&](const std::vector<reader::ReaderAnswer>& answers)
        -> std::optional<std::vector<std::uint8_t>> {
      const bool all_read =
          answers.size() == pictures.size() &&
          std::all_of(answers.begin(), answers.end(), [&](const reader::ReaderAnswer& answer) {
            return OutcomeOf(reader::ReaderRun{answer, {}}, request.bytes).readability ==
                   Readability::kReadable;
          });
      if (!all_read) return std::nullopt;
      const GreyPicture& copy = degraded->get();
      return reader::PictureMessage(copy.grey, copy.width, copy.height);
    };
  }
  std::vector<ReadOutcome> outcomes =
      ReadEach(program, ReaderArguments(name, request.symbol_kind), views, request.bytes,
               request.decode_limit, read_degraded);
  ReadOutcome outcome;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const detail::SeenPicture& seen = pictures[i];
    outcome = std::move(outcomes[i]);
    if (outcome.readability == Readability::kReadable) {
      if (i == 0) {
        result.text_shown = outcome.text;
        result.sequence = outcome.sequence;
      }
      continue;
    }
    if (seen.with_logo && outcome.readability == Readability::kUnreadable) {
      outcome.detail = "with the logo laid over it: " + outcome.detail;
    }
    if (seen.page != nullptr)
      outcome.detail = std::string("over ") + seen.page + ": " + outcome.detail;
    break;
  }
  result.readability = outcome.readability;
  result.detail = std::move(outcome.detail);
  if (result.readability != Readability::kReadable) {
    result.text_shown.clear();
    result.sequence.reset();
  } else if (outcomes.size() > pictures.size()) {
    *degraded_read = outcomes.back().readability;
  }
  return result;
}

// The degraded copy read by the readers that read the picture, in turn, until one reads it: one
// is enough to show margin, and the next is only asked when the one before could not. A reader
// that read it along with the pictures (already) is not asked again.
void ReadDegraded(const VerdictRequest& request, const detail::ReaderPrograms& programs,
                  DegradedPicture& degraded, std::vector<ReaderVerdict>& readers,
                  const std::vector<std::optional<Readability>>& already) {
  for (std::size_t i = 0; i < readers.size(); ++i) {
    ReaderVerdict& reader = readers[i];
    if (reader.readability != Readability::kReadable) continue;
    if (already[i]) {
      reader.degraded = *already[i];
    } else {
      const GreyPicture& copy = degraded.get();
      reader.degraded = Read(reader.reader == ReaderName::kZbar ? programs.zbar : programs.zxing,
                             ReaderArguments(reader.reader, request.symbol_kind), copy.grey,
                             copy.width, copy.height, request.bytes, request.decode_limit)
                            .readability;
    }
    if (reader.degraded == Readability::kReadable) return;
  }
}

// The readers' details in one: the one text when every reader gave it, else each named.
std::string JoinedDetail(const std::vector<ReaderVerdict>& readers) {
  std::vector<const ReaderVerdict*> telling;
  for (const ReaderVerdict& reader : readers) {
    if (reader.applicable && !reader.detail.empty()) telling.push_back(&reader);
  }
  if (telling.empty()) return {};
  const bool same = std::all_of(telling.begin(), telling.end(), [&](const ReaderVerdict* reader) {
    return reader->detail == telling.front()->detail;
  });
  std::size_t applicable = 0;
  for (const ReaderVerdict& reader : readers)
    applicable += reader.applicable ? 1 : 0;
  if (same && telling.size() == applicable) return telling.front()->detail;
  std::string joined;
  for (const ReaderVerdict* reader : telling) {
    if (!joined.empty()) joined += "; ";
    joined += std::string(ReaderNameText(reader->reader)) + ": " + reader->detail;
  }
  return joined;
}

// Whether one of the readers that read the picture reads the degraded copy of candidate.
bool DegradedReads(const Picture& candidate, int side_modules, const VerdictRequest& request,
                   const detail::ReaderPrograms& programs,
                   const std::vector<ReaderVerdict>& readers) {
  const Sight sight = SightsOf(candidate, 255).front();
  const std::vector<std::uint8_t> grey = GreyOf(candidate, sight.shades);
  const GreyPicture copy = DegradedCopy(grey, candidate.width, candidate.height, side_modules);
  for (const ReaderVerdict& reader : readers) {
    if (reader.readability != Readability::kReadable) continue;
    const std::filesystem::path& program =
        reader.reader == ReaderName::kZbar ? programs.zbar : programs.zxing;
    if (Read(program, ReaderArguments(reader.reader, request.symbol_kind), copy.grey, copy.width,
             copy.height, request.bytes, request.decode_limit)
            .readability == Readability::kReadable) {
      return true;
    }
  }
  return false;
}

// The smallest larger picture whose degraded copy reads, of the sizes the request's kind of size
// offers; 0 when none of them does.
int SizeForMargin(const VerdictRequest& request, const detail::ReaderPrograms& programs,
                  const std::vector<ReaderVerdict>& readers) {
  const Symbol& symbol = *request.symbol;
  const int side_modules = symbol.size() + 2 * request.margin_modules;
  const Picture& picture = *request.picture;
  std::vector<int> candidates;
  switch (request.size_kind) {
    case SizeChoiceKind::kWindowSizes:
      for (int size : kWindowPictureSizes) {
        if (size > picture.width) candidates.push_back(size);
      }
      break;
    case SizeChoiceKind::kFreeSize: {
      // Whole pixels a module keep every module as wide as the others.
      const int whole = picture.width / side_modules + 1;
      candidates = {whole * side_modules, (whole + 1) * side_modules};
      break;
    }
    case SizeChoiceKind::kScale: {
      const int scale = picture.width / side_modules;
      candidates = {scale + 1, scale + 2};
      break;
    }
    case SizeChoiceKind::kVector:
      return 0;
  }
  for (int candidate : candidates) {
    const Picture larger =
        request.size_kind == SizeChoiceKind::kScale
            ? DrawSymbol(symbol, request.margin_modules, candidate, picture.background,
                         picture.foreground)
            : ScaleForSaving(DrawSymbol(symbol, 2, 1, picture.background, picture.foreground),
                             candidate);
    if (DegradedReads(
            larger, request.size_kind == SizeChoiceKind::kScale ? side_modules : symbol.size() + 4,
            request, programs, readers)) {
      return candidate;
    }
  }
  return 0;
}

// The text reason: the readers that read the bytes but show another text than the one typed.
std::optional<VerdictReason> TextShownReason(const VerdictRequest& request,
                                             const std::vector<ReaderVerdict>& readers) {
  // Characters that became "?" have their own reason already.
  if (!request.text || request.replaced_characters > 0) return std::nullopt;
  VerdictReason reason;
  reason.kind = VerdictReason::Kind::kTextShown;
  reason.code_page = request.code_page;
  reason.eci = request.eci;
  for (const ReaderVerdict& reader : readers) {
    if (reader.readability == Readability::kReadable && reader.text_shown != *request.text) {
      reason.readers |= 1u << static_cast<unsigned>(reader.reader);
    }
  }
  if (reason.readers == 0) return std::nullopt;
  return reason;
}

// The verdict with the given reader programs, or none found.
Verdict Judge(const VerdictRequest& request,
              const std::optional<detail::ReaderPrograms>& programs) {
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
  if (request.symbol_kind == SymbolKind::kRmqr) {
    verdict.detail = "no reader on this system reads rMQR symbols";
    for (ReaderName name : kReaders) {
      ReaderVerdict none;
      none.reader = name;
      none.applicable = false;
      verdict.readers.push_back(none);
    }
    return verdict;
  }
  if (!programs) {
    verdict.detail = std::string("the reader program ") + reader::kProgramName +
                     " is missing (looked " + reader::ReaderProgramPlaces() + ")";
    return verdict;
  }
  const std::vector<detail::SeenPicture> pictures = detail::SeenPictures(request);
  DegradedPicture degraded(pictures.front().grey, picture.width, picture.height, side_modules);
  verdict.readers.resize(std::size(kReaders));
  // The degraded copy is read by the first reader that reads the picture, so the first reader
  // that reads this kind of symbol reads it after the pictures, in the same start of its program,
  // when it has read them.
  std::size_t first_reader = std::size(kReaders);
  for (std::size_t i = 0; i < std::size(kReaders) && first_reader == std::size(kReaders); ++i) {
    if (Reads(kReaders[i], request.symbol_kind)) first_reader = i;
  }
  std::vector<std::optional<Readability>> degraded_read(std::size(kReaders));
  const auto read = [&](std::size_t i) {
    const ReaderName name = kReaders[i];
    ReaderVerdict& result = verdict.readers[i];
    result.reader = name;
    if (!Reads(name, request.symbol_kind)) {
      result.applicable = false;
      return;
    }
    try {
      result = ReadWith(name, name == ReaderName::kZbar ? programs->zbar : programs->zxing, request,
                        pictures, i == first_reader && request.read_degraded ? &degraded : nullptr,
                        &degraded_read[i]);
    } catch (const std::exception& error) {
      // Out of memory or descriptors: this reader cannot tell.
      result.readability = Readability::kUnknown;
      result.detail = error.what();
    }
  };
  // zbar on a thread of its own, so that the verdict takes as long as the slower reader; on this
  // one should no thread start.
  std::thread second;
  try {
    second = std::thread(read, 1);
  } catch (const std::system_error&) {
    read(1);
  }
  read(0);
  if (second.joinable()) second.join();

  const auto any = [&](auto predicate) {
    return std::any_of(verdict.readers.begin(), verdict.readers.end(), predicate);
  };
  if (any([](const ReaderVerdict& r) {
        return r.applicable && r.readability == Readability::kReadable;
      })) {
    verdict.readability = Readability::kReadable;
  } else if (any([](const ReaderVerdict& r) {
               return r.applicable && r.readability == Readability::kUnknown;
             })) {
    verdict.readability = Readability::kUnknown;
  } else {
    verdict.readability = Readability::kUnreadable;
  }
  verdict.detail = JoinedDetail(verdict.readers);
  if (verdict.readability != Readability::kReadable) return verdict;

  if (std::optional<VerdictReason> reason = TextShownReason(request, verdict.readers)) {
    verdict.reasons.push_back(*reason);
  }
  if (request.read_degraded) {
    try {
      ReadDegraded(request, *programs, degraded, verdict.readers, degraded_read);
    } catch (const std::exception&) {
      // No memory for the copy: its margin stays unknown.
    }
  }
  // Little margin: every reader that read the picture failed on its degraded copy.
  const bool degraded_fails =
      std::all_of(verdict.readers.begin(), verdict.readers.end(), [](const ReaderVerdict& r) {
        return r.readability != Readability::kReadable || r.degraded == Readability::kUnreadable;
      });
  if (request.read_degraded && degraded_fails) {
    VerdictReason reason;
    reason.kind = VerdictReason::Kind::kSmallMargin;
    reason.picture_size = picture.width;
    reason.size_kind = request.size_kind;
    reason.pixels_per_module = static_cast<double>(picture.width) / side_modules;
    try {
      reason.suggested_size = SizeForMargin(request, *programs, verdict.readers);
    } catch (const std::invalid_argument&) {
      reason.suggested_size = 0;  // a larger picture is beyond what can be drawn
    }
    verdict.reasons.push_back(reason);
  }
  return verdict;
}

}  // namespace

std::string TextEncodingName(int code_page, int eci) {
  std::string name;
  switch (code_page) {
    case 65001:
      name = "UTF-8";
      break;
    case 936:
      name = "GBK";
      break;
    case 54936:
      name = "GB 18030";
      break;
    case 950:
      name = "Big5";
      break;
    case 949:
      name = "EUC-KR";
      break;
    case 932:
      name = "Shift JIS";
      break;
    default:
      name = "code page " + std::to_string(code_page);
      break;
  }
  return eci >= 0 ? name + " under ECI " + std::to_string(eci) : name + " without ECI";
}

const char* ReaderNameText(ReaderName reader) {
  return reader == ReaderName::kZbar ? "zbar" : "zxing";
}

Verdict JudgeSymbol(const VerdictRequest& request) {
  const std::optional<std::filesystem::path> zxing = reader::FindReaderProgram();
  if (!zxing) return Judge(request, std::nullopt);
  // zbar's program, if missing, is looked for beside zxing-cpp's: its reads fail, saying where.
  const std::filesystem::path zbar = reader::FindReaderProgram(reader::kZbarProgramName)
                                         .value_or(zxing->parent_path() / reader::kZbarProgramName);
  return Judge(request, detail::ReaderPrograms{*zxing, zbar});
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

Verdict detail::JudgeSymbolWithReaders(const VerdictRequest& request,
                                       const ReaderPrograms& readers) {
  return Judge(request, readers);
}

Verdict detail::JudgeSymbolWithReader(const VerdictRequest& request,
                                      const std::filesystem::path& reader) {
  return Judge(request, ReaderPrograms{reader, reader});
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
    case VerdictReason::Kind::kTextShown: {
      std::string readers;
      for (ReaderName reader : kReaders) {
        if ((reason.readers & (1u << static_cast<unsigned>(reader))) == 0) continue;
        if (!readers.empty()) readers += " and ";
        readers += ReaderNameText(reader);
      }
      return "the bytes read back, but " + readers + " show" +
             (readers.find(" and ") == std::string::npos ? "s" : "") +
             " another text than the one given (" + TextEncodingName(reason.code_page, reason.eci) +
             ")";
    }
    case VerdictReason::Kind::kSmallMargin: {
      std::string text =
          "the picture reads, but not once printed or shrunk (averaged to 2 pixels "
          "a module and blurred by a third of one)";
      const std::string suggested = std::to_string(reason.suggested_size);
      if (reason.suggested_size > 0) {
        switch (reason.size_kind) {
          case SizeChoiceKind::kScale:
            text += "; --scale " + suggested + " reads";
            break;
          case SizeChoiceKind::kFreeSize:
            text += "; --size " + suggested + " reads";
            break;
          case SizeChoiceKind::kWindowSizes:
            text += "; " + suggested + "x" + suggested + " reads";
            break;
          case SizeChoiceKind::kVector:
            break;
        }
      }
      return text;
    }
  }
  return {};
}

}  // namespace pelorim
