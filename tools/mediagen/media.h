// Every file the generator writes, as (path, contents) pairs; paths use '/' and are relative to
// the output folder.
#pragma once

#include <string>
#include <vector>

#include "image.h"

namespace mediagen {

struct MediaFile {
  std::string path;
  Bytes bytes;
};

// The game's media: modele1/, modele2/, textures/ and demo.dat.
std::vector<MediaFile> gameMedia();
// The program's resources: the icon at two sizes and the splash bitmap.
std::vector<MediaFile> resourceFiles();

}  // namespace mediagen
