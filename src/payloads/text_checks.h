// SPDX-License-Identifier: MIT
// The checks the builders share: UTF-8, lengths in characters and bytes, control characters.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "payloads/field_error.h"

namespace pelorim::payloads::detail {

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsUtf8(std::string_view text);

// The number of characters (code points) of well-formed UTF-8.
std::size_t CharacterCount(std::string_view text);

// Whether text holds a control character (C0, DEL, or C1 U+0080 ... U+009F); line breaks ("\n",
// "\r") and tabs count only when lines is false.
bool HasControl(std::string_view text, bool lines_allowed);

bool IsHexDigit(char c);
bool IsDigit(char c);
bool IsAsciiLetter(char c);
bool IsAllHex(std::string_view text);
std::string UpperAscii(std::string_view text);
// text without the blanks (spaces and tabs) at its ends.
std::string Trimmed(std::string_view text);
// text without blanks (spaces and tabs).
std::string WithoutBlanks(std::string_view text);

// Text in a vCard or iCalendar content line (RFC 2426 and RFC 5545 escape alike): "\\", "\,",
// "\;", and each line break ("\r\n", "\n" or "\r") as "\n".
std::string ContentLineText(std::string_view value);

FieldError Error(std::string_view field, Problem problem, std::string message, long long low = 0,
                 long long high = 0);

// The checks of a free text field: UTF-8, no control characters (line breaks when lines_allowed),
// needed when needed, at most most_characters characters (0: no limit).
std::optional<FieldError> CheckText(std::string_view field, std::string_view value, bool needed,
                                    std::size_t most_characters, bool lines_allowed);

}  // namespace pelorim::payloads::detail
