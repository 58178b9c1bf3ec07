#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>

#include "platform/device_gl.h"

namespace korvelan::platform {

namespace {

// The fixed-function model: per-vertex lighting with ambient, point and directional lights and
// the material colours, then texture stage 0 (modulate or the texture alone).
constexpr const char* kSceneVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;

const int kMaxLights = 4;
uniform mat4 uWorld;
uniform mat4 uView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
uniform bool uLighting;
uniform vec3 uAmbient;
uniform vec4 uMatDiffuse;
uniform vec3 uMatAmbient;
uniform vec3 uMatEmissive;
uniform int uLightCount;
uniform int uLightType[kMaxLights];     // 0 point, 1 directional
uniform vec3 uLightPos[kMaxLights];
uniform vec3 uLightDir[kMaxLights];
uniform vec3 uLightDiffuse[kMaxLights];
uniform vec3 uLightAmbient[kMaxLights];
uniform vec3 uLightAtten[kMaxLights];
uniform float uLightRange[kMaxLights];

out vec4 vColor;
out vec2 vUv;

void main() {
  vec4 world = uWorld * vec4(aPosition, 1.0);
  vec4 clip = uProjection * (uView * world);
  clip.z = 2.0 * clip.z - clip.w;  // depth 0 ... 1 becomes OpenGL's -1 ... 1
  gl_Position = clip;
  vUv = aUv;
  if (!uLighting) {
    vColor = vec4(1.0);
    return;
  }
  vec3 n = normalize(uNormalMatrix * aNormal);
  vec3 diffuse = vec3(0.0);
  vec3 ambient = uAmbient;
  for (int i = 0; i < uLightCount; ++i) {
    vec3 toLight;
    float attenuation = 1.0;
    if (uLightType[i] == 0) {
      vec3 d = uLightPos[i] - world.xyz;
      float dist = length(d);
      if (dist > uLightRange[i]) continue;
      toLight = dist > 0.0 ? d / dist : vec3(0.0);
      float den = uLightAtten[i].x + uLightAtten[i].y * dist + uLightAtten[i].z * dist * dist;
      attenuation = den > 0.0 ? 1.0 / den : 1.0;
    } else {
      toLight = -normalize(uLightDir[i]);
    }
    diffuse += attenuation * uLightDiffuse[i] * max(dot(n, toLight), 0.0);
    ambient += attenuation * uLightAmbient[i];
  }
  vec3 c = uMatEmissive + uMatAmbient * ambient + uMatDiffuse.rgb * diffuse;
  vColor = vec4(clamp(c, 0.0, 1.0), clamp(uMatDiffuse.a, 0.0, 1.0));
}
)";

constexpr const char* kSceneFragmentShader = R"(#version 330 core
uniform sampler2D uTexture;
uniform bool uUseTexture;
uniform int uColorOp;  // 0 modulate, 1 texture alone
in vec4 vColor;
in vec2 vUv;
out vec4 fragColor;

void main() {
  vec4 t = uUseTexture ? texture(uTexture, vUv) : vec4(1.0);
  fragColor = uColorOp == 1 ? t : t * vColor;
}
)";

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

constexpr const char* kOverlayFragmentShader = R"(#version 330 core
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;

