// SPDX-License-Identifier: MIT
// What the payload dialogs say about wrong fields, and what OK changes besides the text.
#include "windows/payload_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "payloads/contact.h"
#include "payloads/epc.h"
#include "payloads/event.h"
#include "payloads/short_payloads.h"
#include "payloads/wifi.h"

namespace pelorim {
namespace {

using payloads::FieldError;

// The first error the builders find in fields.
template <typename Fields>
FieldError FirstError(const Fields& fields) {
  // The table below compares only the front of this list, so a case with several wrong fields
  // depends on the order in which Check reports them.
  const std::vector<FieldError> errors = payloads::Check(fields);
  // front() on an empty vector is undefined behaviour. Fields that pass the check therefore yield
  // a stand-alone error named "(none)", and the table case fails on its text instead of crashing.
  if (errors.empty()) return FieldError{"(none)", payloads::Problem::kBadForm, 0, 0, ""};
  return errors.front();
}

// Sets the three fields the WiFi cases vary; the others keep the defaults of WifiFields.
payloads::WifiFields Wifi(std::string ssid, std::string password, payloads::WifiAuth auth) {
  payloads::WifiFields fields;
  fields.ssid = std::move(ssid);
  fields.password = std::move(password);
  fields.auth = auth;
  return fields;
}

// The amount may be left out and is then an empty string. Fields not set here keep the defaults of
// EpcFields.
payloads::EpcFields Transfer(std::string name, std::string iban, std::string amount = {}) {
  payloads::EpcFields fields;
  fields.name = std::move(name);
  fields.iban = std::move(iban);
  fields.amount = std::move(amount);
  return fields;
}

// The kind travels with the error because FieldErrorText needs both to choose its wording.
struct ErrorTextCase {
  const char* name;
  payloads::PayloadKind kind;
  FieldError error;
  std::string text;
};

// The plain TEST further down uses the same suite name. That does not clash, because the
// parameterised tests are registered with the prefix Errors/.
class FieldErrorTextTest : public ::testing::TestWithParam<ErrorTextCase> {};

TEST_P(FieldErrorTextTest, NamesTheFieldAndTheLimitInChinese) {
  EXPECT_EQ(FieldErrorText(GetParam().error, GetParam().kind), GetParam().text);
}

// Check digits 89 are right for this account. The IbanCheckDigits case changes them to 88 and
// nothing else, so only the mod 97 test can object.
const std::string kGoodIban = "DE89370400440532013000";

// The inputs sit just outside a limit. Eleven Chinese characters take 33 bytes against 32,
// "123456" has 6 characters where WEP wants 5 or 13, the longitude has 7 decimals against 6, and
// the name has 71 letters against 70. An amount of 0.001 is reported as too long, for its third
// decimal. The last case builds its error by hand, since it needs a field name without a label.
// The lambda supplies the test names, which must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Errors, FieldErrorTextTest,
    ::testing::Values(
        ErrorTextCase{"SsidMissing", payloads::PayloadKind::kWifi,
                      FirstError(Wifi("", "password1", payloads::WifiAuth::kWpa)),
                      "请填写网络名称（SSID）"},
        ErrorTextCase{
            "SsidTooLong", payloads::PayloadKind::kWifi,
            FirstError(Wifi("一二三四五六七八九十一", "password1", payloads::WifiAuth::kWpa)),
            "网络名称（SSID）太长：最多 32 字节（UTF-8，一个汉字占 3 字节）"},
        ErrorTextCase{"WpaPasswordShort", payloads::PayloadKind::kWifi,
                      FirstError(Wifi("Home", "short", payloads::WifiAuth::kWpa)),
                      "密码须为 8 到 63 个字符，或 64 位十六进制数字"},
        ErrorTextCase{"WepKey", payloads::PayloadKind::kWifi,
                      FirstError(Wifi("Home", "123456", payloads::WifiAuth::kWep)),
                      "WEP 密码须为 5 或 13 个字符，或 10 或 26 位十六进制数字"},
        ErrorTextCase{"OpenWithPassword", payloads::PayloadKind::kWifi,
                      FirstError(Wifi("Home", "password1", payloads::WifiAuth::kNone)),
                      "无密码的网络不能填密码"},
        ErrorTextCase{"PasswordMissing", payloads::PayloadKind::kWifi,
                      FirstError(Wifi("Home", "", payloads::WifiAuth::kSae)), "请填写密码"},
        ErrorTextCase{"LatitudeOutOfRange", payloads::PayloadKind::kGeo,
                      FirstError(payloads::GeoFields{"91", "0"}), "纬度须在 -90 到 90 度之间"},
        ErrorTextCase{"LongitudeDecimals", payloads::PayloadKind::kGeo,
                      FirstError(payloads::GeoFields{"0", "1.1234567"}), "经度太长：最多 6 位小数"},
        ErrorTextCase{"CallLetters", payloads::PayloadKind::kCall,
                      FirstError(payloads::CallFields{"12a"}),
                      "电话号码只能含数字、开头的“+”和分隔符（空格 - . ( )）"},
        ErrorTextCase{"MailAddress", payloads::PayloadKind::kMail,
                      FirstError(payloads::MailFields{"nobody", "", ""}),
                      "收件人须为 name@example.org 形式的邮件地址"},
        ErrorTextCase{"IbanCheckDigits", payloads::PayloadKind::kEpc,
                      FirstError(Transfer("A", "DE88370400440532013000")),
                      "IBAN 的校验数字不对（mod 97），请检查是否输错"},
        ErrorTextCase{"BeneficiaryTooLong", payloads::PayloadKind::kEpc,
                      FirstError(Transfer(std::string(71, 'a'), kGoodIban)),
                      "收款人太长：最多 70 个字符"},
        ErrorTextCase{"AmountOutOfRange", payloads::PayloadKind::kEpc,
                      FirstError(Transfer("A", kGoodIban, "0.001")), "金额太长：最多 2 位小数"},
        ErrorTextCase{"UnknownFieldKeepsItsName", payloads::PayloadKind::kWifi,
                      FieldError{"colour", payloads::Problem::kMissing, 0, 0, "colour: missing"},
                      "请填写colour"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every field a builder names has a label of its own: no message shows a field's internal name.
TEST(FieldErrorTextTest, EveryFieldTheBuildersNameHasALabel) {
  using payloads::PayloadKind;
  // Each error keeps the kind it was found under, because the loop at the end passes both to
  // FieldErrorText.
  std::vector<std::pair<PayloadKind, FieldError>> errors;
  // Appends to the list, so errors from several checks of the same form pile up and repeats do no
  // harm.
  const auto add = [&errors](PayloadKind kind, const std::vector<FieldError>& more) {
    for (const FieldError& error : more)
      errors.emplace_back(kind, error);
  };
  add(PayloadKind::kWifi, payloads::Check(Wifi("", "x", payloads::WifiAuth::kWpa)));
  // One contact with many bad fields lets a single Check report many errors. The free-text fields
  // get a control character, while the phone, email and birthday get a bare "x".
  payloads::ContactFields contact;
  contact.format = payloads::ContactFormat::kMeCard;
  contact.family_name = "\x01";
  contact.given_name = "\x01";
  contact.org = "\x01";
  contact.title = "x";
  contact.phones = {{payloads::PhoneType::kCell, "x"}};
  contact.email = "x";
  contact.url = "a b";
  contact.address = "\x01";
  contact.note = "a\nb";
  contact.birthday = "x";
  add(PayloadKind::kMeCard, payloads::Check(contact));
  // The check above ran with an empty name; this one has a control character in it. The errors of
  // both are kept.
  contact.name = "\x01";
  add(PayloadKind::kMeCard, payloads::Check(contact));
  // Start and end are still at their defaults for the first check. The second check gives them
  // times that parse but put the end an hour before the start, which reaches a different error.
  payloads::EventFields event;
  event.location = "\x01";
  event.description = "\x01";
  add(PayloadKind::kEvent, payloads::Check(event));
  event.start = payloads::ParseEventTime("2027-01-15T10:00");
  event.end = payloads::ParseEventTime("2027-01-15T09:00");
  add(PayloadKind::kEvent, payloads::Check(event));
  add(PayloadKind::kGeo, payloads::Check(payloads::GeoFields{"x", "x"}));
  add(PayloadKind::kCall, payloads::Check(payloads::CallFields{""}));
  add(PayloadKind::kSms, payloads::Check(payloads::SmsFields{"", "\x01"}));
  add(PayloadKind::kMail, payloads::Check(payloads::MailFields{"", "\x01", "\x01"}));
  // The values are positional, so they follow the member order of EpcFields. Reordering that
  // struct would change what is tested here.
  payloads::EpcFields transfer{"", "", "x", "x", "x", "x", "x", "\x01"};
  add(PayloadKind::kEpc, payloads::Check(transfer));
  // The name is exactly at its limit of 70 characters. Name, text and note together hold 280
  // letters, before the IBAN, amount, BIC and purpose are counted.
  transfer = Transfer(std::string(70, 'a'), kGoodIban, "999999999.99");
  transfer.text = std::string(140, 'a');
  transfer.note = std::string(70, 'a');
  transfer.bic = "DEUTDEFF500";
  transfer.purpose = "GDDS";
  add(PayloadKind::kEpc, payloads::Check(transfer));
  // Without this floor the loop below would pass on an empty list, and the test would prove
  // nothing.
  ASSERT_GE(errors.size(), 25u);
  for (const auto& [kind, error] : errors) {
    const std::string text = FieldErrorText(error, kind);
    // The search is case-sensitive and matches any part of the text. An empty field name would be
    // found at position 0 and fail as well.
    EXPECT_EQ(text.find(error.field), std::string::npos) << error.message << " -> " << text;
  }
}

// The three integers are list positions: encoding 0 is ANSI and 1 is UTF-8, level runs from 0 for
// L to 3 for H, and version 0 is automatic. The three flags and the notice are the expected plan.
struct PlanCase {
  const char* name;
  payloads::PayloadKind kind;
  std::string payload;
  int encoding;
  int level;
  int version;
  bool utf8;
  bool level_m;
  bool automatic_version;
  std::string notice;
};

class PlanPayloadInsertionTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanPayloadInsertionTest, SwitchesWhatThePayloadNeeds) {
  const PlanCase& c = GetParam();
  const PayloadInsertion plan =
      PlanPayloadInsertion(c.kind, c.payload, c.encoding, c.level, c.version);
  EXPECT_EQ(plan.switch_to_utf8, c.utf8);
  EXPECT_EQ(plan.switch_to_level_m, c.level_m);
  EXPECT_EQ(plan.switch_to_automatic_version, c.automatic_version);
  EXPECT_EQ(plan.notice, c.notice);
}

// The notices are assembled from parts. The rule begins with a colon because it follows the list
// of symbol changes, and a semicolon separates those from the encoding notice.
const std::string kUtf8Notice = "已改用 UTF-8 编码：内容含有非 ASCII 字符，手机按 UTF-8 读取";
const std::string kTransferRule = "：银行转账二维码须为容错 M、版本不超过 13";

// TransferEverything needs all three switches: "ü" is not ASCII under ANSI, level 0 is not M, and
// 40 is above 13. Version 13 itself is still allowed, and automatic version 0 is left alone.
// PlaceAtH keeps level H and version 40, since the symbol rule applies to transfers only.
INSTANTIATE_TEST_SUITE_P(
    Plans, PlanPayloadInsertionTest,
    ::testing::Values(
        PlanCase{"AsciiUnderAnsi", payloads::PayloadKind::kWifi, "WIFI:T:WPA;S:Home;P:12345678;;",
                 0, 3, 0, false, false, false, ""},
        PlanCase{"ChineseUnderAnsi", payloads::PayloadKind::kWifi, "WIFI:T:WPA;S:家;P:12345678;;",
                 0, 3, 0, true, false, false, kUtf8Notice},
        PlanCase{"ChineseUnderUtf8", payloads::PayloadKind::kVCard, "BEGIN:VCARD\r\nFN:张伟", 1, 3,
                 0, false, false, false, ""},
        PlanCase{"TransferAtH", payloads::PayloadKind::kEpc, "BCD\n002\n1\nSCT", 1, 3, 0, false,
                 true, false, "已改用容错 M" + kTransferRule},
        PlanCase{"TransferAtMVersion14", payloads::PayloadKind::kEpc, "BCD\n002\n1\nSCT", 1, 1, 14,
                 false, false, true, "已改用自动版本" + kTransferRule},
        PlanCase{"TransferAtMVersion13", payloads::PayloadKind::kEpc, "BCD\n002\n1\nSCT", 1, 1, 13,
                 false, false, false, ""},
        PlanCase{"TransferEverything", payloads::PayloadKind::kEpc, "BCD\n002\n1\nSCT\n\nMüller", 0,
                 0, 40, true, true, true, kUtf8Notice + "；已改用容错 M和自动版本" + kTransferRule},
        PlanCase{"PlaceAtH", payloads::PayloadKind::kGeo, "geo:1,2", 0, 3, 40, false, false, false,
                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The level argument here counts from 1 for L, so 2 is M and 4 is H. This differs from the
// zero-based list positions passed to PlanPayloadInsertion. The version comes last.
TEST(TransferSymbolWarningTest, OnlyForATransferOutsideLevelMAndVersion13) {
  const std::string transfer = "BCD\n002\n1\nSCT\n\nA\nDE89370400440532013000";
  EXPECT_EQ(TransferSymbolWarning(transfer, 2, 13), "");
  EXPECT_EQ(TransferSymbolWarning(transfer, 2, 1), "");
  EXPECT_EQ(TransferSymbolWarning(transfer, 4, 3),
            "⚠ 银行转账须用容错 M、版本不超过 13 的二维码（现为 3-H），银行应用可能不收");
  EXPECT_EQ(TransferSymbolWarning(transfer, 2, 14),
            "⚠ 银行转账须用容错 M、版本不超过 13 的二维码（现为 14-M），银行应用可能不收");
  // A transfer is recognised from the text itself, with CRLF line ends too. The first line must be
  // exactly BCD, so BCDE below gets no warning.
  EXPECT_EQ(TransferSymbolWarning("BCD\r\n002\r\n1", 1, 5),
            "⚠ 银行转账须用容错 M、版本不超过 13 的二维码（现为 5-L），银行应用可能不收");
  // Any other text, whatever its symbol.
  EXPECT_EQ(TransferSymbolWarning("BCDE\n002", 4, 3), "");
  EXPECT_EQ(TransferSymbolWarning("https://example.com/", 4, 3), "");
  EXPECT_EQ(TransferSymbolWarning("", 4, 3), "");
}

TEST(WifiFieldsOfTest, NetworkManagersSecurityBecomesTheAuth) {
  const struct {
    CurrentWifiSecurity security;
    payloads::WifiAuth auth;
  } kCases[] = {{CurrentWifiSecurity::kNone, payloads::WifiAuth::kNone},
                {CurrentWifiSecurity::kWep, payloads::WifiAuth::kWep},
                {CurrentWifiSecurity::kWpa, payloads::WifiAuth::kWpa},
                {CurrentWifiSecurity::kSae, payloads::WifiAuth::kSae}};
  for (const auto& c : kCases) {
    // The SSID, security and hidden flag are carried over, while the password is expected to stay
    // empty.
    const payloads::WifiFields fields = WifiFieldsOf(CurrentWifi{"Café", c.security, true, "u"});
    EXPECT_EQ(fields.ssid, "Café");
    EXPECT_EQ(fields.auth, c.auth);
    EXPECT_TRUE(fields.hidden);
    EXPECT_EQ(fields.password, "");
    // Checks that WifiAuthPosition and the kWifiAuthChoices table agree: the entry at the returned
    // position must hold the same auth. Reordering one without the other would preselect the wrong
    // security.
    EXPECT_EQ(kWifiAuthChoices[static_cast<std::size_t>(WifiAuthPosition(c.auth))].auth, c.auth);
  }
}

}  // namespace
}  // namespace pelorim
