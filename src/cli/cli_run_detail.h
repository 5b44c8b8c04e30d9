// What the runner's files share: one symbol made in its output form, and reading and writing
// the standard streams and files with the reason of a failure.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "cli/cli_options.h"
#include "encoder/qr_code.h"

namespace pelorim::cli::detail {

inline constexpr std::string_view kPrefix = "pelorim-cli: ";

// A message on one line, whatever the text it quotes.
std::string OneLine(std::string_view text);

// One symbol made and turned into its output form.
struct Rendered {
  int status = 0;       // 0 made, 1 does not fit, 2 cannot be drawn at this size
  std::string message;  // why not, when status != 0
  std::string info;     // the --info line
  std::string content;  // the file's or standard output's bytes
};

// Makes the symbol of text with encoder and turns it into the output form options ask for.
Rendered Render(QRCode& encoder, const Options& options, int code_page, std::string_view text);

// Reads all of a stream. Its buffer may throw std::system_error with the reason.
std::string ReadStream(std::istream& in);

// Reads all of a file; throws std::system_error naming it.
std::string ReadFile(const std::string& path);

// Writes bytes and flushes; throws std::system_error with the reason.
void WriteStream(std::ostream& out, std::string_view bytes);

// Writes a file whole or not at all; throws std::system_error naming it.
void WriteFile(const std::string& path, std::string_view bytes);

}  // namespace pelorim::cli::detail
