#include "cli/cli_run.h"

#include <fcntl.h>
#include <sched.h>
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
#include "cli/text_forms.h"
#include "generation/generation.h"
#include "generation/text_encoding.h"
#include "render/atomic_file.h"
#include "render/image_files.h"

#ifndef PELORIM_VERSION
#define PELORIM_VERSION "unknown"
#endif

namespace pelorim::cli {

namespace detail {

std::string OneLine(std::string_view text) {
  std::string line(text);
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return line;
}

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
      std::optional<Picture> drawn;
      if (!options.size) {
        const long long side =
            (static_cast<long long>(symbol.size) + 2LL * options.margin) * options.scale;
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
      const Picture& picture = options.size ? *generation.saved_picture : *drawn;
      assign(options.type == FileType::kBmp ? EncodeBmp(picture) : EncodePng(picture));
      break;
    }
  }
  return rendered;
}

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

}  // namespace detail

namespace {

using namespace detail;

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
  return 0;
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
