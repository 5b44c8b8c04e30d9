// SPDX-License-Identifier: MIT
#include "windows/dialog_folders.h"

#include <system_error>

#include "windows/main_window_model.h"

namespace pelorim {

namespace {

// Picks a dialog's start folder by testing candidates in order through IsFolder, which asks the
// file system at each call and takes an empty path or a failed query as no folder, without
// throwing. home is the last resort and is returned untested.
bool IsFolder(const std::filesystem::path& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

std::filesystem::path PicturesOrHome(const StartFolders& folders) {
  return IsFolder(folders.pictures) ? folders.pictures : folders.home;
}

}  // namespace

std::filesystem::path SaveAsStartFolder(const StartFolders& folders) {
  if (folders.remembered && IsFolder(*folders.remembered)) return *folders.remembered;
  return PicturesOrHome(folders);
}

std::filesystem::path LogoStartFolder(const StartFolders& folders,
                                      const std::filesystem::path& program_folder) {
  // The folder test comes first, so ProgramFolderIsWritable is asked only about a path just found
  // to be a folder.
  if (IsFolder(program_folder) && ProgramFolderIsWritable(program_folder)) return program_folder;
  if (folders.remembered && IsFolder(*folders.remembered)) return *folders.remembered;
  return PicturesOrHome(folders);
}

}  // namespace pelorim
