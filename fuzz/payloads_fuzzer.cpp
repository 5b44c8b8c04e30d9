// SPDX-License-Identifier: MIT
// The payload builders with arbitrary fields, and the parsers of the command line's forms
// (ISO 8601 times, LAT,LON, phones, names). Checks: Build succeeds exactly when Check finds
// nothing; an error names its field at the start of its message and gives no payload; a payload
// is UTF-8, and no field's text breaks its structure: a Wi-Fi or MeCard payload has one
// unescaped ";" per field, a vCard or an event one CRLF per line and no other line break, an
// EPC transfer its lines and at most 331 bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "payloads/contact.h"
#include "payloads/epc.h"
#include "payloads/event.h"
#include "payloads/short_payloads.h"
#include "payloads/text_checks.h"
#include "payloads/wifi.h"

namespace {

using namespace pelorim::payloads;

// Ends the process with abort() on a broken rule, so libFuzzer reports and keeps the input that
// caused it; unlike assert, it still works when NDEBUG is defined.
void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "payloads_fuzzer: %s\n", what);
    std::abort();
  }
}

// The ";" not escaped by a backslash.
std::size_t UnescapedSemicolons(const std::string& text) {
  // For the text a\;b;; the count is 2: the backslash hides the first semicolon and the last two
  // stand bare.
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      // Skips the escaped character whatever it is, so in \\; the second backslash is used up and
      // the semicolon counts. A backslash at the very end only moves i past the size, which ends
      // the loop.
      ++i;
    } else if (text[i] == ';') {
      ++count;
    }
  }
  return count;
}

// Every line ends in CRLF and there is no other CR or LF; returns the number of lines.
std::size_t CrlfLines(const std::string& text) {
  std::size_t lines = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      // The bound is tested first, so a CR as the last byte fails here without a read past the
      // text.
      Check(i + 1 < text.size() && text[i + 1] == '\n', "a CR without its LF");
      ++lines;
      // Steps over the LF of the pair, so an LF that reaches the other branch is a bare one.
      ++i;
    } else {
      Check(text[i] != '\n', "an LF without its CR");
    }
  }
  // Text after the last CRLF would not be in the count, so it is refused here. The size test must
  // come first: for an empty or one-byte text, size() - 2 wraps around and substr would throw.
  Check(text.size() >= 2 && text.substr(text.size() - 2) == "\r\n", "no final CRLF");
  return lines;
}

// Runs the library's Check and Build on the same fields and compares their answers. The result
// goes back to the caller, which tests the structure proper to its kind of payload and must look
// at ok() first.
template <typename Fields>
BuildResult Built(const Fields& fields) {
  const std::vector<FieldError> errors = pelorim::payloads::Check(fields);
  BuildResult built = Build(fields);
  Check(built.ok() == errors.empty(), "Build and Check disagree");
  if (!built.ok()) {
    Check(built.payload.empty(), "a payload with an error");
    // rfind with position 0 can match only at the start, so this is a prefix test.
    Check(built.error->message.rfind(built.error->field + ": ", 0) == 0,
          "an error message that does not start with its field");
    // front() needs a non-empty list, which the agreement tested above guarantees once Build has
    // failed.
    Check(built.error->field == errors.front().field, "Build's error is not Check's first");
  } else {
    Check(!built.payload.empty(), "an empty payload");
    Check(pelorim::payloads::detail::IsUtf8(built.payload), "a payload that is not UTF-8");
  }
  return built;
}

}  // namespace

