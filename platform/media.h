// Finding the program's media files (meshes, textures, the move sound).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace korvelan::platform {

// Looks for a media file, in this order:
//   1. the path as given;
//   2. its bare file name in the working directory;
//   3. the path inside the media folder (by default `media/` beside the program, or, for an
//      installed program without one, `../share/korvelan2/media/` from the program's folder).
// Backslashes are read as '/'. Returns the first candidate that names an existing regular file;
// when none does, the path unchanged.
std::string findMediaFile(const std::string& path);

// The media folder of the third place looked in, with a trailing '/'. Setting an empty folder
// restores the default.
std::string mediaFolder();
void setMediaFolder(const std::string& folder);

// The default media folder for a program living in `programFolder`: its `media/` subfolder, or
// `../share/korvelan2/media/` when only that one exists (an installed program).
std::string mediaFolderFor(std::string programFolder);

// A file's size and time of last change: a file whose stamp has not changed is taken to hold
// what it held when it was read.
struct FileStamp {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type time;
  bool operator==(const FileStamp&) const = default;
};
// The stamp of the file at `path`; false when the file cannot be looked at.
bool stampOf(const std::string& path, FileStamp& stamp);

}  // namespace korvelan::platform
