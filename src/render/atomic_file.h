// Writing a file whole or not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace pelorim {

// Writes bytes to path through a temporary file in the same folder, flushed to disk and renamed
// over path, so that a failure never leaves a damaged file where a good one was. Throws
// std::system_error (with the path in its message) on any failure; the temporary file is removed.
void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace pelorim
