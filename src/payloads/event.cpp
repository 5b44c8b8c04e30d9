// SPDX-License-Identifier: MIT
#include "payloads/event.h"

#include <cstdio>
#include <ctime>

#include "payloads/text_checks.h"

namespace pelorim::payloads {

namespace {

using namespace detail;

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar.
long long DaysFromCivil(int year, int month, int day) {
  const long long y = year - (month <= 2 ? 1 : 0);
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long year_of_era = y - era * 400;
  const long long day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long long day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

CivilTime CivilFromSeconds(long long seconds) {
  long long days = seconds / 86400;
  long long rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  const long long z = days + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long day_of_era = z - era * 146097;
  const long long year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const long long day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const long long mp = (5 * day_of_year + 2) / 153;
  CivilTime time;
  time.day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
  time.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  time.year = static_cast<int>(year_of_era + era * 400 + (time.month <= 2 ? 1 : 0));
  time.hour = static_cast<int>(rest / 3600);
  time.minute = static_cast<int>(rest / 60 % 60);
  time.second = static_cast<int>(rest % 60);
  return time;
}

long long SecondsOfCivil(const CivilTime& time) {
  return DaysFromCivil(time.year, time.month, time.day) * 86400 + time.hour * 3600LL +
         time.minute * 60LL + time.second;
}

// The moment in UTC seconds: by its offset, or by the local time zone (mktime, which also settles
// a time that a change to summer time skips or repeats).
long long UtcSeconds(const EventTime& event) {
  if (event.utc_offset_minutes) {
    return SecondsOfCivil(event.time) - *event.utc_offset_minutes * 60LL;
  }
  std::tm local{};
  local.tm_year = event.time.year - 1900;
  local.tm_mon = event.time.month - 1;
  local.tm_mday = event.time.day;
  local.tm_hour = event.time.hour;
  local.tm_min = event.time.minute;
  local.tm_sec = event.time.second;
  local.tm_isdst = -1;
  return static_cast<long long>(std::mktime(&local));
}

std::string Digits(int value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), '0');
  return text;
}

std::string DateText(const CivilTime& time) {
  return Digits(time.year, 4) + Digits(time.month, 2) + Digits(time.day, 2);
}

std::string UtcText(const EventTime& event) {
  const CivilTime utc = CivilFromSeconds(UtcSeconds(event));
  return DateText(utc) + 'T' + Digits(utc.hour, 2) + Digits(utc.minute, 2) + Digits(utc.second, 2) +
         'Z';
}

// Reads width digits at text[at], moving at past them.
std::optional<int> Number(std::string_view text, std::size_t& at, std::size_t width) {
  if (text.size() - at < width) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const char c = text[at + i];
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  at += width;
  return value;
}

bool Skip(std::string_view text, std::size_t& at, char c, bool extended) {
  if (!extended) return true;
  if (at < text.size() && text[at] == c) {
    ++at;
    return true;
  }
  return false;
}

constexpr int kEarliestYear = 1900;
constexpr int kLatestYear = 9999;

}  // namespace

