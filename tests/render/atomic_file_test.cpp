// SPDX-License-Identifier: MIT
// Writing a file whole or not at all.
#include "render/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "support/file_contents.h"
#include "support/scratch_folder.h"

namespace pelorim {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class WriteFileAtomicallyTest : public ::testing::Test {
 protected:
  std::vector<std::string> Entries() const { return scratch_.Entries(); }

  pelorim::test_support::ScratchFolder scratch_{"pelorim-files"};
  // This refers to the path held by scratch_, so it must stay declared after it: members are
  // initialised in declaration order.
  const fs::path& folder_ = scratch_.path();
};

TEST_F(WriteFileAtomicallyTest, CreatesAndReplacesFilesLeavingNothingElse) {
  const fs::path path = folder_ / "symbol.png";
  WriteFileAtomically(path, Bytes{1, 2, 3});
  EXPECT_EQ(test_support::ReadFileBytes(path), (Bytes{1, 2, 3}));
  WriteFileAtomically(path, Bytes{9});
  EXPECT_EQ(test_support::ReadFileBytes(path), (Bytes{9}));
  // Empty contents are a valid write: the file must end up present with zero bytes.
  WriteFileAtomically(path, Bytes{});
  EXPECT_EQ(test_support::ReadFileBytes(path), Bytes{});
  EXPECT_EQ(Entries(), (std::vector<std::string>{"symbol.png"}));
}

TEST_F(WriteFileAtomicallyTest, KeepsThePermissionsOfAReplacedFile) {
  const fs::path path = folder_ / "kept.bmp";
  WriteFileAtomically(path, Bytes{1});
  // A rename brings in the temporary's own mode, so 0640 survives only if the writer carries it
  // over from the old file.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  WriteFileAtomically(path, Bytes{2});
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(WriteFileAtomicallyTest, FailsWithThePathForAMissingFolder) {
  const fs::path path = folder_ / "missing" / "symbol.png";
  try {
    WriteFileAtomically(path, Bytes{1});
    FAIL() << "no error";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code().value(), ENOENT);
    EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
  }
  // The writer must not create the missing parent folder either.
  EXPECT_TRUE(Entries().empty());
}

TEST_F(WriteFileAtomicallyTest, DoesNotReplaceAFolder) {
  const fs::path path = folder_ / "folder";
  fs::create_directory(path);
  // The inner folder is a witness: it would be gone if the target had been cleared or swapped for
  // a file.
  fs::create_directory(path / "inside");
  EXPECT_THROW(WriteFileAtomically(path, Bytes{1}), std::system_error);
  EXPECT_TRUE(fs::is_directory(path / "inside"));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"folder"}));
}

TEST_F(WriteFileAtomicallyTest, WritesIntoDevicesInPlace) {
  // /dev/null takes anything; /dev/full fails every write with ENOSPC, which must be reported.
  EXPECT_NO_THROW(WriteFileAtomically("/dev/null", Bytes{1, 2}));
  try {
    WriteFileAtomically("/dev/full", Bytes(100, 7));
    FAIL() << "no error";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code().value(), ENOSPC);
    EXPECT_NE(std::string(error.what()).find("/dev/full"), std::string::npos);
  }
  // A rename over the path would have put a regular file where the device node stood.
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_F(WriteFileAtomicallyTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  // A file size limit makes the write fail part-way, as a full disk would. It is set in a child
  // process so that this one keeps its limits.
  const fs::path path = folder_ / "old.png";
  // Old and new contents differ in length and in every byte, so even a partly overwritten file
  // fails the comparison at the end.
  const Bytes old(5000, 0x55);
  WriteFileAtomically(path, old);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ kills the process. With the signal ignored, a write past the limit fails
    // with EFBIG instead.
    std::signal(SIGXFSZ, SIG_IGN);
    // Only 4096 of the 100000 bytes fit, so the failure comes after some data has already been
    // written.
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    int code = 0;
    try {
      WriteFileAtomically(path, Bytes(100000, 0xAA));
      code = 10;  // no error reported
    } catch (const std::system_error& error) {
      // The exit code tells the parent what happened: 0 for EFBIG, 10 for no error, 11 for another
      // error code and 12 for another kind of exception.
      code = error.code().value() == EFBIG ? 0 : 11;
    } catch (...) {
      code = 12;
    }
    // Leaving through _Exit skips destructors and exit handlers, so the child's copy of the
    // fixture cannot act on the folder the parent still inspects, and the child does not run on
    // into the remaining tests.
    std::_Exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(test_support::ReadFileBytes(path), old);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"old.png"}));
}

