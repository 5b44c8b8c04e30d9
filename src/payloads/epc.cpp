// SPDX-License-Identifier: MIT
#include "payloads/epc.h"

#include "payloads/text_checks.h"

namespace pelorim::payloads {

namespace {

using namespace detail;

bool IsAlphanumeric(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z');
}

// The remainder modulo 97 of the number ISO 13616 and ISO 11649 make of text: each letter A ... Z
// replaced by 10 ... 35.
int Mod97(std::string_view text) {
  int remainder = 0;
  for (const char c : text) {
    if (IsDigit(c)) {
      remainder = (remainder * 10 + (c - '0')) % 97;
    } else {
      remainder = (remainder * 100 + (c - 'A' + 10)) % 97;
    }
  }
  return remainder;
}

// The IBAN and the RF reference as they are written into the payload: without blanks, upper case.
std::string Compact(std::string_view text) {
  return UpperAscii(WithoutBlanks(text));
}

std::optional<FieldError> CheckIban(std::string_view value) {
  const std::string iban = Compact(value);
  if (iban.empty()) return Error("iban", Problem::kMissing, "missing; it is needed", 15, 34);
  for (const char c : iban) {
    if (!IsAlphanumeric(c))
      return Error("iban", Problem::kBadCharacter,
                   "holds characters other than letters and digits");
  }
  if (iban.size() < 15 || iban.size() > 34) {
    return Error("iban", iban.size() < 15 ? Problem::kTooShort : Problem::kTooLong,
                 std::to_string(iban.size()) + " characters; an IBAN has 15 to 34", 15, 34);
  }
  if (!IsAsciiLetter(iban[0]) || !IsAsciiLetter(iban[1]) || !IsDigit(iban[2]) ||
      !IsDigit(iban[3])) {
    return Error("iban", Problem::kBadForm,
                 "does not start with a country code and two check digits (such as DE89)");
  }
  if (Mod97(iban.substr(4) + iban.substr(0, 4)) != 1) {
    return Error("iban", Problem::kBadCheckDigits, "its check digits do not match (mod 97)");
  }
  return std::nullopt;
}

std::optional<FieldError> CheckBic(std::string_view value) {
  const std::string bic = Compact(value);
  if (bic.empty()) return std::nullopt;
  if (bic.size() != 8 && bic.size() != 11) {
    return Error("bic", Problem::kBadForm,
                 std::to_string(bic.size()) + " characters; a BIC has 8 or 11", 8, 11);
  }
  for (std::size_t i = 0; i < bic.size(); ++i) {
    const bool good = i < 6 ? IsAsciiLetter(bic[i]) : IsAlphanumeric(bic[i]);
    if (!good) {
      return Error("bic", Problem::kBadForm,
                   "not a BIC: 6 letters (bank and country), then 2 or 5 letters or digits");
    }
  }
  return std::nullopt;
}

std::optional<FieldError> CheckAmount(std::string_view amount) {
  if (amount.empty()) return std::nullopt;
  const std::string range = "0.01 to 999999999.99 euros";
  const std::size_t point = amount.find('.');
  const std::string_view whole = amount.substr(0, point);
  const std::string_view cents =
      point == amount.npos ? std::string_view{} : amount.substr(point + 1);
  bool digits = !whole.empty() && (point == amount.npos || !cents.empty());
  for (const char c : whole)
    digits = digits && IsDigit(c);
  for (const char c : cents)
    digits = digits && IsDigit(c);
  if (!digits) {
    return Error("amount", Problem::kBadForm,
                 "not an amount in euros with a point before the cents, such as 12.50");
  }
  if (cents.size() > 2) return Error("amount", Problem::kTooLong, "more than two decimals", 0, 2);
  const std::size_t first = whole.find_first_not_of('0');
  const std::string_view significant = first == whole.npos ? "" : whole.substr(first);
  const bool zero = significant.empty() && cents.find_first_not_of('0') == cents.npos;
  if (significant.size() > 9 || zero) {
    return Error("amount", Problem::kOutOfRange, "outside " + range);
  }
  return std::nullopt;
}

// The amount without leading zeros: "007.5" as "7.5", "0.10" as "0.10".
std::string AmountText(std::string_view amount) {
  const std::size_t point = amount.find('.');
  std::string whole(amount.substr(0, point));
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
  return point == amount.npos ? whole : whole + std::string(amount.substr(point));
}

std::optional<FieldError> CheckReference(std::string_view value) {
  const std::string reference = Compact(value);
  if (reference.empty()) return std::nullopt;
  const std::string form =
      "an RF creditor reference is RF, two check digits and 1 to 21 letters "
      "or digits";
  if (reference.size() < 5 || reference.size() > 25) {
    return Error("reference", reference.size() < 5 ? Problem::kTooShort : Problem::kTooLong,
                 std::to_string(reference.size()) + " characters; " + form, 5, 25);
  }
  if (reference.substr(0, 2) != "RF" || !IsDigit(reference[2]) || !IsDigit(reference[3])) {
    return Error("reference", Problem::kBadForm, "does not start with RF and two digits; " + form);
  }
  for (const char c : reference) {
    if (!IsAlphanumeric(c)) return Error("reference", Problem::kBadCharacter, form);
  }
  if (Mod97(reference.substr(4) + reference.substr(0, 4)) != 1) {
    return Error("reference", Problem::kBadCheckDigits, "its check digits do not match (mod 97)");
  }
  return std::nullopt;
}

std::vector<std::string> Lines(const EpcFields& fields) {
  std::vector<std::string> lines{"BCD",
                                 "002",
                                 "1",
                                 "SCT",
                                 Compact(fields.bic),
                                 fields.name,
                                 Compact(fields.iban),
                                 fields.amount.empty() ? "" : "EUR" + AmountText(fields.amount),
                                 UpperAscii(fields.purpose),
                                 Compact(fields.reference),
                                 fields.text,
                                 fields.note};
  while (lines.back().empty())
    lines.pop_back();
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

}  // namespace

std::vector<FieldError> Check(const EpcFields& fields) {
  std::vector<FieldError> errors;
  auto add = [&](std::optional<FieldError> error) {
    if (error) errors.push_back(std::move(*error));
  };
  add(CheckText("name", fields.name, true, 70, false));
  add(CheckIban(fields.iban));
  add(CheckBic(fields.bic));
  add(CheckAmount(fields.amount));
  if (!fields.purpose.empty()) {
    const bool letters = fields.purpose.size() == 4 && IsAsciiLetter(fields.purpose[0]) &&
                         IsAsciiLetter(fields.purpose[1]) && IsAsciiLetter(fields.purpose[2]) &&
                         IsAsciiLetter(fields.purpose[3]);
    if (!letters) {
      add(Error("purpose", Problem::kBadForm, "not a purpose code of 4 letters (such as GDDS)", 4,
                4));
    }
  }
  add(CheckReference(fields.reference));
  add(CheckText("text", fields.text, false, 140, false));
  if (!fields.reference.empty() && !fields.text.empty()) {
    add(Error("text", Problem::kConflict,
              "a transfer takes a creditor reference or a text, not both"));
  }
  add(CheckText("note", fields.note, false, 70, false));
  if (errors.empty()) {
    const std::size_t size = Joined(Lines(fields)).size();
    if (size > kEpcMostBytes) {
      add(Error("payload", Problem::kTooLong,
                std::to_string(size) + " bytes in all, more than the " +
                    std::to_string(kEpcMostBytes) + " a transfer may have",
                0, kEpcMostBytes));
    }
  }
  return errors;
}

BuildResult Build(const EpcFields& fields) {
  BuildResult result;
  if (std::vector<FieldError> errors = Check(fields); !errors.empty()) {
    result.error = std::move(errors.front());
    return result;
  }
  result.payload = Joined(Lines(fields));
  return result;
}

std::optional<std::string> EpcSymbolProblem(int level, int version) {
  static constexpr char kLetters[] = "LMQH";
  if (level != kEpcLevel) {
    const char letter = level >= 1 && level <= 4 ? kLetters[level - 1] : '?';
    return std::string(
               "a SEPA transfer is read by banking apps at error-correction level M only, "
               "not ") +
           letter;
  }
  if (version > kEpcMostVersion) {
    return "a SEPA transfer must fit version " + std::to_string(kEpcMostVersion) +
           " at level M; this symbol is version " + std::to_string(version);
  }
  return std::nullopt;
}

}  // namespace pelorim::payloads
