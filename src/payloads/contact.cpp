// SPDX-License-Identifier: MIT
#include "payloads/contact.h"

#include <array>
#include <cstdint>

#include "payloads/short_payloads.h"
#include "payloads/text_checks.h"

namespace pelorim::payloads {

namespace {

using namespace detail;

// MeCard: \ ; : , get a backslash.
std::string MeCardText(std::string_view value) {
  std::string result;
  for (const char c : value) {
    if (c == '\\' || c == ';' || c == ':' || c == ',') result += '\\';
    result += c;
  }
  return result;
}

// Chinese, Japanese and Korean characters: CJK ideographs (with extension A and the compatibility
// block), kana and Hangul syllables.
bool IsCjk(std::uint32_t c) {
  return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x2FA1F);
}

// The code points of well-formed UTF-8, each with its bytes.
std::vector<std::string> Characters(std::string_view text) {
  std::vector<std::string> characters;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<std::uint8_t>(text[i]) & 0xC0u) != 0x80u || characters.empty()) {
      characters.emplace_back();
    }
    characters.back() += text[i];
  }
  return characters;
}

std::uint32_t CodePointOf(std::string_view character) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(character[k]); };
  switch (character.size()) {
    case 1:
      return byte(0);
    case 2:
      return ((byte(0) & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
    case 3:
      return ((byte(0) & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
    case 4:
      return ((byte(0) & 0x07u) << 18) | ((byte(1) & 0x3Fu) << 12) | ((byte(2) & 0x3Fu) << 6) |
             (byte(3) & 0x3Fu);
  }
  return 0;
}

// The two-character Chinese family names in common use.
constexpr std::array<std::string_view, 20> kTwoCharacterFamilyNames{
    "欧阳", "司马", "上官", "诸葛", "东方", "皇甫", "尉迟", "公孙", "慕容", "长孙",
    "宇文", "司徒", "令狐", "夏侯", "轩辕", "端木", "西门", "南宫", "独孤", "呼延"};

std::string_view PhoneTypeName(PhoneType type) {
  switch (type) {
    case PhoneType::kWork:
      return "work";
    case PhoneType::kHome:
      return "home";
    case PhoneType::kCell:
      return "cell";
    case PhoneType::kNone:
      break;
  }
  return {};
}

// YYYY-MM-DD or YYYYMMDD as YYYYMMDD, or empty when it is neither or not a real date.
std::string CompactDate(std::string_view text) {
  std::string digits;
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    digits = std::string(text.substr(0, 4)) + std::string(text.substr(5, 2)) +
             std::string(text.substr(8, 2));
  } else if (text.size() == 8) {
    digits = std::string(text);
  } else {
    return {};
  }
  for (const char c : digits) {
    if (!IsDigit(c)) return {};
  }
  const int year = std::stoi(digits.substr(0, 4));
  const int month = std::stoi(digits.substr(4, 2));
  const int day = std::stoi(digits.substr(6, 2));
  constexpr std::array<int, 12> kDays{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kDays[static_cast<std::size_t>(month - 1)]) {
    return {};
  }
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && day == 29 && !leap) return {};
  return digits;
}

// A name as written from its parts: family name first and no blank in Chinese, Japanese and
// Korean, given names first otherwise.
std::string WrittenName(const SplitName& name) {
  for (const std::string& character : Characters(name.family)) {
    if (IsCjk(CodePointOf(character))) return name.family + name.given;
  }
  return Trimmed(name.given + ' ' + name.family);
}

SplitName NameOf(const ContactFields& fields) {
  if (!fields.family_name.empty() || !fields.given_name.empty()) {
    return {fields.family_name, fields.given_name};
  }
  return SplitPersonName(fields.name);
}

}  // namespace

Phone ParsePhone(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon != text.npos) {
    const std::string prefix = UpperAscii(Trimmed(text.substr(0, colon)));
    for (const PhoneType type : {PhoneType::kWork, PhoneType::kHome, PhoneType::kCell}) {
      if (prefix == UpperAscii(PhoneTypeName(type))) {
        return {type, std::string(text.substr(colon + 1))};
      }
    }
  }
  return {PhoneType::kNone, std::string(text)};
}

SplitName SplitPersonName(std::string_view name) {
  const std::string trimmed = Trimmed(name);
  const std::vector<std::string> characters = Characters(trimmed);
  bool cjk = false;
  for (const std::string& character : characters) {
    if (IsCjk(CodePointOf(character))) cjk = true;
  }
  const std::size_t blank = trimmed.find_first_of(" \t");
  if (cjk) {
    // Family name first: before the first blank, or the first character (two for the known
    // two-character family names).
    if (blank != trimmed.npos) return {trimmed.substr(0, blank), Trimmed(trimmed.substr(blank))};
    if (characters.size() < 2) return {trimmed, {}};
    std::size_t family = 1;
    if (characters.size() > 2) {
      const std::string first_two = characters[0] + characters[1];
      for (const std::string_view known : kTwoCharacterFamilyNames) {
        if (first_two == known) family = 2;
      }
    }
    std::string family_name;
    std::string given_name;
    for (std::size_t i = 0; i < characters.size(); ++i) {
      (i < family ? family_name : given_name) += characters[i];
    }
    return {family_name, given_name};
  }
  // Given names first, the last word the family name.
  const std::size_t last_blank = trimmed.find_last_of(" \t");
  if (last_blank == trimmed.npos) return {trimmed, {}};
  return {trimmed.substr(last_blank + 1), Trimmed(trimmed.substr(0, last_blank))};
}

