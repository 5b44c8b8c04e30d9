// SPDX-License-Identifier: MIT
// Where the file dialogs open: the folder last used while it exists, the pictures folder while
// it exists, else home, never the current folder; the logo dialog in the program's folder when
// that folder is the user's own.
#include "windows/dialog_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/scratch_folder.h"

namespace pelorim {
namespace {

namespace fs = std::filesystem;

struct FolderCase {
  const char* name;
  bool remembered;         // a folder was remembered
  bool remembered_exists;  // and is still there
  bool pictures_exists;
  const char* save_as;  // where Save As opens: "remembered", "pictures" or "home"
};

class DialogFoldersTest : public ::testing::Test {
 protected:
  StartFolders Folders(const FolderCase& c) {
    StartFolders folders;
    folders.home = scratch_.path() / "home";
    folders.pictures = folders.home / "Pictures";
    fs::create_directories(folders.home);
    if (c.pictures_exists) fs::create_directories(folders.pictures);
    if (c.remembered) {
      folders.remembered = scratch_.path() / "last";
      if (c.remembered_exists) fs::create_directories(*folders.remembered);
    }
    return folders;
  }
  fs::path Named(const StartFolders& folders, const std::string& which) {
    if (which == "remembered") return *folders.remembered;
    if (which == "pictures") return folders.pictures;
    return folders.home;
  }
  test_support::ScratchFolder scratch_{"pelorim-dialog-folders"};
};

const FolderCase kCases[] = {
    {"first run, pictures folder", false, false, true, "pictures"},
    {"first run, no pictures folder", false, false, false, "home"},
    {"remembered", true, true, true, "remembered"},
    {"remembered, no pictures folder", true, true, false, "remembered"},
    {"remembered folder removed", true, false, true, "pictures"},
    {"remembered folder removed, no pictures folder", true, false, false, "home"},
};

TEST_F(DialogFoldersTest, SaveAsOpensInTheLastFolderElsePicturesElseHome) {
  for (const FolderCase& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(scratch_.path() / "home");
    fs::remove_all(scratch_.path() / "last");
    const StartFolders folders = Folders(c);
    EXPECT_EQ(SaveAsStartFolder(folders), Named(folders, c.save_as));
  }
}

TEST_F(DialogFoldersTest, LogoDialogOpensInTheUsersProgramFolderElseLikeSaveAs) {
  const fs::path own = scratch_.path() / "build" / "bin";
  fs::create_directories(own);
  for (const FolderCase& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(scratch_.path() / "home");
    fs::remove_all(scratch_.path() / "last");
    const StartFolders folders = Folders(c);
    // A build or a copy in the home folder: its own folder, as the original program does.
    EXPECT_EQ(LogoStartFolder(folders, own), own);
    // Installed: an installed program's folder holds no pictures.
    EXPECT_EQ(LogoStartFolder(folders, "/usr/bin"), Named(folders, c.save_as));
    // A program folder that has gone.
    EXPECT_EQ(LogoStartFolder(folders, scratch_.path() / "gone"), Named(folders, c.save_as));
  }
}

}  // namespace
}  // namespace pelorim
