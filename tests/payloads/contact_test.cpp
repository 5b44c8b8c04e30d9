// SPDX-License-Identifier: MIT
#include "payloads/contact.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payloads/payload_parsers.h"
#include "payloads/read_back.h"
#include "payloads/short_payloads.h"

namespace pelorim::payloads {
namespace {

// Checks the building of vCard and MeCard contact payloads, both as exact text and as what two
// barcode readers give back. Cases() pairs input fields with the full expected payload. The main
// test builds each one, compares the text, then hands both readings to the vCard or MeCard
// checker, chosen by the format field. The checkers parse a reading into fresh fields and compare
// them with the input, after passing the input through the same name splitting and number clean-up
// the payload shows. The remaining tests call name splitting, phone parsing and field refusal
// directly, with small tables of their own.
struct Case {
  const char* what;
  ContactFields fields;
  std::string payload;  // typed from the format
};

// No separate name parts are set, so N has to come from splitting the name: 王 and 小明. Both phone
// numbers carry punctuation that must vanish, such as "(010) 1234.5678" becoming 01012345678.
ContactFields Chinese() {
  ContactFields fields;
  fields.name = "王小明";
  fields.org = "北京科技, 有限公司; 研发部";
  // A raw string, so this is one backslash; the payload holds two, typed as four in its ordinary
  // literal.
  fields.title = R"(工程师\经理)";
  fields.phones = {{PhoneType::kCell, "+86 138-0013-8000"}, {PhoneType::kWork, "(010) 1234.5678"}};
  fields.email = "xm@example.cn";
  // The semicolon and comma stay unescaped in a vCard URL, unlike those in the organisation,
  // address and note.
  fields.url = "https://example.cn/a;b,c";
  fields.address = "朝阳区 建国路 88号, 5; 层";
  // Holds a real line feed, which the payload must carry as a backslash and the letter n. The
  // colon needs no escape in a vCard.
  fields.note = "第一行\n第二行 \\ ; , :";
  return fields;
}

ContactFields Western() {
  ContactFields fields;
  fields.name = "Anne-Marie O'Neil";
  // The second phone has no type, so its line is a bare TEL without a TYPE parameter.
  fields.phones = {{PhoneType::kHome, "+44 20 7946 0018"}, {PhoneType::kNone, "07700 900123"}};
  fields.birthday = "1990-02-28";
  return fields;
}

// Given parts win over splitting the name: taking the last word of "John Smith, Jr." would make
// "Jr." the family name. The comma is escaped in N and FN alike.
ContactFields ExplicitName() {
  ContactFields fields;
  fields.name = "John Smith, Jr.";
  fields.family_name = "Smith, Jr.";
  fields.given_name = "John";
  return fields;
}

// Leaves the full name empty, so FN is put together from the parts: 欧阳 and 娜娜 join without a
// blank, while Lovelace and Ada become "Ada Lovelace".
ContactFields PartsOnly(const char* family, const char* given) {
  ContactFields fields;
  fields.family_name = family;
  fields.given_name = given;
  return fields;
}

// Takes its own copy, so the same contact can be run in both formats.
ContactFields MeCard(ContactFields fields) {
  fields.format = ContactFormat::kMeCard;
  return fields;
}

// Sets no title, because Build refuses one on a MeCard.
ContactFields MeCardReserved() {
  ContactFields fields;
  fields.format = ContactFormat::kMeCard;
  fields.name = "欧阳娜娜";
  fields.org = "a,b";
  fields.phones = {{PhoneType::kCell, "+86 10 1234"}};
  fields.email = "nana@example.cn";
  fields.address = R"(a\b;c:d,e)";
  // A MeCard escapes the colon and semicolon even in the URL, giving http\://x.cn/?a=1\;b.
  fields.url = "http://x.cn/?a=1;b";
  fields.note = R"(n;o:t,e\)";
  fields.birthday = "19900228";
  return fields;
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases{
      {"vCard, Chinese, every reserved character", Chinese(),
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:王;小明;;;\r\nFN:王小明\r\n"
       "ORG:北京科技\\, 有限公司\\; 研发部\r\nTITLE:工程师\\\\经理\r\n"
       "TEL;TYPE=cell:+8613800138000\r\nTEL;TYPE=work:01012345678\r\nEMAIL:xm@example.cn\r\n"
       "ADR:;;朝阳区 建国路 88号\\, 5\\; 层;;;;\r\nURL:https://example.cn/a;b,c\r\n"
       "NOTE:第一行\\n第二行 \\\\ \\; \\, :\r\nEND:VCARD\r\n"},
      {"vCard, Western name", Western(),
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:O'Neil;Anne-Marie;;;\r\nFN:Anne-Marie O'Neil\r\n"
       "TEL;TYPE=home:+442079460018\r\nTEL:07700900123\r\nBDAY:1990-02-28\r\nEND:VCARD\r\n"},
      {"vCard, name with a comma", ExplicitName(),
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith\\, Jr.;John;;;\r\nFN:John Smith\\, Jr.\r\n"
       "END:VCARD\r\n"},
      {"vCard, Chinese name in parts", PartsOnly("欧阳", "娜娜"),
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:欧阳;娜娜;;;\r\nFN:欧阳娜娜\r\nEND:VCARD\r\n"},
      {"vCard, Western name in parts", PartsOnly("Lovelace", "Ada"),
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lovelace;Ada;;;\r\nFN:Ada Lovelace\r\nEND:VCARD\r\n"},
      {"MeCard, two-character family name, every reserved character", MeCardReserved(),
       "MECARD:N:欧阳,娜娜;ORG:a\\,b;TEL:+86101234;EMAIL:nana@example.cn;"
       "ADR:a\\\\b\\;c\\:d\\,e;URL:http\\://x.cn/?a=1\\;b;NOTE:n\\;o\\:t\\,e\\\\;BDAY:19900228;;"},
      {"MeCard, Western name", MeCard(Western()),
       "MECARD:N:O'Neil,Anne-Marie;TEL:+442079460018;TEL:07700900123;BDAY:19900228;;"},
      {"MeCard, name with a comma", MeCard(ExplicitName()), "MECARD:N:Smith\\, Jr.,John;;"},
  };
  return cases;
}

// Drops the dashes so that 1990-02-28 and 19900228 compare equal; an empty date stays empty.
std::string Compact(const std::string& date) {
  std::string digits;
  for (const char c : date) {
    if (c != '-') digits += c;
  }
  return digits;
}

// The fields a reader gives back from a vCard.
void ExpectVCardFields(const std::string& reader, const std::string& shown,
                       const ContactFields& fields) {
  SCOPED_TRACE(reader);
  const auto lines = test_support::ParseContentLines(shown, "VCARD");
  // Ends only this helper, before the empty optional is used; the calling test still goes on to
  // the next reader.
  ASSERT_TRUE(lines.has_value()) << shown;
  // Splitting is the fallback for when both parts are empty; a single given part is enough to
  // switch it off.
  const SplitName name = fields.family_name.empty() && fields.given_name.empty()
                             ? SplitPersonName(fields.name)
                             : SplitName{fields.family_name, fields.given_name};
  ContactFields got;
  std::string version;
  std::vector<std::string> structured_name;
  for (const test_support::ContentLine& line : *lines) {
    if (line.name == "VERSION") version = line.value;
    // Split from the raw value, since once escapes are removed a semicolon inside a part would
    // look like a separator.
    if (line.name == "N") structured_name = test_support::StructuredParts(line.raw_value);
    if (line.name == "FN") got.name = line.value;
    if (line.name == "ORG") got.org = line.value;
    if (line.name == "TITLE") got.title = line.value;
    if (line.name == "EMAIL") got.email = line.value;
    // Taken raw because the builder writes the URL without escapes.
    if (line.name == "URL") got.url = line.raw_value;
    if (line.name == "NOTE") got.note = line.value;
    if (line.name == "BDAY") got.birthday = Compact(line.value);
    if (line.name == "ADR") {
      const std::vector<std::string> parts = test_support::StructuredParts(line.raw_value);
      // Guards the index below. Six semicolons make seven parts, and the whole address sits in the
      // third.
      ASSERT_EQ(parts.size(), 7u);
      got.address = parts[2];
    }
    if (line.name == "TEL") {
      // Stays at kNone unless one of the TYPE parameters below matches.
      Phone phone{PhoneType::kNone, line.value};
      for (const std::string& parameter : line.parameters) {
        if (parameter == "TYPE=work") phone.type = PhoneType::kWork;
        if (parameter == "TYPE=home") phone.type = PhoneType::kHome;
        if (parameter == "TYPE=cell") phone.type = PhoneType::kCell;
      }
      got.phones.push_back(phone);
    }
  }
  EXPECT_EQ(version, "3.0");
  // Also catches a missing N line, which leaves the vector empty, before the parts are indexed.
  ASSERT_EQ(structured_name.size(), 5u);
  EXPECT_EQ(structured_name[0], name.family);
  EXPECT_EQ(structured_name[1], name.given);
  // Without a name as written, FN is made from the parts (the payload above shows how).
  if (!fields.name.empty()) {
    EXPECT_EQ(got.name, fields.name);
  }
  EXPECT_EQ(got.org, fields.org);
  EXPECT_EQ(got.title, fields.title);
  EXPECT_EQ(got.email, fields.email);
  EXPECT_EQ(got.url, fields.url);
  EXPECT_EQ(got.note, fields.note);
  EXPECT_EQ(got.birthday, Compact(fields.birthday));
  EXPECT_EQ(got.address, fields.address);
  ASSERT_EQ(got.phones.size(), fields.phones.size());
  for (std::size_t i = 0; i < got.phones.size(); ++i) {
    EXPECT_EQ(got.phones[i].type, fields.phones[i].type);
    EXPECT_EQ(got.phones[i].number, NormalizePhoneNumber(fields.phones[i].number));
  }
}

// Compares neither title, full name nor phone types: the MeCard payloads carry the name only as N,
// and TEL has no type.
void ExpectMeCardFields(const std::string& reader, const std::string& shown,
                        const ContactFields& fields) {
  SCOPED_TRACE(reader);
  const auto parsed = test_support::ParseMeCard(shown);
  ASSERT_TRUE(parsed.has_value()) << shown;
  const SplitName name = fields.family_name.empty() && fields.given_name.empty()
                             ? SplitPersonName(fields.name)
                             : SplitName{fields.family_name, fields.given_name};
  ContactFields got;
  std::vector<std::string> phones;
  std::pair<std::string, std::string> structured_name;
  for (const auto& [key, value] : *parsed) {
    if (key == "N") structured_name = test_support::MeCardName(value);
    if (key == "ORG") got.org = value;
    if (key == "TEL") phones.push_back(value);
    if (key == "EMAIL") got.email = value;
    if (key == "ADR") got.address = value;
    if (key == "URL") got.url = value;
    if (key == "NOTE") got.note = value;
    if (key == "BDAY") got.birthday = value;
  }
  EXPECT_EQ(structured_name.first, name.family);
  EXPECT_EQ(structured_name.second, name.given);
  EXPECT_EQ(got.org, fields.org);
  EXPECT_EQ(got.email, fields.email);
  EXPECT_EQ(got.address, fields.address);
  EXPECT_EQ(got.url, fields.url);
  EXPECT_EQ(got.note, fields.note);
  // The reading is not compacted here, so a MeCard birthday that kept its dashes would fail.
  EXPECT_EQ(got.birthday, Compact(fields.birthday));
  ASSERT_EQ(phones.size(), fields.phones.size());
  for (std::size_t i = 0; i < phones.size(); ++i)
    EXPECT_EQ(phones[i], NormalizePhoneNumber(fields.phones[i].number));
}

TEST(ContactPayload, BuildsEachCaseAndBothReadersGiveTheFieldsBack) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    const BuildResult built = Build(c.fields);
    // The message is evaluated only on failure, when there is an error to read it from.
    ASSERT_TRUE(built.ok()) << built.error->message;
    EXPECT_EQ(built.payload, c.payload);
    const test_support::Readings readings = test_support::ExpectReadsBack(built.payload);
    const bool mecard = c.fields.format == ContactFormat::kMeCard;
    for (const auto& [reader, shown] :
         {std::pair<std::string, std::string>{"zxing-cpp", readings.zxing},
          {"zbar", readings.zbar}}) {
      if (mecard) {
        ExpectMeCardFields(reader, shown, c.fields);
      } else {
        ExpectVCardFields(reader, shown, c.fields);
      }
    }
  }
}

// A Chinese name without a blank gives its first character, or a two-character family name such as
// 欧阳, as the family. 欧阳 alone splits into 欧 and 阳. With a blank, 山田 太郎 and 김 철수 put the first word
// first, while Western names take the last word as family. A single word is all family, and extra
// blanks are dropped.
TEST(PersonName, FamilyNameFirstForChineseLastWordOtherwise) {
  struct Split {
    const char* name;
    const char* family;
    const char* given;
  };
  const Split cases[] = {
      {"王小明", "王", "小明"},
      {"欧阳娜娜", "欧阳", "娜娜"},
      {"司马光", "司马", "光"},
      {"欧阳", "欧", "阳"},
      {"王", "王", ""},
      {"山田 太郎", "山田", "太郎"},
      {"김 철수", "김", "철수"},
      {"Ada Lovelace", "Lovelace", "Ada"},
      {"Jean Paul Sartre", "Sartre", "Jean Paul"},
      {"Madonna", "Madonna", ""},
      {"  Ada  Lovelace ", "Lovelace", "Ada"},
  };
  for (const Split& c : cases) {
    SCOPED_TRACE(c.name);
    const SplitName split = SplitPersonName(c.name);
    EXPECT_EQ(split.family, c.family);
    EXPECT_EQ(split.given, c.given);
  }
}

// The prefix matches in either case. An unknown one such as "fax:" stays part of the number, and
// blanks are kept, as clean-up is a separate step.
TEST(Phones, TakeAnOptionalTypePrefix) {
  EXPECT_EQ(ParsePhone("work:+49 30 1234"), (Phone{PhoneType::kWork, "+49 30 1234"}));
  EXPECT_EQ(ParsePhone("HOME:1"), (Phone{PhoneType::kHome, "1"}));
  EXPECT_EQ(ParsePhone("cell:1"), (Phone{PhoneType::kCell, "1"}));
  EXPECT_EQ(ParsePhone("+49 30 1234"), (Phone{PhoneType::kNone, "+49 30 1234"}));
  EXPECT_EQ(ParsePhone("fax:1"), (Phone{PhoneType::kNone, "fax:1"}));
}

TEST(ContactPayload, RefusesEachBadFieldNamingIt) {
  struct Bad {
    const char* what;
    ContactFields fields;
    const char* field;
    Problem problem;
  };
  // Starts from a contact with just a name, so the one change made is what Build refuses.
  auto with = [](auto change) {
    ContactFields fields;
    fields.name = "王小明";
    change(fields);
    return fields;
  };
  // Close pairs tell the problems apart: "12a" holds a bad character, while "()" has only
  // permitted ones but leaves no digits, so the number counts as missing. 1990-02-30 has the right
  // shape but is no day in the calendar. A line break in a note is refused only for a MeCard; the
  // Chinese vCard above carries one.
  const Bad cases[] = {
      {"no name", with([](ContactFields& f) { f.name.clear(); }), "name", Problem::kMissing},
      {"a line break in the name", with([](ContactFields& f) { f.name = "a\nb"; }), "name",
       Problem::kBadCharacter},
      {"invalid UTF-8", with([](ContactFields& f) { f.org = "\xFF"; }), "org",
       Problem::kBadCharacter},
      {"an over-long note", with([](ContactFields& f) { f.note = std::string(501, 'x'); }), "note",
       Problem::kTooLong},
      {"letters in a number", with([](ContactFields& f) {
         f.phones = {{PhoneType::kWork, "12a"}};
       }),
       "tel", Problem::kBadCharacter},
      {"a number without digits", with([](ContactFields& f) {
         f.phones = {{PhoneType::kWork, "()"}};
       }),
       "tel", Problem::kMissing},
      {"a mail address without @", with([](ContactFields& f) { f.email = "example.cn"; }), "email",
       Problem::kBadForm},
      {"a blank in the web address", with([](ContactFields& f) { f.url = "http://a b"; }), "url",
       Problem::kBadCharacter},
      {"a birthday that is no date", with([](ContactFields& f) { f.birthday = "1990-02-30"; }),
       "birthday", Problem::kBadForm},
      {"a title on a MeCard", with([](ContactFields& f) {
         f.format = ContactFormat::kMeCard;
         f.title = "CEO";
       }),
       "title", Problem::kConflict},
      {"a line break in a MeCard's note", with([](ContactFields& f) {
         f.format = ContactFormat::kMeCard;
         f.note = "a\nb";
       }),
       "note", Problem::kBadCharacter},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.what);
    const BuildResult built = Build(c.fields);
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.error->field, c.field);
    EXPECT_EQ(built.error->problem, c.problem);
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // message begins with the field name.
    EXPECT_EQ(built.error->message.rfind(std::string(c.field) + ": ", 0), 0u)
        << built.error->message;
  }
}

}  // namespace
}  // namespace pelorim::payloads
