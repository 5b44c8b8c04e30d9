// SPDX-License-Identifier: MIT
#include "payloads/text_checks.h"

#include <cstdint>

namespace pelorim::payloads::detail {

namespace {

// The code point at text[i] of well-formed UTF-8, and its length in bytes; length 0 when the bytes
// there are not well-formed.
struct CodePoint {
  std::uint32_t value = 0;
  std::size_t length = 0;
};

// i must be below text.size(), because the lead byte is read before any length test; both loops
// that call this keep to that. For the bytes E2 82 AC the lead gives 0x02, the next byte makes it
// 0x82 and the last 0x20AC, with length 3.
CodePoint Decode(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t lead = byte(i);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  std::uint32_t value = 0;
  std::uint32_t smallest = 0;
  // 80 to BF only continue a sequence, C0 and C1 could only start overlong forms, and F5 and up
  // would pass U+10FFFF, so these leads end in the last branch with length 0.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
    smallest = 0x10000;
  } else {
    return {};
  }
  // Keeps a sequence cut off by the end of the text from being read past it; the subtraction
  // cannot wrap while i is inside the text.
  if (text.size() - i < length) return {};
  for (std::size_t k = 1; k < length; ++k) {
    const std::uint8_t next = byte(i + k);
    if ((next & 0xC0u) != 0x80u) return {};
    value = (value << 6) | (next & 0x3Fu);
  }
  // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below 0x800; F4 90 80 80
  // to 0x110000; ED A0 80 to the surrogate 0xD800.
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {};
  return {value, length};
}

}  // namespace

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const CodePoint point = Decode(text, i);
    // Length 0 has to end the loop, since i would no longer advance.
    if (point.length == 0) return false;
    i += point.length;
  }
  return true;
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    // Continuation bytes (10xxxxxx) are skipped, so a sequence counts once, at its lead: C3 A9 is
    // one character. CheckText calls this only after IsUtf8.
    if ((static_cast<std::uint8_t>(c) & 0xC0u) != 0x80u) ++count;
  }
  return count;
}

bool HasControl(std::string_view text, bool lines_allowed) {
  for (std::size_t i = 0; i < text.size();) {
    CodePoint point = Decode(text, i);
    // A malformed byte stands in as U+FFFD, which is no control character, and one byte is
    // skipped, so the scan moves on and still sees controls after it.
    if (point.length == 0) point = {0xFFFD, 1};
    i += point.length;
    const std::uint32_t c = point.value;
    if (lines_allowed && (c == '\n' || c == '\r' || c == '\t')) continue;
    // Tested on code points because U+0085 is the two bytes C2 85, while a bare 0x82 byte may be
    // part of an ordinary character.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) return true;
  }
  return false;
}

bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAllHex(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!IsHexDigit(c)) return false;
  }
  return true;
}

std::string UpperAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    // Only a to z change, whatever the locale; bytes of multi-byte characters stay as they are.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  // Empty or all blanks; substr would throw for a start at npos.
  if (first == text.npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

std::string WithoutBlanks(std::string_view text) {
  std::string result;
  for (const char c : text) {
    if (c != ' ' && c != '\t') result += c;
  }
  return result;
}

std::string ContentLineText(std::string_view value) {
  std::string result;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\r' || c == '\n') {
      // Steps over the "\n" of a "\r\n" pair, so the pair gives one escaped break; "\n\r" gives
      // two.
      if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
      result += "\\n";
      continue;
    }
    if (c == '\\' || c == ',' || c == ';') result += '\\';
    result += c;
  }
  return result;
}

FieldError Error(std::string_view field, Problem problem, std::string message, long long low,
                 long long high) {
  FieldError error;
  error.field = std::string(field);
  error.problem = problem;
  error.low = low;
  error.high = high;
  error.message = std::string(field) + ": " + std::move(message);
  return error;
}

std::optional<FieldError> CheckText(std::string_view field, std::string_view value, bool needed,
                                    std::size_t most_characters, bool lines_allowed) {
  // Emptiness is settled first, so an optional empty field passes. Only the first problem found is
  // returned.
  if (value.empty()) {
    if (needed) return Error(field, Problem::kMissing, "missing; it is needed");
    return std::nullopt;
  }
  if (!IsUtf8(value)) return Error(field, Problem::kBadCharacter, "not valid UTF-8");
  if (HasControl(value, lines_allowed)) {
    return Error(field, Problem::kBadCharacter,
                 lines_allowed ? "holds a control character"
                               : "holds a line break or another "
                                 "control character");
  }
  const std::size_t count = CharacterCount(value);
  // A count equal to the limit passes.
  if (most_characters > 0 && count > most_characters) {
    return Error(field, Problem::kTooLong,
                 std::to_string(count) + " characters, more than the " +
                     std::to_string(most_characters) + " allowed",
                 0, static_cast<long long>(most_characters));
  }
  return std::nullopt;
}

}  // namespace pelorim::payloads::detail
