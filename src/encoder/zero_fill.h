// Zero-filled byte vectors for the symbol's matrix and its picture. Internal to the encoder and
// the renderer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pelorim::detail {

// Makes bytes hold size zero bytes (it must be empty before). The C library clears a block of
// more than about 2 KB with a string instruction that valgrind counts once per byte, which would
// bury the encoder's own work in the counts of bench/instructions.sh; steps of 1 KB keep the
// clearing on ordinary vector stores, at the same speed.
inline void ZeroFill(std::vector<std::uint8_t>& bytes, std::size_t size) {
  constexpr std::size_t kStep = 1024;
  bytes.reserve(size);
  while (bytes.size() + kStep < size)
    bytes.resize(bytes.size() + kStep);
  bytes.resize(size);
}

}  // namespace pelorim::detail