std::vector<FieldError> Check(const ContactFields& fields) {
  std::vector<FieldError> errors;
  const bool mecard = fields.format == ContactFormat::kMeCard;
  auto text = [&](std::string_view field, std::string_view value, bool needed, bool lines) {
    if (auto error = CheckText(field, value, needed, 500, lines)) errors.push_back(*error);
  };
  text("name", fields.name, fields.family_name.empty() && fields.given_name.empty(), false);
  text("family-name", fields.family_name, false, false);
  text("given-name", fields.given_name, false, false);
  text("org", fields.org, false, false);
  text("title", fields.title, false, false);
  if (mecard && !fields.title.empty()) {
    errors.push_back(Error("title", Problem::kConflict, "a MeCard has no title; use a vCard"));
  }
  for (const Phone& phone : fields.phones) {
    if (std::vector<FieldError> call = Check(CallFields{phone.number}); !call.empty()) {
      FieldError error = call.front();
      error.field = "tel";
      error.message = "tel" + error.message.substr(error.message.find(':'));
      errors.push_back(std::move(error));
      break;
    }
  }
  if (!fields.email.empty()) {
    if (std::vector<FieldError> mail = Check(MailFields{fields.email, {}, {}}); !mail.empty()) {
      FieldError error = mail.front();
      error.field = "email";
      error.message = "email" + error.message.substr(error.message.find(':'));
      errors.push_back(std::move(error));
    }
  }
  text("url", fields.url, false, false);
  if (fields.url.find_first_of(" \t") != std::string::npos) {
    errors.push_back(Error("url", Problem::kBadCharacter, "holds a blank; a web address has none"));
  }
  text("adr", fields.address, false, false);
  text("note", fields.note, false, !mecard);
  if (mecard && fields.note.find_first_of("\r\n") != std::string::npos) {
    errors.push_back(
        Error("note", Problem::kBadCharacter, "a MeCard takes no line breaks; use a vCard"));
  }
  if (!fields.birthday.empty() && CompactDate(fields.birthday).empty()) {
    errors.push_back(
        Error("birthday", Problem::kBadForm, "not a date of the form YYYY-MM-DD or YYYYMMDD"));
  }
  return errors;
}

BuildResult Build(const ContactFields& fields) {
  BuildResult result;
  if (std::vector<FieldError> errors = Check(fields); !errors.empty()) {
    result.error = std::move(errors.front());
    return result;
  }
  const SplitName name = NameOf(fields);
  std::string& out = result.payload;
  if (fields.format == ContactFormat::kMeCard) {
    auto field = [&](std::string_view key, std::string_view value) {
      if (!value.empty()) out += std::string(key) + ':' + MeCardText(value) + ';';
    };
    out = "MECARD:N:" + MeCardText(name.family);
    if (!name.given.empty()) out += ',' + MeCardText(name.given);
    out += ';';
    field("ORG", fields.org);
    for (const Phone& phone : fields.phones)
      field("TEL", NormalizePhoneNumber(phone.number));
    field("EMAIL", fields.email);
    field("ADR", fields.address);
    field("URL", fields.url);
    field("NOTE", fields.note);
    field("BDAY", CompactDate(fields.birthday));
    out += ';';
    return result;
  }
  auto line = [&](std::string_view key, std::string_view value) {
    out += std::string(key) + ':' + std::string(value) + "\r\n";
  };
  line("BEGIN", "VCARD");
  line("VERSION", "3.0");
  line("N", ContentLineText(name.family) + ';' + ContentLineText(name.given) + ";;;");
  line("FN", ContentLineText(fields.name.empty() ? WrittenName(name) : fields.name));
  if (!fields.org.empty()) line("ORG", ContentLineText(fields.org));
  if (!fields.title.empty()) line("TITLE", ContentLineText(fields.title));
  for (const Phone& phone : fields.phones) {
    const std::string_view type = PhoneTypeName(phone.type);
    line(type.empty() ? "TEL" : "TEL;TYPE=" + std::string(type),
         NormalizePhoneNumber(phone.number));
  }
  if (!fields.email.empty()) line("EMAIL", ContentLineText(fields.email));
  if (!fields.address.empty()) line("ADR", ";;" + ContentLineText(fields.address) + ";;;;");
  if (!fields.url.empty()) line("URL", fields.url);
  if (!fields.note.empty()) line("NOTE", ContentLineText(fields.note));
  if (!fields.birthday.empty()) {
    const std::string date = CompactDate(fields.birthday);
    line("BDAY", date.substr(0, 4) + '-' + date.substr(4, 2) + '-' + date.substr(6, 2));
  }
  line("END", "VCARD");
  return result;
}

}  // namespace pelorim::payloads
