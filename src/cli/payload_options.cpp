// SPDX-License-Identifier: MIT
#include "cli/payload_options.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "cli/cli_options.h"
#include "encoder/qr_code.h"
#include "generation/text_encoding.h"
#include "payloads/contact.h"
#include "payloads/epc.h"
#include "payloads/event.h"
#include "payloads/short_payloads.h"
#include "payloads/wifi.h"

namespace pelorim::cli {

namespace {

using payloads::PayloadKind;

// Turns the payload options of the command line into the text of a QR Code. FindPayloadOption
// recognises an argument, ApplyPayloadOption stores it in PayloadOptions, and once all options are
// in, FinishPayloadOptions checks them against each other. Outside a batch it then has
// BuildCliPayload make the payload and puts it into options.input, where a plain TEXT would be.
// The table in FieldOptions ties each field to its kinds, and both the checks and the CSV column
// lists are drawn from it. The remaining functions serve CSV batches, splitting the --output
// pattern and composing one file name per row.
constexpr std::array<PayloadKind, 9> kKinds{
    PayloadKind::kWifi,  PayloadKind::kVCard, PayloadKind::kMeCard,
    PayloadKind::kEvent, PayloadKind::kGeo,   PayloadKind::kCall,
    PayloadKind::kSms,   PayloadKind::kMail,  PayloadKind::kEpc};

// The kinds whose option carries their one value (--geo LAT,LON, --call NUMBER, ...).
bool KindTakesValue(PayloadKind kind) {
  // ApplyPayloadOption stores the value of these kinds under the kind's own name, and ColumnsOf
  // lists that name as a column. The other kinds are bare switches whose data comes from field
  // options alone.
  return kind == PayloadKind::kGeo || kind == PayloadKind::kCall || kind == PayloadKind::kSms ||
         kind == PayloadKind::kMail;
}

// Each field option and the kinds it belongs to.
struct FieldOption {
  // Without the leading "--", since the same name serves as option, as key in FieldValues and as
  // CSV column.
  std::string_view name;
  // False for a switch such as --hidden, which must not swallow the argument after it.
  bool takes_value;
  // A field may be shared: --name belongs to three kinds, so it is judged only when the kind is
  // known.
  std::vector<PayloadKind> kinds;
};

// Built on the first call and kept until the program ends, so the pointers FindField hands out
// stay valid. The order of the rows is also the order of the columns ColumnsOf returns.
const std::vector<FieldOption>& FieldOptions() {
  static const std::vector<FieldOption> options{
      {"ssid", true, {PayloadKind::kWifi}},
      {"password", true, {PayloadKind::kWifi}},
      {"auth", true, {PayloadKind::kWifi}},
      {"hidden", false, {PayloadKind::kWifi}},
      {"name", true, {PayloadKind::kVCard, PayloadKind::kMeCard, PayloadKind::kEpc}},
      {"org", true, {PayloadKind::kVCard, PayloadKind::kMeCard}},
      {"title", true, {PayloadKind::kVCard, PayloadKind::kMeCard}},
      {"tel", true, {PayloadKind::kVCard, PayloadKind::kMeCard}},
      {"email", true, {PayloadKind::kVCard, PayloadKind::kMeCard}},
      {"url", true, {PayloadKind::kVCard, PayloadKind::kMeCard}},
      {"adr", true, {PayloadKind::kVCard, PayloadKind::kMeCard}},
      {"note", true, {PayloadKind::kVCard, PayloadKind::kMeCard, PayloadKind::kEpc}},
      {"summary", true, {PayloadKind::kEvent}},
      {"start", true, {PayloadKind::kEvent}},
      {"end", true, {PayloadKind::kEvent}},
      {"location", true, {PayloadKind::kEvent}},
      {"description", true, {PayloadKind::kEvent}},
      {"body", true, {PayloadKind::kSms, PayloadKind::kMail}},
      {"subject", true, {PayloadKind::kMail}},
      {"iban", true, {PayloadKind::kEpc}},
      {"bic", true, {PayloadKind::kEpc}},
      {"amount", true, {PayloadKind::kEpc}},
      {"purpose", true, {PayloadKind::kEpc}},
      {"reference", true, {PayloadKind::kEpc}},
      {"text", true, {PayloadKind::kEpc}},
  };
  return options;
}

// Takes the bare name, without "--". The result points into the static table and is null for a
// name that is no field.
const FieldOption* FindField(std::string_view name) {
  for (const FieldOption& option : FieldOptions()) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// Compares with the same PayloadName that messages and columns are made from, so a kind is spelled
// alike wherever it is typed or shown.
std::optional<PayloadKind> FindKind(std::string_view name) {
  for (const PayloadKind kind : kKinds) {
    if (payloads::PayloadName(kind) == name) return kind;
  }
  return std::nullopt;
}

// A user's value for a message: its first 60 bytes, control characters as \xNN, so that the
// message stays one line and shows what was typed.
std::string Shown(std::string_view value) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown = "'";
  for (const char c : value.substr(0, 60)) {
    // Where char is signed, a byte from 0x80 up would be negative and count as a control character
    // below 0x20. As unsigned it passes through, so UTF-8 text stays readable.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      shown += "\\x";
      // The high half, then the low half: a line feed, 0x0A, gives 0 and 10, so it is shown as
      // \x0a.
      shown += kHex[byte >> 4];
      shown += kHex[byte & 15];
    } else {
      shown += c;
    }
  }
  // The dots stand inside the closing quote and appear only when something was cut: a value of
  // exactly 60 bytes is shown without them.
  return shown + (value.size() > 60 ? "...'" : "'");
}

std::string Option(std::string_view name) {
  return "--" + std::string(name);
}

// "--vcard, --mecard or --epc".
std::string KindList(const std::vector<PayloadKind>& kinds) {
  std::string list;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    // Only the last of several names is joined with "or": with three kinds, i = 1 gives ", " and i
    // = 2 gives " or ". A single kind gets no joint at all.
    if (i > 0) list += i + 1 == kinds.size() ? " or " : ", ";
    list += Option(payloads::PayloadName(kinds[i]));
  }
  return list;
}

