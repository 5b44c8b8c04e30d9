// SPDX-License-Identifier: MIT
#include "render/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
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
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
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

// count random letters and digits, so that a name cannot be foreseen.
std::string RandomLetters(std::size_t count) {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::vector<std::uint8_t> random(count);
  std::size_t filled = 0;
  while (filled < random.size()) {
    const ssize_t got = ::getrandom(random.data() + filled, random.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    filled += static_cast<std::size_t>(got);
  }
  std::string letters;
  for (std::uint8_t value : random)
    letters.push_back(kAlphabet[value % (sizeof kAlphabet - 1)]);
  return letters;
}

// Temporaries left behind. A process writes its temporary files into a folder only while it
// holds a lock file there, ".pelorim-ID.lock" with an flock held on it; its temporaries are
// ".NAME.ID-RANDOM.tmp". A process killed outright (SIGKILL, a power loss) leaves both, and the
// kernel drops its flock. The first write of a process into a folder removes what such processes
// left: the temporaries of every lock file that it can lock, then the lock file. A lock file is
// made under a new name with O_EXCL and locked; a cleaner may lock and remove it in the moment
// between, so its maker checks after locking that it is still linked, and else makes another.
// Temporaries are made only once the lock is held, and the lock file is removed only after its
// last temporary, so a cleaner never removes the file of a live process.
constexpr std::string_view kLockPrefix = ".pelorim-";
constexpr std::string_view kLockSuffix = ".lock";
constexpr std::string_view kTemporarySuffix = ".tmp";

std::string LockName(const std::string& id) {
  return std::string(kLockPrefix) + id + std::string(kLockSuffix);
}

// The ID of a lock file's name, or empty for any other name.
std::string_view IdOfLock(std::string_view name) {
  if (name.size() <= kLockPrefix.size() + kLockSuffix.size() || !name.starts_with(kLockPrefix) ||
      !name.ends_with(kLockSuffix)) {
    return {};
  }
  return name.substr(kLockPrefix.size(), name.size() - kLockPrefix.size() - kLockSuffix.size());
}

// Whether name is a temporary of the process that holds the lock file of id.
bool IsTemporaryOf(std::string_view name, std::string_view id) {
  if (!name.starts_with('.') || !name.ends_with(kTemporarySuffix)) return false;
  const std::string middle = "." + std::string(id) + "-";
  const std::size_t at = name.rfind(middle);
  return at != std::string_view::npos && at > 0 &&
         name.find('.', at + middle.size()) == name.size() - kTemporarySuffix.size();
}

std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    names.push_back(entry->path().filename().string());
  }
  return names;
}

