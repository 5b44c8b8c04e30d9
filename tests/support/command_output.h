// SPDX-License-Identifier: MIT
// What a shell command writes on its standard output, for the tests that ask an outside tool.
#pragma once

#include <cstdio>
#include <string>

namespace pelorim::test_support {

// The whole standard output of command, run by the shell; empty when it cannot be started.
inline std::string CommandOutput(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string text;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    text.append(buffer, got);
  ::pclose(pipe);
  return text;
}

}  // namespace pelorim::test_support
