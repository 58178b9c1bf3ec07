// Text DirectX mesh files (xof 0303txt 0032): one frame-less mesh with normals, texture
// coordinates and one material.
#pragma once

#include <string>

#include "mesh.h"

namespace mediagen {

struct Material {
  double diffuse[4] = {1, 1, 1, 1};  // RGBA; alpha 1 keeps the mesh in the opaque pass
  double power = 20;
  double specular[3] = {0.25, 0.25, 0.25};
  double emissive[3] = {0, 0, 0};
  std::string texture;  // file name written in the material, "textures/bois1.bmp"
};

// The whole file. The mesh's front faces are written as they are (clockwise seen from outside
// in the left-handed frame of the game).
std::string xFileText(const std::string& meshName, const Mesh& mesh, const Material& material);

}  // namespace mediagen
