// SPDX-License-Identifier: MIT
#include "cli/csv_batch.h"

#include <map>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/cli_run_detail.h"
#include "cli/csv_reader.h"
#include "cli/payload_options.h"
#include "cli/read_back.h"
#include "generation/text_encoding.h"

namespace pelorim::cli::detail {

namespace {

// The longest record: every field of the longest payload, with room for quoting.
constexpr std::size_t kMostRecordBytes = 1 << 20;

// Strips spaces and tabs from both ends; a text of nothing else comes back empty. Run applies it
// to the header's names only, so " ssid " matches ssid, while a row's fields reach MakeRow
// untrimmed.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Keeps a message that quotes a file name on one short line: bytes below 0x20 become '?', and a
// name of 61 bytes or more is cut to its first 60, followed by "...".
std::string Quoted(const std::string& text) {
  std::string shown = "'";
  for (const char c : text.substr(0, 60)) {
    shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  }
  return shown + (text.size() > 60 ? "...'" : "'");
}

// The header: the column names, and the checks against the payload's fields.
struct Header {
  // In column order: MakeRow pairs field i of a row with names[i].
  std::vector<std::string> names;
  // Name to position; Run finds a repeated name with it, and CheckHeader looks columns up in it.
  std::map<std::string, std::size_t> index;
};

// The header's problem with the payload (a column it needs that is neither in the header nor
// given as an option), or empty.
std::string CheckHeader(const Options& options, const Header& header) {
  std::string have;
  for (const std::string& name : header.names)
    have += (have.empty() ? "" : ", ") + name;
  const auto& kind = options.payload.kind;
  // Without a payload kind a row's text is encoded as it stands, so a column named text is the one
  // thing needed.
  const std::vector<std::string> needed =
      kind ? NeededColumnsOf(*kind) : std::vector<std::string>{"text"};
  for (const std::string& column : needed) {
    if (header.index.count(column) > 0) continue;
    // A field given as an option serves every row, so its column may be missing.
    if (options.payload.fields.values.count(column) > 0) continue;
    return "line 1: no column '" + column + "' (the header has " + have + ")";
  }
  for (const NamePiece& piece : options.payload.csv_output) {
    // An option does not help here: file names are filled from the row's columns, so the header
    // itself must have the column.
    if (piece.kind == NamePiece::Kind::kColumn && header.index.count(piece.text) == 0) {
      return "line 1: no column '" + piece.text + "' for %{" + piece.text +
             "} of --output (the header has " + have + ")";
    }
  }
  return {};
}

// A field's error for a row, naming the column that holds the field: "column 'ssid': 33 bytes
// ...", "column 'geo': latitude: ...".
std::string ColumnMessage(const payloads::FieldError& error,
                          const std::map<std::string, std::string>& columns) {
  // The prefix is dropped where the column's name replaces it: field ssid with "ssid: 33 bytes"
  // becomes "column 'ssid': 33 bytes".
  const std::string prefix = error.field + ": ";
  const std::string rest =
      error.message.rfind(prefix, 0) == 0 ? error.message.substr(prefix.size()) : error.message;
  if (columns.count(error.field) > 0) return "column '" + error.field + "': " + rest;
  // One geo column stands for both coordinates, so the message stays whole to tell which of the
  // two is wrong.
  if ((error.field == "latitude" || error.field == "longitude") && columns.count("geo") > 0) {
    return "column 'geo': " + error.message;
  }
  return error.field == "payload" ? rest : error.message;
}

// Turns the records of one CSV input into symbols. Run reads and checks the header, then hands
// each later record to MakeRow, which fills the payload's fields, renders, writes and returns a
// status that Run folds into status_. The rows share the encoder, and written_ and wrote_symbol_
// carry over what earlier rows put out. An object serves a single Run, since header_ is not
// cleared, and the options and streams must outlive it.
class CsvBatch {
 public:
  CsvBatch(const Options& options, int code_page, std::ostream& out, std::ostream& err)
      : options_(options), code_page_(code_page), out_(out), err_(err) {}

