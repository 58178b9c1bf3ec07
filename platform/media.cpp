/*
 * Locates media files by trying candidate paths on disk, and reads file stamps. The media folder
 * is either the override, guarded by a mutex, or worked out anew from the program's location on
 * each request. Folders are kept with '/' separators and a closing slash, so that a relative path
 * can simply be appended.
 */
#include "platform/media.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace korvelan::platform {

namespace {

std::mutex folderMutex;
std::string folderOverride;

bool isFile(const std::filesystem::path& p) {
  // The error_code overload turns a failed lookup into false instead of an exception.
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

std::string withSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

std::string mediaFolderFor(std::string programFolder) {
  std::replace(programFolder.begin(), programFolder.end(), '\\', '/');
  const std::string base = withSlash(programFolder);
  // A build keeps its media beside the programs; an installed program finds them in the data
  // folder of its prefix (bin/../share/korvelan2/media).
  const std::string beside = base + "media/";
  const std::string installed = base + "../share/korvelan2/media/";
  std::error_code ec;
  // The installed folder is chosen only if it exists and the one beside the program does not; with
  // neither present, the latter is returned.
  if (!std::filesystem::is_directory(beside, ec) && std::filesystem::is_directory(installed, ec)) {
    return installed;
  }
  return beside;
}

std::string mediaFolder() {
  {
    std::lock_guard lock(folderMutex);
    if (!folderOverride.empty()) return folderOverride;
  }
  std::string base;
  if (char* p = SDL_GetBasePath()) {
    base = p;
    SDL_free(p);
  }
  return mediaFolderFor(base);
}

void setMediaFolder(const std::string& folder) {
  std::string f = folder;
  std::replace(f.begin(), f.end(), '\\', '/');
  std::lock_guard lock(folderMutex);
  folderOverride = f.empty() ? std::string() : withSlash(f);
}

std::string findMediaFile(const std::string& path) {
  if (path.empty()) return path;
  std::string p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  if (isFile(p)) return p;
  const std::string bare = std::filesystem::path(p).filename().string();
  if (!bare.empty() && isFile(bare)) return bare;
  // An absolute path cannot be appended to the media folder, so it skips this step.
  if (std::filesystem::path(p).is_relative()) {
    const std::string inFolder = mediaFolder() + p;
    if (isFile(inFolder)) return inFolder;
  }
  return path;
}

bool stampOf(const std::string& path, FileStamp& stamp) {
  std::error_code error;
  // The stamp is written even when a lookup fails, so its content counts only after a true return.
  stamp.size = std::filesystem::file_size(path, error);
  if (error) return false;
  stamp.time = std::filesystem::last_write_time(path, error);
  return !error;
}

}  // namespace korvelan::platform
