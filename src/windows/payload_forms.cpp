// SPDX-License-Identifier: MIT
#include "windows/payload_forms.h"

#include <algorithm>

#include "payloads/epc.h"

namespace pelorim {

namespace {

using payloads::FieldError;
using payloads::Problem;

// The list positions the plan reads and sets (OptionItems' order).
constexpr int kUtf8Position = 1;
// Levels count from 1 (L) but list positions from 0, so M, level 2, sits at position 1. Reordering
// the level list breaks this without a compile error.
constexpr int kLevelMPosition = payloads::kEpcLevel - 1;

// A field by the name the builders give it: its label in the dialogs, and the unit its lengths
// are counted in.
struct FieldLabel {
  // Has to equal FieldError::field character for character; a mismatch shows the builder's raw
  // name instead of a label.
  std::string_view field;
  std::string_view label;
  // Printed right after the limit in the too-short and too-long sentences, so it carries its own
  // measure word. For latitude, longitude and amount it counts decimal places, not characters.
  std::string_view unit;
};
// The size is written out: a row added without raising it does not compile, and a row removed
// leaves an empty entry at the end.
constexpr std::array<FieldLabel, 33> kFieldLabels{{
    {"ssid", "网络名称（SSID）", "字节（UTF-8，一个汉字占 3 字节）"},
    {"password", "密码", "个字符"},
    {"name", "姓名", "个字符"},
    {"family-name", "姓", "个字符"},
    {"given-name", "名", "个字符"},
    {"org", "单位", "个字符"},
    {"title", "职位", "个字符"},
    {"tel", "电话", "位数字"},
    {"email", "电子邮箱", "个字符"},
    {"url", "网址", "个字符"},
    {"adr", "地址", "个字符"},
    {"note", "备注", "个字符"},
    {"birthday", "生日", ""},
    {"summary", "标题", "个字符"},
    {"start", "开始", ""},
    {"end", "结束", ""},
    {"location", "地点", "个字符"},
    {"description", "说明", "个字符"},
    {"latitude", "纬度", "位小数"},
    {"longitude", "经度", "位小数"},
    {"call", "电话号码", "位数字"},
    {"sms", "电话号码", "位数字"},
    {"body", "内容", "个字符"},
    {"mailto", "收件人", "个字符"},
    {"subject", "主题", "个字符"},
    {"iban", "IBAN", "个字母和数字"},
    {"bic", "BIC", "个字母和数字"},
    {"amount", "金额", "位小数"},
    {"purpose", "用途代码", "个字母"},
    {"reference", "RF 付款参考", "个字母和数字"},
    {"text", "附言", "个字符"},
    {"payload", "转账内容", "字节"},
    {"auth", "加密方式", ""},
}};

// The labels a kind's dialog gives a field the other kinds label otherwise.
struct KindLabel {
  payloads::PayloadKind kind;
  FieldLabel label;
};
// LabelOf searches these first, so a missing "name" reads 请填写收款人 for a transfer but 请填写姓名 for a
// contact.
constexpr std::array<KindLabel, 3> kKindLabels{{
    {payloads::PayloadKind::kEpc, {"name", "收款人", "个字符"}},
    {payloads::PayloadKind::kEpc, {"note", "给付款人的信息", "个字符"}},
    {payloads::PayloadKind::kMail, {"body", "正文", "个字符"}},
}};

// Looks through the kind's own labels, then the shared ones, and returns kUnknown when neither has
// the field. The reference stays valid after the call because all three live in static storage.
const FieldLabel& LabelOf(std::string_view field, payloads::PayloadKind kind) {
  // The empty label is the signal on which FieldErrorText falls back to the field's own name.
  static constexpr FieldLabel kUnknown{"", "", "个字符"};
  for (const KindLabel& special : kKindLabels) {
    if (special.kind == kind && special.label.field == field) return special.label;
  }
  for (const FieldLabel& label : kFieldLabels) {
    if (label.field == field) return label;
  }
  return kUnknown;
}

// A sentence of its own where the kind of problem alone does not say enough.
struct SpecialText {
  std::string_view field;
  Problem problem;
  std::string_view text;
};
// Matched by field and problem without the kind, so a sentence has to hold in every dialog that
// uses the field name. The limits in the sentences are plain text: error.low and error.high are
// not used here, and a change of a builder's limit has to be repeated by hand.
constexpr std::array<SpecialText, 26> kSpecialTexts{{
    {"password", Problem::kConflict, "无密码的网络不能填密码"},
    {"password", Problem::kTooShort, "密码须为 8 到 63 个字符，或 64 位十六进制数字"},
    {"password", Problem::kTooLong, "密码须为 8 到 63 个字符，或 64 位十六进制数字"},
    {"password", Problem::kBadForm, "WEP 密码须为 5 或 13 个字符，或 10 或 26 位十六进制数字"},
    {"title", Problem::kConflict, "MeCard 没有职位一项，请改用 vCard"},
    {"url", Problem::kBadCharacter, "网址不能含有空格"},
    {"birthday", Problem::kBadForm, "生日须为 YYYY-MM-DD 形式的日期"},
    {"end", Problem::kConflict, "结束须在开始之后（全天日程可在同一天结束）"},
    {"latitude", Problem::kBadForm, "纬度须为十进制度数，-90 到 90，例如 39.908823"},
    {"longitude", Problem::kBadForm, "经度须为十进制度数，-180 到 180，例如 116.397470"},
    {"latitude", Problem::kOutOfRange, "纬度须在 -90 到 90 度之间"},
    {"longitude", Problem::kOutOfRange, "经度须在 -180 到 180 度之间"},
    {"call", Problem::kBadCharacter, "电话号码只能含数字、开头的“+”和分隔符（空格 - . ( )）"},
    {"sms", Problem::kBadCharacter, "电话号码只能含数字、开头的“+”和分隔符（空格 - . ( )）"},
    {"tel", Problem::kBadCharacter, "电话只能含数字、开头的“+”和分隔符（空格 - . ( )）"},
    {"mailto", Problem::kBadForm, "收件人须为 name@example.org 形式的邮件地址"},
    {"email", Problem::kBadForm, "电子邮箱须为 name@example.org 形式的邮件地址"},
    {"iban", Problem::kBadCharacter, "IBAN 只能含字母和数字"},
    {"iban", Problem::kBadForm, "IBAN 须以两个字母的国家代码和两位校验数字开头"},
    {"iban", Problem::kBadCheckDigits, "IBAN 的校验数字不对（mod 97），请检查是否输错"},
    {"bic", Problem::kBadForm, "BIC 须为 8 或 11 个字母和数字"},
    {"amount", Problem::kBadForm, "金额须为欧元数，例如 12.50"},
    {"amount", Problem::kOutOfRange, "金额须在 0.01 到 999999999.99 欧元之间"},
    {"purpose", Problem::kBadForm, "用途代码须为 4 个字母，例如 GDDS"},
    {"reference", Problem::kBadCheckDigits, "RF 付款参考的校验数字不对，请检查是否输错"},
    {"text", Problem::kConflict, "RF 付款参考和附言只能填一个"},
}};

// Every byte of a multi-byte UTF-8 character is 0x80 or above. Where char is signed, byte 0xE4
// reads as -28 and would fail the comparison without the cast.
bool HasNonAscii(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

int WifiAuthPosition(payloads::WifiAuth auth) {
  for (std::size_t i = 0; i < kWifiAuthChoices.size(); ++i) {
    if (kWifiAuthChoices[i].auth == auth) return static_cast<int>(i);
  }
  // An auth that is not in the list gives the first entry, WPA, so the result is a valid position
  // in any case.
  return 0;
}

payloads::WifiAuth WifiAuthOf(CurrentWifiSecurity security) {
  switch (security) {
    case CurrentWifiSecurity::kNone:
      return payloads::WifiAuth::kNone;
    case CurrentWifiSecurity::kWep:
      return payloads::WifiAuth::kWep;
    case CurrentWifiSecurity::kWpa:
      return payloads::WifiAuth::kWpa;
    case CurrentWifiSecurity::kSae:
      return payloads::WifiAuth::kSae;
  }
  // Reached just for a value outside the enumerators; it then counts as WPA, the same choice
  // WifiAuthPosition falls back to.
  return payloads::WifiAuth::kWpa;
}

payloads::WifiFields WifiFieldsOf(const CurrentWifi& network) {
  payloads::WifiFields fields;
  fields.ssid = network.ssid;
  fields.auth = WifiAuthOf(network.security);
  fields.hidden = network.hidden;
  return fields;
}

// A sentence from kSpecialTexts wins; otherwise one is put together from the label, the problem
// and its limits. For "ssid" with kTooLong and high 32 that is 网络名称（SSID）太长：最多 32 字节（UTF-8，一个汉字占 3
// 字节）.
std::string FieldErrorText(const FieldError& error, payloads::PayloadKind kind) {
  for (const SpecialText& special : kSpecialTexts) {
    if (special.field == error.field && special.problem == error.problem) {
      return std::string(special.text);
    }
  }
  const FieldLabel& known = LabelOf(error.field, kind);
  const std::string label = known.label.empty() ? error.field : std::string(known.label);
  const std::string unit(known.unit);
  switch (error.problem) {
    case Problem::kMissing:
      return "请填写" + label;
    case Problem::kTooShort:
      return label + "太短：至少 " + std::to_string(error.low) + " " + unit;
    case Problem::kTooLong:
      return label + "太长：最多 " + std::to_string(error.high) + " " + unit;
    case Problem::kBadCharacter:
      return label + "含有不能用的字符（换行、控制字符或无效的 UTF-8）";
    case Problem::kBadForm:
      return label + "的格式不对";
    case Problem::kBadCheckDigits:
      return label + "的校验数字不对";
    // Both limits are printed without the unit, since for latitude, longitude and amount the unit
    // speaks of decimal places. Those three have sentences of their own above and do not get here.
    case Problem::kOutOfRange:
      return label + "须在 " + std::to_string(error.low) + " 到 " + std::to_string(error.high) +
             " 之间";
    case Problem::kConflict:
      return label + "与其他项矛盾";
  }
  return label + "不对";
}

// Changes nothing itself: the flags tell the caller which lists to move, and the notice describes
// the same changes. A non-ASCII transfer with level position 0 and version position 14 sets all
// three flags, and its notice joins the encoding part and the symbol part with "；".
PayloadInsertion PlanPayloadInsertion(payloads::PayloadKind kind, std::string_view payload,
                                      int encoding_position, int level_position,
                                      int version_position) {
  PayloadInsertion plan;
  std::string notice;
  // The formats are read as UTF-8 by the phones; a text of ASCII only has the same bytes in any
  // of the ANSI code pages.
  if (encoding_position != kUtf8Position && HasNonAscii(payload)) {
    // Applies to every kind, transfers included; an ASCII payload leaves the chosen encoding as it
    // is.
    plan.switch_to_utf8 = true;
    notice = "已改用 UTF-8 编码：内容含有非 ASCII 字符，手机按 UTF-8 读取";
  }
  if (kind == payloads::PayloadKind::kEpc) {
    plan.switch_to_level_m = level_position != kLevelMPosition;
    // The position is compared as the version number itself, without the minus one the levels
    // need: 13 stays, 14 switches to automatic.
    plan.switch_to_automatic_version = version_position > payloads::kEpcMostVersion;
    if (plan.switch_to_level_m || plan.switch_to_automatic_version) {
      if (!notice.empty()) notice += "；";
      // Names the level first if it changes; the next line adds the version only when both change,
      // so a single change is named alone.
      notice += plan.switch_to_level_m ? "已改用容错 M" : "已改用自动版本";
      if (plan.switch_to_level_m && plan.switch_to_automatic_version) notice += "和自动版本";
      notice += "：银行转账二维码须为容错 M、版本不超过 13";
    }
  }
  plan.notice = std::move(notice);
  return plan;
}

// Goes by the text alone, so a transfer typed or pasted by hand is recognised too. The line break
// is part of the test: "BCDE" or a bare "BCD" gives no warning.
std::string TransferSymbolWarning(std::string_view text, int level, int version) {
  if (!text.starts_with("BCD\n") && !text.starts_with("BCD\r\n")) return {};
  if (!payloads::EpcSymbolProblem(level, version)) return {};
  constexpr std::string_view kLevels = "LMQH";
  // The range check comes before the index: level 0 less one would wrap to a huge std::size_t.
  // Level 3 with version 15 reads "15-Q"; a level outside 1 to 4 shows "?".
  const char level_name =
      level >= 1 && level <= 4 ? kLevels[static_cast<std::size_t>(level - 1)] : '?';
  return "⚠ 银行转账须用容错 M、版本不超过 13 的二维码（现为 " + std::to_string(version) + "-" +
         level_name + "），银行应用可能不收";
}

}  // namespace pelorim
