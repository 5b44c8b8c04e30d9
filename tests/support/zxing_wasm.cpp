// SPDX-License-Identifier: MIT
#include "support/zxing_wasm.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/command_output.h"
#include "support/scratch_folder.h"

namespace pelorim::test_support {

namespace {

std::vector<std::uint8_t> FromHex(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  // A field read with >> cannot be empty, so a lone dash stands for no bytes.
  if (hex == "-") return bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      // Inside single quotes the shell has no escape, so the quoting is closed, an escaped quote
      // added and the quoting reopened: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace

std::string ZxingWasmFolder() {
  const std::filesystem::path folder = PELORIM_ZXING_WASM_DIR;
  // The package file marks an installed reader; without it the empty result makes
  // ZxingWasmReadFiles throw before it starts node.
  if (!std::filesystem::exists(folder / "node_modules" / "zxing-wasm" / "package.json")) return "";
  return folder.string();
}

std::vector<std::optional<WasmRead>> ZxingWasmReadFiles(const std::vector<std::string>& paths) {
  const std::string folder = ZxingWasmFolder();
  if (folder.empty()) {
    throw std::runtime_error(std::string("zxing-wasm is not installed in ") +
                             PELORIM_ZXING_WASM_DIR + ": run scripts/setup");
  }
  std::string command = "node " + Quoted(PELORIM_ZXING_WASM_SCRIPT) + " " + Quoted(folder);
  for (const std::string& path : paths)
    command += " " + Quoted(path);
  // One line per picture; fewer when node or the reader fails.
  const std::string text = CommandOutput(command);

  std::vector<std::optional<WasmRead>> reads;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line == "none") {
      // An empty entry keeps the later results at the index of their paths.
      reads.emplace_back();
      continue;
    }
    std::istringstream fields(line);
    WasmRead read;
    std::string hex;
    fields >> read.format >> read.version >> read.level >> hex;
    read.bytes = FromHex(hex);
    reads.emplace_back(std::move(read));
  }
  // Results are matched to paths by position alone, so one line too few or too many fails the
  // whole batch.
  if (reads.size() != paths.size()) {
    throw std::runtime_error("the zxing-wasm reader failed (node " PELORIM_ZXING_WASM_SCRIPT ")");
  }
  return reads;
}

std::optional<WasmRead> ZxingWasmReadModules(const std::vector<std::uint8_t>& modules, int width,
                                             int height, int margin, int scale) {
  const ScratchFolder folder("pelorim-zxing-wasm");
  const std::string path = (folder.path() / "symbol.pgm").string();
  {
    const int w = (width + 2 * margin) * scale;
    const int h = (height + 2 * margin) * scale;
    std::ofstream file(path, std::ios::binary);
    file << "P5 " << w << ' ' << h << " 255\n";
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // With width 21, margin 4 and scale 3 the picture is 87 pixels wide: x = 12 gives mx = 0,
        // x = 74 gives 20, and x = 75 gives 21, which is margin again.
        const int mx = x / scale - margin;
        const int my = y / scale - margin;
        // The bounds are tested before the index is formed, since margin pixels give coordinates
        // outside modules.
        const bool dark = mx >= 0 && my >= 0 && mx < width && my < height &&
                          modules[static_cast<std::size_t>(my * width + mx)] != 0;
        file.put(dark ? '\0' : '\xFF');
      }
    }
  }
  // The scratch folder is removed only after this call returns, so the picture exists while node
  // reads it. One path yields exactly one entry or an exception, so front() has an element.
  return ZxingWasmReadFiles({path}).front();
}

}  // namespace pelorim::test_support
