// SPDX-License-Identifier: MIT
// What the verdict's test files share: the kinds of a verdict's reasons, the fake readers built
// beside the tests, and the count of this process's open descriptors (to show that a reader run
// leaves none behind).
#pragma once

#include <dirent.h>

#include <filesystem>
#include <string>
#include <vector>

#include "verdict/verdict.h"

namespace pelorim::test_support {

inline std::vector<VerdictReason::Kind> KindsOf(const std::vector<VerdictReason>& reasons) {
  std::vector<VerdictReason::Kind> kinds;
  for (const VerdictReason& reason : reasons)
    kinds.push_back(reason.kind);
  return kinds;
}

// The fake reader program of that behaviour (tests/verdict/fake_reader.cpp).
inline std::filesystem::path FakeReader(const std::string& behaviour) {
  return std::filesystem::path(PELORIM_FAKE_READER_DIR) / ("fake_reader_" + behaviour);
}

inline int OpenDescriptors() {
  int count = 0;
  if (DIR* folder = ::opendir("/proc/self/fd")) {
    while (::readdir(folder) != nullptr)
      ++count;
    ::closedir(folder);
  }
  return count;
}

}  // namespace pelorim::test_support
