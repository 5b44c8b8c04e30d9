// SPDX-License-Identifier: MIT
#include "cli/cli_run.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <istream>
#include <new>
#include <optional>
#include <ostream>
#include <string_view>
#include <system_error>
#include <thread>

#include "cli/batch.h"
#include "cli/cli_options.h"
#include "cli/cli_run_detail.h"
#include "cli/csv_batch.h"
#include "cli/read_back.h"
#include "cli/sequence.h"
#include "cli/text_forms.h"
#include "generation/generation.h"
#include "generation/text_encoding.h"
#include "render/atomic_file.h"
#include "render/eps_file.h"
#include "render/image_files.h"
#include "render/pdf_file.h"
#include "render/png_file.h"
#include "render/symbol_picture.h"
#include "version.h"

namespace pelorim::cli {

namespace detail {

// Turns parsed options and text into a symbol, renders it in the chosen file type, checks what was
// rendered and writes it out. RunCli wraps Run, which parses the arguments, settles the code page
// and hands over to a split, CSV, batch or single run. In a single run the text goes through
// ReadText, Render and RenderGenerated, and the outcome travels in one Rendered holding status,
// message, content and read-back result. Nothing is written until rendering has succeeded.
// Failures below Run are either a status in Rendered or an exception that RunCli turns into one
// line and exit status 2.
std::string OneLine(std::string_view text) {
  std::string line(text);
  // Each break character becomes one space, so "a\r\nb" ends up with two spaces and the length
  // stays the same.
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return line;
}

// The least --size accepted for a symbol with this many modules a side: 21 modules need 23 pixels.
int SmallestSavedSize(int modules) {
  return modules + 2;
}

// Every option that shapes the symbol has to be copied here, because Generate sees only the
// request. Absent options become sentinels or limits: no --rmqr-height gives kRmqrMaxHeight, no
// --size gives 0.
GenerationRequest RequestOf(const Options& options, int code_page, std::string_view text) {
  GenerationRequest request;
  request.text = std::string(text);
  request.kind = options.symbol;
  request.version = options.version;
  // Micro QR Code and rMQR without -l: the highest level their symbol has that holds the data.
  request.level =
      options.symbol != SymbolKind::kQr && !options.level_given ? kNoLevel : options.level;
  request.mask = options.mask;
  request.rmqr_max_height = options.rmqr_height.value_or(kRmqrMaxHeight);
  request.eci = EciOf(options, code_page, text);
  request.code_page = code_page;
  request.size = options.size.value_or(0);
  request.background = options.background;
  request.foreground = options.foreground;
  request.one_pixel_picture = false;  // each type draws what it needs from the symbol
  return request;
}

// The number depends on the text as well as on the code page, so it is worked out for each text.
// kNoEci stands both for --eci not given and for a text that gets no number.
int EciOf(const Options& options, int code_page, std::string_view text) {
  return options.eci ? EciOfText(text, code_page).value_or(kNoEci) : kNoEci;
}

// Generates and then renders. RenderGenerated is separate so that it can also take a symbol that
// was already generated.
Rendered Render(QRCode& encoder, const Options& options, int code_page, std::string_view text) {
  const GenerationRequest request = RequestOf(options, code_page, text);
  Generation generation = Generate(encoder, request);
  if (!generation.symbol) {
    Rendered rendered;
    // A level or characters the symbol asked for does not have is a wrong combination of options
    // and text, not a text too long.
    const bool wrong_combination =
        generation.failure && (generation.failure->reason == EncodeFailure::Reason::kNoSuchLevel ||
                               generation.failure->reason == EncodeFailure::Reason::kNoSuchMode);
    // Status 2 matches the one Run returns for usage errors; other failures to make a symbol give
    // 1.
    rendered.status = wrong_combination ? 2 : 1;
    rendered.message =
        generation.failure ? "the data " + generation.failure->Describe() : "no symbol was made";
    return rendered;
  }
  // Passes on the ECI number from the request, so the info line and the read-back use the same one
  // the symbol was generated with.
  return RenderGenerated(options, code_page, generation, request.eci, text);
}

// Requires generation.symbol to be set, since it is dereferenced at once; Render returns early
// when it is not. A caller without a single text to compare may pass std::nullopt, which goes on
// to CheckWritten.
Rendered RenderGenerated(const Options& options, int code_page, const Generation& generation,
                         int eci, std::optional<std::string_view> text) {
  Rendered rendered;
  const Symbol& symbol = *generation.symbol;
  // Asks about the level and version the symbol actually got, which with automatic choices are
  // known only after generation. A refusal returns before anything is drawn.
  if (auto problem = PayloadSymbolProblem(options, symbol.level(), symbol.version())) {
    rendered.status = 1;
    rendered.message = *problem;
    return rendered;
  }
  if (options.info) {
    rendered.info = InfoWithPayload(InfoJson(symbol, options.mask == kMaskEvaluate, eci), options);
    if (generation.structured_append) {
      rendered.info = InfoWithSequence(std::move(rendered.info), *generation.structured_append);
    }
  }
  // Declared outside the switch because written may point into it, and CheckWritten reads through
  // that pointer after the switch. For types other than bmp and png, written stays null.
  std::optional<Picture> drawn;
  const Picture* written = nullptr;  // the bmp or png picture
  auto assign = [&rendered](const std::vector<std::uint8_t>& bytes) {
    rendered.content.assign(bytes.begin(), bytes.end());
  };
  switch (options.type) {
    case FileType::kTxt:
      rendered.content = TextModules(symbol);
      break;
    case FileType::kUtf8:
      rendered.content = BlockCharacters(symbol, options.margin);
      break;
    case FileType::kUtf8Inverse:
      rendered.content = DarkBlockCharacters(symbol, options.margin);
      break;
    case FileType::kEps:
    case FileType::kPdf: {
      // Vector: one unit a module, scale / dpi inches (72 points an inch) each.
      const Picture modules =
          DrawSymbol(symbol, options.margin, 1, options.background, options.foreground);
      // With --scale 8 and --dpi 300 a module is 8 * 72 / 300 = 1.92 points wide; without --dpi
      // the divisor is 72 and it is 8 points.
      const double points = options.scale * 72.0 / options.dpi.value_or(72);
      if (options.type == FileType::kEps) {
        rendered.content = EncodeEps(modules, points);
      } else {
        assign(EncodePdfInPoints(modules, points));
      }
      break;
    }
    case FileType::kAscii:
      rendered.content = AsciiModules(symbol, options.margin);
      break;
    case FileType::kAnsi:
      rendered.content = AnsiModules(symbol, options.margin);
      break;
    case FileType::kSvg:
      rendered.content =
          EncodeSvg(DrawSymbol(symbol, options.margin, 1, options.background, options.foreground),
                    options.scale, options.background_alpha, options.foreground_alpha,
                    options.dpi.value_or(0));
      break;
    case FileType::kBmp:
    case FileType::kPng: {
      if (!options.size) {
        // The longer side decides, with the margin counted on both ends. 21 modules with margin 2
        // and scale 8 give (21 + 4) * 8 = 200 pixels; 177 modules with margin 2 pass at scale 45
        // (8145) and are refused at 46 (8326). The check comes before DrawSymbol, so an oversized
        // picture is never allocated here.
        const long long side = (static_cast<long long>(std::max(symbol.width(), symbol.height())) +
                                2LL * options.margin) *
                               options.scale;
        if (side > kMaxPixelSide) {
          rendered.status = 2;
          rendered.message = "the picture would be " + std::to_string(side) +
                             " pixels wide, more than the " + std::to_string(kMaxPixelSide) +
                             " allowed; lower --scale or --margin";
          return rendered;
        }
        drawn = DrawSymbol(symbol, options.margin, options.scale, options.background,
                           options.foreground);
      }
      // With --size, neither margin nor scale is used; the picture has to hold the symbol within
      // the fixed side.
      if (options.size && *options.size < SmallestSavedSize(symbol.size())) {
        rendered.status = 2;
        rendered.message = "-s " + std::to_string(*options.size) +
                           " is too small for a symbol of " + std::to_string(symbol.size()) +
                           " modules: " + std::to_string(SmallestSavedSize(symbol.size())) +
                           " pixels is the smallest size that draws every module";
        return rendered;
      }
      // With --size the picture was made by the generator, from the size RequestOf put in the
      // request; otherwise it is the one drawn above. Both outlive the read-back below.
      written = options.size ? &*generation.saved_picture : &*drawn;
      if (options.type == FileType::kBmp) {
        assign(options.dpi ? EncodeBmp(*written, PixelsPerMetre(*options.dpi))
                           : EncodeBmp(*written));
      } else {
        assign(EncodePng(*written, PngSettings{options.background_alpha, options.foreground_alpha,
                                               options.dpi.value_or(0)}));
      }
      break;
    }
  }
  // Runs after the switch because it needs the finished content and, for bmp and png, the picture
  // behind it.
  rendered.read_back = CheckWritten(options, code_page, eci, text, generation, written);
  if (eci == kEciGb18030) {
    rendered.read_back.warnings.push_back(
        "most readers do not know ECI 32 (GB 18030) and may show other text; text of GB 2312 "
        "characters only would get ECI 29, which more of them know");
  }
  // Comes last so that the info line also reflects the warning added just above.
  if (options.info) rendered.info = InfoWithReadBack(std::move(rendered.info), rendered.read_back);
  return rendered;
}

// Opens the file at once, so a missing or unreadable path fails here and not at the first Read.
// O_NOCTTY keeps a terminal device given as the path from becoming the controlling terminal.
Input::Input(const std::string& path) : name_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "cannot read " + path);
}