void main() { fragColor = vec4(vColor.rgb, vColor.a * texture(uTexture, vUv).r); }
)";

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
  depthFormat = depth;
  sceneProgram = linkProgram(kSceneVertexShader, kSceneFragmentShader, "scene", error);
  if (!sceneProgram) return false;
  overlayProgram = linkProgram(kOverlayVertexShader, kOverlayFragmentShader, "text", error);
  if (!overlayProgram) return false;

  auto u = [this](const char* name) { return glGetUniformLocation(sceneProgram, name); };
  su = SceneUniforms{u("uWorld"),       u("uView"),         u("uProjection"),   u("uNormalMatrix"),
                     u("uLighting"),    u("uAmbient"),      u("uMatDiffuse"),   u("uMatAmbient"),
                     u("uMatEmissive"), u("uLightCount"),   u("uLightType"),    u("uLightPos"),
                     u("uLightDir"),    u("uLightDiffuse"), u("uLightAmbient"), u("uLightAtten"),
                     u("uLightRange"),  u("uUseTexture"),   u("uColorOp"),      u("uTexture")};
  ou = OverlayUniforms{glGetUniformLocation(overlayProgram, "uScreen"),
                       glGetUniformLocation(overlayProgram, "uTexture")};

  glGenSamplers(1, &sampler);
  glGenSamplers(1, &overlaySampler);
  glSamplerParameteri(overlaySampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(overlaySampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glSamplerParameteri(overlaySampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(overlaySampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  glGenVertexArrays(1, &overlayVao);
  glGenBuffers(1, &overlayVbo);
  glBindVertexArray(overlayVao);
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

void Device::Impl::destroy() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
  if (colorBuffer) glDeleteRenderbuffers(1, &colorBuffer);
  if (depthBuffer) glDeleteRenderbuffers(1, &depthBuffer);
  if (overlayVbo) glDeleteBuffers(1, &overlayVbo);
  if (overlayVao) glDeleteVertexArrays(1, &overlayVao);
  if (sampler) glDeleteSamplers(1, &sampler);
  if (overlaySampler) glDeleteSamplers(1, &overlaySampler);
  if (sceneProgram) glDeleteProgram(sceneProgram);
  if (overlayProgram) glDeleteProgram(overlayProgram);
  framebuffer = colorBuffer = depthBuffer = overlayVbo = overlayVao = 0;
  sampler = overlaySampler = sceneProgram = overlayProgram = 0;
  alive.reset();
}

bool Device::Impl::resizeBackBuffer(int w, int h) {
  if (w <= 0 || h <= 0) return false;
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
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, depthBuffer);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
  width = w;
  height = h;
  glViewport(0, 0, w, h);
  return true;
}

void Device::Impl::drawTriangles(GLuint vao, GLsizei indexCount, GLsizei firstIndex) {
  if (!sceneProgram || indexCount <= 0) return;
  glUseProgram(sceneProgram);

  // Depth, blending, culling.
  setCapability(GL_DEPTH_TEST, depthTest);
  glDepthFunc(GL_LEQUAL);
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

  // Transforms: a row-vector matrix is already laid out the way the shader reads it.
  const Matrix& world = transforms[0];
  glUniformMatrix4fv(su.world, 1, GL_FALSE, &world[0][0]);
  glUniformMatrix4fv(su.view, 1, GL_FALSE, &transforms[1][0][0]);
  glUniformMatrix4fv(su.projection, 1, GL_FALSE, &transforms[2][0][0]);
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(world)));
  glUniformMatrix3fv(su.normalMatrix, 1, GL_FALSE, &normalMatrix[0][0]);

  // Lighting.
  glUniform1i(su.lighting, lighting ? 1 : 0);
  glUniform3f(su.ambient, ambient.r, ambient.g, ambient.b);
  glUniform4f(su.matDiffuse, material.diffuse.r, material.diffuse.g, material.diffuse.b,
              material.diffuse.a);
  glUniform3f(su.matAmbient, material.ambient.r, material.ambient.g, material.ambient.b);
  glUniform3f(su.matEmissive, material.emissive.r, material.emissive.g, material.emissive.b);
  GLint types[kMaxLights] = {};
  float pos[kMaxLights][3] = {}, dir[kMaxLights][3] = {}, dif[kMaxLights][3] = {},
        amb[kMaxLights][3] = {}, att[kMaxLights][3] = {}, range[kMaxLights] = {};
  int count = 0;
  for (int i = 0; i < kMaxLights; ++i) {
    if (!lightOn[i]) continue;
    const Light& l = lights[i];
    types[count] = l.type == LightType::Point ? 0 : 1;
    std::memcpy(pos[count], &l.position[0], sizeof pos[count]);
    std::memcpy(dir[count], &l.direction[0], sizeof dir[count]);
    dif[count][0] = l.diffuse.r, dif[count][1] = l.diffuse.g, dif[count][2] = l.diffuse.b;
    amb[count][0] = l.ambient.r, amb[count][1] = l.ambient.g, amb[count][2] = l.ambient.b;
    att[count][0] = l.attenuation0, att[count][1] = l.attenuation1, att[count][2] = l.attenuation2;
    range[count] = l.range;
    ++count;
  }
  glUniform1i(su.lightCount, count);
  glUniform1iv(su.lightType, kMaxLights, types);
  glUniform3fv(su.lightPos, kMaxLights, &pos[0][0]);
  glUniform3fv(su.lightDir, kMaxLights, &dir[0][0]);
  glUniform3fv(su.lightDiffuse, kMaxLights, &dif[0][0]);
  glUniform3fv(su.lightAmbient, kMaxLights, &amb[0][0]);
  glUniform3fv(su.lightAtten, kMaxLights, &att[0][0]);
  glUniform1fv(su.lightRange, kMaxLights, range);

  // Texture stage 0.
  glUniform1i(su.colorOp, colorOp == ColorOp::SelectTexture ? 1 : 0);
  const bool textured = texture != 0 && glIsTexture(texture);
  glUniform1i(su.useTexture, textured ? 1 : 0);
  glUniform1i(su.sampler, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, textured ? texture : 0);
  const GLint glFilter = filter == TextureFilter::Linear ? GL_LINEAR : GL_NEAREST;
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, glFilter);
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, glFilter);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrapMode(address));
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrapMode(address));
  glBindSampler(0, sampler);

  glBindVertexArray(vao);
  glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT,
                 (void*)(std::uintptr_t(firstIndex) * sizeof(GLuint)));
  glBindVertexArray(0);
}