// A field that is missing and one that is present but empty both read as "", so BuildCliPayload
// treats an empty CSV cell like an option left out.
std::string Value(const FieldValues& fields, const std::string& name) {
  const auto found = fields.values.find(name);
  return found == fields.values.end() ? std::string() : found->second;
}

// Unlike Value, tells a field that is present but empty from one that is missing.
bool Has(const FieldValues& fields, const std::string& name) {
  return fields.values.count(name) > 0;
}

// The command line's message for a builder's error: the option that holds the field.
std::string CliMessage(PayloadKind kind, const payloads::FieldError& error) {
  const std::string prefix = error.field + ": ";
  // rfind with position 0 matches at the start only. A message that already opens with its field
  // name loses it, so that the name is not said twice: field "iban" with "iban: too short" becomes
  // "--iban: too short".
  const std::string rest =
      error.message.rfind(prefix, 0) == 0 ? error.message.substr(prefix.size()) : error.message;
  // The field may be named after a field option or, for the kinds that carry one value, after the
  // kind itself. Either way the user can find it on the command line.
  if (FindField(error.field) != nullptr || FindKind(error.field)) {
    return Option(error.field) + ": " + rest;
  }
  // The latitude and longitude of --geo keep their names; the whole of --epc is the option's.
  return Option(payloads::PayloadName(kind)) + ": " +
         (error.field == "payload" ? rest : error.message);
}

// For values refused here, before a builder sees them. The text goes into both error.message and
// message, as with a builder's error, so callers may read either. It is copied first and moved
// last; the other way round the error would get an emptied string.
CliPayload Refused(std::string field, std::string message) {
  CliPayload result;
  payloads::FieldError error;
  error.field = std::move(field);
  error.problem = payloads::Problem::kBadForm;
  error.message = message;
  result.error = std::move(error);
  result.message = std::move(message);
  return result;
}

// No value means two things: the field is empty, with error left alone, or it cannot be parsed,
// with error set. The caller must therefore look at error, not at the result, to tell a bad time
// from a missing one.
std::optional<payloads::EventTime> EventTime(const FieldValues& fields, const std::string& name,
                                             std::string& error) {
  const std::string text = Value(fields, name);
  if (text.empty()) return std::nullopt;
  auto time = payloads::ParseEventTime(text);
  if (!time) {
    error = Option(name) + ": " + Shown(text) +
            " is not a date or time in ISO 8601, such as 2027-01-15T09:30, "
            "2027-01-15T09:30+08:00 or 2027-01-15 (all day)";
  }
  return time;
}

}  // namespace

