// SPDX-License-Identifier: MIT
// A fake nmcli put on PATH for one test: a shell script that records its argument vector and
// answers each of the three questions the window asks NetworkManager (the active connections, one
// connection's settings, its secrets) with the bytes, standard error and exit status a test gives,
// or never answers.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "support/scratch_folder.h"

namespace pelorim::test_support {

inline constexpr char kUuid[] = "5f0c3e2a-9b1d-4c7e-8a6f-0123456789ab";
inline constexpr char kWiredUuid[] = "11111111-2222-3333-4444-555555555555";

// The active connections: a wired one, then the Wi-Fi one kUuid.
inline std::string WifiListing() {
  return std::string(kWiredUuid) + ":802-3-ethernet\n" + kUuid + ":802-11-wireless\n";
}

// One connection's settings as nmcli --terse --escape no prints them; no key management line
// when management is empty (an open network has no security setting).
inline std::string Details(const std::string& ssid, const std::string& hidden,
                           const std::string& management) {
  std::string text = "802-11-wireless.ssid:" + ssid + "\n802-11-wireless.hidden:" + hidden + "\n";
  if (!management.empty()) text += "802-11-wireless-security.key-mgmt:" + management + "\n";
  return text;
}

struct FakeAnswer {
  FakeAnswer() = default;
  // Implicit, so that the tables of cases give an answer as its plain text.
  FakeAnswer(std::string said, std::string complained = {})
      : output(std::move(said)), error(std::move(complained)) {}

  std::string output;
  std::string error;
  int status = 0;
  bool hang = false;  // never answers
};

inline FakeAnswer Exits(int status, std::string error) {
  FakeAnswer answer("", std::move(error));
  answer.status = status;
  return answer;
}
inline FakeAnswer Hangs() {
  FakeAnswer answer;
  answer.hang = true;
  return answer;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A folder with a fake nmcli, put alone before the system's folders on PATH for one test.
class FakeNmcli {
 public:
  // alone: PATH is the fake's folder only, so that no nmcli of the system is found before Answer.
  // Otherwise the system's folders follow it, for the commands the script runs. The environment
  // is changed here and in the destructor: no other thread may start a program meanwhile.
  explicit FakeNmcli(bool alone = false)
      : saved_path_(getenv("PATH") != nullptr ? getenv("PATH") : "") {
    std::filesystem::create_directory(bin());
    setenv("PATH", (bin().string() + (alone ? "" : ":/usr/bin:/bin")).c_str(), 1);
  }
  ~FakeNmcli() { setenv("PATH", saved_path_.c_str(), 1); }
  FakeNmcli(const FakeNmcli&) = delete;
  FakeNmcli& operator=(const FakeNmcli&) = delete;

  std::filesystem::path bin() const { return folder_.path() / "bin"; }

  // Writes the script: listing answers "connection show --active", secrets any question with
  // --show-secrets, details the others.
  void Answer(const FakeAnswer& listing, const FakeAnswer& details = {},
              const FakeAnswer& secrets = {}) {
    std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + log().string() +
                         "'\necho '--' >> '" + log().string() + "'\n";
    const auto branch = [&](const char* pattern, const char* name, const FakeAnswer& answer) {
      const std::filesystem::path out = folder_.path() / (std::string(name) + ".out");
      const std::filesystem::path error = folder_.path() / (std::string(name) + ".err");
      WriteFile(out, answer.output);
      WriteFile(error, answer.error);
      script += std::string("  ") + pattern + ")\n";
      if (answer.hang) script += "    exec sleep 30\n";
      script += "    cat '" + out.string() + "'; cat '" + error.string() + "' >&2; exit " +
                std::to_string(answer.status) + ";;\n";
    };
    script += "case \" $* \" in\n";
    branch("*\" --active \"*", "listing", listing);
    branch("*\" --show-secrets \"*", "secrets", secrets);
    branch("*", "details", details);
    script += "esac\n";
    WriteFile(bin() / "nmcli", script);
    std::filesystem::permissions(bin() / "nmcli", std::filesystem::perms::owner_all);
  }

  // The argument vectors nmcli was started with, each argument on a line, "--" after each run.
  std::string Log() const { return ReadFile(log()); }

 private:
  std::filesystem::path log() const { return folder_.path() / "arguments.log"; }

  ScratchFolder folder_{"pelorim-nmcli"};
  std::string saved_path_;
};

}  // namespace pelorim::test_support
