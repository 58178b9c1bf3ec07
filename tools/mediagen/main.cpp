// korvelan2-mediagen: writes the game's media, or the program's resources.
//
//   korvelan2-mediagen OUTPUT              modele1/, modele2/, textures/ and demo.dat
//   korvelan2-mediagen --resources OUTPUT  the icon and the splash bitmap
//
// The output depends on nothing but the program: every run writes the same bytes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "media.h"

namespace fs = std::filesystem;

static bool writeAll(const fs::path& root, const std::vector<mediagen::MediaFile>& files) {
  for (const auto& file : files) {
    const fs::path path = root / file.path;
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.bytes.data()), std::streamsize(file.bytes.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "korvelan2-mediagen: cannot write %s\n", path.string().c_str());
      return false;
    }
  }
  return true;
}

int main(int argc, char** argv) {
  const bool resources = argc == 3 && std::string_view(argv[1]) == "--resources";
  if (!(argc == 2 && argv[1][0] != '-') && !resources) {
    std::fprintf(
        stderr, "usage: korvelan2-mediagen OUTPUT\n       korvelan2-mediagen --resources OUTPUT\n");
    return 2;
  }
  const fs::path root = argv[argc - 1];
  return writeAll(root, resources ? mediagen::resourceFiles() : mediagen::gameMedia()) ? 0 : 1;
}
