// SPDX-License-Identifier: MIT
// The payload builders on the command line: --wifi, --vcard, --mecard, --event, --geo, --call,
// --sms, --mailto and --epc with their field options, and --batch --csv, whose columns are named
// like those options.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "payloads/field_error.h"

namespace pelorim::cli {

// A part of the FILE of --batch --csv: text as it is, the row number ("%d", "%0Nd") or a
// column's value made safe for a file name ("%{column}").
struct NamePiece {
  enum class Kind { kText, kRow, kColumn } kind = Kind::kText;
  std::string text;  // the text, or the column's name
  int width = 0;     // the row number's least digits
  friend bool operator==(const NamePiece&, const NamePiece&) = default;
};

// The values of the fields, by their option names without "--" ("ssid", "tel", "geo", ...).
struct FieldValues {
  std::map<std::string, std::string> values;
  std::vector<std::string> phones;  // --tel, each "[work:|home:|cell:]NUMBER"
};

struct PayloadOptions {
  std::optional<payloads::PayloadKind> kind;
  std::vector<std::string> kinds_given;  // every kind option, to refuse two
  FieldValues fields;
  std::vector<std::string> fields_given;  // the field options in their order
  bool csv = false;                       // --csv: --batch reads a CSV file with a header line
  std::vector<NamePiece> csv_output;      // --batch --csv with an output file
};

// Whether name ("--ssid", "--wifi", "--csv", ...) is one of these options, and if so whether it
// takes a value.
struct PayloadOptionName {
  bool known = false;
  bool takes_value = false;
};
PayloadOptionName FindPayloadOption(std::string_view name);

// Applies one of these options (name as FindPayloadOption knew it); an error message or empty.
std::string ApplyPayloadOption(std::string_view name, std::string_view value,
                               PayloadOptions& options);

// The payload of a kind from field values; the error's message names the option ("--ssid: ...").
struct CliPayload {
  std::string payload;
  std::optional<payloads::FieldError> error;
  std::string message;  // the error for the command line, naming the option
};
CliPayload BuildCliPayload(payloads::PayloadKind kind, const FieldValues& fields);

// The option names that are columns of --batch --csv for a kind (its fields, and for --geo,
// --call, --sms and --mailto the kind's own name), and those of them a row needs.
std::vector<std::string> ColumnsOf(payloads::PayloadKind kind);
std::vector<std::string> NeededColumnsOf(payloads::PayloadKind kind);

// Cuts FILE of --batch --csv into its pieces; std::nullopt, with the reason in error, when it
// has a "%{" without its "}", or neither a row number nor a column.
std::optional<std::vector<NamePiece>> ParseCsvOutput(std::string_view file, std::string& error);

// A column's value as part of a file name: "/", "\" and control characters (and bytes that are
// not UTF-8) become "_", as does a "." after a "." or at the start, so that no value names
// another folder; at most 200 bytes; "_" when empty.
std::string SafeNamePart(std::string_view value);

// The file name for a row: pieces with the row number (from 1) and the row's column values.
std::string CsvOutputName(const std::vector<NamePiece>& pieces, long long row,
                          const std::map<std::string, std::string>& columns);

// What --help says about these options.
std::string_view PayloadHelpText();

}  // namespace pelorim::cli
