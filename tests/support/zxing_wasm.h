// SPDX-License-Identifier: MIT
// Reading pictures back with zxing-cpp's WebAssembly build (npm zxing-wasm, run by node), the
// reader of the rMQR tests. scripts/setup installs it into the repository's .cache/zxing-wasm;
// the tests load it from there, and it is linked into no program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelorim::test_support {

// What the reader found in one picture.
struct WasmRead {
  std::string format;   // "rMQRCode", "QRCode", "MicroQRCode"
  std::string version;  // e.g. "R7x43"
  std::string level;    // "M", "H", ...
  std::vector<std::uint8_t> bytes;
};

// The folder the reader is installed in; empty when it is not there.
std::string ZxingWasmFolder();

// Reads each picture file (PNG, BMP or PGM) in one run of the reader: per file the symbol
// found, or std::nullopt. Throws std::runtime_error when the reader cannot run.
std::vector<std::optional<WasmRead>> ZxingWasmReadFiles(const std::vector<std::string>& paths);

// The same for a picture of modules (width x height, row after row, 1 dark), drawn with a light
// margin of margin modules at scale pixels per module into a PGM file.
std::optional<WasmRead> ZxingWasmReadModules(const std::vector<std::uint8_t>& modules, int width,
                                             int height, int margin = 2, int scale = 4);

}  // namespace pelorim::test_support
