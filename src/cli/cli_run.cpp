#include "cli/cli_run.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <istream>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <string_view>
#include <system_error>
#include <thread>

#include "cli/cli_options.h"
#include "cli/read_back.h"
#include "generation/generation.h"
#include "generation/text_encoding.h"
#include "render/image_files.h"
#include "render/png_file.h"
#include "version.h"

namespace pelorim::cli {

namespace {

constexpr std::string_view kPrefix = "pelorim-cli: ";

// A message on one line, whatever the text it quotes.
std::string OneLine(std::string_view text) {
  std::string line(text);
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return line;
}

std::string_view ModeName(SegmentMode mode) {
  switch (mode) {
    case SegmentMode::kNumeric:
      return "numeric";
    case SegmentMode::kAlphanumeric:
      return "alphanumeric";
    case SegmentMode::kByte:
      return "byte";
    case SegmentMode::kKanji:
      return "kanji";
  }
  return "byte";
}

// One symbol made and turned into its output form.
struct Rendered {
  int status = 0;       // 0 made, 1 does not fit, 2 cannot be drawn at this size
  std::string message;  // why not, when status != 0
  std::string info;     // the --info line
  std::string content;  // the file's or standard output's bytes
  ReadBack read_back;   // what to say about it once written
};

Rendered Render(QRCode& encoder, const Options& options, int code_page, std::string_view text) {
  GenerationRequest request;
  request.text = std::string(text);
  request.version = options.version;
  request.level = options.level;
  request.mask = options.mask;
  request.code_page = code_page;
  request.size = options.size.value_or(0);
  request.background = options.background;
  request.foreground = options.foreground;
  Generation generation = Generate(encoder, request);

  Rendered rendered;
  if (!generation.symbol) {
    rendered.status = 1;
    rendered.message =
        generation.failure ? "the data " + generation.failure->Describe() : "no symbol was made";
    return rendered;
  }
  const Symbol& symbol = *generation.symbol;
  rendered.info = InfoJson(symbol);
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
    case FileType::kSvg:
      rendered.content =
          EncodeSvg(DrawSymbol(symbol, options.margin, 1, options.background, options.foreground),
                    options.scale);
      break;
    case FileType::kBmp:
    case FileType::kPng: {
      if (!options.size) {
        const long long side =
            (static_cast<long long>(symbol.size()) + 2LL * options.margin) * options.scale;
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
      written = options.size ? &*generation.saved_picture : &*drawn;
      assign(options.type == FileType::kBmp ? EncodeBmp(*written) : EncodePng(*written));
      break;
    }
  }
  rendered.read_back = CheckWritten(options, code_page, generation, written);
  rendered.info = InfoWithReadBack(std::move(rendered.info), rendered.read_back);
  return rendered;
}

// Reads all of a stream. Its buffer may throw std::system_error with the reason.
std::string ReadStream(std::istream& in) {
  std::string data;
  std::array<char, 65536> buffer;
  try {
    while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0) {
      data.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
  } catch (const std::ios_base::failure&) {
    throw std::system_error(EIO, std::generic_category(), "cannot read standard input");
  } catch (const std::system_error& error) {
    throw std::system_error(error.code(), "cannot read standard input");
  }
  if (in.bad()) throw std::system_error(EIO, std::generic_category(), "cannot read standard input");
  return data;
}

std::string ReadFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot read " + path);
  std::string data;
  std::array<char, 65536> buffer;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      ::close(fd);
      throw std::system_error(error, std::generic_category(), "cannot read " + path);
    }
    if (got == 0) break;
    data.append(buffer.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  return data;
}

void WriteStream(std::ostream& out, std::string_view bytes) {
  try {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
  } catch (const std::ios_base::failure&) {
    throw std::system_error(EIO, std::generic_category(), "cannot write standard output");
  } catch (const std::system_error& error) {
    throw std::system_error(error.code(), "cannot write standard output");
  }
  if (!out) throw std::system_error(EIO, std::generic_category(), "cannot write standard output");
}

void WriteFile(const std::string& path, std::string_view bytes) {
  WriteFileAtomically(path,
                      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The lines of a batch: split at "\n", a final "\r" of each dropped; no line after a final "\n".
std::vector<std::string_view> SplitLines(std::string_view data) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find('\n', start);
    if (end == data.npos) end = data.size();
    std::string_view line = data.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

int RunSingle(const Options& options, int code_page, std::istream& in, std::ostream& out,
              std::ostream& err) {
  const std::string text = options.input ? *options.input : ReadStream(in);
  QRCode encoder;
  const Rendered rendered = Render(encoder, options, code_page, text);
  if (rendered.status != 0) {
    err << kPrefix << rendered.message << '\n';
    return rendered.status;
  }
  if (options.info) err << rendered.info << '\n';
  if (options.output == "-") {
    WriteStream(out, rendered.content);
  } else {
    WriteFile(options.output, rendered.content);
  }
  err << ReadBackMessages(rendered.read_back, kPrefix);
  return ReadBackStatus(rendered.read_back);
}

// What one batch line gives: what goes to standard output and error, and its status.
struct LineOutcome {
  int status = 0;
  std::string out;
  std::string err;
};

LineOutcome ProcessLine(QRCode& encoder, const Options& options, int code_page,
                        std::string_view text, long long line) {
  LineOutcome outcome;
  const std::string where = std::string(kPrefix) + "line " + std::to_string(line) + ": ";
  try {
    Rendered rendered = Render(encoder, options, code_page, text);
    if (rendered.status != 0) {
      outcome.status = rendered.status;
      outcome.err = where + rendered.message + '\n';
      return outcome;
    }
    if (options.info) outcome.err = rendered.info + '\n';
    if (options.pattern) {
      WriteFile(OutputFileName(*options.pattern, line), rendered.content);
    } else {
      outcome.out = std::move(rendered.content);
    }
    outcome.err += ReadBackMessages(rendered.read_back, where);
    outcome.status = ReadBackStatus(rendered.read_back);
  } catch (const std::bad_alloc&) {
    outcome.status = 2;
    outcome.err += where + "out of memory\n";
  } catch (const std::exception& error) {
    outcome.status = 2;
    outcome.err += where + OneLine(error.what()) + '\n';
  }
  return outcome;
}

// Lines are claimed in order by the workers and their outcomes printed in order by the calling
// thread; a worker runs at most kWindow lines ahead of the printing, so memory stays bounded.
class Batch {
 public:
  Batch(const Options& options, int code_page, std::vector<std::string_view> lines)
      : options_(options),
        code_page_(code_page),
        lines_(std::move(lines)),
        outcomes_(lines_.size()) {}

  int Run(int threads, std::ostream& out, std::ostream& err) {
    std::vector<std::jthread> workers;
    workers.reserve(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i)
      workers.emplace_back([this] { Work(); });
    int status = 0;
    bool wrote_symbol = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      LineOutcome outcome;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return outcomes_[i].has_value() || failed_; });
        if (!outcomes_[i]) {
          stopped_ = true;
          changed_.notify_all();
          err << kPrefix << "line " << i + 1 << ": a worker thread failed; the batch stopped\n";
          return 2;
        }
        outcome = std::move(*outcomes_[i]);
        outcomes_[i].reset();
        printed_ = i + 1;
      }
      changed_.notify_all();
      status = WorseStatus(status, outcome.status);
      err << outcome.err << std::flush;
      if (!outcome.out.empty()) {
        try {
          WriteStream(out, wrote_symbol ? "\n" + outcome.out : outcome.out);
        } catch (const std::system_error& error) {
          err << kPrefix << OneLine(error.what()) << '\n';
          Stop();
          return 2;
        }
        wrote_symbol = true;
      }
    }
    return status;
  }

 private:
  static constexpr std::size_t kWindow = 4096;

  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
  }

  void Work() {
    try {
      WorkOnLines();
    } catch (...) {
      // ProcessLine catches what a line throws; this is the encoder's own set-up failing.
      {
        std::lock_guard lock(mutex_);
        failed_ = true;
      }
      changed_.notify_all();
    }
  }

  void WorkOnLines() {
    QRCode encoder;  // one per thread: an encoder is not shared between threads
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || next_ < printed_ + kWindow; });
        if (stopped_ || next_ >= lines_.size()) return;
        index = next_++;
      }
      LineOutcome outcome = ProcessLine(encoder, options_, code_page_, lines_[index],
                                        static_cast<long long>(index) + 1);
      {
        std::lock_guard lock(mutex_);
        outcomes_[index] = std::move(outcome);
      }
      changed_.notify_all();
    }
  }

  const Options& options_;
  const int code_page_;
  const std::vector<std::string_view> lines_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::optional<LineOutcome>> outcomes_;
  std::size_t next_ = 0;
  std::size_t printed_ = 0;
  bool stopped_ = false;
  bool failed_ = false;
};

