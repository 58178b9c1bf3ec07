// Inside of the device: OpenGL objects and the tracked fixed-function state. Included only by
// the .cpp files of platform/.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/media.h"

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
  DepthCompare depthCompare = DepthCompare::LessEqual;
  bool alphaBlend = false;
  CullMode cull = CullMode::CounterClockwise;

  // ---- GL objects
  GLuint overlayProgram = 0;
  GLuint sampler = 0;
  GLuint overlaySampler = 0;
  GLuint overlayVao = 0;
  GLuint overlayVbo = 0;
  GLuint solidTexture = 0;  // one full texel: the overlay program fills a rectangle through it
  // A shown window is drawn into directly; a hidden one (tests, tools) into a back buffer of our
  // own, whose content is kept whatever the window system does with the window.
  bool drawsToWindow = false;
  GLuint framebuffer = 0;
  GLuint colorBuffer = 0;
  GLuint depthBuffer = 0;
  // The kept picture (Device::keepPicture): a colour buffer of its own and its size, 0 × 0
  // while none is kept.
  GLuint pictureFramebuffer = 0;
  GLuint pictureBuffer = 0;
  int pictureWidth = 0;
  int pictureHeight = 0;
  int width = 0;
  int height = 0;
  DepthFormat depthFormat = DepthFormat::D24X8;

  // The scene shaders come in variants, each specialised for what a draw needs: lit or not
  // (lighting on with the modulate operation), stage 0 textured or not (and mirrored), and the
  // types of the enabled lights, in slot order. A variant is built the first time a draw needs it.
  struct SceneConstants {
    Matrix worldViewProj{1.0f};
    Matrix world{1.0f};
    glm::mat3 normalMatrix{1.0f};
    glm::vec3 base{0.0f};  // emissive + material ambient × scene ambient
    float alpha = 1.0f;    // the material's diffuse alpha
    // Per enabled light: the position (point) or the direction towards the light
    // (directional); diffuse and ambient already multiplied by the material's colours.
    std::array<glm::vec3, kMaxLights> lightVector{};
    std::array<glm::vec3, kMaxLights> lightDiffuse{};
    std::array<glm::vec3, kMaxLights> lightAmbient{};
    std::array<glm::vec3, kMaxLights> lightAtten{};
    std::array<float, kMaxLights> lightRange{};
  };
  struct SceneProgram {
    bool built = false;  // tried; `program` stays 0 when the variant did not compile
    GLuint program = 0;
    GLint worldViewProj = -1, world = -1, normalMatrix = -1, base = -1, alpha = -1;
    GLint lightVector = -1, lightDiffuse = -1, lightAmbient = -1, lightAtten = -1, lightRange = -1,
          sampler = -1;
    bool uploaded = false;  // `last` holds what the program's uniforms are set to
    SceneConstants last;
  };
  std::map<unsigned, SceneProgram> scenePrograms;                // by variant key
  std::map<std::string, std::weak_ptr<Texture>> sharedTextures;  // by file path
  // Files that could not be made textures, as they were then: a damaged bitmap that many meshes
  // share is tried once, not once for each mesh, until the file changes.
  std::map<std::string, FileStamp> failedTextures;
  // The variant key: bit 0 textured, bit 1 lit, then two bits per light slot: enabled, and
  // directional rather than point; last, a textured variant's mirrored repeating.
  static constexpr unsigned MirroredBit = 1u << (2 + 2 * kMaxLights);
  static unsigned sceneKey(bool textured, bool lit, bool mirrored,
                           const std::array<bool, kMaxLights>& on,
                           const std::array<Light, kMaxLights>& lights);
  SceneProgram* sceneProgram(unsigned key, std::string* error = nullptr);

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
  // Quads of one texture in a row are drawn together, by one draw, when something else is drawn
  // or read, or at the latest when the frame is presented: text drawn a piece at a time costs a
  // software renderer a draw for each piece.
  void drawOverlay(GLuint texture, const std::vector<OverlayVertex>& vertices);
  // Draws the quads waiting; whatever draws, clears or reads the back buffer calls it first.
  void flushOverlay();
  GLuint overlayTexture = 0;  // the texture of the quads waiting
  std::vector<OverlayVertex> overlayPending;
  // Copies the back buffer to the window's framebuffer (of the given size).
  void present(int windowWidth, int windowHeight);
  // The framebuffer the scene is drawn into: the window's, or the back buffer of our own.
  GLuint drawnFramebuffer() const { return drawsToWindow ? 0 : framebuffer; }
  void dropPicture();
};

}  // namespace korvelan::platform
