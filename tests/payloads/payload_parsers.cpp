// SPDX-License-Identifier: MIT
#include "payloads/payload_parsers.h"

#include <algorithm>

namespace pelorim::test_support {

namespace {

// Takes finished payload texts apart again, so that tests can compare the fields in them with
// those that went in. Formats with backslash escapes are first cut at unescaped separators and
// only then unescaped; the other order would turn an escaped separator into a real one. The
// functions that return an optional give nothing for input they cannot parse, rather than a
// repaired result. Some values are passed on still escaped for a second cut: ParseMeCard leaves N
// for MeCardName, and ParseContentLines keeps raw_value for StructuredParts.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Cuts text at each unescaped separator, keeping the escapes.
std::vector<std::string> SplitUnescaped(std::string_view text, char separator) {
  // Starting with one part means the result is never empty, so callers may use front() and back()
  // unchecked. "a;" gives "a" and "".
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape is copied as a pair, so its second character can neither cut nor start another
    // escape: a\;b stays whole, while in a\\;b the semicolon does cut.
    if (text[i] == '\\' && i + 1 < text.size()) {
      parts.back() += text[i];
      parts.back() += text[++i];
    } else if (text[i] == separator) {
      parts.emplace_back();
    } else {
      parts.back() += text[i];
    }
  }
  return parts;
}

// "\x" as x.
std::string Unbackslashed(std::string_view text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept.
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    result += text[i];
  }
  return result;
}

// vCard and iCalendar text: \\ \, \; and \n (or \N) as a line break.
std::string UnescapedText(std::string_view text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      // Taking both characters at once keeps an escaped backslash followed by n as a backslash and
      // an n, not a line break.
      const char next = text[++i];
      result += next == 'n' || next == 'N' ? '\n' : next;
    } else {
      result += text[i];
    }
  }
  return result;
}

// Gives -1 for anything that is not a hex digit, which PercentDecoded turns into a refusal.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Only % is special; a plus sign stays a plus sign. Characters of several bytes come out right
// because the bytes are simply joined: %C3%A9 gives the two bytes of é.
std::optional<std::string> PercentDecoded(std::string_view text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      result += text[i];
      continue;
    }
    // Two characters must follow the %: "%41" passes with 2 < 3, "%4" is refused with 2 >= 2.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    result += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return result;
}

}  // namespace

std::optional<ParsedWifi> ParseWifi(std::string_view text) {
  if (!StartsWith(text, "WIFI:") || text.size() < 7 || text.substr(text.size() - 2) != ";;") {
    return std::nullopt;
  }
  // The fields between "WIFI:" and the final ";" (the last field's own ";" stays).
  const std::vector<std::string> fields = SplitUnescaped(text.substr(5, text.size() - 6), ';');
  ParsedWifi wifi;
  // The last part is left out because it is what follows the final field's ";": "T:WPA;S:x;"
  // splits into "T:WPA", "S:x" and "".
  for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
    const std::string& field = fields[i];
    // Only the first colon separates; later ones belong to the value.
    const std::size_t colon = field.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const std::string key = field.substr(0, colon);
    std::string raw = field.substr(colon + 1);
    // A closing quote after a backslash is an escaped character of the value, so such a value does
    // not count as quoted.
    const bool quoted =
        raw.size() >= 2 && raw.front() == '"' && raw.back() == '"' && raw[raw.size() - 2] != '\\';
    // The quotes must go before unescaping, after which an escaped quote would look the same as an
    // enclosing one.
    if (quoted) raw = raw.substr(1, raw.size() - 2);
    const std::string value = Unbackslashed(raw);
    if (key == "T") {
      wifi.type = value;
    } else if (key == "S") {
      wifi.ssid = value;
      wifi.ssid_quoted = quoted;
    } else if (key == "P") {
      wifi.password = value;
      wifi.password_quoted = quoted;
    } else if (key == "H") {
      wifi.hidden = value == "true";
    } else {
      // An unknown key refuses the whole text, so a stray field cannot go unnoticed. A repeated
      // key replaces the earlier value.
      return std::nullopt;
    }
  }
  // Catches a final field whose ";" is escaped: "WIFI:S:a\;;" passes the ending check above, but
  // leaves "S:a\;" as the last part.
  if (!fields.back().empty()) return std::nullopt;
  return wifi;
}