int RunBatch(const Options& options, int code_page, std::istream& in, std::ostream& out,
             std::ostream& err) {
  const std::string data =
      options.input && *options.input != "-" ? ReadFile(*options.input) : ReadStream(in);
  std::vector<std::string_view> lines = SplitLines(data);
  if (lines.empty()) return 0;
  const int wanted = options.jobs > 0 ? options.jobs : AvailableProcessors();
  const int threads =
      static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(wanted), lines.size()));
  Batch batch(options, code_page, std::move(lines));
  return batch.Run(threads, out, err);
}

int Run(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
        std::ostream& err) {
  ParseResult parsed = ParseOptions(arguments);
  if (const UsageError* error = std::get_if<UsageError>(&parsed)) {
    err << kPrefix << OneLine(error->message) << '\n';
    return 2;
  }
  const Options& options = std::get<Options>(parsed);
  if (options.action == Action::kHelp) {
    WriteStream(out, HelpText());
    return 0;
  }
  if (options.action == Action::kVersion) {
    WriteStream(out, "pelorim-cli " PELORIM_VERSION "\n");
    return 0;
  }
  const int code_page = options.ansi ? SystemAnsiCodePage() : options.code_page;
  return options.batch ? RunBatch(options, code_page, in, out, err)
                       : RunSingle(options, code_page, in, out, err);
}

}  // namespace

