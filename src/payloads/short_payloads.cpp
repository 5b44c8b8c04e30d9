// SPDX-License-Identifier: MIT
#include "payloads/short_payloads.h"

#include "payloads/text_checks.h"

namespace pelorim::payloads {

namespace {

using namespace detail;

constexpr std::size_t kMostPhoneDigits = 32;
constexpr std::size_t kMostAddressBytes = 254;  // the longest mail address SMTP carries

// A decimal number: an optional sign, 1 to 3 digits, up to 6 decimals, at most limit in size.
std::optional<FieldError> CheckCoordinate(std::string_view field, std::string_view value,
                                          int limit) {
  const std::string range = "-" + std::to_string(limit) + " to " + std::to_string(limit);
  if (value.empty()) return Error(field, Problem::kMissing, "missing; it is needed", -limit, limit);
  std::size_t at = value[0] == '-' || value[0] == '+' ? 1 : 0;
  const std::size_t whole_start = at;
  while (at < value.size() && IsDigit(value[at]))
    ++at;
  const std::size_t whole = at - whole_start;
  std::size_t decimals = 0;
  bool point = false;
  if (at < value.size() && value[at] == '.') {
    point = true;
    ++at;
    while (at < value.size() && IsDigit(value[at])) {
      ++at;
      ++decimals;
    }
  }
  if (at != value.size() || whole == 0 || (point && decimals == 0) || whole > 3) {
    return Error(field, Problem::kBadForm,
                 "not a decimal number of degrees (" + range + ", such as 48.208176)", -limit,
                 limit);
  }
  if (decimals > 6) {
    return Error(field, Problem::kTooLong,
                 std::to_string(decimals) + " decimals; at most 6 are taken", 0, 6);
  }
  // Compared in millionths of a degree, exactly.
  long long millionths = 0;
  for (std::size_t i = whole_start; i < value.size(); ++i) {
    if (IsDigit(value[i])) millionths = millionths * 10 + (value[i] - '0');
  }
  for (std::size_t i = decimals; i < 6; ++i)
    millionths *= 10;
  if (millionths > limit * 1000000LL) {
    return Error(field, Problem::kOutOfRange, "outside " + range + " degrees", -limit, limit);
  }
  return std::nullopt;
}

std::optional<FieldError> CheckNumber(std::string_view field, std::string_view value) {
  if (value.empty()) return Error(field, Problem::kMissing, "missing; it is needed");
  const std::string number = NormalizePhoneNumber(value);
  std::size_t digits = 0;
  for (std::size_t i = 0; i < number.size(); ++i) {
    if (number[i] == '+' && i == 0) continue;
    if (!IsDigit(number[i])) {
      return Error(field, Problem::kBadCharacter,
                   "holds characters other than digits, a leading \"+\" and the separators "
                   "blank, \"-\", \".\", \"(\" and \")\"");
    }
    ++digits;
  }
  if (digits == 0) return Error(field, Problem::kMissing, "holds no digits", 1, kMostPhoneDigits);
  if (digits > kMostPhoneDigits) {
    return Error(field, Problem::kTooLong,
                 std::to_string(digits) + " digits, more than the " +
                     std::to_string(kMostPhoneDigits) + " allowed",
                 1, kMostPhoneDigits);
  }
  return std::nullopt;
}

// Percent-encodes every byte except the unreserved characters of RFC 3986 and those in keep.
std::string PercentEncoded(std::string_view value, std::string_view keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string result;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsAsciiLetter(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' || c == '~' ||
        keep.find(c) != keep.npos) {
      result += c;
    } else {
      result += '%';
      result += kHex[byte >> 4];
      result += kHex[byte & 15];
    }
  }
  return result;
}

// Line breaks as CRLF, as a mail body has them.
std::string CrlfLines(std::string_view value) {
  std::string result;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\r' || value[i] == '\n') {
      if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
      result += "\r\n";
    } else {
      result += value[i];
    }
  }
  return result;
}