std::optional<std::vector<ContentLine>> ParseContentLines(std::string_view text,
                                                          std::string_view component) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) return std::nullopt;  // every line ends in CRLF
    lines.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
  const std::string begin = "BEGIN:" + std::string(component);
  const std::string finish = "END:" + std::string(component);
  // The size is tested first because front() and back() need a line to exist.
  if (lines.size() < 2 || lines.front() != begin || lines.back() != finish) return std::nullopt;
  std::vector<ContentLine> result;
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    const std::string& line = lines[i];
    // A lone CR or LF is not a line ending here, so one left inside a line refuses the text.
    if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos) {
      return std::nullopt;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return std::nullopt;
    ContentLine content;
    // Only the part before the first colon is cut: "DTSTART;VALUE=DATE:20271231" gives the name
    // DTSTART, the parameter VALUE=DATE and the value 20271231.
    const std::vector<std::string> head = SplitUnescaped(line.substr(0, colon), ';');
    content.name = head.front();
    content.parameters.assign(head.begin() + 1, head.end());
    content.raw_value = line.substr(colon + 1);
    content.value = UnescapedText(content.raw_value);
    result.push_back(std::move(content));
  }
  return result;
}

// Needs the raw value, since an unescaped one no longer shows which semicolons separate: Doe;Jo\;e
// gives "Doe" and "Jo;e".
std::vector<std::string> StructuredParts(std::string_view raw_value) {
  std::vector<std::string> parts = SplitUnescaped(raw_value, ';');
  for (std::string& part : parts)
    part = UnescapedText(part);
  return parts;
}

// Pairs keep their order and repeated keys are all kept, unlike in ParseWifi.
std::optional<std::vector<std::pair<std::string, std::string>>> ParseMeCard(std::string_view text) {
  if (!StartsWith(text, "MECARD:") || text.size() < 9 || text.substr(text.size() - 2) != ";;") {
    return std::nullopt;
  }
  // Skips the 7 characters of the prefix and drops one of the two closing semicolons, so a
  // complete card leaves an empty last part.
  const std::vector<std::string> fields = SplitUnescaped(text.substr(7, text.size() - 8), ';');
  std::vector<std::pair<std::string, std::string>> result;
  for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
    const std::size_t colon = fields[i].find(':');
    if (colon == std::string::npos) return std::nullopt;
    const std::string key = fields[i].substr(0, colon);
    const std::string raw = fields[i].substr(colon + 1);
    // N keeps its escapes: its "," is cut by MeCardName.
    result.emplace_back(key, key == "N" ? raw : Unbackslashed(raw));
  }
  if (!fields.back().empty()) return std::nullopt;
  return result;
}

// Without a comma the second string is empty; parts after a second comma are dropped.
std::pair<std::string, std::string> MeCardName(std::string_view raw) {
  const std::vector<std::string> parts = SplitUnescaped(raw, ',');
  return {Unbackslashed(parts[0]), parts.size() > 1 ? Unbackslashed(parts[1]) : ""};
}

std::optional<ParsedMail> ParseMailto(std::string_view text) {
  if (!StartsWith(text, "mailto:")) return std::nullopt;
  const std::string_view rest = text.substr(7);
  const std::size_t question = rest.find('?');
  ParsedMail mail;
  // With no question mark the position is npos, and substr then takes the whole rest as the
  // address.
  const auto address = PercentDecoded(rest.substr(0, question));
  if (!address) return std::nullopt;
  mail.address = *address;
  if (question == std::string_view::npos) return mail;
  std::string_view query = rest.substr(question + 1);
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    // Keys and values are decoded after the cuts at & and =, so %26 and %3D remain data.
    const auto key = PercentDecoded(pair.substr(0, equals));
    const auto value = PercentDecoded(pair.substr(equals + 1));
    if (!key || !value) return std::nullopt;
    mail.fields[*key] = *value;
    // Needed to end the loop: npos + 1 wraps to 0, and the same query would be read again for
    // ever.
    if (amp == std::string_view::npos) break;
    query = query.substr(amp + 1);
  }
  return mail;
}

// The first colon ends the number; further colons stay in the message, which is returned as it
// stands.
std::optional<std::pair<std::string, std::string>> ParseSmsto(std::string_view text) {
  if (!StartsWith(text, "SMSTO:")) return std::nullopt;
  const std::string_view rest = text.substr(6);
  const std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return std::pair{std::string(rest.substr(0, colon)), std::string(rest.substr(colon + 1))};
}

std::vector<std::string> EpcLines(std::string_view text) {
  std::vector<std::string> lines(1);
  for (const char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  // Restores empty lines left out at the end, so 8 lines become 12. Taking the larger size means
  // surplus lines are not cut off and show up in the comparison.
  lines.resize(std::max<std::size_t>(lines.size(), 12));
  return lines;
}

}  // namespace pelorim::test_support