TEST_F(WriteFileAtomicallyTest, AGroupIsPutInPlaceTogetherAndAFailingFileStaysOut) {
  fs::create_directory(folder_ / "a");
  fs::create_directory(folder_ / "b");
  std::vector<PendingFile> files;
  files.push_back(WriteTemporary(folder_ / "a" / "1.png", Bytes{1}));
  files.push_back(WriteTemporary(folder_ / "b" / "2.png", Bytes{2, 2}));
  files.push_back(WriteTemporary(folder_ / "b" / "4.png", Bytes{4}));
  files.push_back(WriteTemporary(folder_ / "a" / "3.png", Bytes{3, 3, 3}));
  // Nothing is in place before PutInPlace: only the temporary files are there.
  for (const PendingFile& file : files) {
    EXPECT_FALSE(fs::exists(file.path()));
    EXPECT_TRUE(fs::is_regular_file(file.temporary()));
    // A rename works only within one file system, so the temporary has to sit beside its target.
    EXPECT_EQ(file.temporary().parent_path(), file.path().parent_path());
  }
  // A folder now stands where the second file goes: its rename fails, the others go in place.
  fs::create_directories(folder_ / "b" / "2.png" / "inside");
  PutInPlace(files);
  // error() tests false for a file that went in place. The two files after the failing one must
  // succeed as well, so one failure may not end the loop.
  EXPECT_FALSE(files[0].error());
  EXPECT_TRUE(files[1].error());
  EXPECT_FALSE(files[2].error());
  EXPECT_FALSE(files[3].error());
  EXPECT_EQ(test_support::ReadFileBytes(folder_ / "a" / "1.png"), Bytes{1});
  EXPECT_EQ(test_support::ReadFileBytes(folder_ / "b" / "4.png"), Bytes{4});
  EXPECT_EQ(test_support::ReadFileBytes(folder_ / "a" / "3.png"), (Bytes{3, 3, 3}));
  files.clear();  // removes what was left of the failing one
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_ / "b"))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted before comparing. The 2.png
  // among them is the folder made above.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"2.png", "4.png"}));
}

// A full group is flushed from several threads at once; each file's failure is still its own:
// files whose temporary is gone before the flush are reported, every other one is in place.
TEST_F(WriteFileAtomicallyTest, AFullGroupFlushedTogetherReportsEachFailingFile) {
  constexpr int kFiles = 128;
  std::vector<PendingFile> files;
  for (int i = 0; i < kFiles; ++i) {
    files.push_back(
        WriteTemporary(folder_ / (std::to_string(i) + ".png"),
                       Bytes(static_cast<std::size_t>(i % 7 + 1), static_cast<std::uint8_t>(i))));
  }
  for (int i = 5; i < kFiles; i += 37)
    fs::remove(files[static_cast<std::size_t>(i)].temporary());
  PutInPlace(files);
  for (int i = 0; i < kFiles; ++i) {
    SCOPED_TRACE(i);
    const bool removed = i >= 5 && (i - 5) % 37 == 0;
    const fs::path path = folder_ / (std::to_string(i) + ".png");
    EXPECT_EQ(static_cast<bool>(files[static_cast<std::size_t>(i)].error()), removed);
    if (removed) {
      EXPECT_FALSE(fs::exists(path));
    } else {
      EXPECT_EQ(test_support::ReadFileBytes(path),
                Bytes(static_cast<std::size_t>(i % 7 + 1), static_cast<std::uint8_t>(i)));
    }
  }
  files.clear();
  EXPECT_EQ(Entries().size(), static_cast<std::size_t>(kFiles - 4));
}

TEST_F(WriteFileAtomicallyTest, ADroppedPendingFileLeavesNothing) {
  { PendingFile file = WriteTemporary(folder_ / "x.bmp", Bytes(1000, 1)); }
  EXPECT_TRUE(Entries().empty());
}

TEST_F(WriteFileAtomicallyTest, AbandoningRemovesTheTemporariesOfWritesInFlight) {
  // In a child process: abandoning keeps a lock for ever, as for a process about to end.
  const fs::path kept = folder_ / "kept.png";
  WriteFileAtomically(kept, Bytes{7});
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PendingFile first = WriteTemporary(folder_ / "one.png", Bytes(5000, 1));
    // This write targets a file that already exists, to show that abandoning it leaves the old
    // contents alone.
    PendingFile second = WriteTemporary(kept, Bytes(5000, 2));
    AbandonWritesInFlight();
    // Both PendingFile objects are still alive here, so a missing temporary was removed by
    // AbandonWritesInFlight and not by a destructor.
    std::_Exit(fs::exists(first.temporary()) || fs::exists(second.temporary()) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"kept.png"}));
  EXPECT_EQ(test_support::ReadFileBytes(kept), Bytes{7});
}

TEST_F(WriteFileAtomicallyTest, TheFirstWriteRemovesTemporariesNoLiveProcessHolds) {
  // What a process killed outright leaves: its lock file, no longer locked, and temporaries.
  for (const char* name : {".pelorim-deadrun00001.lock", ".a.png.deadrun00001-abcdefgh.tmp",
                           ".b.png.deadrun00001-12345678.tmp"}) {
    std::ofstream(folder_ / name) << "left";
  }
  // A live process's, whose lock file it holds; and a file that only looks like a temporary.
  for (const char* name : {".pelorim-liverun00001.lock", ".c.png.liverun00001-abcdefgh.tmp",
                           ".d.png.other-abcdefgh.tmp"}) {
    std::ofstream(folder_ / name) << "kept";
  }
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const int lock = ::open((folder_ / ".pelorim-liverun00001.lock").c_str(), O_RDONLY);
    const char held = lock >= 0 && ::flock(lock, LOCK_EX) == 0 ? 'y' : 'n';
    (void)!::write(ready[1], &held, 1);
    ::pause();
    std::_Exit(0);
  }
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_EQ(held, 'y');
  WriteFileAtomically(folder_ / "new.png", Bytes{1});
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  EXPECT_EQ(Entries(), (std::vector<std::string>{".c.png.liverun00001-abcdefgh.tmp",
                                                 ".d.png.other-abcdefgh.tmp",
                                                 ".pelorim-liverun00001.lock", "new.png"}));
}

}  // namespace
}  // namespace pelorim
