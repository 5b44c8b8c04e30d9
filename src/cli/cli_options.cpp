// SPDX-License-Identifier: MIT
#include "cli/cli_options.h"

#include <array>
#include <charconv>
#include <cstddef>

#include "cli/colours.h"
#include "encoder/structured_append.h"
#include "generation/generation.h"

namespace pelorim::cli {

namespace {

// Turns the command-line arguments into either a complete set of options or one usage message.
// ParseOptions walks the arguments from left to right, finds each option in a table or among the
// payload options, and has Apply check and store its value. Apply also records in a Given what the
// user stated outright, which the stored options alone could not tell from a default. Once the
// last argument is read, Finish checks the combinations; it settles the symbol kind first and then
// the file type, because its later checks read both. ParseOutputPattern and OutputFileName are the
// two halves of numbered file names: one splits the name around its placeholder, the other joins
// it again around a number.
enum class Key {
  kVersion,
  kLevel,
  kMask,
  kEncoding,
  kOutput,
  kType,
  kScale,
  kSize,
  kMargin,
  kForeground,
  kBackground,
  kInfo,
  kVerify,
  kBatch,
  kJobs,
  kFirstLine,
  kRead,
  kDpi,
  kEci,
  kSplit,
  kSymbol,
  kRmqrHeight,
  kHelp,
  // The option --version, which prints the program's own version; kVersion above is -V, the
  // version of the symbol.
  kProgramVersion,
};

// One row of the option table. The long name is stored without its dashes, since ParseOptions
// compares it with what follows them. takes_value decides whether the argument after the option is
// consumed as its value, and key selects the case in Apply.
struct OptionDefinition {
  std::string_view long_name;
  char short_name;  // 0: none
  bool takes_value;
  Key key;
};

// The rows may stand in any order, as they are found by name and not by the position of their key.
// The array size must equal the number of rows: a size too large would add rows with an empty long
// name, which an argument such as --=x would match.
constexpr std::array<OptionDefinition, 24> kOptionDefinitions{{
    {"symbol-version", 'V', true, Key::kVersion},
    {"level", 'l', true, Key::kLevel},
    {"mask", 'm', true, Key::kMask},
    {"encoding", 'e', true, Key::kEncoding},
    {"output", 'o', true, Key::kOutput},
    {"type", 't', true, Key::kType},
    {"scale", 0, true, Key::kScale},
    {"size", 's', true, Key::kSize},
    {"margin", 0, true, Key::kMargin},
    {"foreground", 0, true, Key::kForeground},
    {"background", 0, true, Key::kBackground},
    {"info", 0, false, Key::kInfo},
    {"verify", 0, false, Key::kVerify},
    {"batch", 0, false, Key::kBatch},
    {"read", 'r', true, Key::kRead},
    {"dpi", 0, true, Key::kDpi},
    {"eci", 0, false, Key::kEci},
    {"jobs", 'j', true, Key::kJobs},
    {"split", 0, true, Key::kSplit},
    {"symbol", 0, true, Key::kSymbol},
    {"rmqr-height", 0, true, Key::kRmqrHeight},
    {"first-line", 0, true, Key::kFirstLine},
    {"help", 'h', false, Key::kHelp},
    {"version", 0, false, Key::kProgramVersion},
}};

// Works on ASCII letters alone and ignores the locale, so the bytes of a UTF-8 character pass
// through unchanged.
char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lowered(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    c = LowerAscii(c);
  return result;
}

// Decimal digits only (no sign, no blanks), within [low, high].
std::optional<int> ParseInteger(std::string_view text, int low, int high) {
  // At most nine digits means at most 999999999, which fits an int, so from_chars below cannot
  // overflow and its result needs no check. Leading zeros count as digits: "007" gives 7, but ten
  // characters are refused even when their value is small.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != text.npos) {
    return std::nullopt;
  }
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (value < low || value > high) return std::nullopt;
  return value;
}

// Quotes a user's text for a message, keeping the message on one line.
std::string Quoted(std::string_view text) {
  std::string result = "'";
  // The loop variable is unsigned so that bytes from 0x80 up, as in UTF-8 text, are not negative
  // and do not count as control characters. The limit of 200 is in bytes of the user's text,
  // before any escape makes it longer.
  for (unsigned char c : text.substr(0, 200)) {
    if (c < 0x20 || c == 0x7F) {
      static constexpr char kHex[] = "0123456789abcdef";
      result += "\\x";
      // The high four bits come first, then the low four: a line feed, 0x0A, becomes \x0a and an
      // escape character, 0x1B, becomes \x1b.
      result += kHex[c >> 4];
      result += kHex[c & 15];
    } else {
      result += static_cast<char>(c);
    }
  }
  if (text.size() > 200) result += "...";
  return result + "'";
}

// Serves both --type and file extensions, in either letter case. A new type added here is also
// accepted as an extension, unless it is a text type, which TypeFromFileName filters out.
std::optional<FileType> TypeFromName(std::string_view name) {
  const std::string lowered = Lowered(name);
  if (lowered == "bmp") return FileType::kBmp;
  if (lowered == "png") return FileType::kPng;
  if (lowered == "svg") return FileType::kSvg;
  if (lowered == "txt") return FileType::kTxt;
  if (lowered == "utf8") return FileType::kUtf8;
  if (lowered == "utf8i") return FileType::kUtf8Inverse;
  if (lowered == "ascii") return FileType::kAscii;
  if (lowered == "ansi") return FileType::kAnsi;
  if (lowered == "eps") return FileType::kEps;
  if (lowered == "pdf") return FileType::kPdf;
  return std::nullopt;
}

// Looks for the extension after the last slash only, so the dot in "out.d/code" is not taken for
// one. "a.b.PNG" gives png, as the last dot counts.
std::optional<FileType> TypeFromFileName(std::string_view file) {
  const std::size_t slash = file.rfind('/');
  const std::string_view leaf = slash == file.npos ? file : file.substr(slash + 1);
  const std::size_t dot = leaf.rfind('.');
  // A leading dot marks a hidden file, not an extension: ".png" has no type and needs --type.
  if (dot == leaf.npos || dot == 0) return std::nullopt;
  const std::optional<FileType> type = TypeFromName(leaf.substr(dot + 1));
  // Of the text types only txt is a file extension.
  if (type && IsTextType(*type) && *type != FileType::kTxt) return std::nullopt;
  return type;
}

// The types whose pictures are measured in whole pixels; --size is accepted for these alone.
bool IsPixelType(FileType type) {
  return type == FileType::kBmp || type == FileType::kPng;
}

// What the command line stated, as opposed to what Options holds by default. Finish needs the
// difference: --size with a stated --scale is an error, while --size with the default scale is
// not.
struct Given {
  // The kind a version named ("M2", "R7x43", "5") and the kind --symbol named.
  std::optional<SymbolKind> version_kind;
  std::optional<SymbolKind> symbol_kind;
  bool type = false;
  bool scale = false;
  bool margin = false;
  bool jobs = false;
  bool level = false;
  bool first_line = false;
};

// Applies one option's value; returns an error message or an empty string.
std::string Apply(const OptionDefinition& definition, std::string_view name, std::string_view value,
                  Options& options, Given& given) {
  // Builds the common message from the option name as the user typed it, short or long, for
  // example: bad value '41' for -V (...).
  auto bad = [&](std::string_view expected) {
    return "bad value " + Quoted(value) + " for " + std::string(name) + " (" +
           std::string(expected) + ")";
  };
  // Each case returns, with an empty string for success. An option given twice simply overwrites
  // its earlier value, so for most options the last one wins.
  switch (definition.key) {
    case Key::kVersion:
      if (value == "0" || Lowered(value) == "auto") {
        options.version = 0;
        // Forgets the kind an earlier -V named, so that "-V M2 -V auto" leaves the choice of kind
        // to --symbol again.
        given.version_kind.reset();
        return {};
      }
      // A version name carries the kind as well as the number, so both are kept. Whether the kind
      // agrees with --symbol is checked in FinishSymbol, because --symbol may still follow.
      if (auto named = ParseVersionName(value)) {
        options.version = named->version;
        given.version_kind = named->kind;
        return {};
      }
      return bad("0 or auto for automatic, 1 to 40, M1 to M4, or an rMQR size R7x43 to R17x139");
    case Key::kSymbol:
      if (auto kind = SymbolKindFromName(value)) {
        given.symbol_kind = *kind;
        return {};
      }
      return bad("qr, micro or rmqr");
    case Key::kRmqrHeight:
      if (auto number = ParseInteger(value, kRmqrMinHeight, kRmqrMaxHeight)) {
        options.rmqr_height = *number;
        return {};
      }
      return bad("7 to 17 modules");
    case Key::kLevel: {
      const std::string lowered = Lowered(value);
      constexpr std::array<std::string_view, 4> kLetters{"l", "m", "q", "h"};
      for (std::size_t i = 0; i < kLetters.size(); ++i) {
        if (lowered == kLetters[i]) {
          // The index in kLetters is the distance from kLevelL, so "q" at index 2 gives kLevelL +
          // 2. This needs the level constants to be consecutive and in the order L, M, Q, H.
          options.level = kLevelL + static_cast<int>(i);
          options.level_given = true;
          given.level = true;
          return {};
        }
      }
      return bad("L, M, Q or H");
    }
    case Key::kMask:
      if (Lowered(value) == "auto") {
        options.mask = -1;
        return {};
      }
      if (Lowered(value) == "best") {
        options.mask = kMaskEvaluate;
        return {};
      }
      // The whole range 0 to 7 is accepted here because the symbol kind may not be known yet;
      // FinishSymbol refuses 4 to 7 for Micro QR.
      if (auto number = ParseInteger(value, 0, 7)) {
        options.mask = *number;
        return {};
      }
      return bad("auto, best, or 0 to 7");
    case Key::kEncoding:
      if (Lowered(value) == "ansi") {
        options.ansi = true;
        return {};
      }
      if (auto code_page = CodePageFromName(value)) {
        // Clears the flag a former "-e ansi" set, so that the later of the two options decides.
        options.ansi = false;
        options.code_page = *code_page;
        return {};
      }
      return "unknown encoding " + Quoted(value) +
             " (utf-8, ansi, or a code page such as shift_jis, gbk, gb18030, big5, cp1252)";
    case Key::kOutput:
      if (value.empty()) return bad("a file name, or - for standard output");
      options.output = std::string(value);
      return {};
    case Key::kType:
      if (auto type = TypeFromName(value)) {
        options.type = *type;
        // Keeps Finish from deriving the type from the output name, so "-o a.png -t svg" stays
        // svg.
        given.type = true;
        return {};
      }
      return bad("bmp, png, svg, eps, pdf, txt, utf8, utf8i, ascii or ansi");
    case Key::kScale:
      if (auto number = ParseInteger(value, 1, kMaxScale)) {
        options.scale = *number;
        given.scale = true;
        return {};
      }
      return bad("1 to " + std::to_string(kMaxScale) + " pixels per module");
    case Key::kSize:
      if (auto number = ParseInteger(value, 1, kMaxPixelSide)) {
        options.size = *number;
        return {};
      }
      return bad("1 to " + std::to_string(kMaxPixelSide) + " pixels");
    case Key::kMargin:
      if (auto number = ParseInteger(value, 0, kMaxMargin)) {
        options.margin = *number;
        given.margin = true;
        return {};
      }
      return bad("0 to " + std::to_string(kMaxMargin) + " modules");
    case Key::kForeground:
    case Key::kBackground: {
      // Both colours share this case. The role is handed to the parser, and the alpha is stored
      // next to the colour so that Finish can refuse transparency for types that have none.
      const bool foreground = definition.key == Key::kForeground;
      const ColourRole role = foreground ? ColourRole::kForeground : ColourRole::kBackground;
      if (auto colour = ParseColourValue(value, role)) {
        (foreground ? options.foreground : options.background) = colour->colour;
        (foreground ? options.foreground_alpha : options.background_alpha) = colour->alpha;
        return {};
      }
      return "unknown colour " + Quoted(value) + " for " + std::string(name) +
             " (RRGGBB, #RGB, #RRGGBB, #RRGGBBAA, a CSS colour name, transparent, or a "
             "background colour name such as 白色)";
    }
    case Key::kDpi:
      if (auto number = ParseInteger(value, 1, kMaxDpi)) {
        options.dpi = *number;
        return {};
      }
      return bad("1 to " + std::to_string(kMaxDpi) + " dots per inch");
    case Key::kJobs:
      if (auto number = ParseInteger(value, 1, kMaxJobs)) {
        options.jobs = *number;
        given.jobs = true;
        return {};
      }
      return bad("1 to " + std::to_string(kMaxJobs) + " threads");
    case Key::kFirstLine:
      if (auto number = ParseInteger(value, 1, kMaxFirstLine)) {
        options.first_line = *number;
        given.first_line = true;
        return {};
      }
      return bad("1 to " + std::to_string(kMaxFirstLine));
    case Key::kInfo:
      options.info = true;
      return {};
    case Key::kEci:
      options.eci = true;
      return {};
    case Key::kRead:
      if (value.empty()) return bad("a file name");
      options.read = std::string(value);
      return {};
    case Key::kVerify:
      // ParseOptions passes an empty value when --verify stands alone, and "--verify=" gives the
      // same. "--verify=text" sets both flags, and a plain --verify after it does not clear
      // verify_text.
      if (value == "text") {
        options.verify_text = true;
      } else if (!value.empty()) {
        return bad("nothing, or text");
      }
      options.verify = true;
      return {};
    case Key::kBatch:
      options.batch = true;
      return {};
    case Key::kSplit:
      if (Lowered(value) == "auto") {
        options.split = kSplitAuto;
        return {};
      }
      if (auto number = ParseInteger(value, kFewestSequenceSymbols, kMostSequenceSymbols)) {
        options.split = *number;
        return {};
      }
      return bad("auto, or 2 to 16 symbols");
    case Key::kHelp:
      // Here the first option wins, unlike the others: "--help --version" shows the help, because
      // the action is no longer kEncode when --version is applied.
      if (options.action == Action::kEncode) options.action = Action::kHelp;
      return {};
    case Key::kProgramVersion:
      if (options.action == Action::kEncode) options.action = Action::kVersion;
      return {};
  }
  // Reached only when a key has no case that returns, for instance a new table row whose case was
  // not added to the switch.
  return "internal error: unhandled option";
}

// The levels of a Micro QR Code or rMQR symbol (version 0: of any) as a message writes them.
std::string LevelsOf(SymbolKind kind, int version) {
  // The rMQR levels do not depend on the size, so the version matters for Micro QR only, where the
  // default branch stands for M4.
  if (kind == SymbolKind::kRmqr) return "M and H";
  switch (version) {
    case 0:
      return "L, M and Q (Q in M4 only)";
    case 1:
      return "error detection only";
    case 2:
    case 3:
      return "L and M";
    default:
      return "L, M and Q";
  }
}

// The symbol kind from --symbol and -V, and the combinations of level, mask and options that kind
// takes; an error message or an empty string.
std::string FinishSymbol(Options& options, const Given& given) {
  // Both options may be given as long as they agree: "--symbol micro -V M2" passes, "--symbol rmqr
  // -V M2" is refused.
  if (given.symbol_kind && given.version_kind && *given.symbol_kind != *given.version_kind) {
    return "-V " + VersionName(*given.version_kind, options.version) + " is no " +
           std::string(SymbolKindName(*given.symbol_kind)) + " symbol";
  }
  // The kind named by -V comes first, then the one from --symbol, then QR. If both were given they
  // are equal by now, so the order never overrides a user's choice.
  options.symbol = given.version_kind.value_or(given.symbol_kind.value_or(SymbolKind::kQr));
  // The restrictions below are those of Micro QR and rMQR; a QR Code symbol passes without them.
  if (options.symbol == SymbolKind::kQr) return {};
  const std::string kind_name = options.symbol == SymbolKind::kMicroQr ? "Micro QR" : "rMQR";
  // Only a level the user stated is checked. Without -l the default level must not cause an error,
  // even for a symbol that lacks it.
  if (options.level_given && !HasLevel(options.symbol, options.version, options.level)) {
    if (options.symbol == SymbolKind::kMicroQr && options.version == 1) {
      return "M1 has error detection only and takes no -l";
    }
    const std::string name =
        options.version == 0 ? kind_name + " Code" : VersionName(options.symbol, options.version);
    return name + " has no level " + LevelLetter(options.level) + " (levels " +
           LevelsOf(options.symbol, options.version) + ")";
  }
  // Refuses only the explicit patterns 4 to 7; auto is stored as -1 and falls outside the range.
  if (options.symbol == SymbolKind::kMicroQr && options.mask >= 4 && options.mask <= 7) {
    return "Micro QR Code has the mask patterns 0 to 3 only";
  }
  if (options.eci) return kind_name + " Code has no ECI designator; --eci is for QR only";
  if (options.symbol == SymbolKind::kRmqr && options.size) {
    return "--size draws a square picture; an rMQR symbol takes --scale and --margin";
  }
  return {};
}

// --rmqr-height: for rMQR symbols only, and above the height of an rMQR size given with -V.
std::string FinishRmqrHeight(const Options& options) {
  if (!options.rmqr_height) return {};
  if (options.symbol != SymbolKind::kRmqr) {
    return "--rmqr-height is for rMQR symbols (--symbol rmqr or -V R7x43 ... R17x139)";
  }
  const int height = SymbolGridSize(SymbolKind::kRmqr, options.version).height;
  // With version 0 the limit is left to guide the automatic choice. A named size may be exactly as
  // high as the limit: R17x139 passes with 17 and is refused with 16.
  if (options.version != 0 && height > *options.rmqr_height) {
    return "-V " + VersionName(SymbolKind::kRmqr, options.version) + " is " +
           std::to_string(height) + " modules high, above --rmqr-height " +
           std::to_string(*options.rmqr_height);
  }
  return {};
}

// The checks that need every option.
std::string Finish(Options& options, const Given& given) {
  // Runs before the other checks because it sets options.symbol, which the rMQR height and --split
  // checks read. The first error found is the one reported.
  if (std::string error = FinishSymbol(options, given); !error.empty()) return error;
  if (std::string error = FinishPayloadOptions(options, given.level); !error.empty()) return error;
  if (std::string error = FinishRmqrHeight(options); !error.empty()) return error;
  // From here on options.type is settled, either stated or derived; the checks for --size,
  // transparency, --dpi, --split and --batch below depend on that.
  if (!given.type) {
    if (options.output == "-") {
      options.type = FileType::kTxt;
    } else if (auto type = TypeFromFileName(options.output)) {
      options.type = *type;
    } else {
      return "cannot tell the file type from " + Quoted(options.output) +
             "; give --type bmp, png, svg, txt or utf8";
    }
  }
  if (options.size) {
    if (!IsPixelType(options.type)) return "--size applies to bmp and png only";
    if (given.scale || given.margin) {
      return "--size draws the window's saved picture and takes no --scale or --margin";
    }
  }
  if (given.jobs && !options.batch) return "--jobs applies to --batch only";
  if (given.first_line && !options.batch) return "--first-line applies to --batch only";
  // 255 is fully opaque. The test looks at the resulting alpha and not at the notation, so an
  // #RRGGBBAA colour ending in FF is accepted for every type.
  if (options.foreground_alpha != 255 || options.background_alpha != 255) {
    if (options.type != FileType::kPng && options.type != FileType::kSvg) {
      return "a transparent colour needs png or svg; the other types have no transparency";
    }
  }
  if (options.dpi && !IsPixelType(options.type) && options.type != FileType::kSvg &&
      options.type != FileType::kEps && options.type != FileType::kPdf) {
    return "--dpi applies to bmp, png, svg, eps and pdf only";
  }
  if (options.read) {
    if (options.batch) return "--read takes one symbol's text; --batch reads its FILE of lines";
    // A positional argument would be a second source for the same text.
    if (options.input) return "give the text as TEXT or with --read, not both";
  }
  if (options.split) {
    if (options.batch) return "--split makes the symbols of one text; it takes no --batch";
    if (options.symbol != SymbolKind::kQr) {
      return "--split makes a Structured Append sequence of QR Code symbols; " +
             std::string(options.symbol == SymbolKind::kMicroQr ? "Micro QR Code" : "rMQR") +
             " has none";
    }
    // Several symbols can follow one another on standard output only as text. For files, each
    // symbol needs a name of its own, hence the placeholder.
    if (options.output == "-") {
      if (!IsTextType(options.type)) {
        return "--split writes bmp, png and svg to files: give --output with %d in its name";
      }
    } else {
      options.pattern = ParseOutputPattern(options.output);
      if (!options.pattern) {
        return "with --split, --output needs exactly one %d or %0Nd for the symbol's number, "
               "not " +
               Quoted(options.output);
      }
    }
  }
  // Both ways through this block return, so a CSV batch never reaches the plain batch check below.
  // Its output name goes into payload.csv_output and options.pattern stays empty.
  if (options.batch && options.payload.csv) {
    // The rows of a CSV file: the output name may use their columns (payload_options.cpp).
    if (options.output == "-") {
      if (!IsTextType(options.type)) {
        return "--batch writes bmp, png and svg to files: give --output with %d or %{column}";
      }
      return {};
    }
    std::string error;
    if (auto pieces = ParseCsvOutput(options.output, error)) {
      options.payload.csv_output = std::move(*pieces);
      return {};
    }
    return error;
  }
  if (options.batch) {
    if (options.output == "-") {
      if (!IsTextType(options.type)) {
        return "--batch writes bmp, png and svg to files: give --output with %d in its name";
      }
    } else {
      // This does not overwrite a pattern from --split, as --split together with --batch was
      // refused above.
      options.pattern = ParseOutputPattern(options.output);
      if (!options.pattern) {
        return "with --batch, --output needs exactly one %d or %0Nd for the line number, not " +
               Quoted(options.output);
      }
    }
  }
  return {};
}

}  // namespace

