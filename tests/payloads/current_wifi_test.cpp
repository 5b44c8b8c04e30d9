// SPDX-License-Identifier: MIT
// The current Wi-Fi network, asked of a fake nmcli put on PATH (support/fake_nmcli.h).
#include "payloads/current_wifi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/fake_nmcli.h"

namespace pelorim {
namespace {

using test_support::Exits;
using test_support::FakeAnswer;
using test_support::FakeNmcli;
using test_support::Hangs;
using test_support::WriteFile;

using test_support::Details;
using test_support::kUuid;
using test_support::kWiredUuid;
using test_support::WifiListing;

// Runs QueryCurrentWifi and QueryWifiPassword against a fake nmcli whose replies each test sets
// first. Finding the network takes two questions in order, the active connections and then the
// details of the Wi-Fi one; the password is a third, separate question, and Answer takes the
// replies in that order. Three tables cover networks, failures and passwords, and single tests
// cover the arguments passed, time limits, start failures, signals and leftover processes. Tables
// with replies that hang use this short limit to keep the run quick.
constexpr std::chrono::milliseconds kShortLimit{400};

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// The details are the reply to the second question.
struct NetworkCase {
  const char* name;
  std::string details;
  std::string ssid;
  CurrentWifiSecurity security;
  bool hidden;
};

class CurrentNetworkTest : public ::testing::TestWithParam<NetworkCase> {};

// The listing is the same for each row, so only the details decide name, security and hidden flag.
// The UUID comes from the listing and must be kept, because the password question is asked by it.
TEST_P(CurrentNetworkTest, NameSecurityAndHiddenFlagComeFromTheActiveConnection) {
  FakeNmcli nmcli;
  nmcli.Answer({WifiListing()}, {GetParam().details});
  const CurrentWifiAnswer answer = QueryCurrentWifi();
  // Stops before the empty optional is read, and prints the reason the query gave.
  ASSERT_TRUE(answer.network) << answer.failure;
  EXPECT_EQ(answer.network->ssid, GetParam().ssid);
  EXPECT_EQ(answer.network->security, GetParam().security);
  EXPECT_EQ(answer.network->hidden, GetParam().hidden);
  EXPECT_EQ(answer.network->uuid, kUuid);
  EXPECT_EQ(answer.failure, "");
}

// The key management value picks the security: wpa-psk gives kWpa and sae gives kSae, while "none"
// means WEP, not an open network. An open network has an empty value, and owe counts as open too
// because it has no password. CAFE1234 must come back as plain text although it could be read as
// hex.
INSTANTIATE_TEST_SUITE_P(
    Networks, CurrentNetworkTest,
    ::testing::Values(NetworkCase{"Wpa", Details("家里的网络", "no", "wpa-psk"), "家里的网络",
                                  CurrentWifiSecurity::kWpa, false},
                      // Printed without escapes: the value is everything after the first colon.
                      NetworkCase{"ReservedCharacters", Details(R"(a:b\c;d,"e" f)", "no", "sae"),
                                  R"(a:b\c;d,"e" f)", CurrentWifiSecurity::kSae, false},
                      NetworkCase{"HiddenSae", Details("Office", "yes", "sae"), "Office",
                                  CurrentWifiSecurity::kSae, true},
                      NetworkCase{"Wep", Details("Old", "no", "none"), "Old",
                                  CurrentWifiSecurity::kWep, false},
                      NetworkCase{"OpenHasNoSecuritySetting", Details("Café", "no", ""), "Café",
                                  CurrentWifiSecurity::kNone, false},
                      NetworkCase{"EnhancedOpen", Details("Airport", "no", "owe"), "Airport",
                                  CurrentWifiSecurity::kNone, false},
                      NetworkCase{"HexLookingName", Details("CAFE1234", "no", "wpa-psk"),
                                  "CAFE1234", CurrentWifiSecurity::kWpa, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The log holds one argument per line and a "--" after each run, so this pins the number of runs,
// their order and each argument. The second run asks by the UUID found in the first, and neither
// has --show-secrets.
TEST(CurrentWifiTest, AsksWithArgumentVectorsAndNoSecrets) {
  FakeNmcli nmcli;
  nmcli.Answer({WifiListing()}, {Details("Home", "no", "wpa-psk")});
  ASSERT_TRUE(QueryCurrentWifi().network);
  EXPECT_EQ(nmcli.Log(),
            "--terse\n--fields\nUUID,TYPE\nconnection\nshow\n--active\n--\n"
            "--terse\n--escape\nno\n--fields\n"
            "802-11-wireless.ssid,802-11-wireless.hidden,802-11-wireless-security.key-mgmt\n"
            "connection\nshow\nuuid\n" +
                std::string(kUuid) + "\n--\n");
}

// The details stay empty in rows where the listing already ends the query.
struct FailureCase {
  const char* name;
  FakeAnswer listing;
  FakeAnswer details;
  std::string failure;
};

class CurrentWifiFailureTest : public ::testing::TestWithParam<FailureCase> {};

// A failure leaves the network empty and gives one exact text, even when nmcli printed several
// lines.
TEST_P(CurrentWifiFailureTest, SaysWhyInOneLine) {
  FakeNmcli nmcli;
  nmcli.Answer(GetParam().listing, GetParam().details);
  // Rows that hang wait for this whole limit, and its 400 milliseconds appear in their expected
  // text.
  const CurrentWifiAnswer answer = QueryCurrentWifi(kShortLimit);
  EXPECT_FALSE(answer.network);
  EXPECT_EQ(answer.failure, GetParam().failure);
}

// The first text covers replies that break the expected form; the second is for a listing that is
// empty or has no Wi-Fi entry.
const std::string kUnreadable = "nmcli 的回答无法识别";
const std::string kNoWifi = "当前没有已连接的无线网络";

// Status 8 has its own text; other refusals quote the status and the first line of standard error,
// or leave out the colon when there is none. A UUID that looks like an option is rejected, since
// it would go onto the next command line. Unknown, repeated or missing keys, an empty name, a
// control character or invalid UTF-8 make the reply unreadable, as does 100 KiB without a line
// end. Enterprise and wpa-none networks are read correctly but named as unfit for a code.
INSTANTIATE_TEST_SUITE_P(
    Failures, CurrentWifiFailureTest,
    ::testing::Values(
        FailureCase{"OnlyWired", {std::string(kWiredUuid) + ":802-3-ethernet\n"}, {}, kNoWifi},
        FailureCase{"NothingActive", {""}, {}, kNoWifi},
        FailureCase{"NotRunning",
                    Exits(8, "Error: NetworkManager is not running.\n"),
                    {},
                    "NetworkManager 没有运行"},
        FailureCase{"Refused",
                    Exits(1, "Error: insufficient privileges.\nsecond line\n"),
                    {},
                    "NetworkManager 拒绝了请求（nmcli 状态 1）：Error: insufficient privileges."},
        FailureCase{
            "RefusedSilently", Exits(2, ""), {}, "NetworkManager 拒绝了请求（nmcli 状态 2）"},
        FailureCase{
            "DetailsRefused",
            {WifiListing()},
            Exits(10, "Error: no such connection profile."),
            "NetworkManager 拒绝了请求（nmcli 状态 10）：Error: no such connection profile."},
        FailureCase{"GarbageListing", {std::string("\x01\x02\xff garbage\n", 12)}, {}, kUnreadable},
        FailureCase{"OptionForUuid", {"--show-secrets:802-11-wireless\n"}, {}, kUnreadable},
        FailureCase{"GarbageDetails", {WifiListing()}, {"nonsense\n"}, kUnreadable},
        FailureCase{"UnknownKey", {WifiListing()}, {"802-11-wireless.psk:x\n"}, kUnreadable},
        FailureCase{"RepeatedKey",
                    {WifiListing()},
                    {Details("A", "no", "") + "802-11-wireless.ssid:B\n"},
                    kUnreadable},
        FailureCase{"NoName", {WifiListing()}, {"802-11-wireless.hidden:no\n"}, kUnreadable},
        FailureCase{"EmptyName", {WifiListing()}, {Details("", "no", "wpa-psk")}, kUnreadable},
        FailureCase{
            "NameNotUtf8", {WifiListing()}, {Details("caf\xe9", "no", "wpa-psk")}, kUnreadable},
        FailureCase{"NameWithControlCharacter",
                    {WifiListing()},
                    {Details("a\tb", "no", "wpa-psk")},
                    kUnreadable},
        FailureCase{"HiddenNeitherYesNorNo",
                    {WifiListing()},
                    {Details("A", "maybe", "wpa-psk")},
                    kUnreadable},
        FailureCase{"Endless", {std::string(100 * 1024, 'x')}, {}, kUnreadable},
        FailureCase{"Enterprise",
                    {WifiListing()},
                    {Details("Corp", "no", "wpa-eap")},
                    "当前网络使用企业认证（802.1X），无法写进二维码"},
        FailureCase{"OtherKeyManagement",
                    {WifiListing()},
                    {Details("Lab", "no", "wpa-none")},
                    "当前网络的安全方式 wpa-none 无法写进二维码"},
        FailureCase{"ListingTooSlow", Hangs(), {}, "nmcli 在 400 毫秒内没有回答，已放弃"},
        FailureCase{
            "DetailsTooSlow", {WifiListing()}, Hangs(), "nmcli 在 400 毫秒内没有回答，已放弃"}),
    [](const auto& info) { return std::string(info.param.name); });

// Passes no limit, so this test takes about two seconds. The text counts in seconds here, but in
// milliseconds for the 400 ms limit.
TEST(CurrentWifiTest, GivesUpAfterTwoSecondsByDefault) {
  FakeNmcli nmcli;
  nmcli.Answer(Hangs());
  const CurrentWifiAnswer answer = QueryCurrentWifi();
  EXPECT_FALSE(answer.network);
  EXPECT_EQ(answer.failure, "nmcli 在 2 秒内没有回答，已放弃");
}

// A program that is not found has its own text, distinct from one that is found but cannot be
// started.
TEST(CurrentWifiTest, MissingNmcliIsNamed) {
  FakeNmcli nmcli(true);  // its folder holds no nmcli
  const CurrentWifiAnswer answer = QueryCurrentWifi();
  EXPECT_FALSE(answer.network);
  EXPECT_EQ(answer.failure, "找不到 nmcli：本机没有安装 NetworkManager 的命令行工具");
}

TEST(CurrentWifiTest, NmcliThatCannotRunIsNamed) {
  FakeNmcli nmcli;
  nmcli.Answer({WifiListing()});
  // Replaces all permissions, so the file is still there but nothing may execute it.
  std::filesystem::permissions(nmcli.bin() / "nmcli", std::filesystem::perms::owner_read);
  const CurrentWifiAnswer answer = QueryCurrentWifi();
  EXPECT_FALSE(answer.network);
  // Only the beginning is fixed; the reason after the colon is left open.
  EXPECT_TRUE(answer.failure.starts_with("无法启动 nmcli：")) << answer.failure;
}

// A death by signal is reported with the signal's number, 11 for SIGSEGV on Linux, and not as an
// exit status.
TEST(CurrentWifiTest, EndedBySignal) {
  FakeNmcli nmcli;
  nmcli.Answer({WifiListing()});
  // A script that kills itself before it answers.
  WriteFile(nmcli.bin() / "nmcli", "#!/bin/sh\nkill -SEGV $$\n");
  const CurrentWifiAnswer answer = QueryCurrentWifi();
  EXPECT_FALSE(answer.network);
  EXPECT_EQ(answer.failure, "nmcli 异常结束（信号 11）");
}

// Whether process pid has ended (gone, or a zombie waiting for its new parent to reap it).
bool Ended(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string line;
  // No readable stat entry means the process is gone.
  if (!std::getline(stat, line)) return true;
  // The process name stands in parentheses and may itself contain blanks or a closing one, so the
  // state is looked for after the last. In "123 (sleep) Z 1" the text from there starts with ")
  // Z".
  const std::size_t after_name = line.rfind(')');
  return after_name != std::string::npos && line.compare(after_name, 3, ") Z") == 0;
}

// The script exits at once, but its background sleep inherits standard output, so the pipe never
// reaches its end. The query therefore fails at its limit although the listing was printed, and
// must end the sleeping process as well.
TEST(CurrentWifiTest, WhatNmcliLeavesRunningEndsWithIt) {
  FakeNmcli nmcli;
  // Answers, but leaves a process behind that holds its standard output open.
  const std::filesystem::path pid_file = nmcli.bin().parent_path() / "left.pid";
  // In the shell, $! is the process number of the sleep just started; the test reads it back from
  // the file.
  WriteFile(nmcli.bin() / "nmcli", "#!/bin/sh\necho \"" + WifiListing() +
                                       "\"\nsleep 30 &\necho $! > '" + pid_file.string() + "'\n");
  std::filesystem::permissions(nmcli.bin() / "nmcli", std::filesystem::perms::owner_all);
  const CurrentWifiAnswer answer = QueryCurrentWifi(kShortLimit);
  EXPECT_FALSE(answer.network);
  EXPECT_EQ(answer.failure, "nmcli 在 400 毫秒内没有回答，已放弃");
  const std::string left = test_support::ReadFile(pid_file);
  ASSERT_FALSE(left.empty());
  // Cuts off the line end that echo adds.
  const std::string pid = left.substr(0, left.find('\n'));
  // Waits up to about a second, as a killed process may take a moment to disappear. That is far
  // below the 30 seconds of the sleep, so one that merely ran out cannot pass.
  for (int i = 0; i < 100 && !Ended(pid); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(Ended(pid)) << pid;
}

// Captures across both queries, because the password reply also repeats the password on standard
// error, where it must not reach this program's own output.
TEST(CurrentWifiTest, WhatNmcliSaysOnStandardErrorStaysOffOurs) {
  FakeNmcli nmcli;
  nmcli.Answer({WifiListing(), "a warning of nmcli\n"}, {Details("Home", "no", "wpa-psk")},
               {"802-11-wireless-security.psk:s3cret-pass\n", "s3cret-pass\n"});
  ::testing::internal::CaptureStderr();
  const CurrentWifiAnswer answer = QueryCurrentWifi();
  ASSERT_TRUE(answer.network);
  const WifiPasswordAnswer password = QueryWifiPassword(*answer.network);
  // Ends the capture, so failures reported below are printed as usual.
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(password.password, "s3cret-pass");
  EXPECT_EQ(said, "");
}

// Makes a network directly, so the password tests need not ask for the listing and details first.
CurrentWifi NetworkOf(CurrentWifiSecurity security) {
  return CurrentWifi{"Home", security, false, kUuid};
}

// An empty optional means no password was obtained, and the failure then says why; on success the
// failure is empty.
struct PasswordCase {
  const char* name;
  CurrentWifiSecurity security;
  FakeAnswer secrets;
  std::optional<std::string> password;
  std::string failure;
};

class WifiPasswordTest : public ::testing::TestWithParam<PasswordCase> {};

// The prepared details say wpa-psk for each row, so the security given to NetworkOf is what
// selects the fields to read.
TEST_P(WifiPasswordTest, ComesOnlyFromTheSecretsQuestion) {
  FakeNmcli nmcli;
  nmcli.Answer({WifiListing()}, {Details("Home", "no", "wpa-psk")}, GetParam().secrets);
  const WifiPasswordAnswer answer = QueryWifiPassword(NetworkOf(GetParam().security), kShortLimit);
  EXPECT_EQ(answer.password, GetParam().password);
  EXPECT_EQ(answer.failure, GetParam().failure);
}

// Used alike for an empty value, the literal <hidden> and a reply without any line.
const std::string kNoPassword = "NetworkManager 没有给出密码（可能没有保存，或没有获得授权）";

// Passwords are taken as printed after the first colon, so p;a,s:s"w\d keeps its own colon and
// backslash. For WEP the index counts from zero: 2 selects wep-key2, "abcde", and without an index
// wep-key0 is used. Index 7 lies beyond the four keys and makes the reply unreadable, which is
// kept apart from a password that was not given.
INSTANTIATE_TEST_SUITE_P(
    Passwords, WifiPasswordTest,
    ::testing::Values(
        PasswordCase{"Wpa",
                     CurrentWifiSecurity::kWpa,
                     {"802-11-wireless-security.psk:correct horse\n"},
                     "correct horse",
                     ""},
        PasswordCase{"ReservedCharacters",
                     CurrentWifiSecurity::kSae,
                     {R"(802-11-wireless-security.psk:p;a,s:s"w\d)"
                      "\n"},
                     R"(p;a,s:s"w\d)",
                     ""},
        PasswordCase{"WepKeyInUse",
                     CurrentWifiSecurity::kWep,
                     {"802-11-wireless-security.wep-tx-keyidx:2\n"
                      "802-11-wireless-security.wep-key0:\n"
                      "802-11-wireless-security.wep-key1:\n"
                      "802-11-wireless-security.wep-key2:abcde\n"
                      "802-11-wireless-security.wep-key3:\n"},
                     "abcde",
                     ""},
        PasswordCase{"WepFirstKeyByDefault",
                     CurrentWifiSecurity::kWep,
                     {"802-11-wireless-security.wep-key0:0123456789\n"},
                     "0123456789",
                     ""},
        PasswordCase{"WepIndexOutOfRange",
                     CurrentWifiSecurity::kWep,
                     {"802-11-wireless-security.wep-tx-keyidx:7\n"},
                     std::nullopt,
                     kUnreadable},
        PasswordCase{"NotGiven",
                     CurrentWifiSecurity::kWpa,
                     {"802-11-wireless-security.psk:\n"},
                     std::nullopt,
                     kNoPassword},
        PasswordCase{"Hidden",
                     CurrentWifiSecurity::kWpa,
                     {"802-11-wireless-security.psk:<hidden>\n"},
                     std::nullopt,
                     kNoPassword},
        PasswordCase{"NoLine", CurrentWifiSecurity::kWpa, {""}, std::nullopt, kNoPassword},
        PasswordCase{"Refused", CurrentWifiSecurity::kWpa,
                     Exits(1, "Error: Not authorized to access secrets.\n"), std::nullopt,
                     "NetworkManager 拒绝了请求（nmcli 状态 1）：Error: Not authorized to access "
                     "secrets."},
        PasswordCase{
            "Garbage", CurrentWifiSecurity::kWpa, {"psk=abc\n"}, std::nullopt, kUnreadable},
        PasswordCase{"TooSlow", CurrentWifiSecurity::kWpa, Hangs(), std::nullopt,
                     "nmcli 在 400 毫秒内没有回答，已放弃"}),
    [](const auto& info) { return std::string(info.param.name); });

// The log shows a single run, with --show-secrets and only the psk field, asked by the UUID of the
// network passed in.
TEST(WifiPasswordTest, AsksForTheSecretsOfThatConnection) {
  FakeNmcli nmcli;
  nmcli.Answer({WifiListing()}, {}, {"802-11-wireless-security.psk:pw123456\n"});
  ASSERT_EQ(QueryWifiPassword(NetworkOf(CurrentWifiSecurity::kWpa)).password, "pw123456");
  EXPECT_EQ(nmcli.Log(),
            "--show-secrets\n--terse\n--escape\nno\n--fields\n802-11-wireless-security.psk\n"
            "connection\nshow\nuuid\n" +
                std::string(kUuid) + "\n--\n");
}

// The empty log proves that the answer is given without starting nmcli at all.
TEST(WifiPasswordTest, OpenNetworkAsksNothing) {
  FakeNmcli nmcli;
  nmcli.Answer({WifiListing()});
  const WifiPasswordAnswer answer = QueryWifiPassword(NetworkOf(CurrentWifiSecurity::kNone));
  EXPECT_FALSE(answer.password);
  EXPECT_EQ(answer.failure, "当前网络没有密码");
  EXPECT_EQ(nmcli.Log(), "");
}

// nmcli could take "--help" for an option, so the UUID's form is checked before anything is
// started; the empty log shows that no run took place.
TEST(WifiPasswordTest, ConnectionThatIsNoUuidIsNotPassedOn) {
  FakeNmcli nmcli;
  nmcli.Answer({WifiListing()});
  CurrentWifi network = NetworkOf(CurrentWifiSecurity::kWpa);
  network.uuid = "--help";
  EXPECT_FALSE(QueryWifiPassword(network).password);
  EXPECT_EQ(nmcli.Log(), "");
}

}  // namespace
}  // namespace pelorim
