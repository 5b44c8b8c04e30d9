// SPDX-License-Identifier: MIT
// What the runner's files share: one symbol made in its output form, and reading and writing
// the standard streams and files with the reason of a failure.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include "cli/cli_options.h"
#include "cli/read_back.h"
#include "encoder/qr_code.h"
#include "generation/generation.h"

namespace pelorim::cli::detail {

inline constexpr std::string_view kPrefix = "pelorim-cli: ";

// A message on one line, whatever the text it quotes.
std::string OneLine(std::string_view text);

// One symbol made and turned into its output form.
struct Rendered {
  int status = 0;       // 0 made, 1 does not fit, 2 cannot be drawn at this size
  std::string message;  // why not, when status != 0
  std::string info;     // the --info line, with --info only
  std::string content;  // the file's or standard output's bytes
  ReadBack read_back;   // what to say about it once written
};

// The smallest --size whose saved picture gives every module of a symbol of modules x modules a
// pixel. The saved picture spreads the symbol picture (modules + 4 with its margin) over a span
// of size + 2 pixels and keeps size of them, from 4/3 pixel in: from modules + 2 pixels on no
// pixel steps over a module and only margin is cut; below, some module is never drawn.
int SmallestSavedSize(int modules);

// What the generation routine is asked for text in code_page, and the ECI designator's
// assignment number (kNoEci without --eci).
GenerationRequest RequestOf(const Options& options, int code_page, std::string_view text);
int EciOf(const Options& options, int code_page, std::string_view text);

// Makes the symbol of text with encoder and turns it into the output form options ask for.
Rendered Render(QRCode& encoder, const Options& options, int code_page, std::string_view text);

// Turns a symbol made (generation.symbol is set) into the output form options ask for, with its
// --info line and its read-back (CheckWritten, read_back.h: the verdict of generation.bytes, for
// one part of a sequence that part's bytes). text: the text given, which the text the readers
// show is compared with; std::nullopt for a part of a sequence.
Rendered RenderGenerated(const Options& options, int code_page, const Generation& generation,
                         int eci, std::optional<std::string_view> text);

// Where the text comes from: standard input (a stream whose buffer may throw std::system_error
// with the reason) or a file named on the command line.
class Input {
 public:
  explicit Input(std::istream& in) : stream_(&in) {}
  // Opens the file; throws std::system_error naming it.
  explicit Input(const std::string& path);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Up to size bytes, as soon as at least one is there; 0 at the end of the input. Throws
  // std::system_error ("cannot read ...") with the reason.
  std::size_t Read(char* buffer, std::size_t size);

 private:
  std::istream* stream_ = nullptr;
  int fd_ = -1;
  std::string name_ = "standard input";
};

// The input of --batch (lines, or CSV rows): FILE, or standard input when none or "-" is given.
// Throws std::system_error naming a file that cannot be opened.
Input BatchInput(const Options& options, std::istream& in);

// The one text of a symbol or a sequence: TEXT, the file of --read, or standard input, at most
// longest + 1 bytes of the last two (ReadUpTo).
std::string ReadText(const Options& options, std::istream& in, std::size_t longest);

// All of the input, or its first longest + 1 bytes when it is longer: reading stops there, so a
// text that fits no symbol is refused without holding all of it.
std::string ReadUpTo(Input& input, std::size_t longest);

// Writes bytes, and flushes them when flush is true; throws std::system_error with the reason.
void WriteStream(std::ostream& out, std::string_view bytes, bool flush = true);

// Flushes; throws std::system_error with the reason.
void FlushStream(std::ostream& out);

// Writes a file whole or not at all; throws std::system_error naming it.
void WriteFile(const std::string& path, std::string_view bytes);

}  // namespace pelorim::cli::detail