// Removes the temporaries and lock files that processes no longer running left in folder.
// Best effort: what cannot be read or removed stays, and nothing here fails a write.
void RemoveLeftBehind(const std::filesystem::path& folder) {
  struct Stale {
    std::string id;
    FileDescriptor lock;
  };
  std::vector<Stale> stale;
  for (const std::string& name : NamesIn(folder)) {
    const std::string_view id = IdOfLock(name);
    if (id.empty()) continue;
    const std::filesystem::path path = folder / name;
    FileDescriptor lock(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (lock.Get() < 0 || ::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) continue;  // held: alive
    struct stat opened {};
    struct stat named {};
    if (::fstat(lock.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_nlink == 0 ||
        ::lstat(path.c_str(), &named) != 0 || named.st_ino != opened.st_ino ||
        named.st_dev != opened.st_dev) {
      continue;  // another cleaner took it meanwhile
    }
    stale.push_back({std::string(id), std::move(lock)});
  }
  if (stale.empty()) return;
  // Listed again now that the locks are held: every temporary their processes made is there.
  for (const std::string& name : NamesIn(folder)) {
    for (const Stale& left : stale) {
      if (IsTemporaryOf(name, left.id)) ::unlink((folder / name).c_str());
    }
  }
  for (const Stale& left : stale)
    ::unlink((folder / LockName(left.id)).c_str());
}

// A folder this process has temporaries in, and the lock file it holds there while it does.
struct LockedFolder {
  std::string id;
  FileDescriptor lock{-1};
  std::size_t temporaries = 0;
};

// The temporary files of the writes in flight, so that a process ending on a signal can remove
// them, and the folders they are in. Never destroyed: a thread may still use it while the process
// exits.
struct InFlight {
  std::mutex mutex;
  std::map<std::string, std::filesystem::path> temporaries;  // each with its folder
  std::map<std::string, LockedFolder> folders;
  std::set<std::string> cleaned;  // the folders whose left-behind files were removed
};

InFlight& WritesInFlight() {
  static InFlight* const writes = new InFlight;
  return *writes;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// With the lock held: makes the lock file of folder (once the files others left are removed)
// unless this process holds one there already, and counts one more temporary in it. Returns the
// ID for the temporary's name. Throws std::system_error (naming path) when no lock file can be
// made.
const std::string& EnterFolder(InFlight& writes, const std::filesystem::path& folder,
                               const std::filesystem::path& path) {
  LockedFolder& locked = writes.folders[folder.string()];
  if (locked.temporaries == 0) {
    if (writes.cleaned.insert(folder.string()).second) RemoveLeftBehind(folder);
    for (int attempt = 0;; ++attempt) {
      std::string id = RandomLetters(12);
      const std::filesystem::path name = folder / LockName(id);
      FileDescriptor lock(
          ::open(name.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
      if (lock.Get() < 0) {
        if (errno == EEXIST && attempt < 16) continue;
        const int error = errno;
        writes.folders.erase(folder.string());
        Fail(error, "cannot create a file beside", path);
      }
      // A file system without locks leaves the file unlocked: a cleaner cannot lock it either,
      // and so keeps it and its temporaries.
      while (::flock(lock.Get(), LOCK_EX) != 0 && errno == EINTR) {
      }
      struct stat status {};
      if (::fstat(lock.Get(), &status) == 0 && status.st_nlink == 0 && attempt < 16) continue;
      locked.id = std::move(id);
      locked.lock = std::move(lock);
      break;
    }
  }
  ++locked.temporaries;
  return locked.id;
}

// With the lock held: one temporary fewer in folder; the lock file goes with the last.
void LeaveFolder(InFlight& writes, const std::filesystem::path& folder) {
  const auto found = writes.folders.find(folder.string());
  if (found == writes.folders.end()) return;
  if (--found->second.temporaries == 0) {
    ::unlink((folder / LockName(found->second.id)).c_str());
    writes.folders.erase(found);  // closes the lock file, dropping the flock
  }
}

void Forget(const std::filesystem::path& temporary) {
  InFlight& writes = WritesInFlight();
  std::lock_guard lock(writes.mutex);
  const auto found = writes.temporaries.find(temporary.string());
  if (found == writes.temporaries.end()) return;
  LeaveFolder(writes, found->second);
  writes.temporaries.erase(found);
}

// Creates a new temporary file beside path and notes it as in flight, both under the lock, so that
// AbandonWritesInFlight never misses a file being created. O_CREAT | O_EXCL makes a new file or
// fails, and never follows a symbolic link someone left under the chosen name; on a clash a new
// name is drawn. Returns the open descriptor.
int CreateTemporary(const std::filesystem::path& path, std::filesystem::path& temporary) {
  const std::filesystem::path folder = FolderOf(path);
  const std::string leaf = path.filename().string();
  std::string random = RandomLetters(8);  // drawn before the lock, which every writer takes
  InFlight& writes = WritesInFlight();
  std::lock_guard lock(writes.mutex);
  const std::string& id = EnterFolder(writes, folder, path);
  for (int attempt = 0; attempt < 16; ++attempt) {
    if (attempt > 0) random = RandomLetters(8);
    std::filesystem::path name = folder / ("." + leaf + "." + id + "-" + random + ".tmp");
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      writes.temporaries.emplace(name.string(), folder);
      temporary = std::move(name);
      return fd;
    }
    if (errno != EEXIST) break;
  }
  const int error = errno;
  LeaveFolder(writes, folder);
  Fail(error, "cannot create a file beside", path);
}

// Flushes the data of a file written (and closed) earlier to disk; returns 0 or errno.
int FlushData(const std::filesystem::path& file) {
  FileDescriptor descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (descriptor.Get() < 0) return errno;
  if (::fdatasync(descriptor.Get()) != 0) return errno;
  return descriptor.Close();
}

// How many threads flush a group of files at once.
constexpr std::size_t kFlushThreads = 8;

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
  for (PendingFile& file : files)
    file.error_.clear();
  // The flushes of many files from several threads at once: a journalling file system commits
  // the flushes that wait together in one go, where one after another each waits for its own.
  auto flush_every = [&files](std::size_t first, std::size_t step) {
    for (std::size_t i = first; i < files.size(); i += step) {
      PendingFile& file = files[i];
      if (file.temporary_.empty()) continue;
      if (const int error = FlushData(file.temporary_))
        file.error_ = std::error_code(error, std::generic_category());
    }
  };
  const std::size_t threads = std::min<std::size_t>(kFlushThreads, files.size() / 4);
  std::vector<std::thread> flushers;
  for (std::size_t t = 1; t < threads; ++t) {
    try {
      flushers.emplace_back(flush_every, t, threads);
    } catch (const std::system_error&) {
      // No thread to be had: this one flushes its share.
      flush_every(t, threads);
    }
  }
  flush_every(0, std::max<std::size_t>(threads, 1));
  for (std::thread& flusher : flushers)
    flusher.join();
  std::vector<std::filesystem::path> folders;
  for (PendingFile& file : files) {
    if (file.temporary_.empty() || file.error_) continue;
    if (::rename(file.temporary_.c_str(), file.path_.c_str()) != 0) {
      file.error_ = std::error_code(errno, std::generic_category());
      continue;
    }
    Forget(file.temporary_);
    file.temporary_.clear();
    std::filesystem::path folder = FolderOf(file.path_);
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
  for (const auto& [temporary, folder] : writes.temporaries)
    ::unlink(temporary.c_str());
  writes.temporaries.clear();
  for (const auto& [folder, locked] : writes.folders)
    ::unlink((std::filesystem::path(folder) / LockName(locked.id)).c_str());
  writes.folders.clear();
}

}  // namespace pelorim
