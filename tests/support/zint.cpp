// SPDX-License-Identifier: MIT
#include "support/zint.h"

#include <fstream>
#include <sstream>

#include "support/command_output.h"
#include "support/scratch_folder.h"

namespace pelorim::test_support {

std::optional<ZintMatrix> ZintSymbol(int type, const std::string& options,
                                     std::span<const std::uint8_t> data, int width) {
  const ScratchFolder folder("pelorim-zint");
  const std::string input = (folder.path() / "data").string();
  {
    std::ofstream file(input, std::ios::binary);
    file.write(reinterpret_cast<const char*>(data.data()),
               static_cast<std::streamsize>(data.size()));
  }
  // --dump writes each row as hexadecimal digits, four modules a digit from the left, in groups
  // of two digits.
  // A refusal writes its message on standard error and nothing on standard output.
  const std::string text = CommandOutput("zint -b " + std::to_string(type) + " " + options +
                                         " --dump -i '" + input + "' 2>/dev/null");

  ZintMatrix matrix;
  std::istringstream lines(text);
  std::string line;
  std::vector<std::vector<std::uint8_t>> rows;
  while (std::getline(lines, line)) {
    std::vector<std::uint8_t> row;
    for (const char c : line) {
      if (c == ' ') continue;
      const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
      if (digit < 0 || digit > 15) return std::nullopt;
      for (int b = 3; b >= 0; --b)
        row.push_back(static_cast<std::uint8_t>(digit >> b & 1));
    }
    if (!row.empty()) rows.push_back(std::move(row));
  }
  if (rows.empty()) return std::nullopt;
  // The last digit of a row is padded with light modules up to four.
  matrix.height = static_cast<int>(rows.size());
  matrix.width = width;
  for (const auto& row : rows) {
    if (static_cast<int>(row.size()) < width || static_cast<int>(row.size()) >= width + 4) {
      return std::nullopt;
    }
    matrix.modules.insert(matrix.modules.end(), row.begin(), row.begin() + width);
  }
  return matrix;
}

}  // namespace pelorim::test_support
