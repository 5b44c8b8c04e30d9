// SPDX-License-Identifier: MIT
// Calendar event payloads: BEGIN:VEVENT ... END:VEVENT, times in UTC.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "payloads/field_error.h"

namespace pelorim::payloads {

// A date and a time of day as a calendar shows them.
struct CivilTime {
  int year = 1970;
  int month = 1;  // 1 ... 12
  int day = 1;    // 1 ... 31
  int hour = 0;
  int minute = 0;
  int second = 0;
  friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

struct EventTime {
  CivilTime time;
  bool date_only = false;  // an all-day event's day (the time of day is not used)
  // Minutes east of UTC of the time given; std::nullopt: the computer's local time zone (the TZ
  // environment variable, else the system's), converted to UTC when the payload is built.
  std::optional<int> utc_offset_minutes;
  friend bool operator==(const EventTime&, const EventTime&) = default;
};

// ISO 8601 as the command line takes it: "2027-01-15" (all day), "2027-01-15T09:30",
// "2027-01-15T09:30:00", each optionally followed by "Z" or "+08:00"/"-0500" (not after a
// date); the basic forms "20270115T093000Z" too. std::nullopt when it is none of these or not a
// real date or time.
std::optional<EventTime> ParseEventTime(std::string_view text);

struct EventFields {
  std::string summary;             // needed
  std::optional<EventTime> start;  // needed
  // Optional; after the start, and all-day exactly when the start is. An all-day end is the last
  // day of the event (written as the day after it, DTEND being exclusive).
  std::optional<EventTime> end;
  std::string location;
  std::string description;  // may hold line breaks
};

std::vector<FieldError> Check(const EventFields& fields);

// BEGIN:VEVENT, SUMMARY, DTSTART, DTEND (YYYYMMDDTHHMMSSZ, or ;VALUE=DATE:YYYYMMDD for all
// day), LOCATION, DESCRIPTION, END:VEVENT, CRLF line ends, text escaped as RFC 5545 says.
BuildResult Build(const EventFields& fields);

}  // namespace pelorim::payloads