// Splits a name around its one placeholder: "qr%03d.png" gives the prefix "qr", width 3 and the
// suffix ".png". No placeholder and more than one both give an empty result, so callers cannot
// tell them apart.
std::optional<OutputPattern> ParseOutputPattern(std::string_view file) {
  std::optional<OutputPattern> found;
  std::size_t i = 0;
  while ((i = file.find('%', i)) != file.npos) {
    int width = 0;
    std::size_t end = 0;
    // The lengths are tested before the characters, so a "%" at the end of the name is not read
    // past. Only %d and %01d to %09d count; "%5d" and "%0d" do not.
    if (i + 1 < file.size() && file[i + 1] == 'd') {
      end = i + 2;
    } else if (i + 3 < file.size() && file[i + 1] == '0' && file[i + 2] >= '1' &&
               file[i + 2] <= '9' && file[i + 3] == 'd') {
      width = file[i + 2] - '0';
      end = i + 4;
    } else {
      // Any other "%" is an ordinary character and stays in the name. There is no escape: in "%%d"
      // the first is kept and the second starts the placeholder.
      ++i;
      continue;
    }
    if (found) return std::nullopt;  // a second placeholder
    found = OutputPattern{std::string(file.substr(0, i)), width, std::string(file.substr(end))};
    i = end;
  }
  return found;
}

