// SPDX-License-Identifier: MIT
// Text in a legacy code page as the system's iconv makes it, not the project's own conversion:
// the reference the code page tests check our conversion and our character starts against.
#pragma once

#include <iconv.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelorim::test_support {

// Converts one character at a time from UTF-8 to the iconv character set to_code.
class IconvCharacters {
 public:
  // Throws std::runtime_error when iconv does not know to_code.
  explicit IconvCharacters(const char* to_code);
  ~IconvCharacters();
  IconvCharacters(const IconvCharacters&) = delete;
  IconvCharacters& operator=(const IconvCharacters&) = delete;

  // The bytes of the one character utf8 holds; empty when the character set lacks it.
  std::vector<std::uint8_t> Convert(std::string_view utf8);

 private:
  iconv_t handle_;
};

// Text in a code page, and which of its bytes start a character.
struct CodePageText {
  std::vector<std::uint8_t> bytes;
  std::vector<bool> starts;
};

// The UTF-8 text in the iconv character set to_code, converted one character at a time. Throws
// std::runtime_error for a character the set lacks.
CodePageText ToCodePage(std::string_view utf8, const char* to_code);

// One UTF-8 character of a code point.
std::string Utf8Of(char32_t c);

}  // namespace pelorim::test_support
