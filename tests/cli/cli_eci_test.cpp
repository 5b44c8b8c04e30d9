// SPDX-License-Identifier: MIT
// ECI designators: their length in the stream and in the version choice, and --eci read back by
// zxing-cpp (which reports the designator) and by zbar's zbarimg, both returning the text.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/cli_run.h"
#include "encoder/qr_code.h"
#include "render/symbol_picture.h"
#include "support/cli_in_process.h"
#include "support/decode.h"
#include "support/scratch_folder.h"
#include "support/zbar.h"

namespace pelorim {
namespace {

using test_support::Outcome;
using test_support::RunInProcess;

Symbol SymbolOf(const EncodeResult& result) {
  if (!std::holds_alternative<Symbol>(result)) throw std::runtime_error("no symbol");
  return std::get<Symbol>(result);
}

TEST(Eci, DesignatorLengthsCountInDataBits) {
  QRCode qr;
  const std::vector<std::uint8_t> data{'a', 'b', 'c'};
  const int plain = SymbolOf(qr.EncodeSymbol(data, 0, kLevelM, 0, KanjiMode::kOff)).data_bits();
  struct Case {
    int eci;
    int bits;  // 4 mode bits and the 8, 16 or 24-bit number
  };
  for (const Case c : {Case{0, 12}, Case{26, 12}, Case{127, 12}, Case{128, 20}, Case{16383, 20},
                       Case{16384, 28}, Case{kMaxEci, 28}}) {
    SCOPED_TRACE(c.eci);
    const Symbol symbol = SymbolOf(qr.EncodeSymbol(data, 0, kLevelM, 0, KanjiMode::kOff, c.eci));
    EXPECT_EQ(symbol.data_bits(), plain + c.bits);
    EXPECT_EQ(symbol.segments().size(), 1u);  // the designator is not a segment
    const test_support::Decoded decoded = test_support::DecodeQr(SymbolPicture(symbol));
    if (c.eci == 26) {
      ASSERT_TRUE(decoded.ok) << decoded.error;
      EXPECT_TRUE(decoded.has_eci);
      EXPECT_EQ(decoded.bytes, data);
    }
  }
  const Symbol none = SymbolOf(qr.EncodeSymbol(data, 0, kLevelM, 0, KanjiMode::kOff, kNoEci));
  EXPECT_EQ(none.data_bits(), plain);
  EXPECT_THROW(qr.EncodeSymbol(data, 0, kLevelM, 0, KanjiMode::kOff, kMaxEci + 1),
               std::invalid_argument);
}

TEST(Eci, TheDesignatorCountsInTheVersionChoice) {
  QRCode qr;
  for (const int version : {1, 5, 9, 10, 26, 27}) {
    SCOPED_TRACE(version);
    // The longest run of bytes that automatic choice still puts into the version.
    std::vector<std::uint8_t> data;
    while (SymbolOf(qr.EncodeSymbol(data, 0, kLevelL, 0, KanjiMode::kOff)).version() <= version)
      data.push_back('a');
    data.pop_back();
    ASSERT_EQ(SymbolOf(qr.EncodeSymbol(data, 0, kLevelL, 0, KanjiMode::kOff)).version(), version);
    const EncodeResult with = qr.EncodeSymbol(data, 0, kLevelL, 0, KanjiMode::kOff, 26);
    EXPECT_EQ(SymbolOf(with).version(), version + 1);
    // At the version given, it does not fit and says which would.
    const EncodeResult fixed = qr.EncodeSymbol(data, version, kLevelL, 0, KanjiMode::kOff, 26);
    ASSERT_TRUE(std::holds_alternative<EncodeFailure>(fixed));
    EXPECT_EQ(std::get<EncodeFailure>(fixed).smallest_fitting_version, version + 1);
  }
}

TEST(Eci, BothReadersReturnTheText) {
  struct Case {
    const char* encoding;
    const char* text;
    int eci;
    // Whether the reader maps this assignment to its character set: zbar 0.23 reads 22, 29 and
    // 32 as other sets, zxing-cpp 1.4 has no 32 (it keeps the bytes and reports the designator).
    bool zxing;
    bool zbar;
  };
  const Case cases[] = {
      {"utf-8", "不是不是", 26, true, true},
      {"utf-8", "Ελληνικά κείμενο", 26, true, true},
      {"shift_jis", "日本語テキスト", 20, true, true},
      {"cp1252", "café crème", 23, true, true},
      {"big5", "中文字", 28, true, true},
      {"big5", "三星GALAXY S24 ULTRA", 28, true, true},  // 三 A4 54, 星 AC 50: "T", "P"
      {"gb18030", "中文字", 29, true, false},            // GB 2312 characters only
      {"gb18030", "中文字 ABC", 29, true, false},
      {"gb18030", "體育", 32, false, false},     // F3 77 D3 FD: 體 is no GB 2312 character
      {"gb18030", "中文字€", 32, false, false},  // € A2 E3 neither
      {"cp1251", "Привет", 22, true, false},
  };
  const test_support::ScratchFolder folder("pelorim-eci");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.encoding) + " " + c.text);
    const std::string file = (folder.path() / "eci.png").string();
    const Outcome run =
        RunInProcess({"--eci", "--info", "-e", c.encoding, "-t", "png", "-o", file, c.text});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(
        run.err.find("\"segments\":[{\"mode\":\"eci\",\"value\":" + std::to_string(c.eci) + "},"),
        std::string::npos)
        << run.err;
    // zxing-cpp: the symbol's picture, from the same request.
    const Outcome txt = RunInProcess({"--eci", "-e", c.encoding, "-t", "ascii", c.text});
    ASSERT_EQ(txt.status, 0) << txt.err;
    Picture picture;
    std::istringstream lines(txt.out);
    std::string line;
    while (std::getline(lines, line)) {
      picture.width = static_cast<int>(line.size() / 2);
      ++picture.height;
      for (std::size_t i = 0; i < line.size(); i += 2)
        picture.pixels.push_back(line[i] == '#' ? 1 : 0);
    }
    const test_support::Decoded decoded = test_support::DecodeQr(picture);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_TRUE(decoded.has_eci);
    if (c.zxing) {
      EXPECT_EQ(decoded.text, c.text);
    }
    if (c.zbar) {
      EXPECT_EQ(test_support::ZbarTextOfFile(file), c.text);
    }
  }
}