std::string OutputFileName(const OutputPattern& pattern, long long line) {
  std::string number = std::to_string(line);
  if (static_cast<int>(number.size()) < pattern.width) {
    number.insert(0, static_cast<std::size_t>(pattern.width) - number.size(), '0');
  }
  return pattern.prefix + number + pattern.suffix;
}

ParseResult ParseOptions(const std::vector<std::string>& arguments) {
  // The position of "=" in a long option; for a short one npos, so an "=" in it is never taken as
  // the start of a value.
  const auto equals_at = [](const std::string& argument) {
    return argument.rfind("--", 0) == 0 ? argument.find('=') : std::string::npos;
  };
  Options options;
  Given given;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" and an empty argument are not options but the TEXT or FILE, and after "--" so is
    // everything else, even if it starts with a dash.
    const bool is_option = !options_ended && argument.size() > 1 && argument[0] == '-';
    if (!is_option) {
      if (options.input) {
        return UsageError{"more than one TEXT or FILE: " + Quoted(*options.input) + " and " +
                          Quoted(argument) + " (quote a text with blanks)"};
      }
      options.input = argument;
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    const OptionDefinition* definition = nullptr;
    std::string name;
    std::optional<std::string> value;
    if (argument[1] == '-') {
      // Without an "=" this is npos, and substr then takes the whole argument as the name. Names
      // must match in full; abbreviations are not recognised.
      const std::size_t equals = argument.find('=');
      name = argument.substr(0, equals);
      for (const OptionDefinition& candidate : kOptionDefinitions) {
        if (name.substr(2) == candidate.long_name) definition = &candidate;
      }
      if (definition != nullptr && equals != std::string::npos) {
        // --verify=text is --verify's one value.
        if (!definition->takes_value && definition->key != Key::kVerify) {
          return UsageError{name + " takes no value"};
        }
        // Cuts at the first "=" only, so "--output=a=b.png" gives "a=b.png". "--output=" gives a
        // value that is present but empty, so the next argument is not consumed.
        value = argument.substr(equals + 1);
      }
    } else {
      // A short option may have its value attached: "-V5" is -V with "5". Letters without a value
      // cannot be combined, so "-hx" is refused as unknown.
      name = argument.substr(0, 2);
      for (const OptionDefinition& candidate : kOptionDefinitions) {
        if (candidate.short_name == argument[1]) definition = &candidate;
      }
      if (definition != nullptr && argument.size() > 2) {
        if (!definition->takes_value)
          return UsageError{"unknown option " + Quoted(argument) + " (see --help)"};
        value = argument.substr(2);
      }
    }
    if (definition == nullptr) {
      // The payload options: --wifi, --ssid, ..., --csv (payload_options.cpp).
      if (const PayloadOptionName payload = FindPayloadOption(name); payload.known) {
        std::string payload_value;
        if (equals_at(argument) != std::string::npos) {
          if (!payload.takes_value) return UsageError{name + " takes no value"};
          payload_value = argument.substr(equals_at(argument) + 1);
        } else if (payload.takes_value) {
          if (i + 1 >= arguments.size()) return UsageError{name + " needs a value"};
          payload_value = arguments[++i];
        }
        if (std::string error = ApplyPayloadOption(name, payload_value, options.payload);
            !error.empty()) {
          return UsageError{std::move(error)};
        }
        continue;
      }
      return UsageError{"unknown option " + Quoted(name) + " (see --help)"};
    }
    if (definition->takes_value && !value) {
      if (i + 1 >= arguments.size()) return UsageError{name + " needs a value"};
      // The next argument is taken whatever it looks like, which lets "-o -" name standard output.
      // Advancing i keeps the loop from reading it again as an option or as TEXT.
      value = arguments[++i];
    }
    // Options without a value get an empty one. value_or makes a temporary string that lasts only
    // for this statement, so Apply must copy whatever it keeps and never store the view.
    if (std::string error = Apply(*definition, name, value.value_or(""), options, given);
        !error.empty()) {
      return UsageError{std::move(error)};
    }
  }
  // Help and version skip the combination checks, so "--help --jobs 2" still shows the help. A bad
  // value or unknown option anywhere on the line has already returned an error by then.
  if (options.action != Action::kEncode) return options;
  if (std::string error = Finish(options, given); !error.empty())
    return UsageError{std::move(error)};
  return options;
}

