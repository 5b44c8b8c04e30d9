// SPDX-License-Identifier: MIT
#include "payloads/field_error.h"

namespace pelorim::payloads {

std::string_view PayloadName(PayloadKind kind) {
  switch (kind) {
    case PayloadKind::kWifi:
      return "wifi";
    case PayloadKind::kVCard:
      return "vcard";
    case PayloadKind::kMeCard:
      return "mecard";
    case PayloadKind::kEvent:
      return "event";
    case PayloadKind::kGeo:
      return "geo";
    case PayloadKind::kCall:
      return "call";
    case PayloadKind::kSms:
      return "sms";
    case PayloadKind::kMail:
      return "mailto";
    case PayloadKind::kEpc:
      return "epc";
  }
  return "text";
}

}  // namespace pelorim::payloads
