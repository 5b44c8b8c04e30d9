// SPDX-License-Identifier: MIT
// The CSV reader of pelorim-cli --batch --csv, and the file-name part made of a column's value.
// Checks: reading the input in chunks of any size gives the same records, lines and error as
// reading it whole; no record holds more bytes than the limit; lines only grow. The name part
// has no "/", "\", "..", control character or leading ".", is UTF-8 and at most 200 bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/csv_reader.h"
#include "cli/payload_options.h"
#include "payloads/text_checks.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "csv_reader_fuzzer: %s\n", what);
    std::abort();
  }
}

struct Reading {
  std::vector<std::vector<std::string>> records;
  std::vector<long long> lines;
  std::string error;
};

constexpr std::size_t kLimit = 512;

Reading Read(const std::string& data, std::size_t chunk) {
  std::size_t at = 0;
  pelorim::cli::CsvReader reader(
      [&](char* buffer, std::size_t size) {
        const std::size_t count = std::min({size, chunk, data.size() - at});
        std::memcpy(buffer, data.data() + at, count);
        at += count;
        return count;
      },
      kLimit);
  Reading reading;
  std::vector<std::string> fields;
  try {
    while (reader.Next(fields)) {
      std::size_t bytes = 0;
      for (const std::string& field : fields)
        bytes += field.size();
      Check(bytes <= kLimit, "a record over the limit");
      Check(reading.lines.empty() || reader.line() > reading.lines.back(), "a line went back");
      reading.records.push_back(fields);
      reading.lines.push_back(reader.line());
    }
  } catch (const pelorim::cli::CsvError& error) {
    reading.error = error.what();
  }
  return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider provider(bytes, size);
  const std::size_t chunk = provider.ConsumeIntegralInRange<std::size_t>(1, 16);
  const std::string data = provider.ConsumeRemainingBytesAsString();
  const Reading whole = Read(data, data.size() + 1);
  const Reading pieces = Read(data, chunk);
  Check(whole.records == pieces.records, "chunks changed the records");
  Check(whole.lines == pieces.lines, "chunks changed the lines");
  Check(whole.error == pieces.error, "chunks changed the error");

  const std::string part = pelorim::cli::SafeNamePart(data.substr(0, 300));
  Check(!part.empty() && part.size() <= 200, "a name part of the wrong length");
  Check(part.find('/') == std::string::npos && part.find('\\') == std::string::npos,
        "a separator in a name part");
  Check(part.find("..") == std::string::npos && part[0] != '.', "dots in a name part");
  for (const char c : part) {
    Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "a control character in a name");
  }
  Check(pelorim::payloads::detail::IsUtf8(part), "a name part that is not UTF-8");
  return 0;
}
