// SPDX-License-Identifier: MIT
// Symbols drawn by encoders we did not write, compared module for module with ours.
//
// tests/data/golden_symbols.txt holds blocks of a line "version level mask text" and the symbol's
// rows, '#' dark and '.' light, top row first; a blank line ends a block. Segments and mask are
// those our encoder uses for the same arguments:
// - "01234567" at 1-M, mask 2, numeric mode (the worked example of ISO/IEC 18004, Annex I), from
//   segno 1.4.1 (Debian's python3-segno):
//     segno.make_qr("01234567", version=1, error="m", mask=2, mode="numeric", boost_error=False)
//   each row written as "".join("#" if dark else "." for dark in row) over its matrix;
// - a lower-case sentence at 7-Q in byte mode (version information included), from qrencode
//   4.1.1: qrencode -8 -v 7 -l Q -m 0 -t ASCII "<text>", two characters a module ("##" dark,
//   "  " light) turned into one. qrencode chose mask 3 itself; the line records it. (segno was
//   not used here: for this text it ends the data with a 0x00 codeword where 7.4.10 puts the pad
//   codeword 0xEC, which qrencode and our encoder write.)
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "encoder/qr_code.h"

namespace pelorim {
namespace {

struct Golden {
  int version = 0;
  int level = 0;
  int mask = 0;
  std::string text;
  std::vector<std::string> rows;
};

std::vector<Golden> ReadGoldens() {
  std::ifstream file(PELORIM_TEST_DATA_DIR "/golden_symbols.txt");
  std::vector<Golden> goldens;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty()) continue;
    Golden golden;
    std::istringstream header(line);
    char letter = 0;
    header >> golden.version >> letter >> golden.mask;
    golden.level = static_cast<int>(std::string("LMQH").find(letter)) + 1;
    header.get();
    std::getline(header, golden.text);
    while (std::getline(file, line) && !line.empty())
      golden.rows.push_back(line);
    goldens.push_back(golden);
  }
  return goldens;
}

TEST(GoldenSymbols, EveryModuleMatchesTheOtherEncoder) {
  const std::vector<Golden> goldens = ReadGoldens();
  ASSERT_EQ(goldens.size(), 2u);
  QRCode encoder;
  for (const Golden& golden : goldens) {
    SCOPED_TRACE(golden.text);
    const std::vector<std::uint8_t> data(golden.text.begin(), golden.text.end());
    const EncodeResult result =
        encoder.EncodeSymbol(data, golden.version, golden.level, golden.mask, KanjiMode::kOff);
    const Symbol* symbol = std::get_if<Symbol>(&result);
    ASSERT_NE(symbol, nullptr);
    ASSERT_EQ(symbol->segments().size(), 1u);
    ASSERT_EQ(golden.rows.size(), static_cast<std::size_t>(symbol->size()));
    int differing = 0;
    for (int y = 0; y < symbol->size(); ++y) {
      ASSERT_EQ(golden.rows[y].size(), static_cast<std::size_t>(symbol->size())) << "row " << y;
      for (int x = 0; x < symbol->size(); ++x) {
        if (symbol->IsDark(x, y) != (golden.rows[y][x] == '#')) {
          if (++differing <= 5) ADD_FAILURE() << "module (" << x << ", " << y << ") differs";
        }
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
}  // namespace pelorim
