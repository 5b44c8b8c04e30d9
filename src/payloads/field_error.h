// SPDX-License-Identifier: MIT
// What every payload builder shares: the kinds of payload, and a field's error that names the
// field and the limit it broke.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelorim::payloads {

// The kinds of payload, each with its name (the command-line option and the --info "payload").
enum class PayloadKind { kWifi, kVCard, kMeCard, kEvent, kGeo, kCall, kSms, kMail, kEpc };

// "wifi", "vcard", "mecard", "event", "geo", "call", "sms", "mailto", "epc".
std::string_view PayloadName(PayloadKind kind);

// What is wrong with a field's value.
enum class Problem {
  kMissing,         // empty, and the payload needs it
  kTooShort,        // fewer than low (characters, bytes or digits, as the message says)
  kTooLong,         // more than high
  kBadCharacter,    // a character the field does not take (a control character, a letter in a
                    // number, text that is not UTF-8)
  kBadForm,         // not in the field's form (a date, an IBAN's layout, a mail address)
  kBadCheckDigits,  // the check digits do not match (IBAN, RF creditor reference)
  kOutOfRange,      // a number outside low ... high
  kConflict,        // contradicts another field (an end before the start, a reference and a text)
};

struct FieldError {
  // The field's name as the command line spells its option, without "--": "ssid", "password",
  // "auth", "name", "tel", "email", "start", "end", "latitude", "longitude", "iban", ...
  std::string field;
  Problem problem = Problem::kBadForm;
  // The limit that was broken, in the unit the message names (bytes, characters, digits, or the
  // number itself); 0 when the problem has none.
  long long low = 0;
  long long high = 0;
  // One line in English that names the field and the limit, for example
  // "ssid: 33 bytes of UTF-8; an SSID has 1 to 32".
  std::string message;
};

// A builder's answer: the payload text (UTF-8), or the first field that is wrong.
struct BuildResult {
  std::string payload;
  std::optional<FieldError> error;
  bool ok() const { return !error; }
};

}  // namespace pelorim::payloads
