/*
 * Draws the scene and a two-dimensional overlay with OpenGL 3.3 shaders that stand in for
 * fixed-function lighting and texturing. The state setters of Device just store values in Impl;
 * drawTriangles later turns them into a shader variant, its uniforms and the GL state. Overlay
 * triangles are queued by drawOverlay and drawn in batches by flushOverlay, which has to run
 * before anything else draws, clears, copies, reads or resizes the picture, so that the order of
 * calls is kept. The picture is built in a framebuffer of its own, which present copies to the
 * window, or directly in the window when drawsToWindow is set.
 */
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/device_gl.h"
#include "platform/media_check.h"

namespace korvelan::platform {

namespace {

// The fixed-function model, per vertex: lit colour = emissive + ambient × (scene ambient + Σ
// light ambient) + Σ attenuation × diffuse × light diffuse × max(N·L, 0), then texture stage 0
// (the texture times the lit colour, or the texture alone). The constant terms are gathered on
// the CPU, so that a variant computes only what its lights need.
// `code` with every "#" replaced by `i`.
std::string numbered(const char* code, int i) {
  std::string out = code;
  for (char& c : out) {
    // A single digit is written, so `i` must be 0 … 9: with 2, "uLightRange[#]" becomes
    // "uLightRange[2]".
    if (c == '#') c = char('0' + i);
  }
  return out;
}

// The lighting of light #, directional and point. A point light lights nothing beyond its range,
// not even with its ambient part.
constexpr const char* kDirectionalLight =
    "  c += uLightAmbient[#] + uLightDiffuse[#] * max(dot(n, uLightVector[#]), 0.0);\n";
// Both divisions are guarded. A vertex exactly at the light has no direction to it and gets the
// ambient part alone, and three zero attenuation factors mean full strength. With factors (0, 0.5,
// 0) at distance 4, den is 2 and the light counts half.
constexpr const char* kPointLight =
    "  {\n"
    "    vec3 d = uLightVector[#] - world;\n"
    "    float dist = length(d);\n"
    "    if (dist <= uLightRange[#]) {\n"
    "      vec3 toLight = dist > 0.0 ? d / dist : vec3(0.0);\n"
    "      float den = dot(uLightAtten[#], vec3(1.0, dist, dist * dist));\n"
    "      float attenuation = den > 0.0 ? 1.0 / den : 1.0;\n"
    "      c += attenuation * (uLightAmbient[#] + uLightDiffuse[#] * max(dot(n, toLight), 0.0));\n"
    "    }\n"
    "  }\n";

// Assembles the source from the parts the variant needs and unrolls the lights into one block per
// entry of `types`. Block i reads entry i of the uniform arrays, so drawTriangles must fill those
// arrays in the same order as sceneProgram fills `types`.
std::string sceneVertexShader(bool textured, bool lit, const LightType* types, int count) {
  bool anyPoint = false;
  for (int i = 0; i < count; ++i) anyPoint = anyPoint || types[i] == LightType::Point;
  std::string s =
      "#version 330 core\n"
      "layout(location = 0) in vec3 aPosition;\n"
      "layout(location = 1) in vec3 aNormal;\n"
      "layout(location = 2) in vec2 aUv;\n"
      "uniform mat4 uWorldViewProj;\n";
  if (textured) s += "out vec2 vUv;\n";
  if (lit) {
    s += "uniform vec3 uBase;\nout vec3 vColor;\n";
    if (count > 0) {
      s += "uniform mat3 uNormalMatrix;\n";
      // Arrays of `count` entries.
      s += numbered(
          "uniform vec3 uLightVector[#];\n"
          "uniform vec3 uLightDiffuse[#];\n"
          "uniform vec3 uLightAmbient[#];\n",
          count);
      // Only point lights need the vertex's world position and a falloff. In a variant without
      // them these uniforms do not exist, their locations are -1, and drawTriangles skips them.
      if (anyPoint) {
        s += "uniform mat4 uWorld;\n";
        s += numbered("uniform vec3 uLightAtten[#];\nuniform float uLightRange[#];\n", count);
      }
    }
  }
  s += "void main() {\n"
       "  vec4 clip = uWorldViewProj * vec4(aPosition, 1.0);\n"
       "  clip.z = 2.0 * clip.z - clip.w;  // depth 0 ... 1 becomes OpenGL's -1 ... 1\n"
       "  gl_Position = clip;\n";
  if (textured) s += "  vUv = aUv;\n";
  if (lit) {
    s += "  vec3 c = uBase;\n";
    // Normalised again because a world matrix that scales also changes the length of the normals.
    if (count > 0) s += "  vec3 n = normalize(uNormalMatrix * aNormal);\n";
    if (anyPoint) s += "  vec3 world = (uWorld * vec4(aPosition, 1.0)).xyz;\n";
    for (int i = 0; i < count; ++i) {
      s += numbered(types[i] == LightType::Directional ? kDirectionalLight : kPointLight, i);
    }
    // Several lights can add up to more than 1. The sum is cut per vertex, before it is
    // interpolated across the triangle and multiplied by the texture.
    s += "  vColor = clamp(c, 0.0, 1.0);\n";
  }
  s += "}\n";
  return s;
}

// `mirrored`: the texture repeats mirrored. The coordinates are folded into 0 … 1 here and read
// with the edge clamped, which samples exactly what mirrored repeating does (no mipmaps are
// used) but lets a software renderer take its fast path for 8-bit textures, which it does not
// take for mirrored repeating: about a third of a core less for the title demo at 1280 × 800.
std::string sceneFragmentShader(bool textured, bool lit, bool mirrored) {
  std::string s = "#version 330 core\nout vec4 fragColor;\n";
  if (textured) s += "uniform sampler2D uTexture;\nin vec2 vUv;\n";
  if (lit) s += "uniform float uAlpha;\nin vec3 vColor;\n";
  s += "void main() {\n";
  const char* uv = "vUv";
  if (textured && mirrored) {
    // GLSL's mod takes the sign of its second argument, so negative coordinates fold correctly
    // too: 1.25 gives 0.75, 2.25 gives 0.25, and -0.25 becomes 1.75 and then 0.25.
    s += "  vec2 uv = 1.0 - abs(mod(vUv, 2.0) - 1.0);\n";
    uv = "uv";
  }
  if (textured && lit) {
    s += std::string("  fragColor = texture(uTexture, ") + uv + ") * vec4(vColor, uAlpha);\n";
  } else if (textured) {
    s += std::string("  fragColor = texture(uTexture, ") + uv + ");\n";
  } else if (lit) {
    s += "  fragColor = vec4(vColor, uAlpha);\n";
  } else {
    // With neither a texture nor lighting there is no colour to take, and the triangles come out
    // opaque white.
    s += "  fragColor = vec4(1.0);\n";
  }
  s += "}\n";
  return s;
}

// Positions are back-buffer pixels from the top-left corner, y downwards, while clip space has y
// upwards, hence the two different formulas. On an 800 × 600 buffer, (0, 0) becomes (-1, 1) and
// (400, 300) becomes (0, 0).
constexpr const char* kOverlayVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;

void main() {
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0,
                     0.0, 1.0);
  vUv = aUv;
  vColor = aColor;
}
)";

