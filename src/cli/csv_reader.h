// SPDX-License-Identifier: MIT
// Reading CSV (RFC 4180) one record at a time: fields separated by ",", records by CRLF or LF,
// a field in double quotes may hold ",", line breaks and "" for one quote. A UTF-8 byte order
// mark at the start is dropped. Bounded memory: a record longer than the limit is refused.
#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pelorim::cli {

// A record that cannot be read: where (the line, from 1, and the field, from 1) and why.
class CsvError : public std::runtime_error {
 public:
  CsvError(long long line, std::size_t field, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ", field " + std::to_string(field) +
                           ": " + message),
        line_(line),
        field_(field) {}
  long long line() const { return line_; }
  std::size_t field() const { return field_; }

 private:
  long long line_;
  std::size_t field_;
};

class CsvReader {
 public:
  // read(buffer, size) gives up to size bytes, 0 at the end of the input (and may throw).
  using Source = std::function<std::size_t(char*, std::size_t)>;
  CsvReader(Source read, std::size_t most_record_bytes);

  // The next record into fields; false at the end of the input. An empty line is no record.
  // Throws CsvError for a quote that is not closed, a quote inside a field that does not start
  // with one, text after a closing quote, or a record longer than the limit; the reader cannot
  // go on after it.
  bool Next(std::vector<std::string>& fields);

  // The line the last record started on, from 1.
  long long line() const { return record_line_; }

 private:
  // The next byte, or -1 at the end.
  int Get();
  int Peek();

  Source read_;
  std::size_t most_record_bytes_;
  std::string buffer_;
  std::size_t at_ = 0;
  bool ended_ = false;
  bool started_ = false;
  long long line_ = 1;
  long long record_line_ = 0;
};

}  // namespace pelorim::cli
