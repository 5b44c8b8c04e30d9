// SPDX-License-Identifier: MIT
#include "support/iconv_text.h"

#include <stdexcept>

namespace pelorim::test_support {

IconvCharacters::IconvCharacters(const char* to_code) : handle_(iconv_open(to_code, "UTF-8")) {
  // iconv_open signals failure with -1 cast to iconv_t, not with a null handle. Throwing here
  // means the destructor never runs, so iconv_close is not given that value.
  if (handle_ == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error(std::string("iconv does not know ") + to_code);
  }
}

IconvCharacters::~IconvCharacters() {
  iconv_close(handle_);
}

std::vector<std::uint8_t> IconvCharacters::Convert(std::string_view utf8) {
  // iconv wants a pointer to writable characters, hence the copy.
  std::string in(utf8);
  char out[16];
  char* src = in.data();
  std::size_t src_left = in.size();
  char* dst = out;
  std::size_t dst_left = sizeof out;
  // From the initial state, and back to it after the character (stateful sets shift back).
  iconv(handle_, nullptr, nullptr, nullptr, nullptr);
  // The -1 covers an unknown character, a malformed or cut-off sequence and a result too long for
  // out, so the caller sees an empty vector for each of them.
  if (iconv(handle_, &src, &src_left, &dst, &dst_left) == static_cast<std::size_t>(-1)) return {};
  // With null input and a real output buffer, iconv writes whatever bytes return a stateful set to
  // its initial state, so they count as part of this character.
  if (iconv(handle_, nullptr, nullptr, &dst, &dst_left) == static_cast<std::size_t>(-1)) return {};
  return {out, dst};
}

CodePageText ToCodePage(std::string_view utf8, const char* to_code) {
  IconvCharacters convert(to_code);
  CodePageText text;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t length = 1;
    // Bytes of the form 10xxxxxx continue a character: for C3 A9, A9 & C0 is 80, so length becomes
    // 2.
    while (i + length < utf8.size() &&
           (static_cast<unsigned char>(utf8[i + length]) & 0xC0) == 0x80)
      ++length;
    const std::vector<std::uint8_t> bytes = convert.Convert(utf8.substr(i, length));
    if (bytes.empty()) throw std::runtime_error("a character the code page lacks");
    for (std::size_t k = 0; k < bytes.size(); ++k) {
      text.bytes.push_back(bytes[k]);
      // Kept in step with bytes: a two-byte character adds true, then false.
      text.starts.push_back(k == 0);
    }
    i += length;
  }
  return text;
}

std::string Utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+20AC takes this branch and becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace pelorim::test_support
