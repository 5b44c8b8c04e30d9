// SPDX-License-Identifier: MIT
#include "payloads/epc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payloads/payload_parsers.h"
#include "payloads/read_back.h"

namespace pelorim::payloads {
namespace {

// Checks how EpcFields become a payment payload, which inputs are refused, and which symbol
// settings are accepted. Full, WithText and Least supply valid inputs. The first test compares the
// built payload with text typed by hand, then hands it to ExpectReadsBack and cuts what each
// reader returned into lines with EpcLines. The second starts from WithText, spoils it, and checks
// the field, problem and wording of the error. The last calls EpcSymbolProblem directly, without
// building a payload.
EpcFields Full() {
  EpcFields fields;
  fields.name = "Café Zürich; GmbH, 北京";
  // Spaces and lower case are accepted on input but must be gone from the payload, which carries
  // DE89370400440532013000. The reference below is normalised in the same way.
  fields.iban = "de89 3704 0044 0532 0130 00";
  fields.bic = "COBADEFFXXX";
  // Leading zeros go, but no decimal is added: 0012.5 becomes EUR12.5, not EUR12.50.
  fields.amount = "0012.5";
  fields.purpose = "gdds";
  fields.reference = "rf18 5390 0754 7034";
  // This format has no escapes, so the backslash, colon and semicolon must reach the payload
  // unchanged.
  fields.note = "Danke! 谢谢 \\ : ;";
  return fields;
}

// Also the base of the refusal cases. It sets a text and no reference, and since the two exclude
// each other, a case that needs a reference on its own must clear the text first.
EpcFields WithText() {
  EpcFields fields;
  fields.name = "Rotes Kreuz";
  fields.iban = "AT611904300234573201";
  fields.text = "Rechnung 2027/01, Kunde 42";
  return fields;
}

// Sets nothing after the amount, so the payload stops at its eighth line. The amount is the
// highest one allowed; a billion is refused below.
EpcFields Least() {
  EpcFields fields;
  fields.name = "A";
  fields.iban = "BE71096123456769";
  fields.amount = "999999999.99";
  return fields;
}

TEST(EpcPayload, BuildsEachCaseAndBothReadersGiveTheFieldsBack) {
  struct Case {
    const char* what;
    EpcFields fields;
    std::string payload;                // typed from the format
    std::vector<std::string> expected;  // the 12 lines a banking app reads
  };
  // A line's position tells which field it is, so an empty field in the middle keeps its line,
  // while empty ones at the end are left out. WithText gives 11 lines, with three empty ones
  // between IBAN and text, and Least gives 8; EpcLines pads both to the 12 expected.
  const Case cases[] = {
      {"every field",
       Full(),
       "BCD\n002\n1\nSCT\nCOBADEFFXXX\nCafé Zürich; GmbH, 北京\nDE89370400440532013000\nEUR12.5\n"
       "GDDS\nRF18539007547034\n\nDanke! 谢谢 \\ : ;",
       {"BCD", "002", "1", "SCT", "COBADEFFXXX", "Café Zürich; GmbH, 北京",
        "DE89370400440532013000", "EUR12.5", "GDDS", "RF18539007547034", "", "Danke! 谢谢 \\ : ;"}},
      {"a text, no BIC, no amount",
       WithText(),
       "BCD\n002\n1\nSCT\n\nRotes Kreuz\nAT611904300234573201\n\n\n\nRechnung 2027/01, Kunde 42",
       {"BCD", "002", "1", "SCT", "", "Rotes Kreuz", "AT611904300234573201", "", "", "",
        "Rechnung 2027/01, Kunde 42", ""}},
      {"the largest amount",
       Least(),
       "BCD\n002\n1\nSCT\n\nA\nBE71096123456769\nEUR999999999.99",
       {"BCD", "002", "1", "SCT", "", "A", "BE71096123456769", "EUR999999999.99", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BuildResult built = Build(c.fields);
    // The message is evaluated only when the assertion fails, so the error is not dereferenced
    // after a successful build.
    ASSERT_TRUE(built.ok()) << built.error->message;
    EXPECT_EQ(built.payload, c.payload);
    const test_support::Readings readings = test_support::ExpectReadsBack(built.payload);
    // Each reader is compared separately, so a failure shows which of the two disagrees.
    EXPECT_EQ(test_support::EpcLines(readings.zxing), c.expected);
    EXPECT_EQ(test_support::EpcLines(readings.zbar), c.expected);
  }
}

TEST(EpcPayload, RefusesEachBadFieldNamingItAndTheLimit) {
  struct Bad {
    const char* what;
    EpcFields fields;
    const char* field;
    Problem problem;
    // A fragment that the message must contain, usually the limit or the accepted form.
    const char* words;
  };
  // Applies the change to a fresh WithText, so no case sees the edits of another.
  auto with = [](auto change) {
    EpcFields fields = WithText();
    change(fields);
    return fields;
  };
  const Bad cases[] = {
      {"no name", with([](EpcFields& f) { f.name.clear(); }), "name", Problem::kMissing, "needed"},
      {"a name of 71 characters", with([](EpcFields& f) { f.name = std::string(71, 'n'); }), "name",
       Problem::kTooLong, "70"},
      {"a line break in the name", with([](EpcFields& f) { f.name = "a\nb"; }), "name",
       Problem::kBadCharacter, "line break"},
      {"no IBAN", with([](EpcFields& f) { f.iban.clear(); }), "iban", Problem::kMissing, "needed"},
      {"a wrong IBAN check digit", with([](EpcFields& f) { f.iban = "AT621904300234573201"; }),
       "iban", Problem::kBadCheckDigits, "mod 97"},
      {"a short IBAN", with([](EpcFields& f) { f.iban = "AT61190430"; }), "iban",
       Problem::kTooShort, "15 to 34"},
      {"an IBAN without a country", with([](EpcFields& f) { f.iban = "1161190430023457320"; }),
       "iban", Problem::kBadForm, "country"},
      {"punctuation in the IBAN", with([](EpcFields& f) { f.iban = "AT61-1904-3002-3457-3201"; }),
       "iban", Problem::kBadCharacter, "letters and digits"},
      {"a BIC of 9", with([](EpcFields& f) { f.bic = "COBADEFFX"; }), "bic", Problem::kBadForm,
       "8 or 11"},
      {"a BIC with a digit in the bank", with([](EpcFields& f) { f.bic = "C0BADEFF"; }), "bic",
       Problem::kBadForm, "6 letters"},
      {"no cents", with([](EpcFields& f) { f.amount = "0.00"; }), "amount", Problem::kOutOfRange,
       "0.01 to 999999999.99"},
      {"a billion", with([](EpcFields& f) { f.amount = "1000000000"; }), "amount",
       Problem::kOutOfRange, "0.01 to 999999999.99"},
      {"three decimals", with([](EpcFields& f) { f.amount = "1.005"; }), "amount",
       Problem::kTooLong, "two decimals"},
      {"a decimal comma", with([](EpcFields& f) { f.amount = "12,50"; }), "amount",
       Problem::kBadForm, "12.50"},
      {"a sign", with([](EpcFields& f) { f.amount = "-5"; }), "amount", Problem::kBadForm, "12.50"},
      {"a purpose with a digit", with([](EpcFields& f) { f.purpose = "GDD1"; }), "purpose",
       Problem::kBadForm, "4 letters"},
      {"a wrong RF check digit", with([](EpcFields& f) {
         // Without this, the text and the reference would conflict as well. Full accepts the same
         // reference with RF18, so the check digits are the only fault left.
         f.text.clear();
         f.reference = "RF19539007547034";
       }),
       "reference", Problem::kBadCheckDigits, "mod 97"},
      {"a reference that is not RF", with([](EpcFields& f) {
         f.text.clear();
         f.reference = "+++090/9337/55493+++";
       }),
       "reference", Problem::kBadForm, "RF"},
      {"a reference and a text", with([](EpcFields& f) { f.reference = "RF18539007547034"; }),
       "text", Problem::kConflict, "not both"},
      {"a text of 141", with([](EpcFields& f) { f.text = std::string(141, 't'); }), "text",
       Problem::kTooLong, "140"},
      {"a note of 71", with([](EpcFields& f) { f.note = std::string(71, 'i'); }), "note",
       Problem::kTooLong, "70"},
      {"more than 331 bytes in all", with([](EpcFields& f) {
         // The name must be emptied because the loop appends to it. Each of the 70 characters
         // takes 3 bytes in UTF-8, so name and text alone come to 210 + 140 = 350 bytes, over 331,
         // while both stay within their own limits of 70 and 140 characters. Only the total can
         // fail, hence the field "payload".
         f.name.clear();
         for (int i = 0; i < 70; ++i)
           f.name += "北";
         f.text = std::string(140, 't');
       }),
       "payload", Problem::kTooLong, "331"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.what);
    const BuildResult built = Build(c.fields);
    // Has to be fatal, because the lines below dereference the error.
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.error->field, c.field);
    EXPECT_EQ(built.error->problem, c.problem);
    EXPECT_NE(built.error->message.find(c.words), std::string::npos) << built.error->message;
  }
}

// An empty result means the symbol is acceptable. Level 2 passes as M, and 13 is the last version
// allowed.
TEST(EpcSymbol, LevelMAndVersion13AtMost) {
  EXPECT_FALSE(EpcSymbolProblem(2, 1).has_value());
  EXPECT_FALSE(EpcSymbolProblem(2, 13).has_value());
  const auto too_big = EpcSymbolProblem(2, 14);
  ASSERT_TRUE(too_big.has_value());
  EXPECT_NE(too_big->find("version 13"), std::string::npos);
  EXPECT_NE(too_big->find("14"), std::string::npos);
  // Version 5 is within the limit, so the level is the only thing left to complain about.
  for (const int level : {1, 3, 4}) {
    const auto wrong = EpcSymbolProblem(level, 5);
    ASSERT_TRUE(wrong.has_value());
    EXPECT_NE(wrong->find("level M"), std::string::npos);
  }
}

}  // namespace
}  // namespace pelorim::payloads