Input::~Input() {
  if (fd_ >= 0) ::close(fd_);
}

// Returns the number of bytes read, which may be fewer than size, and 0 at the end of the input.
// Callers therefore have to loop, as ReadUpTo does.
std::size_t Input::Read(char* buffer, std::size_t size) {
  if (stream_ == nullptr) {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, size);
      if (got >= 0) return static_cast<std::size_t>(got);
      // A read interrupted by a signal before any byte arrived is tried again; any other error is
      // thrown with its errno.
      if (errno != EINTR)
        throw std::system_error(errno, std::generic_category(), "cannot read " + name_);
    }
  }
  const auto failed = [this] {
    return std::system_error(EIO, std::generic_category(), "cannot read " + name_);
  };
  // Working on the stream buffer directly bypasses the stream's own state, so an earlier failure
  // has to be looked for here.
  if (stream_->bad()) throw failed();
  try {
    // Waits for one byte at most, then takes what the buffer holds: a line typed at a terminal
    // or written into a pipe is read when it comes, not when a whole buffer has.
    std::streambuf* buffer_of = stream_->rdbuf();
    if (buffer_of == nullptr) throw failed();
    // sgetc looks at the next byte without consuming it, blocking until there is one or the input
    // ends.
    if (std::streambuf::traits_type::eq_int_type(buffer_of->sgetc(),
                                                 std::streambuf::traits_type::eof())) {
      return 0;
    }
    // in_avail may report 0 or -1 although sgetc has just found a byte, so at least one is taken;
    // the minimum with size below keeps the read inside the caller's buffer.
    const std::streamsize ready = std::max<std::streamsize>(buffer_of->in_avail(), 1);
    return static_cast<std::size_t>(
        buffer_of->sgetn(buffer, std::min<std::streamsize>(ready, size)));
  } catch (const std::ios_base::failure&) {
    // ios_base::failure derives from system_error, so its handler must stand first; the general
    // one below keeps the error code and replaces only the message.
    throw failed();
  } catch (const std::system_error& error) {
    throw std::system_error(error.code(), "cannot read " + name_);
  }
}