// The texture's red channel is coverage: it scales the vertex alpha and leaves the colour alone. A
// texture that is 1 everywhere therefore gives a plain filled shape.
constexpr const char* kOverlayFragmentShader = R"(#version 330 core
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;

void main() { fragColor = vec4(vColor.rgb, vColor.a * texture(uTexture, vUv).r); }
)";

// Returns 0 on failure, with the driver's log (cut to the size of the buffer) in `error` and the
// shader object already deleted. On success the caller owns the shader.
GLuint compileShader(GLenum kind, const char* source, const char* name, std::string& error) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("could not compile the ") + name + " shader: " + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Returns a linked program that the caller owns, or 0 with `error` set. Whichever step fails, the
// objects made before it are deleted here.
GLuint linkProgram(const char* vertex, const char* fragment, const char* name, std::string& error) {
  const GLuint vs = compileShader(GL_VERTEX_SHADER, vertex, name, error);
  if (!vs) return 0;
  const GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragment, name, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // An attached shader is merely marked for deletion and lives as long as the program does, so
  // nobody has to keep the two shader names. If linking fails, deleting the program frees them as
  // well.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    error = std::string("could not link the ") + name + " program: " + log;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

GLint wrapMode(TextureAddress mode) {
  switch (mode) {
    case TextureAddress::Mirror:
      return GL_MIRRORED_REPEAT;
    case TextureAddress::Clamp:
      return GL_CLAMP_TO_EDGE;
    case TextureAddress::Wrap:
      break;
  }
  return GL_REPEAT;
}

void setCapability(GLenum cap, bool on) {
  on ? glEnable(cap) : glDisable(cap);
}

}  // namespace

// The D24X8 text sits after the switch so that a value outside the enumeration gets it too, just
// as resizeBackBuffer falls back to 24-bit depth.
const char* depthFormatSuffix(DepthFormat format) {
  switch (format) {
    case DepthFormat::D24S8:
      return " (D24S8)";
    case DepthFormat::D32:
      return " (D32)";
    case DepthFormat::D24X8:
      break;
  }
  return " (D24X8)";
}

// ---- Device::Impl