std::string HelpText() {
  // The defaults and limits in this text are written by hand, so a change to Options or to a limit
  // in Apply must be repeated here. In these raw strings a backslash stands for itself, and a
  // closing parenthesis directly followed by a double quote would end the string. The payload
  // options' own help is inserted between the two parts.
  return std::string(R"(Usage: pelorim-cli [OPTIONS] [TEXT]
       pelorim-cli --batch [OPTIONS] [FILE]
Makes a QR Code of TEXT, or of all of standard input (bytes unchanged) when no TEXT is given.
With --batch, every line of FILE (or of standard input) is one symbol.

  -V, --symbol-version N   0 or auto (the smallest that fits), 1 to 40; M1 to M4
                           a Micro QR Code; R7x43 to R17x139 an rMQR size      [0]
      --symbol KIND        qr, micro (Micro QR Code) or rmqr (rectangular Micro
                           QR Code): the kind of symbol -V auto chooses from   [qr]
      --rmqr-height N      rMQR with -V auto: the smallest size (by area, then
                           the lower) at most N modules high, 7 to 17          [17]
  -l, --level L|M|Q|H      error-correction level; Micro QR and rMQR without -l:
                           the highest their symbol has that holds the data
                           (M1: error detection only, no -l; M2, M3: L, M;
                           M4: L, M, Q; rMQR: M, H)                            [H]
  -m, --mask auto|best|0..7
                           mask pattern; auto is pattern 0; best the pattern of
                           the lowest penalty, for Micro QR (patterns 0 to 3)
                           the highest edge score (see the README)            [auto]
  -e, --encoding NAME      utf-8 (bytes unchanged); ansi (the system's legacy
                           code page, from the locale or PELORIM_ANSI_CODEPAGE);
                           or a code page: shift_jis, gbk, gb18030, big5,
                           cp1252, ... Kanji mode only for Shift JIS           [utf-8]
  -o, --output FILE        where to write; - is standard output                [-]
  -t, --type TYPE          bmp, png, svg, eps, pdf, txt (modules as 1 and 0, no margin),
                           utf8 (block characters for a dark terminal), utf8i
                           (block characters for a light terminal), ascii ("##"
                           dark, two spaces light) or ansi (background colour
                           escapes, for any terminal); from FILE's extension
                           when not given                                      [txt]
      --scale K            pixels per module for bmp, png, svg; for eps and pdf
                           K / dpi inches (K points at 72 dpi)                 [8]
  -s, --size N             the whole picture's side: bmp or png of exactly
                           N x N pixels, drawn as the window's saved picture
                           (no --scale, --margin); at least the symbol's
                           modules + 2, so that every module has a pixel
      --margin M           light margin in modules                             [2]
      --foreground C       RRGGBB, #RGB, #RRGGBB, #RRGGBBAA (AA the opacity, png
                           and svg only), a CSS colour name, transparent, or
                           a background colour name                            [#000000]
      --background C       as --foreground; the window's names are 白色 浅灰
                           灰色 黑色 浅绿 亮绿 纯绿 深绿 黑绿 浅粉 紫红 紫色
                           酱紫                                                [白色]
      --dpi N              dots per inch written into png (pHYs) and bmp
                           (pixels per metre); the print size of svg (in
                           inches), eps and pdf
                                     [bmp 96, png none, svg pixels, eps/pdf 72]
      --info               one JSON line about each symbol on standard error
      --verify             read back what was written (svg, txt and utf8 drawn at
                           4 pixels a module, 4-module margin) and compare bytes
      --verify=text        as --verify, and the text the readers show must be
                           the text given
      --batch              one symbol per input line (a final "\r" is dropped);
                           FILE of --output must hold one %d or %0Nd, the line
                           number from 1; to standard output only the text
                           types (txt, utf8, utf8i, ascii, ansi)
  -j, --jobs N             threads for --batch          [every processor available]
      --split N|auto       the text as a Structured Append sequence of N (2 to
                           16) QR Code symbols that readers join again, cut
                           between characters, all of one version; auto splits
                           only when one symbol does not hold the text, into as
                           few as do. FILE of --output must hold one %d or %0Nd,
                           the symbol's number from 1; to standard output only
                           the text types, an empty line between two symbols
      --first-line N       the number of the first --batch line (in file names
                           and messages), for blocks of a larger input      [1]
      --eci                an ECI designator for the encoding before the data
                           (UTF-8 26, Shift JIS 20, cp1252 23, big5 28,
                           gb18030 29 when all its characters are in GB 2312,
                           else 32, ...); an encoding without one is refused
  -r, --read FILE          one symbol's text from FILE, bytes unchanged
  -h, --help               this text
      --version            the program's version
)") + std::string(PayloadHelpText()) +
         R"(
Warnings on standard error say why a symbol may not scan (modules under 2 pixels,
contrast under 3:1, light on dark, characters that became "?").

Exit status: 0 done; 1 the data does not fit (with --batch: some line did not);
2 a usage error, or a file that cannot be read or written; 3 with --verify, a
symbol was written that does not read back, or with --verify=text one whose
text a reader shows otherwise (with --batch: some line, and none failed worse).
)";
}

}  // namespace pelorim::cli