void Device::Impl::drawOverlay(GLuint glyphTexture, const std::vector<OverlayVertex>& vertices) {
  if (!overlayProgram || vertices.empty() || width <= 0 || height <= 0) return;
  glUseProgram(overlayProgram);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUniform2f(ou.screen, float(width), float(height));
  glUniform1i(ou.sampler, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, glyphTexture);
  glBindSampler(0, overlaySampler);
  glBindVertexArray(overlayVao);
  glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(OverlayVertex)),
               vertices.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));
  glBindVertexArray(0);
  // The scene's own depth and blending state is set again by its next draw.
  glDepthMask(GL_TRUE);
}

void Device::Impl::present(int windowWidth, int windowHeight) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, width, height, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

// ---- Texture

Texture::~Texture() {
  if (handle_ && !deviceAlive_.expired()) {
    const GLuint name = handle_;
    glDeleteTextures(1, &name);
  }
}

// ---- RgbaImage

std::uint32_t RgbaImage::rgb(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const std::uint8_t* p = &pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
  return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

bool writePng(const RgbaImage& image, const std::string& path) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != std::size_t(image.width) * std::size_t(image.height) * 4) {
    return false;
  }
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
Device::~Device() = default;

void Device::setTransform(TransformKind kind, const Matrix& m) {
  impl_->transforms[std::size_t(kind)] = m;
}
const Matrix& Device::getTransform(TransformKind kind) const {
  return impl_->transforms[std::size_t(kind)];
}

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
void Device::setAlphaBlend(bool on) {
  impl_->alphaBlend = on;
}
void Device::setCullMode(CullMode mode) {
  impl_->cull = mode;
}

void Device::clear(std::uint32_t argb, float depth) {
  const ColorValue c = colorFromArgb(argb);
  glBindFramebuffer(GL_FRAMEBUFFER, impl_->framebuffer);
  glDepthMask(GL_TRUE);
  glClearColor(c.r, c.g, c.b, c.a);
  glClearDepth(depth);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

int Device::backBufferWidth() const {
  return impl_->width;
}
int Device::backBufferHeight() const {
  return impl_->height;
}

RgbaImage Device::readPixels() const {
  RgbaImage image;
  image.width = impl_->width;
  image.height = impl_->height;
  const std::size_t row = std::size_t(image.width) * 4;
  std::vector<std::uint8_t> bottomUp(row * std::size_t(image.height));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  image.pixels.resize(bottomUp.size());
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(&image.pixels[std::size_t(y) * row],
                &bottomUp[std::size_t(image.height - 1 - y) * row], row);
  }
  // The back buffer has no alpha of its own (X8R8G8B8): what blending left there is not part of
  // the picture.
  for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 0xFF;
  return image;
}

std::unique_ptr<Texture> Device::createTextureFromFile(const std::string& path) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return nullptr;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return nullptr;
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
  // Rows go up from the top of the image, so texture coordinate v = 0 is its top edge.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               rgba->pixels);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  const int w = rgba->w, h = rgba->h;
  SDL_FreeSurface(rgba);
  return std::unique_ptr<Texture>(new Texture(name, w, h, impl_->alive));
}

}  // namespace korvelan::platform
