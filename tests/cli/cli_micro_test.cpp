// SPDX-License-Identifier: MIT
// pelorim-cli with Micro QR Code: --symbol and -V M1 ... M4, the optional level, wrong
// combinations refused with status 2, the --info line, and every output type drawing the
// width x height grid with its 2-module margin.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "render/picture.h"
#include "support/cli_in_process.h"
#include "support/decode.h"

namespace pelorim {
namespace {

using test_support::Outcome;
using test_support::RunInProcess;

// The picture in a PNG file, dark where a pixel is darker than mid-grey.
Picture PictureOfPng(const std::string& data) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture picture;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return picture;
  image.format = PNG_FORMAT_GRAY;
  std::vector<std::uint8_t> grey(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) {
    png_image_free(&image);
    return picture;
  }
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  for (const std::uint8_t g : grey)
    picture.pixels.push_back(g < 128 ? 1 : 0);
  return picture;
}

TEST(CliMicroQr, WrongCombinationsAreRefusedWithStatusTwo) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string message;  // a part of the one line on standard error
  };
  const Case cases[] = {
      {{"-V", "M1", "-l", "Q", "1"}, 2, "M1 has error detection only and takes no -l"},
      {{"-V", "M1", "-l", "L", "1"}, 2, "M1 has error detection only"},
      {{"-V", "M2", "-l", "Q", "1"}, 2, "M2 has no level Q (levels L and M)"},
      {{"-V", "M3", "-l", "Q", "1"}, 2, "M3 has no level Q"},
      {{"-V", "M4", "-l", "H", "1"}, 2, "M4 has no level H (levels L, M and Q)"},
      {{"--symbol", "micro", "-l", "H", "1"}, 2, "Micro QR Code has no level H"},
      {{"-V", "M1", "A"}, 2, "M1 holds digits only"},
      {{"-V", "M2", "hello"}, 2, "M2 cannot hold"},
      // Kanji (Shift JIS) in M2, which has no Kanji mode.
      {{"-V", "M2", "-e", "shift_jis", "\xE6\xBC\xA2\xE5\xAD\x97"}, 2, "M2 cannot hold"},
      {{"-V", "M2", "--symbol", "qr", "1"}, 2, "-V M2 is no qr symbol"},
      {{"-V", "5", "--symbol", "micro", "1"}, 2, "-V 5 is no micro symbol"},
      {{"--symbol", "micro", "-m", "4", "1"}, 2, "mask patterns 0 to 3 only"},
      {{"--symbol", "micro", "--eci", "1"}, 2, "no ECI designator"},
      {{"--symbol", "squircle", "1"}, 2, "bad value 'squircle' for --symbol"},
      {{"-V", "M5", "1"}, 2, "bad value 'M5' for -V"},
      // Too long is status 1, as for QR.
      {{"--symbol", "micro", std::string(36, '7')}, 1, "does not fit any Micro QR symbol"},
      {{"-V", "M2", "-l", "M", "123456789"}, 1, "does not fit M2 at level M (M3 would hold it)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1] + " " + c.arguments.back());
    const Outcome run = RunInProcess(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_TRUE(run.out.empty());
  }
}

TEST(CliMicroQr, InfoNamesTheKindTheVersionAndTheSize) {
  struct Case {
    std::vector<std::string> arguments;
    std::string info_start;
  };
  const Case cases[] = {
      {{"--symbol", "micro", "12345"},
       R"({"version":"M1","level":null,"mask":0,"size":11,"symbol":"micro","width":11,"height":11,)"},
      // Without -l the highest level that holds the data; with it, that level.
      {{"--symbol", "micro", "HELLO"},
       R"({"version":"M2","level":"M","mask":0,"size":13,"symbol":"micro","width":13,"height":13,)"},
      {{"--symbol", "micro", "-l", "L", "1"}, R"({"version":"M2","level":"L",)"},
      {{"-V", "M4", "-m", "2", "hello"}, R"({"version":"M4","level":"Q","mask":2,"size":17,)"},
      {{"-V", "m3", "-l", "m", "hello"}, R"({"version":"M3","level":"M",)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.begin(), "--info");
    const Outcome run = RunInProcess(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.rfind(c.info_start, 0), 0u) << run.err;
  }
}

// The text types draw width x height modules with the 2-module margin; the pictures decode.
TEST(CliMicroQr, EveryOutputTypeDrawsTheGridWithItsMargin) {
  const std::string text = "HELLO";  // M2, 13 x 13
  const int side = 13 + 2 * 2;
  auto lines = [](const std::string& s) {
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
  };
  const Outcome txt = RunInProcess({"-V", "M2", "-t", "txt", text});
  ASSERT_EQ(txt.status, 0) << txt.err;
  EXPECT_EQ(lines(txt.out), 13);
  EXPECT_EQ(txt.out.find('\n'), 13u);
  const Outcome ascii = RunInProcess({"-V", "M2", "-t", "ascii", text});
  EXPECT_EQ(lines(ascii.out), side);
  EXPECT_EQ(ascii.out.find('\n'), static_cast<std::size_t>(2 * side));
  for (const char* type : {"utf8", "utf8i"}) {
    const Outcome blocks = RunInProcess({"-V", "M2", "-t", type, text});
    EXPECT_EQ(lines(blocks.out), (side + 1) / 2) << type;
  }
  const Outcome ansi = RunInProcess({"-V", "M2", "-t", "ansi", text});
  EXPECT_EQ(lines(ansi.out), side);
  for (const char* type : {"svg", "eps", "pdf", "bmp"}) {
    const Outcome run = RunInProcess({"-V", "M2", "-t", type, text});
    EXPECT_EQ(run.status, 0) << type << ": " << run.err;
    EXPECT_FALSE(run.out.empty()) << type;
  }
  const Outcome svg = RunInProcess({"-V", "M2", "-t", "svg", "--scale", "1", text});
  EXPECT_NE(svg.out.find("viewBox=\"0 0 17 17\""), std::string::npos) << svg.out.substr(0, 300);

  // The PNG at 4 pixels a module, read back by zxing-cpp to its bytes.
  for (const char* name : {"M1", "M2", "M3", "M4"}) {
    const std::string version = name;
    SCOPED_TRACE(version);
    const std::string data = version == "M1" ? "31415" : version == "M2" ? "PI 3" : "pi=3.14";
    const Outcome png =
        RunInProcess({"-V", version, "-t", "png", "--scale", "4", "-m", "best", data});
    ASSERT_EQ(png.status, 0) << png.err;
    const Picture picture = PictureOfPng(png.out);
    const int modules = 2 * (version[1] - '0') + 9;
    EXPECT_EQ(picture.width, (modules + 4) * 4);
    EXPECT_EQ(picture.height, (modules + 4) * 4);
    const test_support::Decoded decoded = test_support::DecodeMicroQr(picture);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(std::string(decoded.bytes.begin(), decoded.bytes.end()), data);
  }
}

// --verify reads Micro QR back with zxing-cpp; zbar reads no Micro QR and is not listed.
TEST(CliMicroQr, VerifyReadsBackWithZxingOnly) {
  const Outcome run = RunInProcess({"--symbol", "micro", "--verify", "--info", "-t", "png", "1"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("\"readable\":true"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("\"readers\":{\"zxing\":true}"), std::string::npos) << run.err;
}

// The README's picture: PELORIM_MICRO_QR_PICTURE=docs/micro-qr.png build/bin/cli_test
// --gtest_filter='CliMicroQr.*' writes it, as the README's example draws it.
TEST(CliMicroQr, ReadmePicture) {
  const char* path = std::getenv("PELORIM_MICRO_QR_PICTURE");
  const Outcome run = RunInProcess(
      {"-V", "M3", "-m", "best", "-t", "png", "--scale", "8", "https://pelorim.example/"});
  ASSERT_EQ(run.status, 1) << "the README example should not fit M3";
  const Outcome fits =
      RunInProcess({"--symbol", "micro", "-m", "best", "-t", "png", "--scale", "8", "PELORIM-24"});
  ASSERT_EQ(fits.status, 0) << fits.err;
  const test_support::Decoded decoded = test_support::DecodeMicroQr(PictureOfPng(fits.out));
  ASSERT_TRUE(decoded.ok) << decoded.error;
  if (path != nullptr) {
    std::ofstream file(path, std::ios::binary);
    file << fits.out;
    ASSERT_TRUE(file.good()) << path;
  }
}

}  // namespace
}  // namespace pelorim
