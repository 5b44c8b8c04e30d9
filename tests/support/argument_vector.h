// SPDX-License-Identifier: MIT
// The argument vector of a program to start with execv: the program, its arguments, then a null
// pointer. It owns the strings the pointers point into, so make it before fork and keep it until
// execv has been called.
#pragma once

#include <string>
#include <vector>

namespace pelorim::test_support {

class ArgumentVector {
 public:
  // words[0] is the program.
  explicit ArgumentVector(std::vector<std::string> words) : strings_(std::move(words)) {
    for (std::string& s : strings_)
      pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
  }
  ArgumentVector(const std::string& program, const std::vector<std::string>& arguments)
      : ArgumentVector(Join(program, arguments)) {}
  ArgumentVector(const ArgumentVector&) = delete;
  ArgumentVector& operator=(const ArgumentVector&) = delete;

  const char* program() const { return strings_.front().c_str(); }
  char* const* data() const { return pointers_.data(); }

 private:
  static std::vector<std::string> Join(const std::string& program,
                                       const std::vector<std::string>& arguments) {
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return words;
  }

  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

}  // namespace pelorim::test_support
