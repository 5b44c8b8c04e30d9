// SPDX-License-Identifier: MIT
// Writing files whole or not at all: each through a temporary file in the same folder, flushed to
// disk and then renamed over its name, so that after a failure, a crash or a power loss each file
// is either the old one or the complete new one. Many files can be put in place together, so that
// their flushes to disk are shared.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

namespace pelorim {

// A file whose bytes sit in a temporary file ".NAME.ID-RANDOM.tmp" beside it, not yet in place.
// While a process has temporaries in a folder it holds a lock file ".pelorim-ID.lock" there;
// its first write into a folder removes the temporaries and lock files that processes killed
// outright left (those whose lock no process holds). Move-only; destroying one that was not put
// in place removes its temporary file.
class PendingFile {
 public:
  PendingFile() = default;
  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&& other) noexcept;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile();

  const std::filesystem::path& path() const { return path_; }
  // Empty when nothing waits: the bytes went straight into a device, or the file is in place.
  const std::filesystem::path& temporary() const { return temporary_; }
  // After PutInPlace: why this file was not put in place; no error when it was.
  std::error_code error() const { return error_; }

 private:
  friend PendingFile WriteTemporary(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> bytes);
  friend void PutInPlace(std::span<PendingFile> files);
  void Discard() noexcept;

  std::filesystem::path path_;
  std::filesystem::path temporary_;
  std::error_code error_;
};

// Writes bytes to a new temporary file beside path and starts writing it back to disk without
// waiting. Something at path that is not a regular file (a terminal, /dev/null, a pipe) cannot be
// replaced by a rename: it is written into directly and nothing is left pending. A file that is
// replaced keeps its permissions. Throws std::system_error (with the path in its message) on any
// failure; the temporary file is then removed.
PendingFile WriteTemporary(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Puts files in place: flushes the data of every temporary file to disk, renames each over its
// path, then flushes each folder once. A file that cannot be put in place keeps its temporary
// file and says why in error(), for the caller to report and destroy; the others are in place.
void PutInPlace(std::span<PendingFile> files);

// WriteTemporary and PutInPlace for one file. Throws std::system_error (with the path in its
// message) on any failure; the temporary file is removed.
void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Removes the temporary file of every write in flight in this process, and makes every later
// write wait for ever: for a process about to end on a signal, which must leave no temporary file
// behind. Call it from an ordinary thread (it takes a lock), never from a signal handler.
void AbandonWritesInFlight();

}  // namespace pelorim
