// SPDX-License-Identifier: MIT
#include "render/atomic_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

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

// The temporary files of the writes in flight, so that a process ending on a signal can remove
// them. Never destroyed: a thread may still use it while the process exits.
struct InFlight {
  std::mutex mutex;
  std::set<std::string> temporaries;
};

InFlight& WritesInFlight() {
  static InFlight* const writes = new InFlight;
  return *writes;
}

void Forget(const std::filesystem::path& temporary) {
  InFlight& writes = WritesInFlight();
  std::lock_guard lock(writes.mutex);
  writes.temporaries.erase(temporary.string());
}

// Creates a new temporary file beside path and notes it as in flight, both under the lock, so that
// AbandonWritesInFlight never misses a file being created. O_CREAT | O_EXCL makes a new file or
// fails, and never follows a symbolic link someone left under the chosen name; on a clash a new
// name is drawn. Returns the open descriptor.
int CreateTemporary(const std::filesystem::path& path, std::filesystem::path& temporary) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  const std::string leaf = path.filename().string();
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::filesystem::path name = folder / ("." + leaf + "." + RandomSuffix() + ".tmp");
    InFlight& writes = WritesInFlight();
    std::lock_guard lock(writes.mutex);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      writes.temporaries.insert(name.string());
      temporary = std::move(name);
      return fd;
    }
    if (errno != EEXIST) Fail(errno, "cannot create a file beside", path);
  }
  Fail(EEXIST, "cannot create a file beside", path);
}

// Flushes the data of a file written (and closed) earlier to disk; returns 0 or errno.
int FlushData(const std::filesystem::path& file) {
  FileDescriptor descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (descriptor.Get() < 0) return errno;
  if (::fdatasync(descriptor.Get()) != 0) return errno;
  return descriptor.Close();
}

}  // namespace

PendingFile::PendingFile(PendingFile&& other) noexcept
    : path_(std::move(other.path_)),
      temporary_(std::exchange(other.temporary_, {})),
      error_(other.error_) {}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
  if (this != &other) {
    Discard();
    path_ = std::move(other.path_);
    temporary_ = std::exchange(other.temporary_, {});
    error_ = other.error_;
  }
  return *this;
}

PendingFile::~PendingFile() {
  Discard();
}

void PendingFile::Discard() noexcept {
  if (temporary_.empty()) return;
  ::unlink(temporary_.c_str());
  try {
    Forget(temporary_);
  } catch (...) {
    // Only the lock can fail here; the file is gone and the note of it is harmless.
  }
  temporary_.clear();
}

PendingFile WriteTemporary(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  if (path.empty()) throw std::system_error(ENOENT, std::generic_category(), "empty file name");
  PendingFile pending;
  pending.path_ = path;
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) Fail(EISDIR, "cannot write", path);
  if (exists && !S_ISREG(existing.st_mode)) {
    WriteInPlace(path, bytes);
    return pending;
  }
  FileDescriptor file(CreateTemporary(path, pending.temporary_));
  // A file that is replaced keeps its permissions.
  if (exists) ::fchmod(file.Get(), existing.st_mode & 07777);
  int error = WriteAll(file.Get(), bytes);
  // Start writing the data back now, so that the flush when the file is put in place mostly finds
  // it done; a file system that cannot do this only loses the head start.
  if (error == 0) ::sync_file_range(file.Get(), 0, 0, SYNC_FILE_RANGE_WRITE);
  const int close_error = file.Close();
  if (error == 0) error = close_error;
  if (error != 0) Fail(error, "cannot write", path);  // pending removes the temporary file
  return pending;
}

void PutInPlace(std::span<PendingFile> files) {
  // Every flush first, then the renames: a name never points at data that is not on disk.
  for (PendingFile& file : files) {
    file.error_.clear();
    if (file.temporary_.empty()) continue;
    if (const int error = FlushData(file.temporary_))
      file.error_ = std::error_code(error, std::generic_category());
  }
  std::vector<std::filesystem::path> folders;
  for (PendingFile& file : files) {
    if (file.temporary_.empty() || file.error_) continue;
    if (::rename(file.temporary_.c_str(), file.path_.c_str()) != 0) {
      file.error_ = std::error_code(errno, std::generic_category());
      continue;
    }
    Forget(file.temporary_);
    file.temporary_.clear();
    std::filesystem::path folder = file.path_.has_parent_path() ? file.path_.parent_path() : ".";
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(std::move(folder));
  }
  // Make the renames themselves durable. The files are already in place, so a failure here is
  // not one.
  for (const std::filesystem::path& folder : folders) {
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() >= 0) ::fsync(directory.Get());
  }
}

void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  PendingFile file = WriteTemporary(path, bytes);
  PutInPlace(std::span(&file, 1));
  if (file.error()) Fail(file.error().value(), "cannot write", path);
}

void AbandonWritesInFlight() {
  InFlight& writes = WritesInFlight();
  // The lock is kept: a write that would create or rename a file waits until the process ends.
  writes.mutex.lock();
  for (const std::string& temporary : writes.temporaries)
    ::unlink(temporary.c_str());
  writes.temporaries.clear();
}

}  // namespace pelorim