bool Device::Impl::create(int w, int h, DepthFormat depth, std::string& error) {
  // Stored first because resizeBackBuffer, called at the end, chooses the depth storage from it. A
  // failed return leaves what was built so far in place; destroy deletes whichever handles are not
  // zero.
  depthFormat = depth;
  // The variants the title demo starts with, built now so that a driver that cannot compile
  // them is reported here rather than drawing nothing.
  std::array<bool, kMaxLights> pointOnly{};
  // The slot is part of the variant's key: light 1 alone sets bit 4, and the same light in slot 0
  // would set bit 2 and count as another variant.
  pointOnly[1] = true;
  std::array<Light, kMaxLights> point{};
  if (!sceneProgram(sceneKey(true, true, true, pointOnly, point), &error) ||
      !sceneProgram(sceneKey(true, false, true, pointOnly, point), &error)) {
    return false;
  }
  overlayProgram = linkProgram(kOverlayVertexShader, kOverlayFragmentShader, "text", error);
  if (!overlayProgram) return false;

  ou = OverlayUniforms{glGetUniformLocation(overlayProgram, "uScreen"),
                       glGetUniformLocation(overlayProgram, "uTexture")};

  glGenSamplers(1, &sampler);
  glGenSamplers(1, &overlaySampler);
  glSamplerParameteri(overlaySampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(overlaySampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glSamplerParameteri(overlaySampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(overlaySampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  // One full texel lets fillRectangle use the text program: the coverage read from it is 1, so the
  // vertex colour arrives unchanged.
  const std::uint8_t fullTexel = 0xFF;
  glGenTextures(1, &solidTexture);
  glBindTexture(GL_TEXTURE_2D, solidTexture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &fullTexel);
  // Declares level 0 to be the last one. The default range expects a whole mipmap chain, and the
  // texture would be incomplete under a mipmapping filter.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);

  glGenVertexArrays(1, &overlayVao);
  glGenBuffers(1, &overlayVbo);
  glBindVertexArray(overlayVao);
  // glVertexAttribPointer records the buffer bound at that moment, so this binding must come
  // before the attributes. Their numbers match the layout locations in kOverlayVertexShader, and
  // they need x, y, then u, v, then r, g, b, a to lie next to each other as floats in
  // OverlayVertex.
  glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
  const auto stride = GLsizei(sizeof(OverlayVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(OverlayVertex, x));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(OverlayVertex, u));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(OverlayVertex, r));
  glBindVertexArray(0);

  if (!resizeBackBuffer(w, h)) {
    error = "could not create a " + std::to_string(w) + " x " + std::to_string(h) + " back buffer";
    return false;
  }
  return true;
}

// Needs the GL context to be current. Handles are set back to 0, so a second call deletes nothing,
// and overlay triangles still in the queue are dropped undrawn.
void Device::Impl::destroy() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
  if (colorBuffer) glDeleteRenderbuffers(1, &colorBuffer);
  if (depthBuffer) glDeleteRenderbuffers(1, &depthBuffer);
  if (overlayVbo) glDeleteBuffers(1, &overlayVbo);
  if (overlayVao) glDeleteVertexArrays(1, &overlayVao);
  if (sampler) glDeleteSamplers(1, &sampler);
  if (overlaySampler) glDeleteSamplers(1, &overlaySampler);
  if (solidTexture) glDeleteTextures(1, &solidTexture);
  solidTexture = 0;
  for (auto& [key, variant] : scenePrograms) {
    // A variant that failed to build stays in the map with program 0.
    if (variant.program) glDeleteProgram(variant.program);
  }
  scenePrograms.clear();
  if (overlayProgram) glDeleteProgram(overlayProgram);
  dropPicture();
  overlayPending.clear();
  framebuffer = colorBuffer = depthBuffer = overlayVbo = overlayVao = 0;
  sampler = overlaySampler = overlayProgram = 0;
  // Textures keep a weak reference to this. Once it is gone, one that outlives the device no
  // longer calls GL in its destructor.
  alive.reset();
}

// Makes the back buffer at the first call and later replaces the storage behind the same GL names,
// which loses the picture in it. A size of zero or less is refused before anything changes, and
// the new width and height are taken over only once the framebuffer is complete.
bool Device::Impl::resizeBackBuffer(int w, int h) {
  if (w <= 0 || h <= 0) return false;
  // Queued overlay positions are pixels of the old size, and flushOverlay divides by width and
  // height, so they must be drawn before those change.
  flushOverlay();
  if (drawsToWindow) {
    // The window's own back buffer follows the window.
    width = w;
    height = h;
    glViewport(0, 0, w, h);
    return true;
  }
  if (!framebuffer) glGenFramebuffers(1, &framebuffer);
  if (!colorBuffer) glGenRenderbuffers(1, &colorBuffer);
  if (!depthBuffer) glGenRenderbuffers(1, &depthBuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
  GLenum depthStorage = GL_DEPTH_COMPONENT24;
  GLenum attachment = GL_DEPTH_ATTACHMENT;
  switch (depthFormat) {
    case DepthFormat::D24S8:
      depthStorage = GL_DEPTH24_STENCIL8;
      // Depth and stencil share this one buffer, so it goes to the combined attachment point;
      // attached as depth alone, its stencil bits would be out of use.
      attachment = GL_DEPTH_STENCIL_ATTACHMENT;
      break;
    case DepthFormat::D32:
      depthStorage = GL_DEPTH_COMPONENT32F;
      break;
    case DepthFormat::D24X8:
      break;
  }
  glRenderbufferStorage(GL_RENDERBUFFER, depthStorage, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  // Left bound on return: drawTriangles and flushOverlay draw into whatever framebuffer is bound
  // and do not bind one themselves.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, depthBuffer);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
  width = w;
  height = h;
  glViewport(0, 0, w, h);
  return true;
}

// Packs what shapes the shader source into bits: bit 0 textured, bit 1 lit, then two bits per
// light slot i, 2 + 2i for on and 3 + 2i for directional. Textured and lit, with light 0
// directional and light 1 a point light, gives 1 + 2 + 4 + 8 + 16 = 31. MirroredBit must stay
// clear of all the light pairs.
unsigned Device::Impl::sceneKey(bool textured, bool lit, bool mirrored,
                                const std::array<bool, kMaxLights>& on,
                                const std::array<Light, kMaxLights>& lights) {
  // Mirroring affects only how a texture is read, so it is left out without one. Otherwise two
  // keys would build the same program.
  unsigned key = (textured ? 1u : 0u) | (lit ? 2u : 0u) | (textured && mirrored ? MirroredBit : 0u);
  // Lights do not show in an unlit variant. Leaving them out keeps a light being switched from
  // causing another build.
  if (!lit) return key;
  for (int i = 0; i < kMaxLights; ++i) {
    if (!on[std::size_t(i)]) continue;
    key |= 1u << (2 + 2 * i);
    if (lights[std::size_t(i)].type == LightType::Directional) key |= 1u << (3 + 2 * i);
  }
  return key;
}

// Finds the variant for `key`, building it at its first use. A failure is remembered: `built` is
// set before linking, so a bad variant is reported once, and later calls return null at once
// without touching `error`. `error` may be null.
Device::Impl::SceneProgram* Device::Impl::sceneProgram(unsigned key, std::string* error) {
  SceneProgram& p = scenePrograms[key];
  if (!p.built) {
    p.built = true;
    const bool textured = key & 1u, lit = key & 2u, mirrored = key & MirroredBit;
    LightType types[kMaxLights] = {};
    int count = 0;
    for (int i = 0; i < kMaxLights; ++i) {
      if (key & (1u << (2 + 2 * i))) {
        // Lights are packed without gaps in ascending slot order: with slots 0 and 2 on, types[0]
        // and types[1] describe them. drawTriangles packs their values the same way.
        types[count++] = key & (1u << (3 + 2 * i)) ? LightType::Directional : LightType::Point;
      }
    }
    std::string failure;
    p.program = linkProgram(sceneVertexShader(textured, lit, types, count).c_str(),
                            sceneFragmentShader(textured, lit, mirrored).c_str(), "scene", failure);
    if (!p.program) {
      std::fprintf(stderr, "%s\n", failure.c_str());
      if (error) *error = failure;
      return nullptr;
    }
    // A uniform that the variant lacks, or that the GLSL compiler dropped as unused, gets location
    // -1.
    const auto u = [&p](const char* name) { return glGetUniformLocation(p.program, name); };
    p.worldViewProj = u("uWorldViewProj");
    p.world = u("uWorld");
    p.normalMatrix = u("uNormalMatrix");
    p.base = u("uBase");
    p.alpha = u("uAlpha");
    p.lightVector = u("uLightVector");
    p.lightDiffuse = u("uLightDiffuse");
    p.lightAmbient = u("uLightAmbient");
    p.lightAtten = u("uLightAtten");
    p.lightRange = u("uLightRange");
    p.sampler = u("uTexture");
    // glUniform1i acts on the program in use, so this one must be current. The sampler's unit
    // never changes afterwards and need not be sent with each draw.
    glUseProgram(p.program);
    if (p.sampler >= 0) glUniform1i(p.sampler, 0);
  }
  return p.program ? &p : nullptr;
}

namespace {

glm::vec3 rgb(const ColorValue& c) {
  return glm::vec3(c.r, c.g, c.b);
}

template <typename T>
bool differs(const T& a, const T& b) {
  // Comparing bytes serves matrices, vectors and arrays alike. It counts 0 and -0 as different,
  // which costs no more than a needless upload.
  return std::memcmp(&a, &b, sizeof(T)) != 0;
}

}  // namespace

// Draws with the state the setters have stored. `vao` must carry an element buffer of 32-bit
// indices; `firstIndex` and `indexCount` count indices, not bytes. All the GL state that the
// overlay changes is set anew here, so the two can alternate freely.
void Device::Impl::drawTriangles(GLuint vao, GLsizei indexCount, GLsizei firstIndex) {
  if (indexCount <= 0) return;
  // Overlay queued earlier belongs underneath this draw and has to reach the picture first.
  flushOverlay();
  // The stored name can belong to a texture deleted since setTexture; glIsTexture then says no and
  // the untextured variant is used.
  const bool textured = texture != 0 && glIsTexture(texture);
  // With any other colour operation the texture is shown alone and the lit colour would go unused,
  // so the cheaper unlit variant is chosen even while lighting is on.
  const bool lit = lighting && colorOp == ColorOp::Modulate;
  const bool mirrored = address == TextureAddress::Mirror;
  SceneProgram* program = sceneProgram(sceneKey(textured, lit, mirrored, lightOn, lights));
  // A variant that could not be built draws nothing; sceneProgram has reported it already.
  if (!program) return;
  glUseProgram(program->program);

  // Depth, blending, culling.
  setCapability(GL_DEPTH_TEST, depthTest);
  glDepthFunc(depthCompare == DepthCompare::Always ? GL_ALWAYS
              : depthCompare == DepthCompare::Less ? GL_LESS
                                                   : GL_LEQUAL);
  glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
  setCapability(GL_BLEND, alphaBlend);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (cull == CullMode::None) {
    glDisable(GL_CULL_FACE);
  } else {
    // Culling counter-clockwise triangles means clockwise ones are the front faces.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(cull == CullMode::CounterClockwise ? GL_CW : GL_CCW);
  }

  // The uniforms this variant reads, sent when they differ from what it holds. A row-vector
  // matrix is already laid out the way the shader reads it.
  SceneConstants c;
  const Matrix& world = transforms[0];
  // With row vectors the leftmost matrix acts first: transforms[0], then transforms[1], then
  // transforms[2].
  c.worldViewProj = multiply(multiply(world, transforms[1]), transforms[2]);
  int count = 0;
  if (lit) {
    c.world = world;
    // The inverse transpose keeps normals perpendicular to their surface when the scale is uneven:
    // stretching x by 2 halves the x part of a normal. The upper 3 × 3 part of the world matrix
    // must be invertible.
    c.normalMatrix = glm::transpose(glm::inverse(glm::mat3(world)));
    c.base = rgb(material.emissive) + rgb(material.ambient) * rgb(ambient);
    // Opacity comes from the material's diffuse alpha alone; the lights add colour but no alpha.
    c.alpha = std::clamp(material.diffuse.a, 0.0f, 1.0f);
    for (int i = 0; i < kMaxLights; ++i) {
      if (!lightOn[std::size_t(i)]) continue;
      const Light& l = lights[std::size_t(i)];
      // Packs the lights that are on into the first entries, in the order sceneProgram used for
      // `types`: slots 0 and 2 go to entries 0 and 1. A different order would light each block
      // with another light's values.
      const auto k = std::size_t(count++);
      // The shader wants a vector towards a directional light, hence the minus sign, and of length
      // 1, so the direction must not be zero. For a point light it wants the position and works
      // out the direction per vertex.
      c.lightVector[k] = l.type == LightType::Point ? l.position : -glm::normalize(l.direction);
      c.lightDiffuse[k] = rgb(material.diffuse) * rgb(l.diffuse);
      c.lightAmbient[k] = rgb(material.ambient) * rgb(l.ambient);
      c.lightAtten[k] = glm::vec3(l.attenuation0, l.attenuation1, l.attenuation2);
      c.lightRange[k] = l.range;
    }
  }
  // GL keeps uniform values with the program object, so the record of what was sent is kept per
  // variant as well and survives draws with other variants.
  SceneConstants& last = program->last;
  // Before the first upload `last` says nothing about what the program holds, so every uniform the
  // variant has is sent, whatever the comparison finds.
  const bool all = !program->uploaded;
  // Tells whether a value has to be uploaded and records it as held. A true result must therefore
  // be followed by the upload, or the record and the program would disagree.
  const auto send = [all](GLint location, auto& held, const auto& wanted) {
    if (location < 0 || !(all || differs(held, wanted))) return false;
    held = wanted;
    return true;
  };
  if (send(program->worldViewProj, last.worldViewProj, c.worldViewProj)) {
    glUniformMatrix4fv(program->worldViewProj, 1, GL_FALSE, &c.worldViewProj[0][0]);
  }
  if (send(program->world, last.world, c.world)) {
    glUniformMatrix4fv(program->world, 1, GL_FALSE, &c.world[0][0]);
  }
  if (send(program->normalMatrix, last.normalMatrix, c.normalMatrix)) {
    glUniformMatrix3fv(program->normalMatrix, 1, GL_FALSE, &c.normalMatrix[0][0]);
  }
  if (send(program->base, last.base, c.base)) glUniform3fv(program->base, 1, &c.base[0]);
  if (send(program->alpha, last.alpha, c.alpha)) glUniform1f(program->alpha, c.alpha);
  if (send(program->lightVector, last.lightVector, c.lightVector)) {
    // The location of an array is that of its first element, so one call fills the `count` entries
    // the shader declares. With no lights on, the location is -1 and this is not reached.
    glUniform3fv(program->lightVector, count, &c.lightVector[0][0]);
  }
  if (send(program->lightDiffuse, last.lightDiffuse, c.lightDiffuse)) {
    glUniform3fv(program->lightDiffuse, count, &c.lightDiffuse[0][0]);
  }
  if (send(program->lightAmbient, last.lightAmbient, c.lightAmbient)) {
    glUniform3fv(program->lightAmbient, count, &c.lightAmbient[0][0]);
  }
  if (send(program->lightAtten, last.lightAtten, c.lightAtten)) {
    glUniform3fv(program->lightAtten, count, &c.lightAtten[0][0]);
  }
  if (send(program->lightRange, last.lightRange, c.lightRange)) {
    glUniform1fv(program->lightRange, count, c.lightRange.data());
  }
  program->uploaded = true;

  // Texture stage 0.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, textured ? texture : 0);
  const GLint glFilter = filter == TextureFilter::Linear ? GL_LINEAR : GL_NEAREST;
  // The settings of a bound sampler object replace those of the texture. One sampler thus serves
  // all scene textures and is set again for each draw.
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, glFilter);
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, glFilter);
  // Mirrored repeating is done by the shader variant (see sceneFragmentShader).
  const GLint wrap = wrapMode(mirrored ? TextureAddress::Clamp : address);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap);
  glBindSampler(0, sampler);

  glBindVertexArray(vao);
  // With a buffer bound, the last argument is a byte offset into it: firstIndex 6 starts at byte
  // 24.
  glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT,
                 (void*)(std::uintptr_t(firstIndex) * sizeof(GLuint)));
  // The element buffer binding is part of the vertex array, so one made later would otherwise
  // alter the caller's.
  glBindVertexArray(0);

  // No flush here: the frame goes to the renderer whole at present. A software renderer wakes
  // every one of its threads at each flush, and a frame handed over in parts cost more
  // processor time and was no sooner on the screen.
}

