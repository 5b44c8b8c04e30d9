// SPDX-License-Identifier: MIT
#include "payloads/wifi.h"

#include "payloads/text_checks.h"

namespace pelorim::payloads {

namespace {

using namespace detail;

// Each of \ ; , : " gets a backslash before it.
std::string Escaped(std::string_view value) {
  // The result is built apart from the input, so an added backslash is not escaped again: a;b
  // becomes a\;b.
  std::string result;
  for (const char c : value) {
    if (c == '\\' || c == ';' || c == ',' || c == ':' || c == '"') result += '\\';
    result += c;
  }
  return result;
}

// A value a reader could take for hex, given as text: in double quotes, as zxing's description of
// the format asks. Other values escaped.
std::string TextValue(std::string_view value) {
  // Hex digits include none of the escaped characters, so the quoted value needs no escaping.
  // Quotes that belong to the value itself go through Escaped and come out as \", distinct from
  // these.
  if (IsAllHex(value)) return '"' + std::string(value) + '"';
  return Escaped(value);
}

// Whether the password is a key in hex rather than a passphrase: WPA's 64 hex digits, WEP's 10
// or 26.
bool IsHexKey(const WifiFields& fields) {
  // Bytes serve as the digit count here, since a value that passes IsAllHex is pure ASCII.
  const std::size_t size = fields.password.size();
  if (!IsAllHex(fields.password)) return false;
  if (fields.auth == WifiAuth::kWep) return size == 10 || size == 26;
  return size == 64;
}

std::optional<FieldError> CheckPassword(const WifiFields& fields) {
  const std::string& password = fields.password;
  if (fields.auth == WifiAuth::kNone) {
    // Returns before the other checks, which would report an empty password as missing.
    if (password.empty()) return std::nullopt;
    return Error("password", Problem::kConflict, "an open network (nopass) takes no password");
  }
  if (password.empty()) {
    return Error(
        "password", Problem::kMissing,
        std::string("missing; ") + std::string(WifiAuthName(fields.auth)) + " needs a password");
  }
  if (!IsUtf8(password)) return Error("password", Problem::kBadCharacter, "not valid UTF-8");
  if (HasControl(password, false))
    return Error("password", Problem::kBadCharacter, "holds a control character");
  // Counted in characters, unlike the SSID, which Check limits in bytes.
  const std::size_t count = CharacterCount(password);
  if (fields.auth == WifiAuth::kWep) {
    // Five or 13 characters pass whatever they are, so 12345 is accepted as text and Build later
    // quotes it; a length of 10 or 26 passes only as hex.
    if (count == 5 || count == 13 || IsHexKey(fields)) return std::nullopt;
    return Error("password", Problem::kBadForm,
                 std::to_string(count) +
                     " characters; a WEP key has 5 or 13 characters, or 10 or 26 hex digits",
                 5, 26);
  }
  // Handled before the range test below, which would turn away a 64-digit hex key as too long.
  if (count == 64) {
    if (IsAllHex(password)) return std::nullopt;
    return Error("password", Problem::kTooLong,
                 "64 characters that are not all hex digits; a WPA password has 8 to 63 "
                 "characters, or 64 hex digits",
                 8, 63);
  }
  if (count < 8 || count > 63) {
    // Both ends are inclusive: 7 characters are too short, 8 and 63 pass, 65 are too long.
    return Error("password", count < 8 ? Problem::kTooShort : Problem::kTooLong,
                 std::to_string(count) +
                     " characters; a WPA password has 8 to 63 characters, or 64 hex digits",
                 8, 63);
  }
  return std::nullopt;
}

}  // namespace

std::string_view WifiAuthName(WifiAuth auth) {
  switch (auth) {
    case WifiAuth::kWpa:
      return "WPA";
    case WifiAuth::kSae:
      return "SAE";
    case WifiAuth::kWep:
      return "WEP";
    case WifiAuth::kNone:
      return "nopass";
  }
  // Reached only by a value that is none of the enumerators; without it the function would run off
  // its end.
  return "WPA";
}

std::optional<WifiAuth> WifiAuthFromName(std::string_view name) {
  const std::string upper = UpperAscii(name);
  for (const WifiAuth auth : {WifiAuth::kWpa, WifiAuth::kSae, WifiAuth::kWep, WifiAuth::kNone}) {
    // Both sides are upper-cased because "nopass" is stored in lower case; "NoPass" thus matches
    // kNone.
    if (upper == UpperAscii(WifiAuthName(auth))) return auth;
  }
  return std::nullopt;
}

std::vector<FieldError> Check(const WifiFields& fields) {
  std::vector<FieldError> errors;
  const std::string& ssid = fields.ssid;
  if (ssid.empty()) {
    errors.push_back(Error("ssid", Problem::kMissing, "missing; an SSID has 1 to 32 bytes", 1, 32));
  } else if (!IsUtf8(ssid)) {
    errors.push_back(Error("ssid", Problem::kBadCharacter, "not valid UTF-8"));
  } else if (HasControl(ssid, false)) {
    // The size is in bytes, so 20 characters of two bytes each make 40 and are refused. As the
    // last branch of the chain it is reached only by well-formed text, and the SSID yields at most
    // one error.
    errors.push_back(Error("ssid", Problem::kBadCharacter, "holds a control character"));
  } else if (ssid.size() > 32) {
    errors.push_back(
        Error("ssid", Problem::kTooLong,
              std::to_string(ssid.size()) + " bytes in UTF-8; an SSID has 1 to 32 bytes", 1, 32));
  }
  // Runs whatever the SSID gave, so both fields can be reported, the SSID first.
  if (auto error = CheckPassword(fields)) errors.push_back(std::move(*error));
  return errors;
}

BuildResult Build(const WifiFields& fields) {
  BuildResult result;
  // Only the first error is passed on, and the payload is left unwritten. The code below relies on
  // fields that passed Check.
  if (std::vector<FieldError> errors = Check(fields); !errors.empty()) {
    result.error = std::move(errors.front());
    return result;
  }
  std::string& text = result.payload;
  text = "WIFI:T:";
  text += WifiAuthName(fields.auth);
  text += ";S:" + TextValue(fields.ssid) + ';';
  if (fields.auth != WifiAuth::kNone) {
    text += "P:";
    // A hex key goes in bare so that it reads as hex, while a passphrase of hex digits is quoted:
    // 12345678 under WPA becomes P:"12345678";.
    text += IsHexKey(fields) ? fields.password : TextValue(fields.password);
    text += ';';
  }
  if (fields.hidden) text += "H:true;";
  // Closes the whole payload after the last field's own semicolon: SSID Home with password
  // secret123 under WPA gives WIFI:T:WPA;S:Home;P:secret123;;.
  text += ';';
  return result;
}

}  // namespace pelorim::payloads