  int Run(Input& input) {
    CsvReader reader([&input](char* buffer, std::size_t size) { return input.Read(buffer, size); },
                     kMostRecordBytes);
    std::vector<std::string> fields;
    try {
      if (!reader.Next(fields)) {
        err_ << kPrefix << "the CSV input is empty: it needs a header line\n";
        return 2;
      }
      for (const std::string& field : fields) {
        const std::string name = Trimmed(field);
        if (!header_.index.emplace(name, header_.names.size()).second) {
          err_ << kPrefix << "line 1: the column '" << OneLine(name) << "' is named twice\n";
          return 2;
        }
        header_.names.push_back(name);
      }
      if (const std::string error = CheckHeader(options_, header_); !error.empty()) {
        err_ << kPrefix << OneLine(error) << '\n';
        return 2;
      }
      // Counts the records after the header from 1, for file names, while messages use the line.
      // Blank lines and line breaks inside quotes make the two drift apart.
      long long row = 0;
      while (reader.Next(fields)) {
        ++row;
        status_ = WorseStatus(status_, MakeRow(fields, row, reader.line()));
        if (stopped_) break;
      }
    } catch (const CsvError& error) {
      // After malformed CSV the start of the next record is not known, so the batch ends; what
      // earlier rows wrote stays.
      err_ << kPrefix << OneLine(error.what()) << '\n';
      status_ = 2;
    }
    return status_;
  }

 private:
  // The status of one row.
  int MakeRow(const std::vector<std::string>& fields, long long row, long long line) {
    const std::string where = std::string(kPrefix) + "line " + std::to_string(line) + ": ";
    // Must come before the pairing below, which indexes the names by field.
    if (fields.size() != header_.names.size()) {
      err_ << where << fields.size() << " fields, but the header has " << header_.names.size()
           << " columns\n";
      return 2;
    }
    std::map<std::string, std::string> columns;
    for (std::size_t i = 0; i < fields.size(); ++i)
      columns[header_.names[i]] = fields[i];
    std::string text;
    if (options_.payload.kind) {
      FieldValues values = options_.payload.fields;
      for (const std::string& column : ColumnsOf(*options_.payload.kind)) {
        // A column wins over the option of the same name, even with an empty field. The values are
        // copied afresh from the options for each row, so nothing leaks into the next one.
        if (const auto found = columns.find(column); found != columns.end()) {
          values.values[column] = found->second;
        }
      }
      const CliPayload payload = BuildCliPayload(*options_.payload.kind, values);
      if (payload.error) {
        err_ << where << OneLine(ColumnMessage(*payload.error, columns)) << '\n';
        return 2;
      }
      text = payload.payload;
    } else {
      text = columns["text"];
    }
    try {
      Rendered rendered = Render(encoder_, options_, code_page_, text);
      if (rendered.status != 0) {
        err_ << where << OneLine(rendered.message) << '\n';
        return rendered.status;
      }
      if (options_.info) err_ << rendered.info << '\n';
      if (options_.output == "-") {
        // The newline goes between symbols, so three symbols get two. It needs no flush of its own
        // because the write that follows flushes.
        if (wrote_symbol_) WriteStream(out_, "\n", false);
        WriteStream(out_, rendered.content);
        wrote_symbol_ = true;
      } else {
        const std::string name = CsvOutputName(options_.payload.csv_output, row, columns);
        // Rows can yield the same name when the pattern leaves out the row number. The later row
        // is refused before WriteFile, so it does not replace the earlier row's file.
        if (const auto [first, added] = written_.emplace(name, line); !added) {
          err_ << where << "the file name " << Quoted(name) << " was written for line "
               << first->second << " already; add %d to --output\n";
          return 2;
        }
        WriteFile(name, rendered.content);
      }
      err_ << ReadBackMessages(rendered.read_back, where);
      return ReadBackStatus(rendered.read_back);
    } catch (const std::bad_alloc&) {
      err_ << where << "out of memory\n";
    } catch (const std::system_error& error) {
      err_ << where << OneLine(error.what()) << '\n';
      // Standard output that cannot be written ends the batch: nothing more could be read.
      if (options_.output == "-") stopped_ = true;
    } catch (const std::exception& error) {
      err_ << where << OneLine(error.what()) << '\n';
    }
    return 2;
  }

  const Options& options_;
  const int code_page_;
  std::ostream& out_;
  std::ostream& err_;
  QRCode encoder_;
  Header header_;
  std::map<std::string, long long> written_;  // file names and the line each was written for
  bool wrote_symbol_ = false;
  bool stopped_ = false;
  int status_ = 0;
};

}  // namespace

// A file that cannot be opened throws from BatchInput, and a read error passes through Run, which
// handles CsvError alone; both reach the caller as std::system_error.
int RunCsvBatch(const Options& options, int code_page, std::istream& in, std::ostream& out,
                std::ostream& err) {
  Input input = BatchInput(options, in);
  CsvBatch batch(options, code_page, out, err);
  return batch.Run(input);
}

}  // namespace pelorim::cli::detail
