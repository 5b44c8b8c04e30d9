// SPDX-License-Identifier: MIT
// Plain readers of the payload formats, written from the formats' descriptions as a phone's
// reader takes them apart, independent of the builders: they give back the fields.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelorim::test_support {

// WIFI:K:value;...;; with backslash escapes; a value in unescaped double quotes loses them.
// std::nullopt when the text is not of that form.
struct ParsedWifi {
  std::string type;                     // T
  std::string ssid;                     // S
  std::optional<std::string> password;  // P, when present
  bool hidden = false;                  // H:true
  bool ssid_quoted = false;
  bool password_quoted = false;
};
std::optional<ParsedWifi> ParseWifi(std::string_view text);

// A content line of a vCard or an iCalendar component: its name, its parameters as written
// ("TYPE=work"), its value unescaped (\\ \, \; \n) and the value as written.
struct ContentLine {
  std::string name;
  std::vector<std::string> parameters;
  std::string value;
  std::string raw_value;
};
// The lines between BEGIN:<component> and END:<component>, which must be the first and the last
// line, each line ended by CRLF. std::nullopt otherwise.
std::optional<std::vector<ContentLine>> ParseContentLines(std::string_view text,
                                                          std::string_view component);
// A structured value (N, ADR) cut at its unescaped ";" and each part unescaped.
std::vector<std::string> StructuredParts(std::string_view raw_value);

// MECARD:K:value;...;; as key and unescaped value pairs, in their order; N as written.
std::optional<std::vector<std::pair<std::string, std::string>>> ParseMeCard(std::string_view text);
// MeCard's N cut at its unescaped ",".
std::pair<std::string, std::string> MeCardName(std::string_view raw);

// mailto:ADDRESS?k=v&k=v, every part percent-decoded.
struct ParsedMail {
  std::string address;
  std::map<std::string, std::string> fields;
};
std::optional<ParsedMail> ParseMailto(std::string_view text);

// SMSTO:NUMBER:TEXT.
std::optional<std::pair<std::string, std::string>> ParseSmsto(std::string_view text);

// The lines of an EPC transfer, split at "\n", padded with empty lines to 12.
std::vector<std::string> EpcLines(std::string_view text);

}  // namespace pelorim::test_support
