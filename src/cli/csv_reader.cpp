// SPDX-License-Identifier: MIT
#include "cli/csv_reader.h"

#include <utility>

namespace pelorim::cli {

// Splits a byte source into CSV records with one byte of lookahead. Next builds one record per
// call from Get, which consumes a byte and counts lines, and Peek, which refills buffer_ from
// read_ when it runs out. Position, line count and end of input persist between calls, so records
// come in input order, and a malformed one throws CsvError with a line and a field number.
CsvReader::CsvReader(Source read, std::size_t most_record_bytes)
    : read_(std::move(read)), most_record_bytes_(most_record_bytes) {}

int CsvReader::Peek() {
  if (at_ == buffer_.size()) {
    if (ended_) return -1;
    buffer_.resize(65536);
    const std::size_t got = read_(buffer_.data(), buffer_.size());
    buffer_.resize(got);
    at_ = 0;
    if (got == 0) {
      ended_ = true;
      return -1;
    }
  }
  // Unsigned, so that byte 0xFF gives 255 and is not taken for the end, -1.
  return static_cast<unsigned char>(buffer_[at_]);
}

int CsvReader::Get() {
  const int c = Peek();
  if (c >= 0) ++at_;
  // Only the line feed counts, so CR LF is one line; a line feed inside quotes counts too.
  if (c == '\n') ++line_;
  return c;
}

bool CsvReader::Next(std::vector<std::string>& fields) {
  fields.clear();
  if (!started_) {
    started_ = true;
    // A byte order mark: EF BB BF. Bytes that begin like one and are not are the first field's.
    std::string mark;
    for (const char expected : {'\xEF', '\xBB', '\xBF'}) {
      if (Peek() != static_cast<unsigned char>(expected)) break;
      mark += static_cast<char>(Get());
    }
    if (!mark.empty() && mark.size() < 3) fields.push_back(mark);
  }
  // Empty lines between records are skipped.
  for (;;) {
    // Bytes taken from an incomplete mark already belong to this record, so no line end may be
    // skipped.
    if (!fields.empty()) break;
    const int c = Peek();
    if (c == '\n') {
      Get();
      continue;
    }
    if (c == '\r') {
      Get();
      if (Peek() == '\n') Get();
      continue;
    }
    if (c < 0) return false;
    break;
  }
  record_line_ = line_;
  std::size_t bytes = fields.empty() ? 0 : fields.front().size();
  if (fields.empty()) fields.emplace_back();
  auto add = [&](char c) {
    if (++bytes > most_record_bytes_) {
      throw CsvError(record_line_, fields.size(),
                     "a record longer than " + std::to_string(most_record_bytes_) + " bytes");
    }
    fields.back() += c;
  };
  bool quoted = false;      // inside a quoted field
  bool was_quoted = false;  // the field was quoted and its quote closed
  long long quote_line = 0;
  for (;;) {
    const int c = Get();
    if (quoted) {
      if (c < 0) {
        throw CsvError(quote_line, fields.size(),
                       "a quoted field that starts on this line is not closed");
      }
      if (c == '"') {
        // A doubled quote is data: "a""b" gives a"b.
        if (Peek() == '"') {
          Get();
          add('"');
        } else {
          quoted = false;
          was_quoted = true;
        }
      } else {
        add(static_cast<char>(c));
      }
      continue;
    }
    if (c < 0 || c == '\n') break;
    if (c == '\r') {
      if (Peek() == '\n' || Peek() < 0) {
        Get();
        break;
      }
    }
    if (c == ',') {
      // A comma outside quotes opens a field at once, so "a,b," has three, the last one empty.
      fields.emplace_back();
      ++bytes;
      was_quoted = false;
      continue;
    }
    // After a closing quote only a comma or the record's end may follow; even a space is refused.
    if (was_quoted) {
      throw CsvError(line_, fields.size(), "text after the closing quote of a quoted field");
    }
    if (c == '"') {
      if (!fields.back().empty()) {
        throw CsvError(line_, fields.size(),
                       "a quote inside a field that does not start with one (quote the field "
                       "and double the quote)");
      }
      quoted = true;
      quote_line = line_;
      continue;
    }
    add(static_cast<char>(c));
  }
  return true;
}

}  // namespace pelorim::cli
