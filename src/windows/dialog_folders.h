// SPDX-License-Identifier: MIT
// Where the window's file dialogs open, without Qt: the folder the user last used when it is
// still there, else a folder that holds the user's pictures, else the home folder. Never the
// program's current folder, which for a program started from a menu is an accident.
#pragma once

#include <filesystem>
#include <optional>

namespace pelorim {

// The folders a dialog may start in, as the window finds them.
struct StartFolders {
  std::optional<std::filesystem::path> remembered;  // the last one used, from the settings
  std::filesystem::path pictures;                   // the user's pictures folder (may not exist)
  std::filesystem::path home;
};

// Save As: the remembered folder when it is a folder, else the pictures folder when it exists,
// else home.
std::filesystem::path SaveAsStartFolder(const StartFolders& folders);

// The logo dialog: the program's folder when it is the user's own (a build, a copy in the home
// folder: ProgramFolderIsWritable). An installed program's folder holds no pictures: then the
// remembered folder when it is a folder, else the pictures folder when it exists, else home.
std::filesystem::path LogoStartFolder(const StartFolders& folders,
                                      const std::filesystem::path& program_folder);

}  // namespace pelorim