std::optional<EventTime> ParseEventTime(std::string_view text) {
  EventTime event;
  std::size_t at = 0;
  const bool extended = text.size() > 4 && text[4] == '-';
  auto year = Number(text, at, 4);
  if (!year || !Skip(text, at, '-', extended)) return std::nullopt;
  auto month = Number(text, at, 2);
  if (!month || !Skip(text, at, '-', extended)) return std::nullopt;
  auto day = Number(text, at, 2);
  if (!day) return std::nullopt;
  if (*year < kEarliestYear || *year > kLatestYear || *month < 1 || *month > 12 || *day < 1 ||
      *day > DaysInMonth(*year, *month)) {
    return std::nullopt;
  }
  event.time.year = *year;
  event.time.month = *month;
  event.time.day = *day;
  if (at == text.size()) {
    event.date_only = true;
    return event;
  }
  if (text[at] != 'T' && text[at] != 't' && text[at] != ' ') return std::nullopt;
  ++at;
  auto hour = Number(text, at, 2);
  if (!hour || !Skip(text, at, ':', extended)) return std::nullopt;
  auto minute = Number(text, at, 2);
  if (!minute) return std::nullopt;
  int second = 0;
  const bool more_digits = at < text.size() && (IsDigit(text[at]) || (extended && text[at] == ':'));
  if (more_digits) {
    if (!Skip(text, at, ':', extended)) return std::nullopt;
    auto seconds = Number(text, at, 2);
    if (!seconds) return std::nullopt;
    second = *seconds;
  }
  if (*hour > 23 || *minute > 59 || second > 59) return std::nullopt;
  event.time.hour = *hour;
  event.time.minute = *minute;
  event.time.second = second;
  if (at == text.size()) return event;
  if ((text[at] == 'Z' || text[at] == 'z') && at + 1 == text.size()) {
    event.utc_offset_minutes = 0;
    return event;
  }
  if (text[at] != '+' && text[at] != '-') return std::nullopt;
  const int sign = text[at] == '-' ? -1 : 1;
  ++at;
  auto offset_hours = Number(text, at, 2);
  if (!offset_hours) return std::nullopt;
  int offset_minutes = 0;
  if (at < text.size()) {
    if (text[at] == ':') ++at;
    auto minutes = Number(text, at, 2);
    if (!minutes) return std::nullopt;
    offset_minutes = *minutes;
  }
  if (at != text.size() || *offset_hours > 14 || offset_minutes > 59) return std::nullopt;
  event.utc_offset_minutes = sign * (*offset_hours * 60 + offset_minutes);
  return event;
}

std::vector<FieldError> Check(const EventFields& fields) {
  std::vector<FieldError> errors;
  auto text = [&](std::string_view field, std::string_view value, bool needed, bool lines) {
    if (auto error = CheckText(field, value, needed, 1000, lines)) errors.push_back(*error);
  };
  text("summary", fields.summary, true, false);
  if (!fields.start) {
    errors.push_back(Error("start", Problem::kMissing, "missing; an event needs its start"));
  }
  if (fields.start && fields.end) {
    if (fields.start->date_only != fields.end->date_only) {
      errors.push_back(Error("end", Problem::kConflict,
                             fields.start->date_only
                                 ? "a time of day, but the start is a whole day; give a date"
                                 : "a whole day, but the start has a time of day; give a time"));
    } else if (fields.start->date_only) {
      if (SecondsOfCivil(fields.end->time) < SecondsOfCivil(fields.start->time)) {
        errors.push_back(Error("end", Problem::kConflict, "a day before the start"));
      }
    } else if (UtcSeconds(*fields.end) <= UtcSeconds(*fields.start)) {
      errors.push_back(Error("end", Problem::kConflict, "not after the start"));
    }
  }
  text("location", fields.location, false, false);
  text("description", fields.description, false, true);
  return errors;
}

BuildResult Build(const EventFields& fields) {
  BuildResult result;
  if (std::vector<FieldError> errors = Check(fields); !errors.empty()) {
    result.error = std::move(errors.front());
    return result;
  }
  std::string& out = result.payload;
  auto line = [&](std::string_view key, std::string_view value) {
    out += std::string(key) + ':' + std::string(value) + "\r\n";
  };
  line("BEGIN", "VEVENT");
  line("SUMMARY", ContentLineText(fields.summary));
  const EventTime& start = *fields.start;
  if (start.date_only) {
    line("DTSTART;VALUE=DATE", DateText(start.time));
    if (fields.end) {
      // DTEND is the day after the event's last day.
      const CivilTime after = CivilFromSeconds(SecondsOfCivil(fields.end->time) + 86400);
      line("DTEND;VALUE=DATE", DateText(after));
    }
  } else {
    line("DTSTART", UtcText(start));
    if (fields.end) line("DTEND", UtcText(*fields.end));
  }
  if (!fields.location.empty()) line("LOCATION", ContentLineText(fields.location));
  if (!fields.description.empty()) line("DESCRIPTION", ContentLineText(fields.description));
  line("END", "VEVENT");
  return result;
}

}  // namespace pelorim::payloads