// Takes the argument with its dashes and without any "=value" part, as names are compared whole.
// The first member of the result says that the option is known here, the second that it needs a
// value.
PayloadOptionName FindPayloadOption(std::string_view name) {
  if (name.substr(0, 2) != "--") return {};
  const std::string_view bare = name.substr(2);
  if (bare == "csv") return {true, false};
  if (const auto kind = FindKind(bare)) return {true, KindTakesValue(*kind)};
  if (const FieldOption* field = FindField(bare)) return {true, field->takes_value};
  return {};
}

// Call only with a name FindPayloadOption has recognised. The first two characters are dropped
// unchecked, and whatever is neither csv nor a kind is recorded as a field, which
// FinishPayloadOptions later looks up without a test for null. Conflicts are not judged here,
// since the options may come in any order; each path returns an empty string.
std::string ApplyPayloadOption(std::string_view name, std::string_view value,
                               PayloadOptions& options) {
  const std::string bare(name.substr(2));
  if (bare == "csv") {
    options.csv = true;
    return {};
  }
  if (const auto kind = FindKind(bare)) {
    // A kind is listed once however often it is given, so more than one entry means different
    // kinds: --wifi --wifi passes, --wifi --epc is refused in FinishPayloadOptions.
    if (std::find(options.kinds_given.begin(), options.kinds_given.end(), bare) ==
        options.kinds_given.end()) {
      options.kinds_given.push_back(bare);
    }
    options.kind = *kind;
    // Stored under the kind's name, where BuildCliPayload looks for it. Given twice, the last
    // value counts.
    if (KindTakesValue(*kind)) options.fields.values[bare] = std::string(value);
    return {};
  }
  // Only noted for now: in "--ssid Home --wifi" the kind comes after its field.
  options.fields_given.push_back(bare);
  if (bare == "tel") {
    // The one field that may be repeated. Each number is added to the list, where any other field
    // replaces its earlier value.
    options.fields.phones.emplace_back(value);
  } else if (bare == "hidden") {
    // The switch has no value of its own, so it gets a word that BuildCliPayload also accepts from
    // a CSV cell.
    options.fields.values[bare] = "true";
  } else {
    options.fields.values[bare] = std::string(value);
  }
  return {};
}

