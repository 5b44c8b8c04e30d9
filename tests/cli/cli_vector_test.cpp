// SPDX-License-Identifier: MIT
// eps and pdf: their size in points from --scale and --dpi, one path of module runs, and the
// file rendered by ghostscript and decoded.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "support/cli_in_process.h"
#include "support/decode.h"
#include "support/file_contents.h"
#include "support/scratch_folder.h"

namespace pelorim {
namespace {

using test_support::Outcome;
using test_support::RunInProcess;

// Renders the file with ghostscript at dpi into 8-bit grey and decodes it.
test_support::Decoded RenderAndDecode(const std::string& file, bool eps, int dpi,
                                      const std::string& pgm) {
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE " +
                              std::string(eps ? "-dEPSCrop " : "") + "-sDEVICE=pgmraw -r" +
                              std::to_string(dpi) + " -sOutputFile='" + pgm + "' '" + file +
                              "' 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  const std::string image = test_support::ReadFileText(pgm);
  // P5 header: magic, width, height, maximum (comment lines from "#" skipped), one blank, then
  // the bytes.
  std::size_t at = 0;
  auto token = [&]() {
    for (;;) {
      while (at < image.size() && std::isspace(static_cast<unsigned char>(image[at])))
        ++at;
      if (at < image.size() && image[at] == '#') {
        while (at < image.size() && image[at] != '\n')
          ++at;
        continue;
      }
      break;
    }
    const std::size_t begin = at;
    while (at < image.size() && !std::isspace(static_cast<unsigned char>(image[at])))
      ++at;
    return image.substr(begin, at - begin);
  };
  if (token() != "P5") return {};
  const int width = std::atoi(token().c_str());
  const int height = std::atoi(token().c_str());
  if (token() != "255" || width < 1 || height < 1) return {};
  const std::size_t start = at + 1;
  if (image.size() < start + static_cast<std::size_t>(width) * height) return {};
  return test_support::DecodeGrey(reinterpret_cast<const std::uint8_t*>(image.data() + start),
                                  width, height, width);
}

TEST(VectorTypes, SizeInPointsAndReadableAfterRendering) {
  struct Case {
    const char* type;
    int scale;
    std::optional<int> dpi;
    double side_points;  // (21 + 2 * 2) modules * scale * 72 / dpi
  };
  const Case cases[] = {
      {"eps", 8, std::nullopt, 25 * 8.0}, {"eps", 3, 300, 25 * 3 * 72.0 / 300},
      {"pdf", 8, std::nullopt, 25 * 8.0}, {"pdf", 10, 300, 25 * 10 * 72.0 / 300},
      {"pdf", 1, 96, 25 * 72.0 / 96},
  };
  const test_support::ScratchFolder folder("pelorim-vector");
  const std::string text = "HELLO VECTOR 2026";  // version 1 at M: 21 modules
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.type << " scale " << c.scale << " dpi " << c.dpi.value_or(0));
    const std::string file = (folder.path() / (std::string("symbol.") + c.type)).string();
    std::vector<std::string> arguments{"-l", "M", "--scale", std::to_string(c.scale), "-o", file};
    if (c.dpi) arguments.insert(arguments.end(), {"--dpi", std::to_string(*c.dpi)});
    arguments.push_back(text);
    const Outcome run = RunInProcess(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string content = test_support::ReadFileText(file);
    const bool eps = std::string(c.type) == "eps";
    std::smatch match;
    if (eps) {
      ASSERT_EQ(content.rfind("%!PS-Adobe-3.0 EPSF-3.0\n", 0), 0u);
      ASSERT_TRUE(std::regex_search(content, match,
                                    std::regex("%%HiResBoundingBox: 0 0 ([0-9.]+) ([0-9.]+)")));
      // One path: every run is added to it, one fill paints them all.
      EXPECT_EQ(std::regex_search(content, std::regex("\nfill\n")), true);
    } else {
      ASSERT_EQ(content.rfind("%PDF-1.4", 0), 0u);
      ASSERT_TRUE(
          std::regex_search(content, match, std::regex("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]")));
    }
    EXPECT_NEAR(std::stod(match[1]), c.side_points, 0.0001);
    EXPECT_NEAR(std::stod(match[2]), c.side_points, 0.0001);
    // Rendered at 4 pixels a module whatever the size in points.
    const int dpi = static_cast<int>(4 * 72 * 25 / c.side_points + 0.5);
    const test_support::Decoded decoded =
        RenderAndDecode(file, eps, dpi, (folder.path() / "page.pgm").string());
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(std::string(decoded.bytes.begin(), decoded.bytes.end()), text);
  }
}

TEST(VectorTypes, ColoursAndTheRunsOfEachRow) {
  const Outcome run = RunInProcess(
      {"-t", "eps", "--margin", "0", "--foreground", "navy", "--background", "#FFFF00", "HELLO"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("0 0 0.502 setrgbcolor"), std::string::npos);
  EXPECT_NE(run.out.find("1 1 0 setrgbcolor"), std::string::npos);
  // Row 0 of every symbol: finder (7 dark), light, ..., finder: two runs of 7 at the edges.
  EXPECT_NE(run.out.find("0 0 moveto 7 r\n"), std::string::npos);
  EXPECT_NE(run.out.find("14 0 moveto 7 r\n"), std::string::npos);
}

// The number after prefix in text; NaN when it is not there.
double NumberAfter(const std::string& text, const std::string& prefix) {
  const std::size_t at = text.find(prefix);
  if (at == std::string::npos) return std::nan("");
  return std::strtod(text.c_str() + at + prefix.size(), nullptr);
}

TEST(VectorTypes, EpsAndPdfAgreeOnThePageAtAnyResolution) {
  struct Case {
    std::vector<std::string> arguments;
    double side;  // points: (modules + 4) * scale * 72 / dpi; below 1 refused by both
  };
  const Case cases[] = {
      {{"-V", "40", "--scale", "8", "--dpi", "100000"}, 181 * 8 * 72 / 100000.0},
      {{"-V", "40", "--scale", "3", "--dpi", "99999"}, 181 * 3 * 72 / 99999.0},
      {{"-V", "1", "--scale", "1", "--dpi", "1800"}, 1},
      {{"-V", "1", "--scale", "1", "--dpi", "1801"}, 25 * 72 / 1801.0},
      {{"-V", "1", "--dpi", "100000"}, 25 * 8 * 72 / 100000.0},
      {{"-V", "1", "--scale", "7", "--dpi", "100000"}, 25 * 7 * 72 / 100000.0},
  };
  for (const Case& c : cases) {
    const bool fits = c.side >= 1;
    for (const char* type : {"eps", "pdf"}) {
      SCOPED_TRACE(::testing::Message() << type << " " << ::testing::PrintToString(c.arguments));
      std::vector<std::string> arguments = c.arguments;
      arguments.insert(arguments.end(), {"-t", type, "x"});
      const Outcome run = RunInProcess(arguments);
      if (!fits) {
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("page side must be 1 to 14400 points\n"), std::string::npos)
            << run.err;
        continue;
      }
      ASSERT_EQ(run.status, 0) << run.err;
      if (std::string(type) == "pdf") {
        EXPECT_NEAR(NumberAfter(run.out, "/MediaBox [0 0 "), c.side, 0.0001);
        continue;
      }
      EXPECT_NEAR(NumberAfter(run.out, "%%HiResBoundingBox: 0 0 "), c.side, 0.0001);
      // The drawing, "0 0 W H rectfill" pixels of "S -S scale" points each, fills the box.
      const double pixels = NumberAfter(run.out, "setrgbcolor\n0 0 ");
      const double factor = NumberAfter(run.out, " translate ");
      EXPECT_NEAR(pixels * factor, c.side, c.side * 1e-6) << run.out.substr(0, 400);
    }
  }
}

TEST(VectorTypes, TooLargeAPageIsRefused) {
  // 177 modules + 4 at 100 points a module is far above the 14400-point page limit.
  const test_support::ScratchFolder folder("pelorim-vector-large");
  for (const char* type : {"eps", "pdf"}) {
    SCOPED_TRACE(type);
    const std::string file = (folder.path() / (std::string("big.") + type)).string();
    const Outcome run = RunInProcess({"-V", "40", "--scale", "100", "-o", file, "x"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_TRUE(folder.Entries().empty());
  }
}

}  // namespace
}  // namespace pelorim