int RunCli(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
           std::ostream& err) {
  try {
    return Run(arguments, in, out, err);
  } catch (const std::bad_alloc&) {
    err << kPrefix << "out of memory\n";
  } catch (const std::exception& error) {
    err << kPrefix << OneLine(error.what()) << '\n';
  } catch (...) {
    err << kPrefix << "unexpected failure\n";
  }
  return 2;
}

std::string InfoJson(const Symbol& symbol) {
  std::string json = "{\"version\":" + std::to_string(symbol.version()) + ",\"level\":\"" +
                     LevelLetter(symbol.level()) + "\",\"mask\":" + std::to_string(symbol.mask()) +
                     ",\"size\":" + std::to_string(symbol.size()) + ",\"segments\":[";
  for (std::size_t i = 0; i < symbol.segments().size(); ++i) {
    if (i > 0) json += ',';
    json += "{\"mode\":\"" + std::string(ModeName(symbol.segments()[i].mode)) +
            "\",\"count\":" + std::to_string(symbol.segments()[i].char_count) + '}';
  }
  json += "],\"data_bits\":" + std::to_string(symbol.data_bits()) +
          ",\"capacity_bits\":" + std::to_string(symbol.capacity_bits()) + '}';
  return json;
}

std::string TextModules(const Symbol& symbol) {
  std::string text;
  text.reserve(static_cast<std::size_t>(symbol.size()) * (symbol.size() + 1));
  for (int y = 0; y < symbol.size(); ++y) {
    for (int x = 0; x < symbol.size(); ++x)
      text += symbol.IsDark(x, y) ? '1' : '0';
    text += '\n';
  }
  return text;
}

std::string BlockCharacters(const Symbol& symbol, int margin) {
  const int side = symbol.size() + 2 * margin;
  auto light = [&](int x, int y) {
    if (y >= side) return false;  // below the picture: the terminal's own background
    const int module_x = x - margin;
    const int module_y = y - margin;
    const bool inside =
        module_x >= 0 && module_y >= 0 && module_x < symbol.size() && module_y < symbol.size();
    return !inside || !symbol.IsDark(module_x, module_y);
  };
  // U+2588 FULL BLOCK, U+2580 UPPER HALF BLOCK, U+2584 LOWER HALF BLOCK in UTF-8.
  constexpr std::string_view kFull = "\xE2\x96\x88";
  constexpr std::string_view kUpper = "\xE2\x96\x80";
  constexpr std::string_view kLower = "\xE2\x96\x84";
  std::string text;
  for (int y = 0; y < side; y += 2) {
    for (int x = 0; x < side; ++x) {
      const bool top = light(x, y);
      const bool bottom = light(x, y + 1);
      text += top && bottom ? kFull : top ? kUpper : bottom ? kLower : std::string_view(" ");
    }
    text += '\n';
  }
  return text;
}

int AvailableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 0 ? static_cast<int>(hardware) : 1;
}

}  // namespace pelorim::cli