// Reads at most one byte more than longest. With longest 10, an input of 10 bytes comes back whole
// and one of a million comes back as 11, enough to show it is too long without holding it all in
// memory.
std::string ReadUpTo(Input& input, std::size_t longest) {
  std::string data;
  std::array<char, 65536> buffer;
  while (data.size() <= longest) {
    const std::size_t got =
        input.Read(buffer.data(), std::min(buffer.size(), longest + 1 - data.size()));
    if (got == 0) break;
    data.append(buffer.data(), got);
  }
  return data;
}

void WriteStream(std::ostream& out, std::string_view bytes, bool flush) {
  try {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (flush) out.flush();
  } catch (const std::ios_base::failure&) {
    throw std::system_error(EIO, std::generic_category(), "cannot write standard output");
  } catch (const std::system_error& error) {
    throw std::system_error(error.code(), "cannot write standard output");
  }
  // A stream with exceptions switched off reports failure only through its state, which is tested
  // here.
  if (!out) throw std::system_error(EIO, std::generic_category(), "cannot write standard output");
}

void FlushStream(std::ostream& out) {
  // Writes no bytes, so only the flush and its error handling take effect.
  WriteStream(out, {}, true);
}

void WriteFile(const std::string& path, std::string_view bytes) {
  WriteFileAtomically(path,
                      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

Input BatchInput(const Options& options, std::istream& in) {
  // The Input is built directly in the caller's object, so its descriptor is closed once, when the
  // caller is done.
  if (options.input && *options.input != "-") return Input(*options.input);
  return Input(in);
}

std::string ReadText(const Options& options, std::istream& in, std::size_t longest) {
  // Text given as an argument comes first and is returned whole, whatever its length; longest
  // limits only what is read from a file or from standard input.
  if (options.input) return *options.input;
  if (options.read) {
    Input input(*options.read);
    return ReadUpTo(input, longest);
  }
  Input input(in);
  return ReadUpTo(input, longest);
}

}  // namespace detail

namespace {

using namespace detail;

int RunSingle(const Options& options, int code_page, std::istream& in, std::ostream& out,
              std::ostream& err) {
  const std::string text = ReadText(options, in, LongestFittingText(code_page));
  QRCode encoder;
  const Rendered rendered = Render(encoder, options, code_page, text);
  if (rendered.status != 0) {
    err << kPrefix << rendered.message << '\n';
    return rendered.status;
  }
  // Info and messages go to the error stream, so standard output carries the symbol alone and can
  // be piped.
  if (options.info) err << rendered.info << '\n';
  if (options.output == "-") {
    WriteStream(out, rendered.content);
  } else {
    WriteFile(options.output, rendered.content);
  }
  err << ReadBackMessages(rendered.read_back, kPrefix);
  // The content is already written by now, so a nonzero status from the read-back does not mean
  // that there is no output.
  return ReadBackStatus(rendered.read_back);
}

int Run(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
        std::ostream& err) {
  ParseResult parsed = ParseOptions(arguments);
  if (const UsageError* error = std::get_if<UsageError>(&parsed)) {
    err << kPrefix << OneLine(error->message) << '\n';
    return 2;
  }
  // Refers into parsed, which has to live until the run ends.
  const Options& options = std::get<Options>(parsed);
  if (options.action == Action::kHelp) {
    WriteStream(out, HelpText());
    return 0;
  }
  if (options.action == Action::kVersion) {
    WriteStream(out, "pelorim-cli " PELORIM_VERSION "\n");
    return 0;
  }
  // From here on the local code_page is the one to use; with --encoding ansi, options.code_page is
  // not the page in effect.
  int code_page = options.code_page;
  if (options.ansi) {
    const AnsiCodePageChoice ansi = ChooseAnsiCodePage();
    if (!ansi.warning.empty()) err << kPrefix << OneLine(ansi.warning) << '\n';
    code_page = ansi.code_page;
  }
  // Has to follow the choice above, since the system's page may be one without an ECI number.
  if (options.eci && !EciOfCodePage(code_page)) {
    err << kPrefix << "--eci: code page " << code_page
        << " has no ECI assignment number (utf-8, shift_jis, big5, gb18030, cp1250, cp1251, "
           "cp1252, cp1256 and the ISO 8859 parts have one)\n";
    return 2;
  }
  // The order decides: a split run is taken before any batch, and a CSV batch before a plain one.
  if (options.split) return RunSequence(options, code_page, in, out, err);
  if (options.batch && options.payload.csv) return RunCsvBatch(options, code_page, in, out, err);
  return options.batch ? RunBatch(options, code_page, in, out, err)
                       : RunSingle(options, code_page, in, out, err);
}

}  // namespace

int RunCli(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
           std::ostream& err) {
  try {
    return Run(arguments, in, out, err);
  } catch (const std::bad_alloc&) {
    // A fixed text, because OneLine would itself have to allocate. This handler precedes the one
    // for std::exception, from which bad_alloc derives.
    err << kPrefix << "out of memory\n";
  } catch (const std::exception& error) {
    err << kPrefix << OneLine(error.what()) << '\n';
  } catch (...) {
    err << kPrefix << "unexpected failure\n";
  }
  return 2;
}

// Parses the arguments anew and writes nothing, so it can be asked independently of RunCli.
// Arguments that do not parse, help and version give false.
bool MayWriteTemporaries(const std::vector<std::string>& arguments) {
  const ParseResult parsed = ParseOptions(arguments);
  const Options* options = std::get_if<Options>(&parsed);
  if (options == nullptr || options->action != Action::kEncode) return false;
  if (options->batch) return options->pattern.has_value();
  if (options->output == "-") return false;
  // A new file or a regular one is written through a temporary; something there that is not a
  // regular file (a terminal, /dev/null, a pipe) is written into directly, a folder refused.
  struct stat existing {};
  // A path that stat cannot find counts as a new file. stat follows symbolic links, so a link to a
  // regular file counts as regular.
  return ::stat(options->output.c_str(), &existing) != 0 || S_ISREG(existing.st_mode);
}

int AvailableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The affinity mask can allow fewer processors than the machine has: bound to 4 of 16, this
  // gives 4. If the call fails, the hardware count is used.
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  const unsigned hardware = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the number is unknown, so the result is kept at 1 or
  // more.
  return hardware > 0 ? static_cast<int>(hardware) : 1;
}

}  // namespace pelorim::cli
