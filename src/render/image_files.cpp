#include "render/image_files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <system_error>

namespace pelorim {

void CheckPicture(const Picture& picture) {
  if (picture.width < 1 || picture.height < 1 ||
      picture.pixels.size() < static_cast<std::size_t>(picture.width) * picture.height) {
    throw std::invalid_argument("the picture is empty or incomplete");
  }
}

namespace {

void PutLittleEndian(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value,
                     int bytes) {
  for (int i = 0; i < bytes; ++i)
    out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// --- Files ------------------------------------------------------------------------------------

[[noreturn]] void Fail(int error, const std::string& what, const std::filesystem::path& path) {
  throw std::system_error(error, std::generic_category(), what + " " + path.string());
}

// Writes all of bytes to fd, going on after short writes and interruptions; returns 0 or errno.
int WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;
    done += static_cast<std::size_t>(written);
  }
  return 0;
}

// An open file descriptor, closed on scope exit unless closed and checked by hand.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }
  // Returns 0 or the errno of close.
  int Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Something that is not a regular file (a terminal, /dev/null, a pipe) cannot be replaced by a
// rename; write into it directly.
void WriteInPlace(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  if (file.Get() < 0) Fail(errno, "cannot open", path);
  if (const int error = WriteAll(file.Get(), bytes)) Fail(error, "cannot write", path);
  if (const int error = file.Close()) Fail(error, "cannot write", path);
}

// Twelve random letters and digits, so that the temporary file's name cannot be foreseen.
std::string RandomSuffix() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::array<std::uint8_t, 12> random{};
  std::size_t filled = 0;
  while (filled < random.size()) {
    const ssize_t got = ::getrandom(random.data() + filled, random.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    filled += static_cast<std::size_t>(got);
  }
  std::string suffix;
  for (std::uint8_t value : random)
    suffix.push_back(kAlphabet[value % (sizeof kAlphabet - 1)]);
  return suffix;
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp(const Picture& picture) {
  CheckPicture(picture);
  // BITMAPFILEHEADER (14 bytes) and BITMAPINFOHEADER (40 bytes), then the rows from the bottom
  // up, 3 bytes per pixel in the order blue, green, red, each row padded to a multiple of 4.
  constexpr std::size_t kHeaders = 14 + 40;
  const std::size_t row_bytes = (static_cast<std::size_t>(picture.width) * 3 + 3) / 4 * 4;
  const std::size_t image_bytes = row_bytes * static_cast<std::size_t>(picture.height);
  if (kHeaders + image_bytes > 0xFFFFFFFFu)
    throw std::invalid_argument("picture too large for BMP");
  std::vector<std::uint8_t> out(kHeaders + image_bytes, 0);
  out[0] = 'B';
  out[1] = 'M';
  PutLittleEndian(out, 2, static_cast<std::uint32_t>(out.size()), 4);  // file size
  PutLittleEndian(out, 10, kHeaders, 4);                               // offset of the pixels
  PutLittleEndian(out, 14, 40, 4);                                     // header size
  PutLittleEndian(out, 18, static_cast<std::uint32_t>(picture.width), 4);
  PutLittleEndian(out, 22, static_cast<std::uint32_t>(picture.height), 4);  // positive: bottom-up
  PutLittleEndian(out, 26, 1, 2);                                           // planes
  PutLittleEndian(out, 28, 24, 2);                                          // bits per pixel
  PutLittleEndian(out, 30, 0, 4);                                           // BI_RGB
  PutLittleEndian(out, 34, static_cast<std::uint32_t>(image_bytes), 4);
  PutLittleEndian(out, 38, 3780, 4);  // 96 dots per inch = 3780 per metre
  PutLittleEndian(out, 42, 3780, 4);
  for (int y = 0; y < picture.height; ++y) {
    std::uint8_t* row =
        out.data() + kHeaders + row_bytes * static_cast<std::size_t>(picture.height - 1 - y);
    for (int x = 0; x < picture.width; ++x) {
      const Colour colour = picture.ColourAt(x, y);
      *row++ = colour.blue;
      *row++ = colour.green;
      *row++ = colour.red;
    }
  }
  return out;
}

std::string EncodeSvg(const Picture& picture, int scale) {
  CheckPicture(picture);
  if (scale < 1) throw std::invalid_argument("the scale must be at least 1");
  auto hex = [](Colour colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return std::string(text);
  };
  const long long width = static_cast<long long>(picture.width) * scale;
  const long long height = static_cast<long long>(picture.height) * scale;
  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
         std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
         std::to_string(width) + " " + std::to_string(height) +
         "\" shape-rendering=\"crispEdges\">\n";
  svg += "<rect width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
         "\" fill=\"" + hex(picture.background) + "\"/>\n";
  // One closed rectangle per run of dark pixels in a row.
  svg += "<path fill=\"" + hex(picture.foreground) + "\" d=\"";
  bool first = true;
  const std::string step = std::to_string(scale);
  for (int y = 0; y < picture.height; ++y) {
    int x = 0;
    while (x < picture.width) {
      if (!picture.IsDark(x, y)) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < picture.width && picture.IsDark(x, y))
        ++x;
      const std::string run = std::to_string(static_cast<long long>(x - start) * scale);
      if (!first) svg += ' ';
      first = false;
      svg += 'M' + std::to_string(static_cast<long long>(start) * scale) + ',' +
             std::to_string(static_cast<long long>(y) * scale) + 'h' + run + 'v' + step + "h-" +
             run + 'z';
    }
  }
  svg += "\"/>\n</svg>\n";
  return svg;
}

void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  if (path.empty()) throw std::system_error(ENOENT, std::generic_category(), "empty file name");
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) Fail(EISDIR, "cannot write", path);
  if (exists && !S_ISREG(existing.st_mode)) {
    WriteInPlace(path, bytes);
    return;
  }

  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  const std::string leaf = path.filename().string();
  // O_CREAT | O_EXCL makes a new file or fails, and never follows a symbolic link someone left
  // under the chosen name; on a clash a new name is drawn.
  std::filesystem::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary = folder / ("." + leaf + "." + RandomSuffix() + ".tmp");
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && errno != EEXIST) Fail(errno, "cannot create a file beside", path);
  }
  if (fd < 0) Fail(EEXIST, "cannot create a file beside", path);
  FileDescriptor file(fd);

  int error = 0;
  // A file that is replaced keeps its permissions.
  if (exists) ::fchmod(file.Get(), existing.st_mode & 07777);
  error = WriteAll(file.Get(), bytes);
  if (error == 0 && ::fsync(file.Get()) != 0) error = errno;
  const int close_error = file.Close();
  if (error == 0) error = close_error;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    Fail(error, "cannot write", path);
  }
  // Make the rename itself durable; the file is already in place, so a failure here is not one.
  FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.Get() >= 0) ::fsync(directory.Get());
}

}  // namespace pelorim
