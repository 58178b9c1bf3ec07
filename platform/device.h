// The drawing device: the back buffer of the window and the fixed-function state the scene is
// drawn with (transforms, two kinds of light, ambient, material, texture stage 0, depth and
// blending). The application base creates it with the window and destroys it at shutdown; every
// device object (textures, meshes, fonts) must be released before that.
//
// State set here stays until it is set again; each draw uses the state in force at the time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/material.h"
#include "platform/math3d.h"

namespace korvelan::platform {

enum class TransformKind { World, View, Projection };

// How texture stage 0 combines the texture with the lit colour.
enum class ColorOp {
  Modulate,       // texture × lit colour
  SelectTexture,  // the texture alone, unlit
};

enum class TextureAddress { Wrap, Mirror, Clamp };
// How the depth test compares: nearer or as near as what is there, strictly nearer (what is
// there keeps the pixels of equal depth), or always passes (which, with depth writes on,
// replaces what is there: a draw covering every pixel can stand in for clearing the depth
// buffer).
enum class DepthCompare { LessEqual, Less, Always };
enum class TextureFilter { Point, Linear };
// Which triangles are culled, by their winding on screen. The meshes are wound clockwise seen
// from their front, so the default culls counter-clockwise triangles.
enum class CullMode { None, Clockwise, CounterClockwise };

// A texture on the device. Freed when destroyed; a texture that outlives its device is only
// forgotten.
class Texture {
 public:
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  std::uint32_t handle() const { return handle_; }  // the device's name for it

 private:
  friend class Device;
  Texture(std::uint32_t handle, int width, int height, std::weak_ptr<void> deviceAlive)
      : handle_(handle), width_(width), height_(height), deviceAlive_(std::move(deviceAlive)) {}

  std::uint32_t handle_;
  int width_;
  int height_;
  std::weak_ptr<void> deviceAlive_;
};

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // rows from the top, 4 bytes per pixel (R, G, B, A)

  // The pixel at (x, y) from the top-left corner as 0xRRGGBB.
  std::uint32_t rgb(int x, int y) const;
};

// Writes the image as a PNG file; false when the file cannot be written.
bool writePng(const RgbaImage& image, const std::string& path);

class Device {
 public:
  static constexpr int kMaxLights = 4;

  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // ---- Transforms (row-vector matrices of platform/math3d.h). Set only: whoever draws owns the
  // matrices it sets (the camera its view and projection), and nothing reads them back.
  void setTransform(TransformKind kind, const Matrix& m);

  // ---- Lighting
  void setLight(int index, const Light& light);  // indices 0 … kMaxLights − 1
  void enableLight(int index, bool on);
  bool lightEnabled(int index) const;
  void setLighting(bool on);  // off: every surface is white before texturing
  void setAmbient(std::uint32_t argb);
  void setMaterial(const Material& m);
  const Material& getMaterial() const;

  // ---- Texture stage 0
  void setTexture(const Texture* texture);  // null: untextured (the texture reads as white)
  void setColorOp(ColorOp op);
  void setTextureAddress(TextureAddress mode);  // u and v alike
  void setTextureFilter(TextureFilter filter);  // minification and magnification

  // ---- Depth, blending, culling
  void setDepthTest(bool on);
  void setDepthWrite(bool on);
  void setDepthCompare(DepthCompare compare);
  void setAlphaBlend(bool on);  // source alpha over the back buffer
  void setCullMode(CullMode mode);

  // ---- Back buffer
  // Clears the colour to an ARGB colour and the depth buffer to `depth`.
  void clear(std::uint32_t argb, float depth);
  // Blends an ARGB colour over the back-buffer pixels left ≤ x < right, top ≤ y < bottom
  // (from the top-left corner), as the overlays' text is blended; depth is left as it was.
  void fillRectangle(float left, float top, float right, float bottom, std::uint32_t argb);
  // Clears the depth buffer alone, for a frame that covers every pixel's colour.
  void clearDepth(float depth);
  int backBufferWidth() const;
  int backBufferHeight() const;
  RgbaImage readPixels() const;  // alpha always 255
  // A copy of the back buffer's colour as drawn so far, kept by the device until it is kept
  // again, dropped or the device goes: a frame that would draw the same again copies it back
  // instead. restorePicture is false, and changes nothing, when no picture of the back
  // buffer's present size is kept.
  void keepPicture();
  bool restorePicture();
  void dropPicture();

  // ---- Textures
  // Loads a BMP (or any format SDL_image reads); null when the file cannot be read.
  std::unique_ptr<Texture> createTextureFromFile(const std::string& path);
  // The same, shared: while a holder keeps the texture of `path`, asking for that path again
  // gives that texture rather than a second copy (the twelve pieces of a set share two wood
  // bitmaps). Null when the file cannot be read.
  std::shared_ptr<Texture> sharedTextureFromFile(const std::string& path);

  // The OpenGL side (platform/device_gl.h), for the meshes and fonts of platform/ only.
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  friend struct Backend;
  explicit Device(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace korvelan::platform