// GB 18030 text of GB 2312 characters only gets GB 2312's 29, which zxing-cpp knows; other GB
// 18030 text keeps 32, with one warning line, also for each such line of a batch.
TEST(Eci, Gb18030TextOutsideGb2312IsWarnedAbout) {
  constexpr std::string_view kWarning =
      "warning: most readers do not know ECI 32 (GB 18030) and may show other text; text of GB "
      "2312 characters only would get ECI 29, which more of them know\n";
  struct Case {
    const char* text;
    int eci;
  };
  for (const Case& c : {Case{"二维码", 29}, Case{"ASCII 123", 29}, Case{"體育", 32},
                        Case{"Straße", 32}, Case{"·", 32}}) {
    SCOPED_TRACE(c.text);
    const Outcome run = RunInProcess({"--eci", "--info", "-e", "gb18030", c.text});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("{\"mode\":\"eci\",\"value\":" + std::to_string(c.eci) + "}"),
              std::string::npos)
        << run.err;
    const std::string warning = "pelorim-cli: " + std::string(kWarning);
    EXPECT_EQ(run.err.find(warning) != std::string::npos, c.eci == 32) << run.err;
  }
  // Without --eci, or in another encoding, nothing is said.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-e", "gb18030", "體育"},
        std::vector<std::string>{"--eci", "-e", "big5", "體育"}}) {
    const Outcome run = RunInProcess(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
  const Outcome batch =
      RunInProcess({"--eci", "--batch", "-e", "gb18030", "-t", "txt"}, "二维码\n體育\n中文\n");
  ASSERT_EQ(batch.status, 0) << batch.err;
  EXPECT_EQ(batch.err, "pelorim-cli: line 2: " + std::string(kWarning));
}

TEST(Eci, WithoutTheDesignatorZbarGuessesWrong) {
  // The reason for --eci: zbar takes these UTF-8 bytes for another character set.
  const test_support::ScratchFolder folder("pelorim-no-eci");
  const std::string file = (folder.path() / "plain.png").string();
  ASSERT_EQ(RunInProcess({"-t", "png", "-o", file, "不是不是"}).status, 0);
  EXPECT_NE(test_support::ZbarTextOfFile(file), "不是不是");
  ASSERT_EQ(RunInProcess({"--eci", "-t", "png", "-o", file, "不是不是"}).status, 0);
  EXPECT_EQ(test_support::ZbarTextOfFile(file), "不是不是");
}

TEST(Eci, EncodingsWithoutAnAssignmentAndBadUse) {
  for (const char* encoding : {"gbk", "936", "uhc", "koi8-r"}) {
    SCOPED_TRACE(encoding);
    const Outcome run = RunInProcess({"--eci", "-e", encoding, "x"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("pelorim-cli: --eci: code page ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(" has no ECI assignment number"), std::string::npos);
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1);
  }
  const Outcome valued = RunInProcess({"--eci=26", "x"});
  EXPECT_EQ(valued.status, 2);
  EXPECT_EQ(valued.err, "pelorim-cli: --eci takes no value\n");
}

}  // namespace
}  // namespace pelorim