// Each input exercises one kind of payload, chosen by the switch. A refused set of fields is a
// normal outcome, so the structure is tested only when Build succeeded.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider provider(bytes, size);
  // At most 96 bytes a call, and an empty string once the input has run out, so fields read late
  // are often empty.
  auto text = [&] { return provider.ConsumeRandomLengthString(96); };
  switch (provider.ConsumeIntegralInRange<int>(0, 8)) {
    case 0: {
      // A braced list is evaluated left to right, so the same input gives the same fields on every
      // compiler.
      WifiFields fields{text(), text(),
                        static_cast<WifiAuth>(provider.ConsumeIntegralInRange<int>(0, 3)),
                        provider.ConsumeBool()};
      const BuildResult built = Built(fields);
      if (built.ok()) {
        // The bools add 0 or 1: an open, visible network gives 3, a hidden one with authentication
        // 5.
        const std::size_t expected = 2 + (fields.auth != WifiAuth::kNone) + fields.hidden + 1;
        Check(UnescapedSemicolons(built.payload) == expected, "a Wi-Fi field broke its structure");
      }
      // The result is dropped: the call only has to survive arbitrary text.
      WifiAuthFromName(text());
      break;
    }
    case 1:
    case 2: {
      ContactFields fields;
      fields.format = provider.ConsumeBool() ? ContactFormat::kVCard : ContactFormat::kMeCard;
      fields.name = text();
      // Family and given name are filled together or both left empty.
      if (provider.ConsumeBool()) {
        fields.family_name = text();
        fields.given_name = text();
      }
      fields.org = text();
      fields.title = provider.ConsumeBool() ? text() : "";
      const int phones = provider.ConsumeIntegralInRange<int>(0, 3);
      for (int i = 0; i < phones; ++i)
        fields.phones.push_back(ParsePhone(text()));
      fields.email = text();
      fields.url = text();
      fields.address = text();
      fields.note = text();
      fields.birthday = provider.ConsumeBool() ? text() : "";
      const BuildResult built = Built(fields);
      if (built.ok() && fields.format == ContactFormat::kVCard) {
        // Each optional field that is filled adds one line and each phone another: an
        // organisation, two phones and an email give 5 + 1 + 2 + 1 = 9.
        std::size_t expected = 5 + !fields.org.empty() + !fields.title.empty() +
                               fields.phones.size() + !fields.email.empty() +
                               !fields.address.empty() + !fields.url.empty() +
                               !fields.note.empty() + !fields.birthday.empty();
        Check(CrlfLines(built.payload) == expected, "a vCard field broke its lines");
      }
      if (built.ok() && fields.format == ContactFormat::kMeCard) {
        // The title is not in this sum, so a filled title must not add a field to a MeCard.
        const std::size_t expected = 2 + !fields.org.empty() + fields.phones.size() +
                                     !fields.email.empty() + !fields.address.empty() +
                                     !fields.url.empty() + !fields.note.empty() +
                                     !fields.birthday.empty();
        Check(UnescapedSemicolons(built.payload) == expected, "a MeCard field broke its structure");
        Check(built.payload.find_first_of("\r\n") == std::string::npos, "a line break in a MeCard");
      }
      SplitPersonName(text());
      break;
    }
    case 3: {
      EventFields fields;
      fields.summary = text();
      fields.start = ParseEventTime(text());
      fields.end = ParseEventTime(text());
      fields.location = text();
      fields.description = text();
      const BuildResult built = Built(fields);
      if (built.ok()) {
        // Only the end, location and description vary the count: an event with an end and a
        // location has 4 + 1 + 1 = 6 lines.
        const std::size_t expected =
            4 + fields.end.has_value() + !fields.location.empty() + !fields.description.empty();
        Check(CrlfLines(built.payload) == expected, "an event field broke its lines");
      }
      break;
    }
    case 4: {
      const BuildResult built = Built(ParseGeo(text()));
      if (built.ok()) {
        // The string is a set of allowed characters, not a prefix: this proves that nothing else
        // occurs, not that the payload starts with geo:.
        Check(built.payload.find_first_not_of("geo:0123456789.,-") == std::string::npos,
              "a geo: payload with other characters");
      }
      break;
    }
    case 5: {
      const BuildResult built = Built(CallFields{text()});
      if (built.ok()) {
        Check(built.payload.find_first_not_of("tel:+0123456789") == std::string::npos,
              "a tel: payload with other characters");
      }
      break;
    }
    case 6: {
      SmsFields fields{text(), text()};
      const BuildResult built = Built(fields);
      if (built.ok()) Check(built.payload.rfind("SMSTO:", 0) == 0, "no SMSTO:");
      break;
    }
    case 7: {
      const BuildResult built = Built(MailFields{text(), text(), text()});
      if (built.ok()) {
        Check(built.payload.find_first_of(" \r\n\"<>") == std::string::npos,
              "a mailto: payload with a character it must percent-encode");
        // Holds with no question mark too, as both searches then return npos.
        Check(built.payload.find('?') == built.payload.rfind('?'), "a second ?");
      }
      break;
    }
    case 8: {
      EpcFields fields{text(), text(), text(), text(), text(), text(), text(), text()};
      const BuildResult built = Built(fields);
      if (built.ok()) {
        Check(built.payload.size() <= kEpcMostBytes, "an EPC transfer over 331 bytes");
        Check(built.payload.rfind("BCD\n002\n1\nSCT\n", 0) == 0, "an EPC transfer's header");
        // Starts at 1 because the last line has no LF after it: 6 to 11 LFs make the 7 to 12 lines
        // allowed, and the four LFs of the header are among them.
        std::size_t lines = 1;
        for (const char c : built.payload)
          lines += c == '\n';
        Check(lines >= 7 && lines <= 12, "an EPC field broke its lines");
        Check(built.payload.find('\r') == std::string::npos, "a CR in an EPC transfer");
      }
      // Any two integers, negative ones included; the result is not looked at.
      EpcSymbolProblem(provider.ConsumeIntegral<int>(), provider.ConsumeIntegral<int>());
      break;
    }
  }
  return 0;
}
