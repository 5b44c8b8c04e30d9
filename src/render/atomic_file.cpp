#include "render/atomic_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <system_error>

namespace pelorim {

namespace {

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
