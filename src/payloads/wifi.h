// SPDX-License-Identifier: MIT
// Wi-Fi network payloads: WIFI:T:<WPA|WEP|SAE|nopass>;S:<ssid>;P:<password>;H:true;;
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "payloads/field_error.h"

namespace pelorim::payloads {

// WPA: WPA/WPA2, and WPA3 in transition mode ("T:WPA"); SAE: WPA3 only ("T:SAE"); WEP ("T:WEP");
// kNone: an open network ("T:nopass", no password).
enum class WifiAuth { kWpa, kSae, kWep, kNone };

// "WPA", "SAE", "WEP", "nopass": the T: value and the --auth names.
std::string_view WifiAuthName(WifiAuth auth);
// The auth from its name, case-insensitive; std::nullopt when it is none of them.
std::optional<WifiAuth> WifiAuthFromName(std::string_view name);

struct WifiFields {
  std::string ssid;      // 1 to 32 bytes of UTF-8
  std::string password;  // WPA/SAE: 8 to 63 characters or 64 hex digits; WEP: 5 or 13
                         // characters or 10 or 26 hex digits; none: must be empty
  WifiAuth auth = WifiAuth::kWpa;
  bool hidden = false;  // adds "H:true"
};

// Every field that is wrong, in the order of the fields; empty when the fields are good.
std::vector<FieldError> Check(const WifiFields& fields);

// The payload. Each of \ ; , : " in a value gets a backslash before it; a value made only of hex
// digits that is not meant as hex (an SSID, a passphrase) is put in double quotes, so that a
// reader does not take it for hex.
BuildResult Build(const WifiFields& fields);

}  // namespace pelorim::payloads
