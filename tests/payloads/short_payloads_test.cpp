// SPDX-License-Identifier: MIT
#include "payloads/short_payloads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payloads/payload_parsers.h"
#include "payloads/read_back.h"

namespace pelorim::payloads {
namespace {

// Builds, checks the payload against the one typed from the format, and reads it back.
test_support::Readings BuiltAndRead(const BuildResult& built, const std::string& payload) {
  // The message is streamed only when the check fails, so the error is not dereferenced for a
  // payload that was built.
  EXPECT_TRUE(built.ok()) << built.error->message;
  EXPECT_EQ(built.payload, payload);
  // Reads back what was built, not the typed payload, so a wrong build shows up above and the
  // readers are still checked against the text they were given.
  return test_support::ExpectReadsBack(built.payload);
}

TEST(GeoPayload, BuildsEachCaseAndBothReadersGiveTheFieldsBack) {
  struct Case {
    const char* given;  // LAT,LON as the command line takes it
    std::string payload;
    const char* latitude;
    const char* longitude;
  };
  // A leading plus and the space after the comma are dropped, but the digits stay as typed:
  // "90.000000" keeps its zeros. The limits themselves, 90 and 180 of either sign, are accepted.
  const Case cases[] = {
      {"48.208176,16.373819", "geo:48.208176,16.373819", "48.208176", "16.373819"},
      {"+31.2304, -121.4737", "geo:31.2304,-121.4737", "31.2304", "-121.4737"},
      {"-90,180", "geo:-90,180", "-90", "180"},
      {"90.000000,-180.000000", "geo:90.000000,-180.000000", "90.000000", "-180.000000"},
      {"0,0", "geo:0,0", "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    const GeoFields fields = ParseGeo(c.given);
    const test_support::Readings readings = BuiltAndRead(Build(fields), c.payload);
    for (const std::string& shown : {readings.zxing, readings.zbar}) {
      // Searching backwards from position 0 can only match at the start, so this is a prefix test.
      // It has to stop the test on failure because the cuts below count on the four characters of
      // "geo:".
      ASSERT_EQ(shown.rfind("geo:", 0), 0u);
      const std::size_t comma = shown.find(',');
      ASSERT_NE(comma, std::string::npos);
      // For "geo:48.208176,16.373819" the comma is at 13, so 9 characters from 4 give "48.208176"
      // and the rest from 14 is the longitude.
      EXPECT_EQ(shown.substr(4, comma - 4), c.latitude);
      EXPECT_EQ(shown.substr(comma + 1), c.longitude);
    }
  }
}

TEST(GeoPayload, RefusesEachBadCoordinateNamingIt) {
  struct Bad {
    const char* given;
    const char* field;
    Problem problem;
  };
  // The problem depends on how the value fails. 90.000001, with six decimals, is out of range,
  // while 1.1234567, with seven, is too long. 180.5 is out of range but -1000 is already a bad
  // form. Without a comma, "48.2" is reported as a missing latitude, whereas "0," lacks only its
  // longitude. In "0,1,2" the second comma is counted against the longitude.
  const Bad cases[] = {
      {"90.000001,0", "latitude", Problem::kOutOfRange},
      {"-91,0", "latitude", Problem::kOutOfRange},
      {"0,180.5", "longitude", Problem::kOutOfRange},
      {"0,-1000", "longitude", Problem::kBadForm},
      {"1.1234567,0", "latitude", Problem::kTooLong},
      {"1e5,0", "latitude", Problem::kBadForm},
      {"abc,0", "latitude", Problem::kBadForm},
      {"1.,0", "latitude", Problem::kBadForm},
      {".5,0", "latitude", Problem::kBadForm},
      {"0,", "longitude", Problem::kMissing},
      {"48.2", "latitude", Problem::kMissing},
      {"0,1,2", "longitude", Problem::kBadForm},
      {"0;1,2", "latitude", Problem::kBadForm},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.given);
    const BuildResult built = Build(ParseGeo(c.given));
    // Stops here if a bad coordinate was accepted, since the lines below dereference the error.
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.error->field, c.field);
    EXPECT_EQ(built.error->problem, c.problem);
    EXPECT_NE(built.error->message.find(c.field), std::string::npos);
  }
}

TEST(CallPayload, DropsTheVisualSeparatorsAndReadsBack) {
  struct Case {
    const char* number;
    std::string payload;
  };
  // Spaces, parentheses, hyphens and dots go; a leading plus stays. A short number such as 110 is
  // valid too.
  const Case cases[] = {
      {"+86 (10) 1234-5678", "tel:+861012345678"},
      {"030.123.456", "tel:030123456"},
      {"110", "tel:110"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const test_support::Readings readings = BuiltAndRead(Build(CallFields{c.number}), c.payload);
    // Skips the four characters of "tel:". Comparing with NormalizePhoneNumber ties the builder to
    // that function as well as to the typed payload.
    EXPECT_EQ(readings.zxing.substr(4), NormalizePhoneNumber(c.number));
    EXPECT_EQ(readings.zbar.substr(4), NormalizePhoneNumber(c.number));
  }
  // A plus counts only once and only in front, so "1+2" and "++1" are refused. "()" is refused
  // because nothing is left once the separators are dropped. The field is named "call" for all of
  // these, the empty number included.
  for (const char* bad : {"", "12a4", "1+2", "++1", "1;2", "1:2", "#31#", "()"}) {
    const BuildResult built = Build(CallFields{bad});
    ASSERT_FALSE(built.ok()) << bad;
    EXPECT_EQ(built.error->field, "call");
  }
  // One digit over the limit of 32, which the message has to quote.
  const BuildResult long_number = Build(CallFields{std::string(33, '1')});
  ASSERT_FALSE(long_number.ok());
  EXPECT_EQ(long_number.error->problem, Problem::kTooLong);
  EXPECT_NE(long_number.error->message.find("32"), std::string::npos);
}

TEST(SmsPayload, KeepsTheTextAsItIsAndReadsBack) {
  struct Case {
    SmsFields fields;
    std::string payload;
  };
  // Only the number is normalized. The body goes in without escaping, so its colon, semicolon,
  // backslash and quotes stand as typed, and a line break stays a bare "\n". An empty body still
  // leaves the colon after the number.
  const Case cases[] = {
      {{"+86 138 0013 8000", R"(你好: 10点见; ok, \ "x")"},
       R"(SMSTO:+8613800138000:你好: 10点见; ok, \ "x")"},
      {{"10086", ""}, "SMSTO:10086:"},
      {{"10086", "line 1\nline 2"}, "SMSTO:10086:line 1\nline 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    const test_support::Readings readings = BuiltAndRead(Build(c.fields), c.payload);
    for (const std::string& shown : {readings.zxing, readings.zbar}) {
      // The first body has a colon of its own, so the parts match only if the text is cut at the
      // colon after the number and not at a later one.
      const auto parsed = test_support::ParseSmsto(shown);
      ASSERT_TRUE(parsed.has_value());
      EXPECT_EQ(parsed->first, NormalizePhoneNumber(c.fields.number));
      EXPECT_EQ(parsed->second, c.fields.body);
    }
  }
  const BuildResult no_number = Build(SmsFields{"", "hi"});
  ASSERT_FALSE(no_number.ok());
  // The number's error carries the name "sms", not "number"; the text's error below carries
  // "body".
  EXPECT_EQ(no_number.error->field, "sms");
  const BuildResult bad_body = Build(SmsFields{"110", "\x01"});
  ASSERT_FALSE(bad_body.ok());
  EXPECT_EQ(bad_body.error->field, "body");
}

TEST(MailPayload, PercentEncodesAsUtf8AndReadsBack) {
  struct Case {
    MailFields fields;
    std::string payload;
  };
  // A space becomes %20, not a plus, and a line break in the body becomes %0D%0A. An empty subject
  // or body is left out with its key, so the first one present takes the "?" and a bare address
  // has none. In the address "+" and the "@" stay, while "#", "%", "?" and "," are encoded.
  const Case cases[] = {
      {{"wang.xm+qr@example.cn", "会议 & 日程?", "第一行\n100% 完成 = ok#1"},
       "mailto:wang.xm+qr@example.cn?subject=%E4%BC%9A%E8%AE%AE%20%26%20%E6%97%A5%E7%A8%8B%3F"
       "&body=%E7%AC%AC%E4%B8%80%E8%A1%8C%0D%0A100%25%20%E5%AE%8C%E6%88%90%20%3D%20ok%231"},
      {{"a@b.cn", "", "你好，王先生"},
       "mailto:a@b.cn?body=%E4%BD%A0%E5%A5%BD%EF%BC%8C%E7%8E%8B%E5%85%88%E7%94%9F"},
      {{"odd#%?,name@example.org", "a=b&c", ""},
       "mailto:odd%23%25%3F%2Cname@example.org?subject=a%3Db%26c"},
      {{"x@y.z", "", ""}, "mailto:x@y.z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    const test_support::Readings readings = BuiltAndRead(Build(c.fields), c.payload);
    for (const std::string& shown : {readings.zxing, readings.zbar}) {
      const auto parsed = test_support::ParseMailto(shown);
      ASSERT_TRUE(parsed.has_value());
      EXPECT_EQ(parsed->address, c.fields.address);
      std::string body = c.fields.body;
      // The payload carries CRLF where the field had a bare line feed, so the expected body is
      // converted first. Stepping by 2 passes the inserted pair: in "a\nb" the break at 1 becomes
      // two characters and the search resumes at 3. A smaller step would find the same line feed
      // again and never end.
      for (std::size_t at = 0; (at = body.find('\n', at)) != std::string::npos; at += 2)
        body.replace(at, 1, "\r\n");
      // A key that is absent reads as an empty string, which lets a subject or body left out of
      // the payload compare equal to the empty field it came from.
      const auto field = [&](const char* key) {
        const auto found = parsed->fields.find(key);
        return found == parsed->fields.end() ? std::string() : found->second;
      };
      EXPECT_EQ(field("subject"), c.fields.subject);
      EXPECT_EQ(field("body"), body);
    }
  }
  struct Bad {
    MailFields fields;
    const char* field;
    Problem problem;
  };
  // The long address is 250 + 5 = 255 bytes. A line break is refused in the subject, though the
  // body may have one. "\xE4\xBD" is the first two bytes of a three-byte UTF-8 character, so the
  // body is cut short and refused as a bad character.
  const Bad bad[] = {
      {{"", "", ""}, "mailto", Problem::kMissing},
      {{"example.org", "", ""}, "mailto", Problem::kBadForm},
      {{"a@b@c", "", ""}, "mailto", Problem::kBadForm},
      {{"@b", "", ""}, "mailto", Problem::kBadForm},
      {{"a@", "", ""}, "mailto", Problem::kBadForm},
      {{"a b@c", "", ""}, "mailto", Problem::kBadForm},
      {{std::string(250, 'a') + "@b.cn", "", ""}, "mailto", Problem::kTooLong},
      {{"a@b", "line\nbreak", ""}, "subject", Problem::kBadCharacter},
      {{"a@b", "", "\xE4\xBD"}, "body", Problem::kBadCharacter},
  };
  for (const Bad& c : bad) {
    SCOPED_TRACE(c.fields.address);
    const BuildResult built = Build(c.fields);
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.error->field, c.field);
    EXPECT_EQ(built.error->problem, c.problem);
  }
}

}  // namespace
}  // namespace pelorim::payloads
