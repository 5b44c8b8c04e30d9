// SPDX-License-Identifier: MIT
// rMQR symbols read back by zxing-cpp's WebAssembly build (npm zxing-wasm): every size at both
// levels, with the largest input of each mode and with random bytes, decodes to the exact bytes,
// and the reader names the size and the level.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "encoder/qr_code.h"
#include "encoder/rmqr.h"
#include "rmqr_inputs.h"
#include "support/scratch_folder.h"
#include "support/zxing_wasm.h"

namespace pelorim {
namespace {

using test_support::BytesOf;
using test_support::LargestRmqrFit;
using test_support::RmqrModeInputs;

// A symbol as a PGM file: margin 2, 3 pixels per module.
void WritePgm(const Symbol& symbol, const std::string& path) {
  constexpr int kMargin = 2;
  constexpr int kScale = 3;
  const int w = (symbol.width() + 2 * kMargin) * kScale;
  const int h = (symbol.height() + 2 * kMargin) * kScale;
  std::ofstream file(path, std::ios::binary);
  file << "P5 " << w << ' ' << h << " 255\n";
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int mx = x / kScale - kMargin;
      const int my = y / kScale - kMargin;
      const bool dark = mx >= 0 && my >= 0 && mx < symbol.width() && my < symbol.height() &&
                        symbol.IsDark(mx, my);
      file.put(dark ? '\0' : '\xFF');
    }
  }
}

struct Case {
  std::string name;
  std::vector<std::uint8_t> data;
  Symbol symbol;
};

// Every case read in one run of the reader; the counts of cases and of exact reads printed.
void ExpectAllRead(const std::vector<Case>& cases, const char* what) {
  const test_support::ScratchFolder folder("pelorim-rmqr-read");
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    paths.push_back((folder.path() / (std::to_string(i) + ".pgm")).string());
    WritePgm(cases[i].symbol, paths.back());
  }
  const auto reads = test_support::ZxingWasmReadFiles(paths);
  int exact = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    ASSERT_TRUE(reads[i].has_value());
    EXPECT_EQ(reads[i]->format, "RMQRCode");
    EXPECT_EQ(reads[i]->version, test_support::RmqrName(cases[i].symbol.version()));
    EXPECT_EQ(reads[i]->level, std::string(1, LevelLetter(cases[i].symbol.level())));
    EXPECT_EQ(reads[i]->bytes, cases[i].data);
    if (reads[i]->bytes == cases[i].data) ++exact;
  }
  std::printf("rMQR read by zxing-wasm, %s: %zu symbols, %d decoded to the exact bytes\n", what,
              cases.size(), exact);
}

TEST(RmqrRoundTrip, LargestInputOfEveryModeInEverySizeAndLevel) {
  test_support::RmqrEncoder encoder;
  std::vector<Case> cases;
  for (int size = 1; size <= 32; ++size) {
    for (const int level : {kLevelM, kLevelH}) {
      for (const auto& mode : RmqrModeInputs()) {
        const auto fit = LargestRmqrFit(encoder, mode, size, level);
        ASSERT_GT(fit.count, 0);
        cases.push_back({test_support::RmqrName(size) + LevelLetter(level) + " " + mode.name,
                         BytesOf(mode.ours(fit.count)), fit.symbol});
      }
    }
  }
  ExpectAllRead(cases, "largest input per mode");
}

TEST(RmqrRoundTrip, RandomBytesInEverySizeAndLevel) {
  test_support::RmqrEncoder encoder;
  std::mt19937 random(24);
  std::vector<Case> cases;
  for (int size = 1; size <= 32; ++size) {
    for (const int level : {kLevelM, kLevelH}) {
      // Random bytes of every value, from one to as many as the size holds in byte mode.
      const auto fit = LargestRmqrFit(encoder, RmqrModeInputs()[2], size, level);
      for (int round = 0; round < 3; ++round) {
        std::vector<std::uint8_t> data(std::uniform_int_distribution<std::size_t>(
            1, static_cast<std::size_t>(fit.count))(random));
        for (std::uint8_t& byte : data)
          byte = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 255)(random));
        EncodeResult result = encoder.Encode(data, size, level);
        ASSERT_TRUE(std::holds_alternative<Symbol>(result));
        cases.push_back({test_support::RmqrName(size) + LevelLetter(level) + " random " +
                             std::to_string(data.size()),
                         data, std::get<Symbol>(std::move(result))});
      }
    }
  }
  ExpectAllRead(cases, "random bytes");
}

}  // namespace
}  // namespace pelorim