// Reads just the fields of the given kind and ignores the rest. An error arises in two ways:
// Refused, for text that cannot be turned into the builder's types, and the builder's own checks,
// reworded by CliMessage. In both cases message is ready to print and error is set.
CliPayload BuildCliPayload(PayloadKind kind, const FieldValues& fields) {
  payloads::BuildResult built;
  switch (kind) {
    case PayloadKind::kWifi: {
      payloads::WifiFields wifi;
      wifi.ssid = Value(fields, "ssid");
      wifi.password = Value(fields, "password");
      const std::string auth = Value(fields, "auth");
      // Without --auth the password decides: none means an open network, any other means WPA. An
      // explicit name is taken as given, even if it does not fit the password; that is left to the
      // builder.
      if (auth.empty()) {
        wifi.auth = wifi.password.empty() ? payloads::WifiAuth::kNone : payloads::WifiAuth::kWpa;
      } else if (auto named = payloads::WifiAuthFromName(auth)) {
        wifi.auth = *named;
      } else {
        return Refused("auth", "--auth: " + Shown(auth) +
                                   " is not one of WPA (WPA/WPA2/WPA3 transition), SAE (WPA3 "
                                   "only), WEP or nopass");
      }
      const std::string hidden = Value(fields, "hidden");
      // The words are compared exactly, in lower case. An empty value matches neither list and
      // leaves the field at its default.
      if (hidden == "true" || hidden == "1" || hidden == "yes") {
        wifi.hidden = true;
      } else if (!hidden.empty() && hidden != "false" && hidden != "0" && hidden != "no") {
        return Refused("hidden",
                       "--hidden: " + Shown(hidden) + " is not true or false (1 or 0, yes or no)");
      }
      built = payloads::Build(wifi);
      break;
    }
    case PayloadKind::kVCard:
    case PayloadKind::kMeCard: {
      payloads::ContactFields contact;
      contact.format = kind == PayloadKind::kVCard ? payloads::ContactFormat::kVCard
                                                   : payloads::ContactFormat::kMeCard;
      contact.name = Value(fields, "name");
      contact.org = Value(fields, "org");
      contact.title = Value(fields, "title");
      for (const std::string& phone : fields.phones) {
        // An empty number is dropped instead of being handed to the builder as a phone.
        if (!phone.empty()) contact.phones.push_back(payloads::ParsePhone(phone));
      }
      // ApplyPayloadOption puts --tel into phones, never into values. An entry here comes from
      // fields filled by column name, and it is added after the numbers in phones.
      if (Has(fields, "tel") && !Value(fields, "tel").empty()) {
        contact.phones.push_back(payloads::ParsePhone(Value(fields, "tel")));
      }
      contact.email = Value(fields, "email");
      contact.url = Value(fields, "url");
      contact.address = Value(fields, "adr");
      contact.note = Value(fields, "note");
      built = payloads::Build(contact);
      break;
    }
    case PayloadKind::kEvent: {
      payloads::EventFields event;
      event.summary = Value(fields, "summary");
      std::string error;
      event.start = EventTime(fields, "start", error);
      // Must be tested before the end is parsed, as both share one error string: otherwise a bad
      // start would be reported as a fault of "end". A missing start sets no error and reaches the
      // builder as no value.
      if (!error.empty()) return Refused("start", error);
      event.end = EventTime(fields, "end", error);
      if (!error.empty()) return Refused("end", error);
      event.location = Value(fields, "location");
      event.description = Value(fields, "description");
      built = payloads::Build(event);
      break;
    }
    case PayloadKind::kGeo:
      // Only the comma is checked here, which also catches an empty value. The numbers themselves
      // are left to ParseGeo and the builder.
      if (Value(fields, "geo").find(',') == std::string::npos) {
        return Refused("geo", "--geo: " + Shown(Value(fields, "geo")) +
                                  " is not LAT,LON (degrees, such as 48.208176,16.373819)");
      }
      built = payloads::Build(payloads::ParseGeo(Value(fields, "geo")));
      break;
    case PayloadKind::kCall:
      // The key must equal the kind's PayloadName, under which ApplyPayloadOption stores the
      // value. The same holds for "geo", "sms" and "mailto"; renaming one side alone would make
      // the value read as empty.
      built = payloads::Build(payloads::CallFields{Value(fields, "call")});
      break;
    case PayloadKind::kSms:
      built = payloads::Build(payloads::SmsFields{Value(fields, "sms"), Value(fields, "body")});
      break;
    case PayloadKind::kMail:
      built = payloads::Build(payloads::MailFields{
          Value(fields, "mailto"), Value(fields, "subject"), Value(fields, "body")});
      break;
    case PayloadKind::kEpc: {
      payloads::EpcFields epc;
      epc.name = Value(fields, "name");
      epc.iban = Value(fields, "iban");
      epc.bic = Value(fields, "bic");
      epc.amount = Value(fields, "amount");
      epc.purpose = Value(fields, "purpose");
      epc.reference = Value(fields, "reference");
      epc.text = Value(fields, "text");
      epc.note = Value(fields, "note");
      built = payloads::Build(epc);
      break;
    }
  }
  CliPayload result;
  result.payload = std::move(built.payload);
  if (built.error) {
    // Before the move below, since CliMessage still reads the error.
    result.message = CliMessage(kind, *built.error);
    result.error = std::move(built.error);
  }
  return result;
}

// The kind's own value comes first, then its fields in table order: for kSms that is "sms", then
// "body".
std::vector<std::string> ColumnsOf(PayloadKind kind) {
  std::vector<std::string> columns;
  if (KindTakesValue(kind)) columns.emplace_back(payloads::PayloadName(kind));
  for (const FieldOption& option : FieldOptions()) {
    if (std::find(option.kinds.begin(), option.kinds.end(), kind) != option.kinds.end()) {
      columns.emplace_back(option.name);
    }
  }
  return columns;
}

