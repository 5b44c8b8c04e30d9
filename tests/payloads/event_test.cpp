// SPDX-License-Identifier: MIT
#include "payloads/event.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "payloads/payload_parsers.h"
#include "payloads/read_back.h"

namespace pelorim::payloads {
namespace {

// Sets TZ for the life of the object (POSIX rules, so that no zone database is needed).
class TimeZone {
 public:
  // Changes the environment of the whole process, so objects with overlapping lives must end in
  // reverse order for the first value to come back.
  explicit TimeZone(const char* zone) {
    // The old value is copied into a string before setenv runs, since the pointer from getenv may
    // not survive the change.
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  // Puts back the earlier state, removing TZ when it was not set before. The closing tzset is
  // needed for the C library to take up the restored value.
  ~TimeZone() {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  // A copy would restore the variable a second time when it is destroyed, perhaps in the middle of
  // another object's life.
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  // Empty when TZ was not set, which is a different state from TZ set to an empty string.
  std::optional<std::string> old_;
};

// A text that does not parse records a failure without stopping, and a default EventTime is
// returned so that the table being built can be completed.
EventTime Time(const char* text) {
  const std::optional<EventTime> time = ParseEventTime(text);
  EXPECT_TRUE(time.has_value()) << text;
  return time.value_or(EventTime{});
}

struct Case {
  const char* what;
  // In POSIX notation the sign is reversed: CST-8 lies 8 hours east of UTC, so 09:30 local time is
  // written as 013000Z.
  const char* zone;
  EventFields fields;
  std::string payload;  // typed from the format
  const char* start;    // DTSTART as written
  const char* end;      // DTEND as written, "" when none
};

// These times are parsed before the test sets the case's zone. That works because a time without
// an offset stays a plain local time until Build converts it.
std::vector<Case> Cases() {
  // For whole days the end given is the last day, but DTEND names the day after it: an end of
  // 2028-01-01 is written as 20280102. A time with its own offset ignores the zone, so 23:30 at
  // -05:00 becomes 04:30Z on the next day. The Berlin rule takes off two hours in July and one in
  // January, which moves 00:15 on New Year's Day back to 23:15Z in the old year.
  return {
      {"Beijing time, every reserved character",
       "CST-8",
       {R"(周会; 第1季度, 回顾\)", Time("2027-03-15T09:30"), Time("2027-03-15T11:00"), "会议室 A:3",
        "议程:\n1. 预算, 计划; 总结"},
       "BEGIN:VEVENT\r\nSUMMARY:周会\\; 第1季度\\, 回顾\\\\\r\nDTSTART:20270315T013000Z\r\n"
       "DTEND:20270315T030000Z\r\nLOCATION:会议室 A:3\r\n"
       "DESCRIPTION:议程:\\n1. 预算\\, 计划\\; 总结\r\nEND:VEVENT\r\n",
       "20270315T013000Z",
       "20270315T030000Z"},
      {"all day over the new year",
       "CST-8",
       {"假期", Time("2027-12-31"), Time("2028-01-01"), "", ""},
       "BEGIN:VEVENT\r\nSUMMARY:假期\r\nDTSTART;VALUE=DATE:20271231\r\n"
       "DTEND;VALUE=DATE:20280102\r\nEND:VEVENT\r\n",
       "20271231",
       "20280102"},
      {"one day, no end",
       "CST-8",
       {"Birthday", Time("2028-02-29"), std::nullopt, "", ""},
       "BEGIN:VEVENT\r\nSUMMARY:Birthday\r\nDTSTART;VALUE=DATE:20280229\r\nEND:VEVENT\r\n",
       "20280229",
       ""},
      {"an offset given, across midnight",
       "CST-8",
       {"Call", Time("2027-07-01T23:30:00-05:00"), Time("20270702T050000Z"), "", ""},
       "BEGIN:VEVENT\r\nSUMMARY:Call\r\nDTSTART:20270702T043000Z\r\n"
       "DTEND:20270702T050000Z\r\nEND:VEVENT\r\n",
       "20270702T043000Z",
       "20270702T050000Z"},
      {"summer time in Berlin",
       "CET-1CEST,M3.5.0,M10.5.0/3",
       {"Sommer", Time("2027-07-01T12:00"), std::nullopt, "", ""},
       "BEGIN:VEVENT\r\nSUMMARY:Sommer\r\nDTSTART:20270701T100000Z\r\nEND:VEVENT\r\n",
       "20270701T100000Z",
       ""},
      {"winter time in Berlin",
       "CET-1CEST,M3.5.0,M10.5.0/3",
       {"Winter", Time("2027-01-01T00:15"), std::nullopt, "", ""},
       "BEGIN:VEVENT\r\nSUMMARY:Winter\r\nDTSTART:20261231T231500Z\r\nEND:VEVENT\r\n",
       "20261231T231500Z",
       ""},
  };
}

// Checks what one reader returned. A fatal failure here leaves only this function, so the other
// reader is still checked by the caller.
void ExpectFields(const std::string& reader, const std::string& shown, const Case& c) {
  SCOPED_TRACE(reader);
  const auto lines = test_support::ParseContentLines(shown, "VEVENT");
  ASSERT_TRUE(lines.has_value()) << shown;
  // A property that is missing leaves its string empty, which is what a case expects for a field
  // it does not set.
  std::string summary, start, end, location, description;
  for (const test_support::ContentLine& line : *lines) {
    // True only if VALUE=DATE is the sole parameter.
    const bool date = line.parameters == std::vector<std::string>{"VALUE=DATE"};
    if (line.name == "SUMMARY") summary = line.value;
    if (line.name == "DTSTART") start = line.value;
    if (line.name == "DTEND") end = line.value;
    if (line.name == "LOCATION") location = line.value;
    if (line.name == "DESCRIPTION") description = line.value;
    if (line.name == "DTSTART" || line.name == "DTEND") {
      // The start decides for both lines, because an event cannot mix a day with a time.
      // Dereferencing it relies on each case having a start.
      EXPECT_EQ(date, c.fields.start->date_only) << line.name;
    }
  }
  EXPECT_EQ(summary, c.fields.summary);
  EXPECT_EQ(start, c.start);
  EXPECT_EQ(end, c.end);
  EXPECT_EQ(location, c.fields.location);
  EXPECT_EQ(description, c.fields.description);
}

TEST(EventPayload, BuildsEachCaseInUtcAndBothReadersGiveTheFieldsBack) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    // Must be a named object: a temporary would restore TZ before Build runs. It is undone at the
    // end of each pass, also when an assertion returns early.
    const TimeZone zone(c.zone);
    const BuildResult built = Build(c.fields);
    ASSERT_TRUE(built.ok()) << built.error->message;
    EXPECT_EQ(built.payload, c.payload);
    const test_support::Readings readings = test_support::ExpectReadsBack(built.payload);
    ExpectFields("zxing-cpp", readings.zxing, c);
    ExpectFields("zbar", readings.zbar, c);
  }
}

TEST(EventTimes, ParseTheIsoFormsAndRefuseTheRest) {
  struct Good {
    const char* text;
    CivilTime time;
    bool date_only;
    // Minutes east of UTC: +08:00 is 480 and -0530 is -(5 * 60 + 30) = -330. Z gives 0, which
    // differs from no value, meaning local time.
    std::optional<int> offset;
  };
  const Good good[] = {
      {"2027-01-15", {2027, 1, 15, 0, 0, 0}, true, std::nullopt},
      {"20270115", {2027, 1, 15, 0, 0, 0}, true, std::nullopt},
      {"2027-01-15T09:30", {2027, 1, 15, 9, 30, 0}, false, std::nullopt},
      {"2027-01-15 09:30:45", {2027, 1, 15, 9, 30, 45}, false, std::nullopt},
      {"2027-01-15T09:30Z", {2027, 1, 15, 9, 30, 0}, false, 0},
      {"2027-01-15T09:30:00+08:00", {2027, 1, 15, 9, 30, 0}, false, 480},
      {"2027-01-15T09:30-0530", {2027, 1, 15, 9, 30, 0}, false, -330},
      {"2027-01-15T09:30+01", {2027, 1, 15, 9, 30, 0}, false, 60},
      {"20270115T093000Z", {2027, 1, 15, 9, 30, 0}, false, 0},
      {"2024-02-29", {2024, 2, 29, 0, 0, 0}, true, std::nullopt},
  };
  // A date alone must leave hour, minute and second at zero and set date_only.
  for (const Good& c : good) {
    SCOPED_TRACE(c.text);
    const std::optional<EventTime> time = ParseEventTime(c.text);
    ASSERT_TRUE(time.has_value());
    EXPECT_EQ(time->time, c.time);
    EXPECT_EQ(time->date_only, c.date_only);
    EXPECT_EQ(time->utc_offset_minutes, c.offset);
  }
  // Among these, 2100-02-29 fails because a century year is a leap year only when divisible by
  // 400. An hour without minutes, a date with Z, a fraction of a second, a trailing space and
  // full-width digits are refused too.
  for (const char* bad :
       {"", "2027", "2027-1-15", "2027-13-01", "2027-02-29", "2100-02-29", "2027-04-31",
        "2027-01-15T24:00", "2027-01-15T09:60", "2027-01-15T09", "2027-01-15Z",
        "2027-01-15T09:30+15:00", "2027-01-15T09:30+08:0", "2027-01-15T09:30:00.5", "1899-12-31",
        "2027-01-15T09:30 ", "２０２７-01-15", "2027-01-15T09:30:61"}) {
    EXPECT_FALSE(ParseEventTime(bad).has_value()) << bad;
  }
}

TEST(EventPayload, RefusesEachBadFieldNamingIt) {
  struct Bad {
    const char* what;
    EventFields fields;
    const char* field;
    Problem problem;
  };
  // The end must be later than the start as an instant: 18:00+08:00 is 10:00Z, equal to its start,
  // and is refused. These timed pairs carry Z or an offset, so their order does not depend on the
  // machine's zone. A line break is refused in the summary, whereas Cases has one in a
  // description, where it is written as \n.
  const Bad cases[] = {
      {"no summary", {"", Time("2027-01-15"), std::nullopt, "", ""}, "summary", Problem::kMissing},
      {"no start", {"x", std::nullopt, std::nullopt, "", ""}, "start", Problem::kMissing},
      {"an end before the start",
       {"x", Time("2027-01-15T10:00Z"), Time("2027-01-15T09:00Z"), "", ""},
       "end",
       Problem::kConflict},
      {"an end at the start",
       {"x", Time("2027-01-15T10:00Z"), Time("2027-01-15T18:00+08:00"), "", ""},
       "end",
       Problem::kConflict},
      {"a day before the start",
       {"x", Time("2027-01-15"), Time("2027-01-14"), "", ""},
       "end",
       Problem::kConflict},
      {"a day and a time",
       {"x", Time("2027-01-15"), Time("2027-01-16T09:00"), "", ""},
       "end",
       Problem::kConflict},
      {"a line break in the summary",
       {"a\nb", Time("2027-01-15"), std::nullopt, "", ""},
       "summary",
       Problem::kBadCharacter},
      {"a control character in the description",
       {"x", Time("2027-01-15"), std::nullopt, "", "a\x01"},
       "description",
       Problem::kBadCharacter},
      {"an over-long location",
       {"x", Time("2027-01-15"), std::nullopt, std::string(1001, 'x'), ""},
       "location",
       Problem::kTooLong},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.what);
    const BuildResult built = Build(c.fields);
    // Stops before the error is dereferenced if the build succeeded after all.
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.error->field, c.field);
    EXPECT_EQ(built.error->problem, c.problem);
  }
}

}  // namespace
}  // namespace pelorim::payloads
