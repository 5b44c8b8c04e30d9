// SPDX-License-Identifier: MIT
// Symbols recorded as module matrices (tests/data/symbol_corpus.txt) must come out of the encoder
// module for module: every version and level, every mask, numeric, alphanumeric, byte, UTF-8
// Chinese and mixed input of many lengths, automatic versions and out-of-range arguments. The
// matrices were recorded from this encoder, so this detects change; it does not show correctness
// (outside_writer_test.cpp and golden_symbol_test.cpp compare with encoders we did not write).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>

#include "encoder/qr_code.h"
#include "support/symbol_corpus.h"

namespace pelorim {
namespace {

using test_support::CorpusInput;
using test_support::CorpusKind;

int HexDigit(char c) {
  return c <= '9' ? c - '0' : c - 'a' + 10;
}

TEST(SymbolCorpus, EverySymbolMatchesItsRecordedModules) {
  std::ifstream file(PELORIM_TEST_DATA_DIR "/symbol_corpus.txt");
  ASSERT_TRUE(file) << "cannot open " PELORIM_TEST_DATA_DIR "/symbol_corpus.txt";
  QRCode encoder;
  std::string line;
  int line_number = 0;
  int symbols = 0;
  while (std::getline(file, line)) {
    ++line_number;
    if (line.empty() || line[0] == '#') continue;  // the header's comments
    ++symbols;
    SCOPED_TRACE("line " + std::to_string(line_number) + ": " + line.substr(0, 40));
    std::istringstream fields(line);
    int version = 0, level = 0, mask = 0, kind = 0, size = 0;
    std::uint32_t seed = 0;
    std::size_t length = 0;
    std::string modules;
    ASSERT_TRUE(fields >> version >> level >> mask >> kind >> seed >> length >> size >> modules);
    ASSERT_EQ(modules.size(), (static_cast<std::size_t>(size) * size + 7) / 8 * 2);

    const auto input = CorpusInput(static_cast<CorpusKind>(kind), seed, length);
    const EncodeResult result = encoder.EncodeSymbol(input, version, level, mask, KanjiMode::kOff);
    const Symbol* symbol = std::get_if<Symbol>(&result);
    ASSERT_NE(symbol, nullptr);
    ASSERT_EQ(symbol->size(), size);
    int differing = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const std::size_t bit = static_cast<std::size_t>(y) * size + x;
        const bool recorded = ((HexDigit(modules[bit / 4]) >> (3 - bit % 4)) & 1) != 0;
        if (symbol->IsDark(x, y) != recorded && ++differing <= 3) {
          ADD_FAILURE() << "module (" << x << ", " << y << ") differs";
        }
      }
    }
    EXPECT_EQ(differing, 0);
  }
  EXPECT_GT(symbols, 250);
}

}  // namespace
}  // namespace pelorim