// The smallest set of columns for a kind, each of them also in ColumnsOf. A kind that takes a
// value needs the column named after itself, which the last line returns.
std::vector<std::string> NeededColumnsOf(PayloadKind kind) {
  switch (kind) {
    case PayloadKind::kWifi:
      return {"ssid"};
    case PayloadKind::kVCard:
    case PayloadKind::kMeCard:
      return {"name"};
    case PayloadKind::kEvent:
      return {"summary", "start"};
    case PayloadKind::kEpc:
      return {"name", "iban"};
    case PayloadKind::kGeo:
    case PayloadKind::kCall:
    case PayloadKind::kSms:
    case PayloadKind::kMail:
      break;
  }
  return {std::string(payloads::PayloadName(kind))};
}

// Cuts the pattern into text, row numbers and columns for CsvOutputName, so it is parsed once and
// not per row. There is no escape for "%": one that starts no known form stays as text, and the
// next character is looked at afresh.
std::optional<std::vector<NamePiece>> ParseCsvOutput(std::string_view file, std::string& error) {
  std::vector<NamePiece> pieces;
  bool named = false;
  auto text = [&](char c) {
    // Characters in a row gather in one text piece; a new one is begun only at the start or after
    // a number or column. This counts on a fresh NamePiece being of kind kText.
    if (pieces.empty() || pieces.back().kind != NamePiece::Kind::kText) pieces.emplace_back();
    pieces.back().text += c;
  };
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (file[i] != '%') {
      text(file[i]);
      continue;
    }
    if (i + 1 < file.size() && file[i + 1] == 'd') {
      pieces.push_back({NamePiece::Kind::kRow, {}, 0});
      named = true;
      ++i;
    } else if (i + 3 < file.size() && file[i + 1] == '0' && file[i + 2] >= '1' &&
               file[i + 2] <= '9' && file[i + 3] == 'd') {
      // One digit from 1 to 9 is the width: "%03d" gives 3, and i moves on past "03d". "%010d"
      // does not match, as a "0" stands where the "d" must be, and remains text. Width 0, from a
      // plain %d, means no padding.
      pieces.push_back({NamePiece::Kind::kRow, {}, file[i + 2] - '0'});
      named = true;
      i += 3;
    } else if (i + 1 < file.size() && file[i + 1] == '{') {
      const std::size_t close = file.find('}', i + 2);
      // Refused rather than kept as text: a brace left open, and "%{}" with nothing in it.
      if (close == std::string_view::npos || close == i + 2) {
        error = "--output: a %{ without a column name and its }";
        return std::nullopt;
      }
      // For "%{ssid}" at i = 0 the brace closes at 6, so 6 - 0 - 2 = 4 characters from position 2
      // are the name. Whether such a column exists is not checked here.
      pieces.push_back({NamePiece::Kind::kColumn, std::string(file.substr(i + 2, close - i - 2))});
      named = true;
      i = close;
    } else {
      text('%');
    }
  }
  // Without a number or column every row would get the same file name.
  if (!named) {
    error =
        "with --batch --csv, --output needs %d or %0Nd (the row number) or %{column} in its "
        "name";
    return std::nullopt;
  }
  return pieces;
}