// Queues triangles, three vertices each in back-buffer pixels, and draws nothing yet unless the
// texture changes. Runs of text in the same glyph texture are gathered into a single draw call. An
// empty back buffer is refused because the shader divides by its size.
void Device::Impl::drawOverlay(GLuint glyphTexture, const std::vector<OverlayVertex>& vertices) {
  if (!overlayProgram || vertices.empty() || width <= 0 || height <= 0) return;
  // Must come before the assignment below: flushOverlay draws the queued vertices with the texture
  // still in overlayTexture.
  if (glyphTexture != overlayTexture) flushOverlay();
  overlayTexture = glyphTexture;
  overlayPending.insert(overlayPending.end(), vertices.begin(), vertices.end());
}

// Draws the queue over the picture, blended and without regard to depth, into the framebuffer
// bound at the time. It returns early when the queue is empty, so callers can call it freely.
void Device::Impl::flushOverlay() {
  if (overlayPending.empty()) return;
  glUseProgram(overlayProgram);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUniform2f(ou.screen, float(width), float(height));
  glUniform1i(ou.sampler, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, overlayTexture);
  glBindSampler(0, overlaySampler);
  glBindVertexArray(overlayVao);
  glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
  // The whole store is replaced at each flush, so the driver can hand out fresh memory instead of
  // waiting for an earlier draw that still reads the old contents.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(overlayPending.size() * sizeof(OverlayVertex)),
               overlayPending.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(overlayPending.size()));
  glBindVertexArray(0);
  // The scene's own depth and blending state is set again by its next draw.
  glDepthMask(GL_TRUE);
  overlayPending.clear();
}

