// SPDX-License-Identifier: MIT
// The Wi-Fi network this computer is connected to, as NetworkManager knows it: its name and
// security from the active connection, and, only when asked for separately, its password. Both
// ask the command-line client nmcli, found on PATH and started without a shell, and give up after
// a time limit. Every failure is one line in Chinese that says why; nothing is printed or logged,
// and the password is held only in the answer returned.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace pelorim {

// How long one question to NetworkManager may take, all nmcli runs of it together.
inline constexpr std::chrono::milliseconds kNmcliTimeLimit{2000};

// The security of a connection in the forms a Wi-Fi code can carry.
enum class CurrentWifiSecurity : std::uint8_t {
  kNone,  // open, also Enhanced Open (OWE): no password
  kWep,
  kWpa,  // WPA/WPA2 personal, also WPA3 transition (key management wpa-psk)
  kSae,  // WPA3 personal only
};

struct CurrentWifi {
  std::string ssid;  // UTF-8, as nmcli prints it
  CurrentWifiSecurity security = CurrentWifiSecurity::kNone;
  bool hidden = false;
  std::string uuid;  // the connection profile, for QueryWifiPassword
};

struct CurrentWifiAnswer {
  std::optional<CurrentWifi> network;
  std::string failure;  // one line, when network is empty
};

struct WifiPasswordAnswer {
  std::optional<std::string> password;
  std::string failure;  // one line, when password is empty
};

// The first active Wi-Fi connection: nmcli lists the active connections, then shows that one's
// SSID, hidden flag and key management. Fails when nmcli is missing, slow, refuses or answers
// something unreadable, when no Wi-Fi connection is active, and for enterprise (802.1X) networks,
// whose credentials a Wi-Fi code cannot carry.
CurrentWifiAnswer QueryCurrentWifi(std::chrono::milliseconds limit = kNmcliTimeLimit);

// The stored password of network (the WPA pre-shared key, or the WEP key in use), asked with
// nmcli --show-secrets; NetworkManager may ask the user for authorisation first, or refuse.
// Fails for an open network and when NetworkManager gives no password.
WifiPasswordAnswer QueryWifiPassword(const CurrentWifi& network,
                                     std::chrono::milliseconds limit = kNmcliTimeLimit);

}  // namespace pelorim
