// A small software renderer: depth-buffered, textured, lit triangles, for the pictures that
// show the game's own models (the splash bitmap and the icon).
#pragma once

#include <vector>

#include "image.h"
#include "mesh.h"

namespace mediagen {

struct Camera {
  Vec3 eye, target, up{0, 1, 0};
  double fovY = Pi / 4;
};

struct Light {
  Vec3 position;  // a point light
  Vec3 colour{1, 1, 1};
};

struct Shading {
  Vec3 tint{1, 1, 1};  // multiplies the texture
  double ambient = 0.18;
  double specular = 0.25;  // strength of the highlight
  double shininess = 30;
  bool unlit = false;  // texture alone, as the game draws its sky
};

class Rasteriser {
 public:
  Rasteriser(int width, int height, const Camera& camera);

  void addLight(const Light& light) { lights_.push_back(light); }
  // Draws the mesh's front faces; texture may be null (the tint alone).
  void draw(const Mesh& mesh, const Image* texture, const Shading& shading);

  // Forgets the depths drawn so far (what follows is drawn over them).
  void clearDepth() { depth_.assign(depth_.size(), 1e30); }

  // The picture; alpha is 1 where something was drawn.
  Image& image() { return image_; }

 private:
  struct Projected {
    double x, y, invZ;  // screen position and 1 / depth
  };
  Projected project(Vec3 p) const;

  int width_, height_;
  Camera camera_;
  Vec3 right_, up_, forward_;
  double focal_;
  std::vector<Light> lights_;
  std::vector<double> depth_;
  Image image_;
};

}  // namespace mediagen