// Makes a cell usable as part of a file name: at most 200 bytes of valid UTF-8, without control
// characters or path separators. What does not fit is replaced by "_", so the rest of the value
// stays recognisable.
std::string SafeNamePart(std::string_view value) {
  std::string result;
  for (std::size_t i = 0; i < value.size() && result.size() < 200;) {
    const auto byte = static_cast<std::uint8_t>(value[i]);
    // The length of the character, from its first byte. 0 marks a byte that cannot start one: a
    // continuation byte, 0xC0 and 0xC1, and all above 0xF4.
    std::size_t length = byte < 0x80                    ? 1
                         : byte >= 0xC2 && byte <= 0xDF ? 2
                         : byte >= 0xE0 && byte <= 0xEF ? 3
                         : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                        : 0;
    bool good = length > 0 && i + length <= value.size();
    // Keeps the payload bits of the first byte, and each further byte adds six. For "é", 0xC3
    // 0xA9, the mask is 0x1F: 3, then 3 * 64 + 0x29 = 0xE9.
    std::uint32_t code = length == 1 ? byte : byte & (0x7Fu >> length);
    for (std::size_t k = 1; good && k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(value[i + k]);
      good = (next & 0xC0u) == 0x80u;
      code = (code << 6) | (next & 0x3Fu);
    }
    // Indexed by length: a code below its entry was written with more bytes than it needs. 0xE0
    // 0x80 0xAF decodes to 0x2F, a "/", but is below 0x800 and so refused. Surrogates and codes
    // past 0x10FFFF are refused too.
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    good =
        good && code >= smallest[length] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    if (!good) {
      result += '_';
      // Only one byte is skipped, so reading picks up again at the next byte, which may start a
      // valid character.
      ++i;
      continue;
    }
    const bool control = code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F);
    const bool separator = code == '/' || code == '\\';
    // A dot is replaced at the start and after another dot, so the result is never hidden, "." or
    // "..". Since it looks at the result and not at the value, "../x" becomes "_._x": the second
    // dot follows a "_" and stays.
    const bool dot = code == '.' && (result.empty() || result.back() == '.');
    if (control || separator || dot) {
      result += '_';
    } else if (result.size() + length <= 200) {
      result.append(value.substr(i, length));
    } else {
      // A character goes in whole or not at all: with 199 bytes taken, one of two bytes ends the
      // loop instead of being split.
      break;
    }
    i += length;
  }
  // An empty value still gives a visible part, so that a name made of one column alone is not
  // empty.
  return result.empty() ? "_" : result;
}

// Only column values pass through SafeNamePart. The text pieces are the user's own pattern and go
// in unchanged, so a directory in --output keeps its "/".
std::string CsvOutputName(const std::vector<NamePiece>& pieces, long long row,
                          const std::map<std::string, std::string>& columns) {
  std::string name;
  for (const NamePiece& piece : pieces) {
    switch (piece.kind) {
      case NamePiece::Kind::kText:
        name += piece.text;
        break;
      case NamePiece::Kind::kRow: {
        std::string number = std::to_string(row);
        // The width is a minimum: with 3, row 7 becomes "007", while row 1234 keeps its four
        // digits.
        if (static_cast<int>(number.size()) < piece.width) {
          number.insert(0, static_cast<std::size_t>(piece.width) - number.size(), '0');
        }
        name += number;
        break;
      }
      case NamePiece::Kind::kColumn: {
        const auto found = columns.find(piece.text);
        // A column the row does not have counts as empty and so becomes "_".
        name += SafeNamePart(found == columns.end() ? std::string_view{} : found->second);
        break;
      }
    }
  }
  return name;
}