// Finishes the picture and copies it to the window's buffer, stretched without smoothing when the
// sizes differ. Swapping the window's buffers is left to the caller.
void Device::Impl::present(int windowWidth, int windowHeight) {
  flushOverlay();
  if (drawsToWindow) return;  // drawn there already
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, width, height, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  // The window's framebuffer was bound for the copy. Without this, the next draw that does not
  // follow a clear would go to the window.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

// The zero size makes the next keepPicture allocate afresh, and the zero name makes restorePicture
// return false.
void Device::Impl::dropPicture() {
  if (pictureFramebuffer) glDeleteFramebuffers(1, &pictureFramebuffer);
  if (pictureBuffer) glDeleteRenderbuffers(1, &pictureBuffer);
  pictureFramebuffer = pictureBuffer = 0;
  pictureWidth = pictureHeight = 0;
}

// ---- Texture

Texture::~Texture() {
  // Needs the context to be current while the device lives. After Impl::destroy the name is no
  // longer this object's to delete.
  if (handle_ && !deviceAlive_.expired()) {
    const GLuint name = handle_;
    glDeleteTextures(1, &name);
  }
}

// ---- RgbaImage

std::uint32_t RgbaImage::rgb(int x, int y) const {
  // A point outside the image reads as 0, the same value as black.
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const std::uint8_t* p = &pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
  // The result is 0xRRGGBB with alpha left out: the bytes 255, 128, 0 give 0xFF8000.
  return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

// Refuses an image whose pixel data is not exactly four bytes per pixel (24 for 2 × 3), since SDL
// would read beyond a shorter one.
bool writePng(const RgbaImage& image, const std::string& path) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != std::size_t(image.width) * std::size_t(image.height) * 4) {
    return false;
  }
  // The surface borrows the image's memory rather than copying it: the pixels must outlive it, and
  // freeing it leaves them alone. The cast is there because SDL takes a non-const pointer; saving
  // does not write to them.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(image.pixels.data()), image.width, image.height, 32,
      image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return false;
  const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
  SDL_FreeSurface(surface);
  return ok;
}

