// SPDX-License-Identifier: MIT
#include "verdict/verdict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "encoder/function_patterns.h"
#include "encoder/placement.h"
#include "encoder/tables.h"
#include "generation/generation.h"
#include "generation/named_colours.h"
#include "generation/text_encoding.h"
#include "support/decode.h"
#include "support/file_contents.h"
#include "support/verdict_request.h"
#include "verdict/verdict_test_support.h"

namespace pelorim {
namespace {

using Kind = VerdictReason::Kind;

using test_support::KindsOf;

// A generated symbol and the request that judges its saved picture as the window does.
struct Judged {
  Generation generation;
  Verdict verdict;
};

// A symbol and picture in a VerdictRequest are plain pointers, so the generation is stored in
// judged first and the request is built from it there. It has to stay alive and unchanged until
// JudgeSymbol returns.
Judged JudgeGenerated(const GenerationRequest& request, std::optional<LogoArea> logo = {}) {
  QRCode encoder;
  Judged judged;
  judged.generation = Generate(encoder, request);
  // The request starts from what the generation alone tells; the assignments below then add the
  // colours, logo and code page, so they must come after this line.
  VerdictRequest verdict = test_support::VerdictRequestOf(judged.generation);
  verdict.background = request.background;
  verdict.foreground = request.foreground;
  verdict.logo = logo;
  verdict.replaced_characters = judged.generation.replaced_characters;
  verdict.code_page = request.code_page;
  judged.verdict = JudgeSymbol(verdict);
  return judged;
}

// One row for the table test: the first fields feed a GenerationRequest, the last two are the
// expected outcome. kinds is compared as a whole vector, so an extra, missing or reordered reason
// fails the row.
struct Case {
  const char* name;
  std::string text;
  int version;
  int size;
  Colour background;
  Colour foreground;
  int code_page;
  Readability readability;
  std::vector<Kind> kinds;
};

// Readability and reasons are checked separately because a reason need not make a symbol
// unreadable: yellow on white and the code page 1252 row are both readable and still carry one.
TEST(Verdict, CasesComeOutWithTheirReasons) {
  const Colour black = kBackgroundColours[3].colour;  // 黑色
  const std::vector<Case> cases = {
      {"default",
       "https://example.com/",
       0,
       200,
       kWhite,
       kBlack,
       kCodePageUtf8,
       Readability::kReadable,
       {}},
      {"version 40 at 256x256",
       "https://example.com/",
       40,
       256,
       kWhite,
       kBlack,
       kCodePageUtf8,
       Readability::kUnreadable,
       {Kind::kModulesTooSmall}},
      {"version 40 at 512x512",
       "https://example.com/",
       40,
       512,
       kWhite,
       kBlack,
       kCodePageUtf8,
       Readability::kReadable,
       {}},
      {"black background, black foreground",
       "https://example.com/",
       0,
       200,
       black,
       kBlack,
       kCodePageUtf8,
       Readability::kUnreadable,
       {Kind::kLowContrast}},
      {"white on black",
       "https://example.com/",
       0,
       200,
       kBlack,
       kWhite,
       kCodePageUtf8,
       Readability::kUnreadable,
       {Kind::kLightOnDark}},
      // zbar reads the clean picture; the contrast warns of paper and cameras.
      {"yellow on white",
       "https://example.com/",
       0,
       200,
       kWhite,
       Colour{255, 255, 0},
       kCodePageUtf8,
       Readability::kReadable,
       {Kind::kLowContrast}},
      {"Chinese through code page 1252",
       "二维码生成器",
       0,
       200,
       kWhite,
       kBlack,
       1252,
       Readability::kReadable,
       {Kind::kReplacedCharacters}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GenerationRequest request;
    request.text = c.text;
    request.version = c.version;
    request.size = c.size;
    request.background = c.background;
    request.foreground = c.foreground;
    request.code_page = c.code_page;
    const Judged judged = JudgeGenerated(request);
    EXPECT_EQ(judged.verdict.readability, c.readability) << judged.verdict.detail;
    EXPECT_EQ(KindsOf(judged.verdict.reasons), c.kinds);
    // The reader the tests trust (zxing-cpp) agrees on the saved picture where the verdict's
    // zxing-cpp read it.
    const test_support::Decoded decoded = test_support::DecodeQr(*judged.generation.saved_picture);
    // The cross-check runs in one direction only. It is skipped when the first reader did not read
    // the picture, since the verdict may then rest on another reader. The expected value is tested
    // first, so readers.at(0) is reached for readable rows alone.
    if (c.readability == Readability::kReadable &&
        judged.verdict.readers.at(0).readability == Readability::kReadable) {
      EXPECT_TRUE(decoded.ok);
      // The comparison is with the encoded bytes, not the typed text. That is why the code page
      // 1252 row can pass although its characters were replaced before encoding.
      EXPECT_EQ(decoded.bytes, judged.generation.bytes);
    }
  }
}

// Calls ExplainSymbol directly, so the figures inside each reason are tested without judging
// readability.
TEST(Verdict, ReasonsCarryTheirFigures) {
  GenerationRequest request;
  request.version = 40;
  request.size = 256;
  VerdictRequest verdict;
  QRCode encoder;
  Generation generation = Generate(encoder, request);
  // Both pointers lead into the optionals held by generation, so they are taken again below once
  // generation has been assigned a new result.
  verdict.symbol = &*generation.symbol;
  verdict.picture = &*generation.saved_picture;
  verdict.bytes = generation.bytes;
  std::vector<VerdictReason> reasons = ExplainSymbol(verdict);
  ASSERT_EQ(reasons.size(), 1u);
  // Version 40 has 177 modules a side; 4 more for the margin make 181, and two pixels for each
  // give 362. With the size kind left at its default the suggestion is 512 rather than the exact
  // 362.
  EXPECT_EQ(reasons[0].suggested_size, 512);  // 181 modules with margin need 362 pixels
  EXPECT_NEAR(reasons[0].pixels_per_module, 256.0 / 181, 1e-9);
  // With a free size nothing is rounded up to a larger choice, so the suggestion is the bare 2 *
  // 181 = 362.
  verdict.size_kind = SizeChoiceKind::kFreeSize;
  EXPECT_EQ(ExplainSymbol(verdict)[0].suggested_size, 362);

  request.text = "二维码 ab 码";
  request.code_page = 1252;
  request.version = 0;
  generation = Generate(encoder, request);
  // The three characters of the first word and the single one at the end have no place in code
  // page 1252; the spaces and "ab" do, which leaves a count of 4.
  EXPECT_EQ(generation.replaced_characters, 4);
  verdict.symbol = &*generation.symbol;
  verdict.picture = &*generation.saved_picture;
  verdict.replaced_characters = generation.replaced_characters;
  verdict.code_page = 1252;
  verdict.background = kBackgroundColours[3].colour;
  reasons = ExplainSymbol(verdict);
  // Exactly two reasons also shows that the size reason from the version 40 symbol is gone. The
  // order matters to the lines below: contrast comes first, replaced characters second.
  ASSERT_EQ(reasons.size(), 2u);
  EXPECT_NEAR(reasons[0].contrast, 1.0, 1e-9);
  EXPECT_EQ(reasons[1].replaced_characters, 4);
  EXPECT_EQ(reasons[1].code_page, 1252);
}

TEST(Verdict, ContrastFollowsWcag) {
  // White has luminance 1 and black 0, so the ratio is (1 + 0.05) / (0 + 0.05) = 21. The swapped
  // call below must give the same, because the lighter colour goes on top whichever argument it
  // is.
  EXPECT_NEAR(ContrastRatio(kWhite, kBlack), 21.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(kBlack, kWhite), 21.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(kWhite, kWhite), 1.0, 1e-9);
  // #777777 on white is the usual example of 4.48:1.
  EXPECT_NEAR(ContrastRatio(Colour{0x77, 0x77, 0x77}, kWhite), 4.48, 0.01);
}

// The map's modules of each codeword are exactly where the encoder's placement puts that
// codeword's bits.
TEST(Verdict, CodewordMapMatchesThePlacement) {
  // The versions cover different layouts: 1 has no alignment pattern, 2 is the first with one, 7
  // is the first with version information, and 40 is the largest.
  for (int version : {1, 2, 7, 21, 40}) {
    SCOPED_TRACE(version);
    const CodewordMap map = MapCodewords(version, kLevelM);
    const int n = detail::SymbolSize(version);
    // The function pattern matrix has its own row stride, while layer is packed at n modules a
    // row. Only layer can therefore be compared index by index with module_codeword.
    const int stride = detail::MatrixStride(version);
    std::vector<std::uint8_t> matrix(static_cast<std::size_t>(stride) * stride, 0);
    detail::DrawFunctionPatterns(matrix, version);
    const int codewords = detail::CodewordCount(version);
    // First, second, middle and last codeword; version 1 has 26 of them, so these are 0, 1, 13 and
    // 25.
    for (int codeword : {0, 1, codewords / 2, codewords - 1}) {
      SCOPED_TRACE(codeword);
      // The stream holds one bit per byte, so codeword 1 fills entries 8 to 15. Setting a single
      // codeword makes every nonzero module of the layer one of its bits. Version 40 needs 3706 *
      // 8 = 29648 entries, which fits in 32768.
      std::vector<std::uint8_t> stream(32768, 0);
      std::fill_n(stream.begin() + 8 * codeword, 8, std::uint8_t{1});
      std::vector<std::uint8_t> layer(static_cast<std::size_t>(n) * n, 0);
      detail::PlaceCodewords(matrix, layer, stream, version);
      for (std::size_t i = 0; i < layer.size(); ++i) {
        // Checks both ways: a module missing from the map fails, and so does one wrongly given to
        // this codeword. ASSERT stops at the first mismatch instead of reporting thousands.
        ASSERT_EQ(layer[i] != 0, map.module_codeword[i] == codeword) << i;
      }
    }
    // Every block gets its share: data and error-correction codewords of its size.
    const detail::BlockLayout layout = detail::BlockLayoutOf(version, kLevelM);
    // Short blocks come first and hold one data codeword less. At version 40, level M, blocks 0 to
    // 17 have 47 data codewords and the remaining 31 have 48; with 28 for correction that is 75
    // and 76.
    for (int h = 0; h < layout.blocks; ++h) {
      const int data = h < layout.short_blocks ? layout.long_data - 1 : layout.long_data;
      EXPECT_EQ(std::count(map.codeword_block.begin(), map.codeword_block.end(), h),
                data + layout.ec_per_block);
    }
  }
}

// The same logo breaks a level-L symbol and leaves a level-H one readable; a real reader agrees
// on the picture with the logo laid over.
TEST(Verdict, LogoAgainstCorrectionCapacity) {
  // A centred square 0.28 on a side, 0.0784 of the unit area. That is slightly more than the
  // roughly 7% level L can restore and far below the roughly 30% of level H.
  const LogoArea logo{0.36, 0.36, 0.64, 0.64};
  struct LogoCase {
    int level;
    Readability readability;
    bool beyond;
  };
  for (const LogoCase& c : {LogoCase{kLevelL, Readability::kUnreadable, true},
                            LogoCase{kLevelH, Readability::kReadable, false}}) {
    SCOPED_TRACE(c.level);
    GenerationRequest request;
    request.text = "https://example.com/a/longer/address/for/a/few/blocks";
    // A fixed version keeps the module count equal at both levels, so the logo hides the same area
    // and only the correction level differs.
    request.version = 6;
    request.level = c.level;
    request.size = 512;
    const Judged judged = JudgeGenerated(request, logo);
    EXPECT_EQ(judged.verdict.readability, c.readability) << judged.verdict.detail;
    // The logo is reported even when the symbol survives it; beyond_correction tells the two cases
    // apart. ASSERT guards the access to reasons[0] below.
    ASSERT_EQ(KindsOf(judged.verdict.reasons), std::vector<Kind>{Kind::kLogo});
    const VerdictReason& reason = judged.verdict.reasons[0];
    EXPECT_EQ(reason.beyond_correction, c.beyond);
    EXPECT_GT(reason.covered_share, 0.05);
    EXPECT_LT(reason.covered_share, 0.15);
    EXPECT_GE(reason.worst_block, 1);
    const test_support::Decoded decoded =
        test_support::DecodeQr(WithLogoErased(*judged.generation.saved_picture, logo));
    // The saved picture carries no logo, so the area is erased before decoding. A failed decode
    // and wrong bytes both count as unreadable here.
    EXPECT_EQ(decoded.ok && decoded.bytes == judged.generation.bytes,
              c.readability == Readability::kReadable);
  }
}

TEST(Verdict, ReaderOutOfTimeIsUnknown) {
  GenerationRequest request;
  request.version = 40;
  request.size = 512;
  QRCode encoder;
  const Generation generation = Generate(encoder, request);
  VerdictRequest verdict = test_support::VerdictRequestOf(generation);
  // No time to decode means no finding either way, so the answer is unknown, not unreadable. A
  // request without a picture is treated alike below.
  verdict.decode_limit = std::chrono::milliseconds(0);
  EXPECT_EQ(JudgeSymbol(verdict).readability, Readability::kUnknown);
  verdict.picture = nullptr;
  EXPECT_EQ(JudgeSymbol(verdict).readability, Readability::kUnknown);
  // Other bytes than those encoded are no read-back.
  verdict.picture = &*generation.saved_picture;
  // The time limit has to be restored first, or the result would stay unknown and the differing
  // bytes would never be compared.
  verdict.decode_limit = std::chrono::milliseconds(2000);
  const std::vector<std::uint8_t> other{'x'};
  verdict.bytes = other;
  EXPECT_EQ(JudgeSymbol(verdict).readability, Readability::kUnreadable);
}

// The window's 128x128 picture of a long text: less than a pixel a module. Such pictures made the
// reader fail an internal check and abort the whole process; the verdict now decides them itself.
TEST(Verdict, PicturesBelowAPixelAModuleAreUnreadableWithoutDecoding) {
  std::string typed = test_support::ReadFileText(PELORIM_TEST_DATA_DIR "/verdict-abort-128.txt");
  // Line breaks at the end of the data file would otherwise be encoded as part of the text.
  while (!typed.empty() && (typed.back() == '\n' || typed.back() == '\r'))
    typed.pop_back();
  ASSERT_FALSE(typed.empty());
  std::vector<GenerationRequest> requests;
  GenerationRequest reproducer;
  reproducer.text = typed;
  reproducer.size = 128;
  requests.push_back(reproducer);
  // The fixed seed gives the same eight texts on every run, so a failure can be repeated.
  std::mt19937 random(128);
  for (int i = 0; i < 8; ++i) {
    GenerationRequest request;
    // Version 38 has 169 modules a side, 173 with the margin, so 128 pixels give about 0.74 pixel
    // a module.
    request.version = 38;
    request.size = 128;
    for (int length = 0; length < 400; ++length)
      request.text += static_cast<char>('a' + random() % 26);
    requests.push_back(request);
  }
  for (const GenerationRequest& request : requests) {
    SCOPED_TRACE(request.text.substr(0, 40));
    const Judged judged = JudgeGenerated(request);
    ASSERT_TRUE(judged.generation.symbol.has_value());
    const int side = judged.generation.symbol->size() + 4;
    // Guards the premise of the test: a side of 129 or more needs version 27 or higher, and the
    // typed text must be long enough to reach that.
    ASSERT_LT(128, side);  // fewer pixels than modules
    EXPECT_EQ(judged.verdict.readability, Readability::kUnreadable);
    // The exact wording separates this early decision from a reader that looked and found nothing.
    EXPECT_EQ(judged.verdict.detail, "modules smaller than a pixel");
    ASSERT_FALSE(judged.verdict.reasons.empty());
    EXPECT_EQ(judged.verdict.reasons[0].kind, Kind::kModulesTooSmall);
    // Sides here lie between 129 and 181 modules, so two pixels each need 258 to 362: too many for
    // 256, and 512 is the suggestion.
    EXPECT_EQ(judged.verdict.reasons[0].suggested_size, 512);
  }
}

// A foreground with alpha is judged as it is seen over a white and over a black page: the reader
// is given each, and the reason says how far the modules fade.
TEST(Verdict, TranslucentForegroundIsJudgedOverWhiteAndOverBlack) {
  QRCode encoder;
  GenerationRequest request;
  request.text = "https://example.com/";
  request.size = 200;
  // Generated once; only foreground_alpha changes between the cases, and the saved picture itself
  // stays as it is.
  const Generation generation = Generate(encoder, request);
  VerdictRequest verdict = test_support::VerdictRequestOf(generation);
  struct Case {
    std::uint8_t alpha;
    bool reason;  // kTranslucentForeground expected
  };
  // Over white, 0xC0 gives grey 63 with a contrast near 10.5 and no reason, while 0x80 gives grey
  // 127 with a contrast near 4.0 and a reason.
  for (const Case& c : {Case{255, false}, Case{0xC0, false}, Case{0x80, true}, Case{0, true}}) {
    SCOPED_TRACE(static_cast<int>(c.alpha));
    verdict.foreground_alpha = c.alpha;
    const Verdict judged = JudgeSymbol(verdict);
    const auto reason =
        std::find_if(judged.reasons.begin(), judged.reasons.end(),
                     [](const VerdictReason& r) { return r.kind == Kind::kTranslucentForeground; });
    // Must be an ASSERT: the block below dereferences the iterator, which would be the end
    // iterator if the expected reason were missing.
    ASSERT_EQ(reason != judged.reasons.end(), c.reason);
    // Black at alpha a over white is the grey 255 - a; over black it stays black.
    const std::uint8_t seen = static_cast<std::uint8_t>(255 - c.alpha);
    if (c.reason) {
      EXPECT_EQ(reason->foreground_alpha, c.alpha);
      EXPECT_NEAR(reason->contrast_over_white, ContrastRatio({seen, seen, seen}, kWhite), 0.05);
      // The symbol's white background stays opaque, so black modules over a black page keep the
      // full 21:1 against it.
      EXPECT_NEAR(reason->contrast_over_black, 21.0, 1e-9);
      EXPECT_NE(DescribeReason(*reason).find("over a white page"), std::string::npos);
    }
    // What the reader sees over white decides: a symbol that takes the page's colour is gone.
    std::vector<std::uint8_t> grey;
    // A nonzero pixel is foreground and takes the blended grey; zero is background and becomes
    // white. At alpha 0 both are 255 and the picture is blank.
    for (std::uint8_t pixel : generation.saved_picture->pixels)
      grey.push_back(pixel != 0 ? seen : 255);
    const test_support::Decoded over_white = test_support::DecodeGrey(grey.data(), 200, 200, 200);
    EXPECT_EQ(judged.readability, over_white.ok ? Readability::kReadable : Readability::kUnreadable)
        << judged.detail;
    if (c.alpha == 0) {
      EXPECT_EQ(judged.detail, "over a white page: no QR Code found");
    }
  }
}

TEST(Verdict, LogoAreasThatAreNotFiniteAreRefused) {
  QRCode encoder;
  GenerationRequest request;
  const Generation generation = Generate(encoder, request);
  VerdictRequest verdict = test_support::VerdictRequestOf(generation);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  // NaN compares false with everything, so a plain range test can let it through; each bad value
  // is tried at each of the four edges.
  for (double bad : {nan, infinity, -infinity}) {
    for (int edge = 0; edge < 4; ++edge) {
      SCOPED_TRACE(std::to_string(bad) + " at edge " + std::to_string(edge));
      // Built anew on each pass, so exactly one edge is bad and no earlier value lingers.
      LogoArea area{0.4, 0.4, 0.6, 0.6};
      (edge == 0 ? area.left : edge == 1 ? area.top : edge == 2 ? area.right : area.bottom) = bad;
      verdict.logo = area;
      EXPECT_THROW(ExplainSymbol(verdict), std::invalid_argument);
      EXPECT_THROW(JudgeSymbol(verdict), std::invalid_argument);
      EXPECT_THROW(WithLogoErased(*generation.saved_picture, area), std::invalid_argument);
    }
  }
  // Finite areas, however odd, are judged.
  for (const LogoArea& odd : {LogoArea{-1e300, -1e300, 1e300, 1e300}, LogoArea{0.6, 0.6, 0.4, 0.4},
                              LogoArea{0.5, 0.5, 0.5, 0.5}}) {
    // The three areas cover far more than the picture, have their edges reversed, and are empty;
    // none of them may throw.
    verdict.logo = odd;
    EXPECT_NO_THROW(JudgeSymbol(verdict));
  }
  // A picture short of its pixels and a margin beyond reason are refused too.
  verdict.logo.reset();
  // Half the pixels with the width and height unchanged. The logo was cleared first so that the
  // exception can only come from the picture.
  Picture short_picture = *generation.saved_picture;
  short_picture.pixels.resize(short_picture.pixels.size() / 2);
  verdict.picture = &short_picture;
  EXPECT_THROW(JudgeSymbol(verdict), std::invalid_argument);
  // The whole picture is put back so that the throws below are due to the margin alone.
  verdict.picture = &*generation.saved_picture;
  // One value below zero, one just over a thousand, and the largest int, which would overflow if
  // doubled for the two sides.
  for (int margin : {-1, 1001, std::numeric_limits<int>::max()}) {
    verdict.margin_modules = margin;
    EXPECT_THROW(ExplainSymbol(verdict), std::invalid_argument);
  }
}

}  // namespace
}  // namespace pelorim
