// SPDX-License-Identifier: MIT
#include "payloads/current_wifi.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "payloads/text_checks.h"

extern char** environ;

namespace pelorim {

namespace {

using Clock = std::chrono::steady_clock;

// More than any answer to these questions holds: a longer one is not nmcli's.
constexpr std::size_t kMostAnswerBytes = 64 * 1024;
constexpr std::size_t kMostErrorBytes = 4 * 1024;
// nmcli's exit status when NetworkManager is not running.
constexpr int kNotRunningStatus = 8;

constexpr std::string_view kSsidKey = "802-11-wireless.ssid";
constexpr std::string_view kHiddenKey = "802-11-wireless.hidden";
constexpr std::string_view kKeyManagementKey = "802-11-wireless-security.key-mgmt";
constexpr std::string_view kPskKey = "802-11-wireless-security.psk";
constexpr std::string_view kWepIndexKey = "802-11-wireless-security.wep-tx-keyidx";
constexpr std::array<std::string_view, 4> kWepKeyKeys{
    "802-11-wireless-security.wep-key0", "802-11-wireless-security.wep-key1",
    "802-11-wireless-security.wep-key2", "802-11-wireless-security.wep-key3"};

constexpr const char* kUnreadable = "nmcli 的回答无法识别";

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Close(); }
  int get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// What became of one nmcli run.
struct NmcliRun {
  enum class Outcome : std::uint8_t {
    kAnswered,
    kMissing,
    kNotStarted,
    kTooSlow,
    kTooLong,
    kExited,
    kSignalled
  };
  Outcome outcome = Outcome::kNotStarted;
  int code = 0;        // kExited: the exit status; kSignalled: the signal; kNotStarted: errno
  std::string output;  // kAnswered
  std::string error;   // what nmcli wrote on its standard error, at most kMostErrorBytes
};

// The environment of the parent with the locale set to C.UTF-8, so that nmcli's words ("yes",
// "wpa-psk") are not translated while names keep their UTF-8.
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> variables;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    if (variable.starts_with("LC_") || variable.starts_with("LANG=") ||
        variable.starts_with("LANGUAGE=")) {
      continue;
    }
    variables.emplace_back(variable);
  }
  variables.emplace_back("LC_ALL=C.UTF-8");
  return variables;
}

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

