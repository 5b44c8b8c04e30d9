// SPDX-License-Identifier: MIT
// What the window's payload dialogs say and decide, without Qt: the eight kinds the 插入 menu
// offers, the choices of their lists, a field's error in the dialogs' words, and what OK changes
// besides the text (the encoding, and for a transfer the level and version).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "payloads/contact.h"
#include "payloads/current_wifi.h"
#include "payloads/field_error.h"
#include "payloads/wifi.h"

namespace pelorim {

// A kind the menu offers: the action's caption, the dialog's title, the action's object name,
// and what the action's tooltip and status tip say.
struct PayloadChoice {
  payloads::PayloadKind kind;
  std::string_view caption;
  std::string_view title;
  std::string_view object_name;
  std::string_view tip;
};
inline constexpr std::array<PayloadChoice, 8> kPayloadChoices{{
    {payloads::PayloadKind::kWifi, "无线网络…", "无线网络", "insertWifiAction",
     "填写无线网络的名称和密码，扫码即可连接"},
    {payloads::PayloadKind::kVCard, "名片…", "名片", "insertContactAction",
     "填写姓名、电话、邮箱等，扫码即可存入通讯录（vCard 或 MeCard）"},
    {payloads::PayloadKind::kEvent, "日程…", "日程", "insertEventAction",
     "填写标题、时间和地点，扫码即可加入日历"},
    {payloads::PayloadKind::kGeo, "位置…", "位置", "insertPlaceAction",
     "填写纬度和经度，扫码即可在地图中打开（geo:）"},
    {payloads::PayloadKind::kCall, "电话…", "电话", "insertCallAction",
     "填写电话号码，扫码即可拨打（tel:）"},
    {payloads::PayloadKind::kSms, "短信…", "短信", "insertMessageAction",
     "填写号码和内容，扫码即可发短信（SMSTO:）"},
    {payloads::PayloadKind::kMail, "邮件…", "邮件", "insertMailAction",
     "填写收件人、主题和正文，扫码即可写邮件（mailto:）"},
    {payloads::PayloadKind::kEpc, "银行转账（SEPA）…", "银行转账（SEPA）", "insertTransferAction",
     "填写收款人、IBAN 和金额，银行应用扫码即可转账（EPC）"},
}};

// The Wi-Fi dialog's security list, in order.
struct WifiAuthChoice {
  payloads::WifiAuth auth;
  std::string_view caption;
};
inline constexpr std::array<WifiAuthChoice, 4> kWifiAuthChoices{{
    {payloads::WifiAuth::kWpa, "WPA/WPA2/WPA3 过渡模式"},
    {payloads::WifiAuth::kSae, "仅 WPA3（SAE）"},
    {payloads::WifiAuth::kWep, "WEP"},
    {payloads::WifiAuth::kNone, "无密码"},
}};

// The contact dialog's format list, in order.
struct ContactFormatChoice {
  payloads::ContactFormat format;
  std::string_view caption;
};
inline constexpr std::array<ContactFormatChoice, 2> kContactFormatChoices{{
    {payloads::ContactFormat::kVCard, "vCard 3.0"},
    {payloads::ContactFormat::kMeCard, "MeCard（更短）"},
}};

// The position of auth in kWifiAuthChoices.
int WifiAuthPosition(payloads::WifiAuth auth);
// The auth a network NetworkManager reported has.
payloads::WifiAuth WifiAuthOf(CurrentWifiSecurity security);

// The Wi-Fi fields of a network NetworkManager reported, without its password.
payloads::WifiFields WifiFieldsOf(const CurrentWifi& network);

// A field's error as the dialog of kind shows it: one line in Chinese that names the field as the
// dialog labels it and the limit, such as "网络名称（SSID）太长：最多 32 字节（UTF-8）".
std::string FieldErrorText(const payloads::FieldError& error, payloads::PayloadKind kind);

// What pressing OK changes besides the text, given the payload and the positions of the
// encoding, level and version lists (as OptionList numbers them).
struct PayloadInsertion {
  bool switch_to_utf8 = false;               // the text needs UTF-8 and "ANSI" was chosen
  bool switch_to_level_m = false;            // a transfer, and another level was chosen
  bool switch_to_automatic_version = false;  // a transfer, and a version above 13 was chosen
  std::string notice;  // the status line's note of the changes; empty for none
};
PayloadInsertion PlanPayloadInsertion(payloads::PayloadKind kind, std::string_view payload,
                                      int encoding_position, int level_position,
                                      int version_position);

// When text is a SEPA transfer (its first line "BCD") in a symbol of level (1 L ... 4 H) and
// version that banking apps do not take (payloads::EpcSymbolProblem): the status line's warning.
// Empty otherwise.
std::string TransferSymbolWarning(std::string_view text, int level, int version);

}  // namespace pelorim
