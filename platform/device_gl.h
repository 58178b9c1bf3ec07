// Inside of the device: OpenGL objects and the tracked fixed-function state. Included only by
// the .cpp files of platform/.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/device.h"

namespace korvelan::platform {

// Vertex layout shared by meshes: position, normal, texture coordinates.
struct MeshVertex {
  float position[3];
  float normal[3];
  float uv[2];
};

// Vertex layout of screen-space text: pixel position, glyph-atlas coordinates, ARGB colour.
struct OverlayVertex {
  float x, y;
  float u, v;
  float r, g, b, a;
};

// Depth formats the back buffer may have, with the suffix the frame statistics show.
enum class DepthFormat { D24X8, D24S8, D32 };
const char* depthFormatSuffix(DepthFormat format);

struct Device::Impl {
  // ---- Tracked state
  std::array<Matrix, 3> transforms{Matrix(1.0f), Matrix(1.0f), Matrix(1.0f)};
  std::array<Light, kMaxLights> lights{};
  std::array<bool, kMaxLights> lightOn{};
  bool lighting = true;
  ColorValue ambient{};
  Material material{};
  GLuint texture = 0;  // by name, so that a texture freed while set only draws untextured
  ColorOp colorOp = ColorOp::Modulate;
  TextureAddress address = TextureAddress::Wrap;
  TextureFilter filter = TextureFilter::Point;
  bool depthTest = true;
  bool depthWrite = true;
  bool alphaBlend = false;
  CullMode cull = CullMode::CounterClockwise;

  // ---- GL objects
  GLuint sceneProgram = 0;
  GLuint overlayProgram = 0;
  GLuint sampler = 0;
  GLuint overlaySampler = 0;
  GLuint overlayVao = 0;
  GLuint overlayVbo = 0;
  GLuint framebuffer = 0;
  GLuint colorBuffer = 0;
  GLuint depthBuffer = 0;
  int width = 0;
  int height = 0;
  DepthFormat depthFormat = DepthFormat::D24X8;

  // Uniform locations of the scene program.
  struct SceneUniforms {
    GLint world, view, projection, normalMatrix;
    GLint lighting, ambient, matDiffuse, matAmbient, matEmissive;
    GLint lightCount, lightType, lightPos, lightDir, lightDiffuse, lightAmbient, lightAtten,
        lightRange;
    GLint useTexture, colorOp, sampler;
  } su{};
  struct OverlayUniforms {
    GLint screen, sampler;
  } ou{};

  // Alive while the device exists; textures and meshes watch it to know whether their GL
  // objects may still be deleted.
  std::shared_ptr<void> alive = std::make_shared<int>(0);

  // Builds the programs, sampler and back buffer; false with `error` set on failure.
  bool create(int w, int h, DepthFormat depth, std::string& error);
  void destroy();
  bool resizeBackBuffer(int w, int h);

  // Draws indexed triangles of the bound vertex array with the tracked state.
  void drawTriangles(GLuint vao, GLsizei indexCount, GLsizei firstIndex);
  // Draws screen-space quads (six vertices each) with the glyph texture; blending on, depth off.
  void drawOverlay(GLuint texture, const std::vector<OverlayVertex>& vertices);
  // Copies the back buffer to the window's framebuffer (of the given size).
  void present(int windowWidth, int windowHeight);
};

}  // namespace korvelan::platform