// Ends nmcli and whatever it started (they share its process group), and reaps it.
void KillAndReap(pid_t child) {
  ::kill(-child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

// Starts nmcli, found on PATH, with arguments: standard input /dev/null, standard output and
// error the write ends given, nothing else of ours passed on, in a process group of its own (so
// that a time-out ends its children too), every signal at its default action and none blocked
// whatever the calling thread has set. 0 and *child, or the error number of posix_spawnp.
int SpawnNmcli(const std::vector<std::string>& arguments, int out, int error, pid_t* child) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawnattr_init(&attributes);
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, error, STDERR_FILENO);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
  ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  ::posix_spawnattr_setpgroup(&attributes, 0);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setsigdefault(&attributes, &all);
  ::posix_spawnattr_setflags(
      &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> words{"nmcli"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = ChildEnvironment();
  std::vector<char*> envp;
  for (std::string& variable : variables)
    envp.push_back(variable.data());
  envp.push_back(nullptr);

  const int spawned =
      ::posix_spawnp(child, "nmcli", &actions, &attributes, argv.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attributes);
  return spawned;
}

// Reads both pipes until nmcli closes them, until deadline or until its answer is longer than
// any answer: whether both were closed. At most kMostErrorBytes of standard error are kept.
bool ReadUntilClosed(int out, int error, Clock::time_point deadline, std::string* output,
                     std::string* complaint) {
  bool out_open = true;
  bool error_open = true;
  while (out_open || error_open) {
    const int wait = MillisecondsLeft(deadline);
    if (wait == 0) return false;
    std::array<pollfd, 2> watched{pollfd{out_open ? out : -1, POLLIN, 0},
                                  pollfd{error_open ? error : -1, POLLIN, 0}};
    const int ready = ::poll(watched.data(), watched.size(), wait);
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    char buffer[4096];
    if (out_open && (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t got = ::read(out, buffer, sizeof buffer);
      if (got > 0) {
        output->append(buffer, static_cast<std::size_t>(got));
        if (output->size() > kMostAnswerBytes) return false;
      } else if (got == 0 || errno != EINTR) {
        out_open = false;
      }
    }
    if (error_open && (watched[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t got = ::read(error, buffer, sizeof buffer);
      if (got > 0) {
        const std::size_t room = kMostErrorBytes - std::min(kMostErrorBytes, complaint->size());
        complaint->append(buffer, std::min(room, static_cast<std::size_t>(got)));
      } else if (got == 0 || errno != EINTR) {
        error_open = false;
      }
    }
  }
  return true;
}

// Waits until deadline for child, which has closed its pipes, to end, and reaps it: its wait
// status, or 0 when someone else reaped it (SIGCHLD ignored); std::nullopt when it was still
// running at the deadline and was killed. Before reaping it, whatever it left running in its
// process group is ended: the group cannot have gone to another program while it is unreaped.
std::optional<int> WaitForExit(pid_t child, Clock::time_point deadline) {
  for (;;) {
    siginfo_t info{};
    const int waited =
        ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT);
    if (waited == 0 && info.si_pid == child) break;
    if (waited < 0 && errno == EINTR) continue;
    if (waited < 0) return 0;
    if (MillisecondsLeft(deadline) == 0) {
      KillAndReap(child);
      return std::nullopt;
    }
    const timespec pause{0, 1'000'000};
    ::nanosleep(&pause, nullptr);
  }
  ::kill(-child, SIGKILL);
  int status = 0;
  pid_t reaped = -1;
  while ((reaped = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
  }
  return reaped == child ? status : 0;
}

// Runs nmcli with arguments until deadline.
NmcliRun RunNmcli(const std::vector<std::string>& arguments, Clock::time_point deadline) {
  NmcliRun run;
  int out_ends[2];
  int error_ends[2];
  if (::pipe2(out_ends, O_CLOEXEC) != 0) {
    run.code = errno;
    return run;
  }
  Descriptor out_read(out_ends[0]);
  Descriptor out_write(out_ends[1]);
  if (::pipe2(error_ends, O_CLOEXEC) != 0) {
    run.code = errno;
    return run;
  }
  Descriptor error_read(error_ends[0]);
  Descriptor error_write(error_ends[1]);

  pid_t child = -1;
  const int spawned = SpawnNmcli(arguments, out_write.get(), error_write.get(), &child);
  out_write.Close();
  error_write.Close();
  if (spawned != 0) {
    run.outcome = spawned == ENOENT ? NmcliRun::Outcome::kMissing : NmcliRun::Outcome::kNotStarted;
    run.code = spawned;
    return run;
  }

  std::string output;
  const bool closed =
      ReadUntilClosed(out_read.get(), error_read.get(), deadline, &output, &run.error);
  if (!closed) {
    KillAndReap(child);
    run.outcome = output.size() > kMostAnswerBytes ? NmcliRun::Outcome::kTooLong
                                                   : NmcliRun::Outcome::kTooSlow;
    return run;
  }
  const std::optional<int> status = WaitForExit(child, deadline);
  if (!status) {
    run.outcome = NmcliRun::Outcome::kTooSlow;
  } else if (WIFSIGNALED(*status)) {
    run.outcome = NmcliRun::Outcome::kSignalled;
    run.code = WTERMSIG(*status);
  } else if (WIFEXITED(*status) && WEXITSTATUS(*status) != 0) {
    run.outcome = NmcliRun::Outcome::kExited;
    run.code = WEXITSTATUS(*status);
  } else {
    run.outcome = NmcliRun::Outcome::kAnswered;
    run.output = std::move(output);
  }
  return run;
}

// The first line of what nmcli said on its standard error, without control characters and cut
// at 200 bytes (on a UTF-8 character boundary).
std::string FirstErrorLine(std::string_view error) {
  std::string line;
  for (const char c : error.substr(0, error.find('\n'))) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) line += c;
  }
  while (!line.empty() && line.back() == ' ')
    line.pop_back();
  if (line.size() > 200) {
    std::size_t end = 200;
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
      --end;
    line.resize(end);
    line += "…";
  }
  return line;
}

// The line that says why a run gave no answer.
std::string FailureOf(const NmcliRun& run, std::chrono::milliseconds limit) {
  switch (run.outcome) {
    case NmcliRun::Outcome::kAnswered:
      return {};
    case NmcliRun::Outcome::kMissing:
      return "找不到 nmcli：本机没有安装 NetworkManager 的命令行工具";
    case NmcliRun::Outcome::kNotStarted:
      return std::string("无法启动 nmcli：") + std::strerror(run.code);
    case NmcliRun::Outcome::kTooSlow: {
      const long long milliseconds = limit.count();
      const std::string amount = milliseconds % 1000 == 0
                                     ? std::to_string(milliseconds / 1000) + " 秒"
                                     : std::to_string(milliseconds) + " 毫秒";
      return "nmcli 在 " + amount + "内没有回答，已放弃";
    }
    case NmcliRun::Outcome::kTooLong:
      return kUnreadable;
    case NmcliRun::Outcome::kSignalled:
      return "nmcli 异常结束（信号 " + std::to_string(run.code) + "）";
    case NmcliRun::Outcome::kExited: {
      if (run.code == kNotRunningStatus) return "NetworkManager 没有运行";
      const std::string said = FirstErrorLine(run.error);
      return "NetworkManager 拒绝了请求（nmcli 状态 " + std::to_string(run.code) + "）" +
             (said.empty() ? std::string() : "：" + said);
    }
  }
  return kUnreadable;
}

// Whether text is valid UTF-8 without control characters: what a name or password line holds.
bool IsPlainText(std::string_view text) {
  return payloads::detail::IsUtf8(text) && !payloads::detail::HasControl(text, false);
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

// "key:value" lines of nmcli --terse --escape no, each key one of keys; std::nullopt when a line
// has another form or key, or repeats one.
std::optional<std::vector<std::pair<std::string_view, std::string_view>>> KeyedLines(
    std::string_view text, std::span<const std::string_view> keys) {
  std::vector<std::pair<std::string_view, std::string_view>> pairs;
  for (const std::string_view line : Lines(text)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view key = line.substr(0, colon);
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) return std::nullopt;
    for (const auto& [seen, value] : pairs) {
      if (seen == key) return std::nullopt;
    }
    pairs.emplace_back(key, line.substr(colon + 1));
  }
  return pairs;
}

std::optional<std::string_view> ValueOf(
    const std::vector<std::pair<std::string_view, std::string_view>>& pairs, std::string_view key) {
  for (const auto& [seen, value] : pairs) {
    if (seen == key) return value;
  }
  return std::nullopt;
}

// A connection's UUID as NetworkManager writes it: 8-4-4-4-12 lower- or upper-case hex digits.
bool IsUuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The UUID of the first active Wi-Fi connection among "UUID:TYPE" lines; an empty string when
// there is none, std::nullopt when a line is not of that form.
std::optional<std::string> FirstWifiConnection(std::string_view listing) {
  std::string found;
  for (const std::string_view line : Lines(listing)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !IsUuid(line.substr(0, colon))) return std::nullopt;
    const std::string_view type = line.substr(colon + 1);
    if (!IsPlainText(type)) return std::nullopt;
    if (found.empty() && (type == "802-11-wireless" || type == "wifi")) {
      found = std::string(line.substr(0, colon));
    }
  }
  return found;
}

}  // namespace

CurrentWifiAnswer QueryCurrentWifi(std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  const NmcliRun listing =
      RunNmcli({"--terse", "--fields", "UUID,TYPE", "connection", "show", "--active"}, deadline);
  if (listing.outcome != NmcliRun::Outcome::kAnswered)
    return {std::nullopt, FailureOf(listing, limit)};
  const std::optional<std::string> uuid = FirstWifiConnection(listing.output);
  if (!uuid) return {std::nullopt, kUnreadable};
  if (uuid->empty()) return {std::nullopt, "当前没有已连接的无线网络"};

  const std::string fields =
      std::string(kSsidKey) + "," + std::string(kHiddenKey) + "," + std::string(kKeyManagementKey);
  const NmcliRun details = RunNmcli(
      {"--terse", "--escape", "no", "--fields", fields, "connection", "show", "uuid", *uuid},
      deadline);
  if (details.outcome != NmcliRun::Outcome::kAnswered)
    return {std::nullopt, FailureOf(details, limit)};
  constexpr std::array<std::string_view, 3> kKeys{kSsidKey, kHiddenKey, kKeyManagementKey};
  const auto pairs = KeyedLines(details.output, kKeys);
  if (!pairs) return {std::nullopt, kUnreadable};

  CurrentWifi network;
  network.uuid = *uuid;
  const std::optional<std::string_view> ssid = ValueOf(*pairs, kSsidKey);
  if (!ssid || ssid->empty() || !IsPlainText(*ssid)) return {std::nullopt, kUnreadable};
  network.ssid = std::string(*ssid);
  const std::string_view hidden = ValueOf(*pairs, kHiddenKey).value_or("no");
  if (hidden != "yes" && hidden != "no") return {std::nullopt, kUnreadable};
  network.hidden = hidden == "yes";

  const std::string_view management = ValueOf(*pairs, kKeyManagementKey).value_or("");
  if (management.empty() || management == "owe") {
    network.security = CurrentWifiSecurity::kNone;
  } else if (management == "none") {
    network.security = CurrentWifiSecurity::kWep;
  } else if (management == "wpa-psk") {
    network.security = CurrentWifiSecurity::kWpa;
  } else if (management == "sae") {
    network.security = CurrentWifiSecurity::kSae;
  } else if (management == "wpa-eap" || management == "wpa-eap-suite-b-192" ||
             management == "ieee8021x") {
    return {std::nullopt, "当前网络使用企业认证（802.1X），无法写进二维码"};
  } else if (IsPlainText(management) && management.size() <= 40) {
    return {std::nullopt, "当前网络的安全方式 " + std::string(management) + " 无法写进二维码"};
  } else {
    return {std::nullopt, kUnreadable};
  }
  return {std::move(network), {}};
}

WifiPasswordAnswer QueryWifiPassword(const CurrentWifi& network, std::chrono::milliseconds limit) {
  if (network.security == CurrentWifiSecurity::kNone) return {std::nullopt, "当前网络没有密码"};
  if (!IsUuid(network.uuid)) return {std::nullopt, "不知道当前网络是哪个连接"};
  const Clock::time_point deadline = Clock::now() + limit;
  std::string fields;
  std::vector<std::string_view> keys;
  if (network.security == CurrentWifiSecurity::kWep) {
    keys.push_back(kWepIndexKey);
    keys.insert(keys.end(), kWepKeyKeys.begin(), kWepKeyKeys.end());
  } else {
    keys.push_back(kPskKey);
  }
  for (const std::string_view key : keys)
    fields += (fields.empty() ? "" : ",") + std::string(key);
  const NmcliRun run = RunNmcli({"--show-secrets", "--terse", "--escape", "no", "--fields", fields,
                                 "connection", "show", "uuid", network.uuid},
                                deadline);
  if (run.outcome != NmcliRun::Outcome::kAnswered) return {std::nullopt, FailureOf(run, limit)};
  const auto pairs = KeyedLines(run.output, keys);
  if (!pairs) return {std::nullopt, kUnreadable};

  std::string_view key = kPskKey;
  if (network.security == CurrentWifiSecurity::kWep) {
    const std::string_view index = ValueOf(*pairs, kWepIndexKey).value_or("0");
    if (index.size() != 1 || index[0] < '0' || index[0] > '3') return {std::nullopt, kUnreadable};
    key = kWepKeyKeys[static_cast<std::size_t>(index[0] - '0')];
  }
  const std::string_view password = ValueOf(*pairs, key).value_or("");
  // Without the secret nmcli prints nothing or "<hidden>" in its place.
  if (password.empty() || password == "<hidden>") {
    return {std::nullopt, "NetworkManager 没有给出密码（可能没有保存，或没有获得授权）"};
  }
  if (!IsPlainText(password)) return {std::nullopt, kUnreadable};
  return {std::string(password), {}};
}

}  // namespace pelorim
