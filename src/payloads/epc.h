// SPDX-License-Identifier: MIT
// SEPA credit transfer payloads (EPC069-12, version 002, UTF-8), the "EPC QR code" banking apps
// read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "payloads/field_error.h"

namespace pelorim::payloads {

// The largest payload, and the symbol it must be drawn in: level M, version 13 at most (which
// holds exactly 331 bytes).
inline constexpr std::size_t kEpcMostBytes = 331;
inline constexpr int kEpcLevel = 2;  // M, in the encoder's numbering 1 L ... 4 H
inline constexpr int kEpcMostVersion = 13;

struct EpcFields {
  std::string name;       // the beneficiary, needed, at most 70 characters
  std::string iban;       // needed; blanks dropped, letters upper-cased, mod-97 check digits
  std::string bic;        // optional; 8 or 11 letters and digits
  std::string amount;     // optional; euros, "1234.5", 0.01 ... 999999999.99, two decimals at most
  std::string purpose;    // optional; 4 letters (an ISO 20022 purpose code such as GDDS)
  std::string reference;  // optional; an RF creditor reference (ISO 11649), checked
  std::string text;       // optional; at most 140 characters; not with a reference
  std::string note;       // optional; beneficiary to originator information, at most 70
};

std::vector<FieldError> Check(const EpcFields& fields);

// BCD, 002, 1, SCT, BIC, name, IBAN, EUR amount, purpose, reference, text, note: one per line
// ("\n"), the trailing empty ones left out; at most kEpcMostBytes bytes.
BuildResult Build(const EpcFields& fields);

// Why a symbol of this level (1 L ... 4 H) and version cannot carry an EPC payload (one line in
// English), or std::nullopt when it can: level M and version 13 at most, as banking apps expect.
// The window and the command line call it with the symbol the encoder made.
std::optional<std::string> EpcSymbolProblem(int level, int version);

}  // namespace pelorim::payloads