template <typename Fields>
BuildResult Refused(const Fields& fields) {
  BuildResult result;
  if (std::vector<FieldError> errors = Check(fields); !errors.empty()) {
    result.error = std::move(errors.front());
  }
  return result;
}

}  // namespace

GeoFields ParseGeo(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == text.npos) return {};
  return {Trimmed(text.substr(0, comma)), Trimmed(text.substr(comma + 1))};
}

std::string NormalizePhoneNumber(std::string_view number) {
  std::string result;
  for (const char c : number) {
    if (c != ' ' && c != '\t' && c != '-' && c != '.' && c != '(' && c != ')') result += c;
  }
  return result;
}

std::vector<FieldError> Check(const GeoFields& fields) {
  std::vector<FieldError> errors;
  if (auto error = CheckCoordinate("latitude", fields.latitude, 90)) errors.push_back(*error);
  if (auto error = CheckCoordinate("longitude", fields.longitude, 180)) errors.push_back(*error);
  return errors;
}

std::vector<FieldError> Check(const CallFields& fields) {
  std::vector<FieldError> errors;
  if (auto error = CheckNumber("call", fields.number)) errors.push_back(*error);
  return errors;
}

std::vector<FieldError> Check(const SmsFields& fields) {
  std::vector<FieldError> errors;
  if (auto error = CheckNumber("sms", fields.number)) errors.push_back(*error);
  if (auto error = CheckText("body", fields.body, false, 0, true)) errors.push_back(*error);
  return errors;
}

std::vector<FieldError> Check(const MailFields& fields) {
  std::vector<FieldError> errors;
  const std::string& address = fields.address;
  if (auto error = CheckText("mailto", address, true, 0, false)) {
    errors.push_back(*error);
  } else {
    const std::size_t at = address.find('@');
    if (at == 0 || at == address.npos || at + 1 == address.size() ||
        address.find('@', at + 1) != address.npos || address.find_first_of(" \t") != address.npos) {
      errors.push_back(
          Error("mailto", Problem::kBadForm, "not a mail address of the form name@example.org"));
    } else if (address.size() > kMostAddressBytes) {
      errors.push_back(Error("mailto", Problem::kTooLong,
                             std::to_string(address.size()) + " bytes, more than the " +
                                 std::to_string(kMostAddressBytes) + " allowed",
                             0, kMostAddressBytes));
    }
  }
  if (auto error = CheckText("subject", fields.subject, false, 0, false)) errors.push_back(*error);
  if (auto error = CheckText("body", fields.body, false, 0, true)) errors.push_back(*error);
  return errors;
}

BuildResult Build(const GeoFields& fields) {
  BuildResult result = Refused(fields);
  if (!result.ok()) return result;
  auto coordinate = [](std::string_view value) {
    return std::string(value[0] == '+' ? value.substr(1) : value);
  };
  result.payload = "geo:" + coordinate(fields.latitude) + ',' + coordinate(fields.longitude);
  return result;
}

BuildResult Build(const CallFields& fields) {
  BuildResult result = Refused(fields);
  if (result.ok()) result.payload = "tel:" + NormalizePhoneNumber(fields.number);
  return result;
}

BuildResult Build(const SmsFields& fields) {
  BuildResult result = Refused(fields);
  if (result.ok())
    result.payload = "SMSTO:" + NormalizePhoneNumber(fields.number) + ':' + fields.body;
  return result;
}

BuildResult Build(const MailFields& fields) {
  BuildResult result = Refused(fields);
  if (!result.ok()) return result;
  // The address keeps "@" and the delimiters RFC 6068 lets stand in it; "," would start another
  // address and "?", "&", "%" and "#" end or mean something, so they are percent-encoded.
  std::string& out = result.payload;
  out = "mailto:" + PercentEncoded(fields.address, "@!$'*+");
  char separator = '?';
  if (!fields.subject.empty()) {
    out += separator + std::string("subject=") + PercentEncoded(fields.subject, "");
    separator = '&';
  }
  if (!fields.body.empty()) {
    out += separator + std::string("body=") + PercentEncoded(CrlfLines(fields.body), "");
  }
  return result;
}

}  // namespace pelorim::payloads