// ---- Device

Device::Device(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is a complete type, as the deleter of its unique_ptr requires.
Device::~Device() = default;

// The value of `kind` is the index, and drawTriangles multiplies the three entries in index order.
// No flush is needed here or in the other setters, because the overlay reads none of this state.
void Device::setTransform(TransformKind kind, const Matrix& m) {
  impl_->transforms[std::size_t(kind)] = m;
}

// An index outside 0 … kMaxLights - 1 is ignored, as in enableLight, and lightEnabled answers
// false for it. Setting a light does not switch it on.
void Device::setLight(int index, const Light& light) {
  if (index >= 0 && index < kMaxLights) impl_->lights[std::size_t(index)] = light;
}
void Device::enableLight(int index, bool on) {
  if (index >= 0 && index < kMaxLights) impl_->lightOn[std::size_t(index)] = on;
}
bool Device::lightEnabled(int index) const {
  return index >= 0 && index < kMaxLights && impl_->lightOn[std::size_t(index)];
}
void Device::setLighting(bool on) {
  impl_->lighting = on;
}
void Device::setAmbient(std::uint32_t argb) {
  impl_->ambient = colorFromArgb(argb);
}
void Device::setMaterial(const Material& m) {
  impl_->material = m;
}
const Material& Device::getMaterial() const {
  return impl_->material;
}

// Keeps the GL name, not the object, so the caller has to keep the texture alive while it is drawn
// with. Null selects no texture.
void Device::setTexture(const Texture* texture) {
  impl_->texture = texture ? texture->handle() : 0;
}
void Device::setColorOp(ColorOp op) {
  impl_->colorOp = op;
}
void Device::setTextureAddress(TextureAddress mode) {
  impl_->address = mode;
}
void Device::setTextureFilter(TextureFilter filter) {
  impl_->filter = filter;
}

void Device::setDepthTest(bool on) {
  impl_->depthTest = on;
}
void Device::setDepthWrite(bool on) {
  impl_->depthWrite = on;
}
void Device::setDepthCompare(DepthCompare compare) {
  impl_->depthCompare = compare;
}
void Device::setAlphaBlend(bool on) {
  impl_->alphaBlend = on;
}
void Device::setCullMode(CullMode mode) {
  impl_->cull = mode;
}

void Device::clear(std::uint32_t argb, float depth) {
  const ColorValue c = colorFromArgb(argb);
  // Overlay queued before the clear would otherwise be drawn after it and show on the new picture.
  impl_->flushOverlay();
  glBindFramebuffer(GL_FRAMEBUFFER, impl_->framebuffer);
  // glClear obeys the depth mask, and the last draw may have left it off; the depth buffer would
  // then keep its old values.
  glDepthMask(GL_TRUE);
  glClearColor(c.r, c.g, c.b, c.a);
  glClearDepth(depth);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// Edges are back-buffer pixels from the top-left corner, and an empty or reversed rectangle draws
// nothing. It goes through the overlay queue, so it keeps its place among the texts drawn before
// and after it.
void Device::fillRectangle(float left, float top, float right, float bottom, std::uint32_t argb) {
  if (right <= left || bottom <= top) return;
  const ColorValue c = colorFromArgb(argb);
  // The coordinates 0.5, 0.5 are the middle of the single texel.
  const OverlayVertex corners[4] = {{left, top, 0.5f, 0.5f, c.r, c.g, c.b, c.a},
                                    {right, top, 0.5f, 0.5f, c.r, c.g, c.b, c.a},
                                    {right, bottom, 0.5f, 0.5f, c.r, c.g, c.b, c.a},
                                    {left, bottom, 0.5f, 0.5f, c.r, c.g, c.b, c.a}};
  // The corners run around the rectangle, and the two triangles share the diagonal from corner 0
  // to corner 2.
  impl_->drawOverlay(impl_->solidTexture,
                     {corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]});
}

// Leaves the colours as they are, so that what follows can be drawn over the picture without being
// hidden by the depth of what is there.
void Device::clearDepth(float depth) {
  impl_->flushOverlay();
  glBindFramebuffer(GL_FRAMEBUFFER, impl_->framebuffer);
  glDepthMask(GL_TRUE);
  glClearDepth(depth);
  glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

int Device::backBufferWidth() const {
  return impl_->width;
}
int Device::backBufferHeight() const {
  return impl_->height;
}

// Returns the picture with the queued overlay included. glReadPixels has to wait until the drawing
// is finished, which makes this slow for use in each frame.
RgbaImage Device::readPixels() const {
  RgbaImage image;
  image.width = impl_->width;
  image.height = impl_->height;
  const std::size_t row = std::size_t(image.width) * 4;
  std::vector<std::uint8_t> bottomUp(row * std::size_t(image.height));
  impl_->flushOverlay();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  image.pixels.resize(bottomUp.size());
  for (int y = 0; y < image.height; ++y) {
    // GL delivers the bottom row first and RgbaImage starts at the top, so rows are copied in
    // reverse: of 3 rows, row 0 comes from row 2.
    std::memcpy(&image.pixels[std::size_t(y) * row],
                &bottomUp[std::size_t(image.height - 1 - y) * row], row);
  }
  // The back buffer has no alpha of its own (X8R8G8B8): what blending left there is not part of
  // the picture.
  for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 0xFF;
  return image;
}

// Saves the colours of the back buffer, without its depth, for restorePicture. The saved buffer is
// reused while the size stays the same. When it cannot be made, nothing is kept and restorePicture
// returns false.
void Device::keepPicture() {
  Impl& d = *impl_;
  if (d.width <= 0 || d.height <= 0) return;
  d.flushOverlay();
  if (d.pictureWidth != d.width || d.pictureHeight != d.height) {
    d.dropPicture();
    glGenFramebuffers(1, &d.pictureFramebuffer);
    glGenRenderbuffers(1, &d.pictureBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, d.pictureBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, d.width, d.height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, d.pictureFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              d.pictureBuffer);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Bound again before the check, so that the early return also leaves the right target for
    // drawing.
    glBindFramebuffer(GL_FRAMEBUFFER, d.drawnFramebuffer());
    if (!complete) {
      d.dropPicture();
      return;
    }
    d.pictureWidth = d.width;
    d.pictureHeight = d.height;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d.drawnFramebuffer());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.pictureFramebuffer);
  glBlitFramebuffer(0, 0, d.width, d.height, 0, 0, d.width, d.height, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, d.drawnFramebuffer());
}

// Puts the kept colours back and leaves the depth buffer untouched. It returns false when nothing
// is kept or the back buffer has changed size since; the caller then has to draw the picture
// itself.
bool Device::restorePicture() {
  Impl& d = *impl_;
  // Overlay queued earlier must end up under the restored picture, not on top of it.
  d.flushOverlay();
  if (!d.pictureFramebuffer || d.pictureWidth != d.width || d.pictureHeight != d.height) {
    return false;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d.pictureFramebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.drawnFramebuffer());
  glBlitFramebuffer(0, 0, d.width, d.height, 0, 0, d.width, d.height, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, d.drawnFramebuffer());
  return true;
}

void Device::dropPicture() {
  impl_->dropPicture();
}

// Loads an image as an RGBA texture with one level, owned by the caller. Any failure along the way
// gives null, with the file and surfaces released.
std::unique_ptr<Texture> Device::createTextureFromFile(const std::string& path) {
  GLint driverSide = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &driverSide);
  // The smaller of the driver's limit and our own applies; a driver that reports nothing leaves
  // ours.
  const int maxSide =
      driverSide > 0 ? std::min(kTextureSideLimit, int(driverSide)) : kTextureSideLimit;
  // The header is read before the image is: a bitmap declaring more pixels than a texture may
  // have, or than its file holds, is refused without reserving room for them.
  SDL_RWops* in = SDL_RWFromFile(path.c_str(), "rb");
  if (!in) return nullptr;
  char head[64];
  const std::size_t got = SDL_RWread(in, head, 1, sizeof head);
  const Sint64 size = SDL_RWsize(in);
  // A file of unknown size cannot be checked and is refused. The seek takes the stream back to its
  // start, since the decoder must see the header that was just read.
  if (size < 0 || !imageOverreach({head, got}, std::uintmax_t(size), maxSide).empty() ||
      SDL_RWseek(in, 0, RW_SEEK_SET) != 0) {
    SDL_RWclose(in);
    return nullptr;
  }
  const char* extension = std::strrchr(path.c_str(), '.');  // the type hint IMG_Load gives
  // The argument 1 hands the stream to SDL_image, which closes it on failure too, so it must not
  // be closed again here. The hint matters for formats without a signature of their own, such as
  // TGA.
  SDL_Surface* loaded = IMG_LoadTyped_RW(in, 1, extension ? extension + 1 : nullptr);
  if (!loaded) return nullptr;
  // The limit is applied to the decoded size as well, because that is what glTexImage2D receives.
  if (loaded->w > maxSide || loaded->h > maxSide) {
    SDL_FreeSurface(loaded);
    return nullptr;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return nullptr;
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // SDL may pad its rows, so GL is told their real length in pixels: a pitch of 16 bytes at width
  // 3 gives 4. Without this, padded rows would come out skewed.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
  // Rows go up from the top of the image, so texture coordinate v = 0 is its top edge.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               rgba->pixels);
  // This setting is global to the context and would garble the next upload that relies on the
  // default.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  const int w = rgba->w, h = rgba->h;
  SDL_FreeSurface(rgba);
  return std::unique_ptr<Texture>(new Texture(name, w, h, impl_->alive));
}

// Shares one texture among all callers that pass the same path string. The map holds weak
// references, so the callers own the texture: when the last of them lets go it is deleted, and the
// next call loads it again.
std::shared_ptr<Texture> Device::sharedTextureFromFile(const std::string& path) {
  std::weak_ptr<Texture>& entry = impl_->sharedTextures[path];
  if (std::shared_ptr<Texture> held = entry.lock()) return held;
  FileStamp stamp;
  const bool stamped = stampOf(path, stamp);
  // A file that failed before is not read again while its stamp is the same, so asking for it
  // repeatedly stays cheap; once it has changed on disk it gets another try.
  if (auto failed = impl_->failedTextures.find(path);
      failed != impl_->failedTextures.end() && stamped && failed->second == stamp) {
    // The lookup above created an entry for this path. It is removed so that failed paths do not
    // pile up, and `entry` must not be used after this.
    impl_->sharedTextures.erase(path);
    return nullptr;
  }
  std::shared_ptr<Texture> loaded = createTextureFromFile(path);
  entry = loaded;
  if (loaded) {
    impl_->failedTextures.erase(path);
  } else {
    impl_->sharedTextures.erase(path);
    // Without a stamp a later change could not be noticed, so such a failure is not remembered and
    // the next call tries again.
    if (stamped) impl_->failedTextures[path] = stamp;
  }
  return loaded;
}

}  // namespace korvelan::platform
