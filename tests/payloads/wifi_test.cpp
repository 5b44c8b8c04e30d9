// SPDX-License-Identifier: MIT
#include "payloads/wifi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payloads/payload_parsers.h"
#include "payloads/read_back.h"

namespace pelorim::payloads {
namespace {

// One row of the table: building the fields must give exactly the payload, and parsing what each
// reader shows must give the fields again. The label only names the row in a failure.
struct Case {
  const char* what;
  WifiFields fields;
  std::string payload;  // typed from the format
};

// A value made up only of hex digits is put in unescaped double quotes, as "CAFE" and "12345678"
// are, unless it is a real hex key: 64 digits for WPA or 10 for WEP stay bare. Quotes that belong
// to the value are escaped, which keeps the two apart. An open network has no P, and H appears
// only when hidden. The last name is 10 × 3 + 2 = 32 bytes, the longest allowed.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases{
      {"plain",
       {"Home", "correct horse", WifiAuth::kWpa, false},
       "WIFI:T:WPA;S:Home;P:correct horse;;"},
      {"every reserved character",
       {R"(a\b;c,d:e"f)", R"(p;a,s:s\w"d)", WifiAuth::kWpa, false},
       R"(WIFI:T:WPA;S:a\\b\;c\,d\:e\"f;P:p\;a\,s\:s\\w\"d;;)"},
      {"Chinese, WPA3 only, hidden",
       {"咖啡馆 二楼", "密码：一二三四五", WifiAuth::kSae, true},
       "WIFI:T:SAE;S:咖啡馆 二楼;P:密码：一二三四五;H:true;;"},
      {"values that look like hex",
       {"CAFE", "12345678", WifiAuth::kWpa, false},
       R"(WIFI:T:WPA;S:"CAFE";P:"12345678";;)"},
      {"a WPA key of 64 hex digits",
       {"Lab", std::string(32, 'a') + std::string(32, '0'), WifiAuth::kWpa, false},
       "WIFI:T:WPA;S:Lab;P:" + std::string(32, 'a') + std::string(32, '0') + ";;"},
      {"a WEP key of 10 hex digits",
       {"Old", "0123456789", WifiAuth::kWep, false},
       "WIFI:T:WEP;S:Old;P:0123456789;;"},
      {"a WEP passphrase of 5 hex letters",
       {"Old", "abcde", WifiAuth::kWep, false},
       R"(WIFI:T:WEP;S:Old;P:"abcde";;)"},
      {"a WEP passphrase of 13 characters",
       {"Old", "pass;word:13!", WifiAuth::kWep, false},
       R"(WIFI:T:WEP;S:Old;P:pass\;word\:13!;;)"},
      {"open", {"Guest", "", WifiAuth::kNone, false}, "WIFI:T:nopass;S:Guest;;"},
      {"open and hidden", {"访客", "", WifiAuth::kNone, true}, "WIFI:T:nopass;S:访客;H:true;;"},
      {"a final backslash",
       {R"(net\)", R"(pass\word\)", WifiAuth::kWpa, false},
       R"(WIFI:T:WPA;S:net\\;P:pass\\word\\;;)"},
      {"quotes around the value",
       {R"("quoted")", R"("12345678")", WifiAuth::kWpa, false},
       R"(WIFI:T:WPA;S:\"quoted\";P:\"12345678\";;)"},
      {"32 bytes of UTF-8",
       {"一二三四五六七八九十ab", "password", WifiAuth::kWpa, false},
       "WIFI:T:WPA;S:一二三四五六七八九十ab;P:password;;"},
  };
  return cases;
}

// The fields a reader gives back, from the text it shows.
void ExpectFields(const std::string& reader, const std::string& shown, const WifiFields& fields) {
  SCOPED_TRACE(reader);
  const auto parsed = test_support::ParseWifi(shown);
  // A failure here leaves only this function, so the caller still checks the other reader.
  ASSERT_TRUE(parsed.has_value()) << shown;
  EXPECT_EQ(parsed->type, WifiAuthName(fields.auth));
  EXPECT_EQ(parsed->ssid, fields.ssid);
  if (fields.auth == WifiAuth::kNone) {
    EXPECT_FALSE(parsed->password.has_value());
  } else {
    // The fallback keeps a missing password from being dereferenced and differs from every
    // password in the table, so a lost P fails the comparison.
    EXPECT_EQ(parsed->password.value_or("(none)"), fields.password);
  }
  EXPECT_EQ(parsed->hidden, fields.hidden);
}

TEST(WifiPayload, BuildsEachCaseAndBothReadersGiveTheFieldsBack) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    const BuildResult built = Build(c.fields);
    // Stops the whole test, since there is no payload to read back after a failed build.
    ASSERT_TRUE(built.ok()) << built.error->message;
    EXPECT_EQ(built.payload, c.payload);
    const test_support::Readings readings = test_support::ExpectReadsBack(built.payload);
    ExpectFields("zxing-cpp", readings.zxing, c.fields);
    ExpectFields("zbar", readings.zbar, c.fields);
  }
}

