// SPDX-License-Identifier: MIT
// pelorim-cli run inside the test process: arguments and standard input in, exit status and the
// two output streams out.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_run.h"

namespace pelorim::test_support {

struct Outcome {
  int status = 0;
  std::string out;
  std::string err;
};

inline Outcome RunInProcess(const std::vector<std::string>& arguments,
                            const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  const int status = cli::RunCli(arguments, in, out, err);
  return {status, out.str(), err.str()};
}

}  // namespace pelorim::test_support
