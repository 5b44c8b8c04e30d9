// SPDX-License-Identifier: MIT
// Contact payloads: vCard 3.0 (the default) and the compact MeCard.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "payloads/field_error.h"

namespace pelorim::payloads {

enum class ContactFormat { kVCard, kMeCard };

// A telephone number's type: vCard's TEL;TYPE=work|home|cell, none without a type.
enum class PhoneType { kNone, kWork, kHome, kCell };

struct Phone {
  PhoneType type = PhoneType::kNone;
  std::string number;  // digits with an optional leading "+"; blanks, "-", ".", "(" and ")" are
                       // visual separators and dropped
  friend bool operator==(const Phone&, const Phone&) = default;
};

// A phone from the command line's form "[work:|home:|cell:]NUMBER" (the prefix case-insensitive).
// The number is not checked here.
Phone ParsePhone(std::string_view text);

struct ContactFields {
  ContactFormat format = ContactFormat::kVCard;
  std::string name;  // the name as written (vCard FN); needed
  // The structured name (vCard N, MeCard N). When both are empty they are taken from name: a
  // name in Chinese, Japanese or Korean characters without blanks is family name first (a
  // two-character family name such as 欧阳 is known), any other the last word is the family name.
  std::string family_name;
  std::string given_name;
  std::string org;
  std::string title;
  std::vector<Phone> phones;
  std::string email;
  std::string url;
  std::string address;   // one line, vCard ADR's street
  std::string note;      // may hold line breaks
  std::string birthday;  // YYYY-MM-DD or YYYYMMDD, optional (MeCard BDAY, vCard BDAY)
};

// The family and given name taken from a name as written (see ContactFields::family_name).
struct SplitName {
  std::string family;
  std::string given;
};
SplitName SplitPersonName(std::string_view name);

std::vector<FieldError> Check(const ContactFields& fields);

// vCard 3.0 with CRLF line ends (text values with "\\", "\,", "\;" and line breaks as "\n"), or
// MECARD:N:Last,First;TEL:...;; on one line with \ ; : , escaped.
BuildResult Build(const ContactFields& fields);

}  // namespace pelorim::payloads