// Run once, after every option has been applied. Returns the message of the first rule broken, or
// an empty string. It also changes options: the level for --epc and, outside a batch, the input. A
// second run would take that input for a TEXT and refuse it.
std::string FinishPayloadOptions(Options& options, bool level_given) {
  PayloadOptions& payload = options.payload;
  if (payload.csv && !options.batch) return "--csv applies to --batch only";
  if (payload.kinds_given.size() > 1) {
    return Option(payload.kinds_given[0]) + " and " + Option(payload.kinds_given[1]) +
           ": one payload at a time";
  }
  for (const std::string& name : payload.fields_given) {
    const FieldOption* field = FindField(name);
    // Asked inside the loop, so a field without any kind is answered with the kinds it could
    // belong to, such as "--ssid needs --wifi".
    if (!payload.kind) return Option(name) + " needs " + KindList(field->kinds);
    if (std::find(field->kinds.begin(), field->kinds.end(), *payload.kind) == field->kinds.end()) {
      return Option(name) + " is not a field of " + Option(payloads::PayloadName(*payload.kind)) +
             " (it belongs to " + KindList(field->kinds) + ")";
    }
  }
  // No kind and no field: plain text, to which the rules below, such as UTF-8 only, do not apply.
  if (!payload.kind) return {};
  const std::string kind = Option(payloads::PayloadName(*payload.kind));
  // The formats carry UTF-8 (an EPC transfer even says so in its third line): in another code
  // page an SSID or a name would be other bytes than the ones meant.
  if (options.ansi || options.code_page != kCodePageUtf8) {
    return kind + ": a payload is written in UTF-8; leave out -e (or give -e utf-8)";
  }
  if (*payload.kind == PayloadKind::kEpc) {
    // level_given separates a level the user chose from the default one. A chosen level other than
    // M is refused; a default is quietly replaced by M below.
    if (level_given && options.level != payloads::kEpcLevel) {
      return "--epc: banking apps read a SEPA transfer at error-correction level M only; leave "
             "out -l or give -l M";
    }
    options.level = payloads::kEpcLevel;
    if (options.version > payloads::kEpcMostVersion) {
      return "--epc: -V " + std::to_string(options.version) +
             " is above version 13, the largest a SEPA transfer may use";
    }
  }
  if (options.read) return "--read and " + kind + ": give one text, not both";
  // Nothing is built for a batch, as the fields differ from row to row. Those given on the command
  // line stay in options.payload.
  if (options.batch) {
    if (!payload.csv) {
      return "--batch with " + kind + " reads the fields from a CSV file: add --csv";
    }
    return {};
  }
  // Must come before the payload is stored, because it goes into this same member.
  if (options.input) {
    return "TEXT and " + kind + ": give the text or a payload, not both (TEXT was " +
           Shown(*options.input) + ")";
  }
  CliPayload built = BuildCliPayload(*payload.kind, payload.fields);
  if (built.error) return built.message;
  options.input = std::move(built.payload);
  return {};
}

// For a symbol whose level and version are known, which the options alone do not settle. Kinds
// other than kEpc, and no kind at all, have no such limits.
std::optional<std::string> PayloadSymbolProblem(const Options& options, int level, int version) {
  if (options.payload.kind != PayloadKind::kEpc) return std::nullopt;
  return payloads::EpcSymbolProblem(level, version);
}

std::string InfoWithPayload(std::string info, const Options& options) {
  if (!options.payload.kind || info.empty() || info.front() != '{') return info;
  const std::string_view name = payloads::PayloadName(*options.payload.kind);
  // Inserted right after the opening brace, with a comma only if members follow: "{}" has size 2
  // and gets none, while {"version":2} becomes {"payload":"wifi","version":2}.
  info.insert(1, "\"payload\":\"" + std::string(name) + "\"" + (info.size() > 2 ? "," : ""));
  return info;
}

// The options are written out by hand here, so a change to FieldOptions or to the accepted values
// must be repeated in this text. The literal starts with a line break, which sets the section off
// from what is printed before it.
std::string_view PayloadHelpText() {
  return R"(
Payloads (instead of TEXT; field errors exit with status 2 naming the option):
      --wifi --ssid S [--password P] [--auth WPA|SAE|WEP|nopass] [--hidden]
                           a Wi-Fi network; WPA (WPA/WPA2/WPA3 transition) with
                           a password, nopass without; SAE is WPA3 only
      --vcard, --mecard    a contact (vCard 3.0, or the compact MeCard) with
                           --name, --org, --title, --tel [work:|home:|cell:]N
                           (repeatable), --email, --url, --adr, --note
      --event --summary S --start ISO8601 [--end ISO8601] [--location L]
              [--description D]
                           a calendar event; local times become UTC; a date
                           alone (2027-01-15) is an all-day event
      --geo LAT,LON        a place (geo:, degrees, up to 6 decimals)
      --call NUMBER        a call (tel:)
      --sms NUMBER [--body TEXT]
                           a text message (SMSTO:)
      --mailto ADDRESS [--subject S] [--body TEXT]
                           a mail (mailto:)
      --epc --name N --iban I [--bic B] [--amount EUR] [--purpose CODE]
            [--reference RF... | --text T] [--note N]
                           a SEPA credit transfer (EPC QR code), at level M
      --csv                with --batch: FILE is CSV with a header line; the
                           columns are named like the options (ssid,password,
                           auth) or, without a payload, a column text; FILE of
                           --output may hold %{column}, the value made safe;
                           --geo, --call, --sms and --mailto fill the rows
                           without their column (--geo= for none)
)";
}

}  // namespace pelorim::cli