TEST(WifiPayload, QuotesHexLookingValuesOnly) {
  // Uses an open network so that the name alone decides the result: no password is needed and none
  // can cause an error. Text that does not parse counts as not quoted.
  const auto ssid_quoted = [](const std::string& ssid) {
    const auto parsed = test_support::ParseWifi(Build({ssid, "", WifiAuth::kNone, false}).payload);
    return parsed && parsed->ssid_quoted;
  };
  // A single digit is enough and letter case does not matter. One character outside the hex
  // digits, such as the "g" or the space below, leaves the value bare.
  EXPECT_TRUE(ssid_quoted("0"));
  EXPECT_TRUE(ssid_quoted("DeadBeef"));
  EXPECT_FALSE(ssid_quoted("DeadBeeg"));
  EXPECT_FALSE(ssid_quoted("12 34"));
}

TEST(WifiPayload, RefusesEachBadFieldNamingItAndTheLimit) {
  struct Bad {
    WifiFields fields;
    const char* field;
    Problem problem;
    const char* words;  // part of the message: the limit
  };
  // The name is measured in bytes: 11 characters of 3 bytes make 33, one too many. The WPA
  // password is measured in characters: 7 Chinese ones are too short although they take 21 bytes.
  // A WPA password of 64 is accepted only as hex digits, so 64 times "x" is too long. A password
  // given for an open network is a conflict and is not silently dropped.
  const Bad cases[] = {
      {{"", "password", WifiAuth::kWpa, false}, "ssid", Problem::kMissing, "1 to 32 bytes"},
      {{"一二三四五六七八九十壹", "password", WifiAuth::kWpa, false},
       "ssid",
       Problem::kTooLong,
       "33 bytes"},
      {{"net\nwork", "password", WifiAuth::kWpa, false}, "ssid", Problem::kBadCharacter, "control"},
      {{"\xC3(", "password", WifiAuth::kWpa, false}, "ssid", Problem::kBadCharacter, "UTF-8"},
      {{"net", "", WifiAuth::kWpa, false}, "password", Problem::kMissing, "WPA needs"},
      {{"net", "1234567", WifiAuth::kWpa, false}, "password", Problem::kTooShort, "8 to 63"},
      {{"net", std::string(64, 'x'), WifiAuth::kWpa, false},
       "password",
       Problem::kTooLong,
       "64 hex digits"},
      {{"net", std::string(65, 'a'), WifiAuth::kSae, false},
       "password",
       Problem::kTooLong,
       "8 to 63"},
      {{"net", "一二三四五六七", WifiAuth::kWpa, false},
       "password",
       Problem::kTooShort,
       "7 characters"},
      {{"net", "abcdef", WifiAuth::kWep, false}, "password", Problem::kBadForm, "5 or 13"},
      {{"net", "0123456789abcdefghij", WifiAuth::kWep, false},
       "password",
       Problem::kBadForm,
       "10 or 26 hex"},
      {{"net", "secret", WifiAuth::kNone, false}, "password", Problem::kConflict, "nopass"},
      {{"net", "pass\tword", WifiAuth::kWpa, false}, "password", Problem::kBadCharacter, "control"},
  };
  for (const Bad& c : cases) {
    // The name alone would not tell the rows apart, as many share "net".
    SCOPED_TRACE(c.fields.ssid + " / " + c.fields.password);
    const BuildResult built = Build(c.fields);
    ASSERT_FALSE(built.ok());
    // A refused build must not leave part of a payload behind.
    EXPECT_TRUE(built.payload.empty());
    EXPECT_EQ(built.error->field, c.field);
    EXPECT_EQ(built.error->problem, c.problem);
    // The message has to name the field and also contain the row's words, so rewording a limit in
    // the builder means changing this table.
    EXPECT_NE(built.error->message.find(c.field), std::string::npos) << built.error->message;
    EXPECT_NE(built.error->message.find(c.words), std::string::npos) << built.error->message;
  }
}

TEST(WifiPayload, ChecksEveryFieldAtOnce) {
  // Build reports a single error; Check returns one for each bad field, here the empty name and a
  // password of 5 characters where 8 are needed. The order matters: the name comes before the
  // password.
  const std::vector<FieldError> errors = Check(WifiFields{"", "short", WifiAuth::kWpa, false});
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].field, "ssid");
  EXPECT_EQ(errors[1].field, "password");
}

TEST(WifiAuthNames, RoundTripCaseInsensitively) {
  for (const WifiAuth auth : {WifiAuth::kWpa, WifiAuth::kSae, WifiAuth::kWep, WifiAuth::kNone}) {
    // Each name that is written into a payload must also be accepted as input.
    EXPECT_EQ(WifiAuthFromName(WifiAuthName(auth)), auth);
  }
  EXPECT_EQ(WifiAuthFromName("wpa"), WifiAuth::kWpa);
  EXPECT_EQ(WifiAuthFromName("NOPASS"), WifiAuth::kNone);
  // The whole name has to match: "WPA2" is not taken as WPA, and an empty name does not fall back
  // to an open network.
  EXPECT_FALSE(WifiAuthFromName("WPA2").has_value());
  EXPECT_FALSE(WifiAuthFromName("").has_value());
}

}  // namespace
}  // namespace pelorim::payloads
