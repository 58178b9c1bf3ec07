#include "platform/scene_mesh.h"

#include <assimp/cimport.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <vector>

#include "platform/device_gl.h"
#include "platform/media.h"
#include "platform/media_check.h"

namespace korvelan::platform {

namespace {

// Assimp turns X files into right-handed data; converting back restores the file's own
// left-handed positions, clockwise winding and texture coordinates. The other steps stand in
// for the in-place optimisation (compact, sort by attribute, reorder for the vertex cache).
constexpr unsigned kImportFlags = aiProcess_ConvertToLeftHanded | aiProcess_Triangulate |
                                  aiProcess_JoinIdenticalVertices | aiProcess_GenNormals |
                                  aiProcess_ImproveCacheLocality | aiProcess_SortByPType;

// ---- The importer -------------------------------------------------------------------------
// The mesh importer is a large library, about 5 MiB of which comes into memory once it has been
// used, and only loading needs it. It is opened when a load begins and closed when the last
// load that holds it ends, so that a game in play does not carry it.
struct ImporterLibrary {
  void* handle = nullptr;
  decltype(&aiImportFileFromMemory) importMemory = nullptr;
  decltype(&aiReleaseImport) releaseImport = nullptr;
  decltype(&aiGetErrorString) errorString = nullptr;
  decltype(&aiGetMaterialProperty) materialProperty = nullptr;
  decltype(&aiGetMaterialString) materialString = nullptr;
  decltype(&aiGetMaterialColor) materialColor = nullptr;
  decltype(&aiGetMaterialFloatArray) materialFloats = nullptr;
  decltype(&aiGetMaterialTextureCount) textureCount = nullptr;
  decltype(&aiGetMaterialTexture) texture = nullptr;

  ImporterLibrary() = default;
  ImporterLibrary(const ImporterLibrary&) = delete;
  ImporterLibrary& operator=(const ImporterLibrary&) = delete;
  ~ImporterLibrary() {
    if (handle) dlclose(handle);
  }
};

// The importer, opened if no load holds it yet; null with `error` set when it cannot be.
std::shared_ptr<const ImporterLibrary> openImporter(std::string& error) {
  static std::mutex mutex;
  static std::weak_ptr<const ImporterLibrary> open;
  std::lock_guard lock(mutex);
  if (auto held = open.lock()) return held;

  auto library = std::make_shared<ImporterLibrary>();
  // The importer's geometry-compression library (Debian's importer needs it) opened first, on
  // its own. It stays loaded once opened, whoever opens it; opened with the importer before the
  // renderer's libraries are in (the game reads its meshes while its window starts), it would
  // take the importer's copies of a few C++ runtime type names and keep the importer loaded
  // with it, about 4 MiB. Without it, the importer opens as it would have.
  dlopen("libdraco.so.7", RTLD_NOW | RTLD_LOCAL);
  library->handle = dlopen(KORVELAN_MESH_IMPORTER, RTLD_NOW | RTLD_LOCAL);
  if (!library->handle) {
    const char* why = dlerror();
    error = std::string("the mesh importer could not be opened: ") + (why ? why : "");
    return nullptr;
  }
  bool complete = true;
  const auto bind = [&](auto& function, const char* name) {
    function =
        reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library->handle, name));
    if (!function) complete = false;
  };
  bind(library->importMemory, "aiImportFileFromMemory");
  bind(library->releaseImport, "aiReleaseImport");
  bind(library->errorString, "aiGetErrorString");
  bind(library->materialProperty, "aiGetMaterialProperty");
  bind(library->materialString, "aiGetMaterialString");
  bind(library->materialColor, "aiGetMaterialColor");
  bind(library->materialFloats, "aiGetMaterialFloatArray");
  bind(library->textureCount, "aiGetMaterialTextureCount");
  bind(library->texture, "aiGetMaterialTexture");
  if (!complete) {
    error = std::string("the mesh importer ") + KORVELAN_MESH_IMPORTER + " lacks a function";
    return nullptr;
  }
  open = library;
  return library;
}

ColorValue toColor(const aiColor4D& c) {
  return ColorValue{c.r, c.g, c.b, c.a};
}

struct Subset {
  Material material;
  std::shared_ptr<Texture> texture;  // shared with the other meshes that use the same file
  std::string textureFile;
  GLsizei firstIndex = 0;
  GLsizei indexCount = 0;
};

// A mesh file as read and post-processed: its materials and its meshes in file space. The
// meshes loaded from one file (the pieces of both colours, the four squares) share one reading
// of it for as long as one of them holds it and the file stays as it was.
struct FileContents {
  struct FileMaterial {
    Material material;
    std::string texture;  // the texture file named in the file; empty: none
  };
  struct Part {
    unsigned material = 0;
    std::vector<MeshVertex> vertices;
    std::vector<GLuint> indices;  // triangles, into `vertices`
  };
  std::vector<FileMaterial> materials;  // empty for a file without materials
  std::vector<Part> parts;
  std::uintmax_t fileSize = 0;
  std::filesystem::file_time_type fileTime;
};

// The bytes of a mesh file no larger than kMeshFileLimit; false with `error` set otherwise.
bool readBytes(const std::string& path, std::string& bytes, std::string& error) {
  std::error_code failure;
  const std::uintmax_t size = std::filesystem::file_size(path, failure);
  if (failure) {
    error = "the file cannot be read: " + failure.message();
    return false;
  }
  if (size > kMeshFileLimit) {
    error = "the file has " + std::to_string(size) + " bytes, more than a mesh file may have (" +
            std::to_string(kMeshFileLimit) + ")";
    return false;
  }
  bytes.resize(std::size_t(size));
  std::ifstream in(path, std::ios::binary);
  if (!in.read(bytes.data(), std::streamsize(bytes.size()))) {
    error = "the file cannot be read";
    return false;
  }
  return true;
}

// The first half of loading: read the file and post-process it. Null with `error` set when the
// file cannot be read, or holds less than it declares: the importer is given only files whose
// counts it can reserve room for without running out of memory.
std::shared_ptr<FileContents> readMeshFile(const std::string& resolved, std::string& error) {
  std::string bytes;
  if (!readBytes(resolved, bytes, error)) return nullptr;
  if (std::string why = xFileOverreach(bytes); !why.empty()) {
    error = std::move(why);
    return nullptr;
  }
  const std::shared_ptr<const ImporterLibrary> importer = openImporter(error);
  if (!importer) return nullptr;
  const ImporterLibrary& ai = *importer;
  // Read as the X file it was checked as, whatever its name ends with.
  const aiScene* scene = ai.importMemory(bytes.data(), unsigned(bytes.size()), kImportFlags, "x");
  const std::unique_ptr<const aiScene, decltype(ai.releaseImport)> imported(scene,
                                                                            ai.releaseImport);
  if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
    error = ai.errorString();
    return nullptr;
  }
  auto contents = std::make_shared<FileContents>();

  // For a file without any materials, Assimp adds a stand-in material of its own: it has no
  // name and a three-component diffuse colour, unlike every material read from a file.
  unsigned materialCount = scene->mNumMaterials;
  if (materialCount == 1) {
    aiString matName;
    const aiMaterialProperty* diffuse = nullptr;
    const bool named =
        ai.materialString(scene->mMaterials[0], AI_MATKEY_NAME, &matName) == AI_SUCCESS;
    ai.materialProperty(scene->mMaterials[0], AI_MATKEY_COLOR_DIFFUSE, &diffuse);
    if (!named && diffuse && diffuse->mDataLength == 3 * sizeof(float)) materialCount = 0;
  }
  for (unsigned i = 0; i < materialCount; ++i) {
    const aiMaterial* src = scene->mMaterials[i];
    FileContents::FileMaterial m;
    aiColor4D diffuse(1.0f, 1.0f, 1.0f, 1.0f), specular(0, 0, 0, 1), emissive(0, 0, 0, 1);
    ai.materialColor(src, AI_MATKEY_COLOR_DIFFUSE, &diffuse);
    ai.materialColor(src, AI_MATKEY_COLOR_SPECULAR, &specular);
    ai.materialColor(src, AI_MATKEY_COLOR_EMISSIVE, &emissive);
    ai_real power = 0.0f;
    ai.materialFloats(src, AI_MATKEY_SHININESS, &power, nullptr);
    m.material.diffuse = toColor(diffuse);
    m.material.ambient = m.material.diffuse;
    m.material.specular = toColor(specular);
    m.material.emissive = toColor(emissive);
    m.material.power = power;
    aiString textureName;
    if (ai.textureCount(src, aiTextureType_DIFFUSE) > 0 &&
        ai.texture(src, aiTextureType_DIFFUSE, 0, &textureName, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr) == AI_SUCCESS &&
        textureName.length > 0) {
      m.texture = textureName.C_Str();
    }
    contents->materials.push_back(std::move(m));
  }

  // Every mesh of every node, in file space.
  struct Pending {
    const aiNode* node;
    aiMatrix4x4 parent;
  };
  std::vector<Pending> stack{{scene->mRootNode, aiMatrix4x4()}};
  while (!stack.empty()) {
    const Pending p = stack.back();
    stack.pop_back();
    const aiMatrix4x4 global = p.parent * p.node->mTransformation;
    aiMatrix3x3 normalMatrix(global);
    normalMatrix.Inverse().Transpose();
    for (unsigned c = 0; c < p.node->mNumChildren; ++c) {
      stack.push_back({p.node->mChildren[c], global});
    }
    for (unsigned k = 0; k < p.node->mNumMeshes; ++k) {
      const aiMesh* mesh = scene->mMeshes[p.node->mMeshes[k]];
      FileContents::Part part;
      part.material = mesh->mMaterialIndex;
      part.vertices.reserve(mesh->mNumVertices);
      for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
        const aiVector3D pos = global * mesh->mVertices[v];
        aiVector3D n = mesh->HasNormals() ? normalMatrix * mesh->mNormals[v] : aiVector3D();
        if (n.Length() > 0.0f) n.Normalize();
        const aiVector3D uv = mesh->HasTextureCoords(0) ? mesh->mTextureCoords[0][v] : aiVector3D();
        part.vertices.push_back(MeshVertex{{pos.x, pos.y, pos.z}, {n.x, n.y, n.z}, {uv.x, uv.y}});
      }
      part.indices.reserve(std::size_t(mesh->mNumFaces) * 3);
      for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
        const aiFace& face = mesh->mFaces[f];
        if (face.mNumIndices != 3) continue;
        for (unsigned j = 0; j < 3; ++j) part.indices.push_back(face.mIndices[j]);
      }
      contents->parts.push_back(std::move(part));
    }
  }
  return contents;
}

// The contents of a mesh file, read again only when no mesh holds an up-to-date reading of it.
std::shared_ptr<const FileContents> meshFile(const std::string& resolved, std::string& error) {
  static std::mutex cacheMutex;
  static std::map<std::string, std::weak_ptr<const FileContents>> cache;
  FileStamp stamp;
  const bool stamped = stampOf(resolved, stamp);
  {
    std::lock_guard lock(cacheMutex);
    for (auto it = cache.begin(); it != cache.end();) {
      it = it->second.expired() ? cache.erase(it) : std::next(it);
    }
    if (auto it = cache.find(resolved); stamped && it != cache.end()) {
      auto held = it->second.lock();
      if (held && held->fileSize == stamp.size && held->fileTime == stamp.time) return held;
    }
  }
  std::shared_ptr<FileContents> contents = readMeshFile(resolved, error);
  if (!contents || !stamped) return contents;
  contents->fileSize = stamp.size;
  contents->fileTime = stamp.time;
  std::lock_guard lock(cacheMutex);
  cache[resolved] = contents;
  return contents;
}

}  // namespace

struct SceneMesh::Impl {
  std::string name;
  std::string error;
  bool loaded = false;
  bool hasMaterials = false;
  std::vector<MeshVertex> vertices;
  std::vector<GLuint> indices;
  std::vector<Subset> subsets;
  Vec3 boundsMin{0.0f}, boundsMax{0.0f};
  std::shared_ptr<const FileContents> source;  // keeps the file's reading for the next mesh

  GLuint vao = 0, vbo = 0, ibo = 0;
  std::weak_ptr<void> deviceAlive;

  void releaseDeviceCopy() {
    if (!deviceAlive.expired()) {
      if (vao) glDeleteVertexArrays(1, &vao);
      if (vbo) glDeleteBuffers(1, &vbo);
      if (ibo) glDeleteBuffers(1, &ibo);
    }
    vao = vbo = ibo = 0;
  }
};

SceneMesh::SceneMesh(std::string name) : impl_(std::make_unique<Impl>()) {
  impl_->name = std::move(name);
}

SceneMesh::~SceneMesh() {
  destroy();
}

bool SceneMesh::loadSceneMesh(Device& device, const std::string& path,
                              const std::string& textureOverride) {
  destroy();
  Impl& m = *impl_;
  m.deviceAlive = device.impl().alive;

  // Find and read the file; the post-processing replaces the optimisation.
  const std::string resolved = findMediaFile(path);
  std::string error;
  m.source = meshFile(resolved, error);
  if (!m.source) {
    m.error = "could not load the mesh \"" + path + "\"";
    if (resolved != path) m.error += " (found as " + resolved + ")";
    m.error += ": " + error;
    return false;
  }
  const FileContents& file = *m.source;

  // Materials.
  m.hasMaterials = !file.materials.empty();
  std::size_t materialCount = file.materials.size();
  if (m.hasMaterials && !textureOverride.empty()) materialCount = 1;
  const std::size_t subsetCount = m.hasMaterials ? materialCount : 1;
  m.subsets.resize(subsetCount);
  for (std::size_t i = 0; i < materialCount; ++i) {
    const FileContents::FileMaterial& src = file.materials[i];
    Subset& s = m.subsets[i];
    s.material = src.material;
    if (!src.texture.empty()) {
      s.textureFile = findMediaFile(textureOverride.empty() ? src.texture : textureOverride);
      s.texture = device.sharedTextureFromFile(s.textureFile);
    }
  }

  // Geometry grouped by material. Triangles of a material that was not kept are dropped.
  std::vector<std::vector<GLuint>> perSubset(subsetCount);
  for (const FileContents::Part& part : file.parts) {
    const std::size_t subset = m.hasMaterials ? part.material : 0;
    if (subset >= subsetCount) continue;
    const auto base = GLuint(m.vertices.size());
    m.vertices.insert(m.vertices.end(), part.vertices.begin(), part.vertices.end());
    for (GLuint index : part.indices) perSubset[subset].push_back(base + index);
  }
  for (std::size_t i = 0; i < subsetCount; ++i) {
    m.subsets[i].firstIndex = GLsizei(m.indices.size());
    m.subsets[i].indexCount = GLsizei(perSubset[i].size());
    m.indices.insert(m.indices.end(), perSubset[i].begin(), perSubset[i].end());
  }
  if (!m.vertices.empty()) {
    m.boundsMin = Vec3(std::numeric_limits<float>::max());
    m.boundsMax = Vec3(std::numeric_limits<float>::lowest());
    for (const MeshVertex& v : m.vertices) {
      const Vec3 p(v.position[0], v.position[1], v.position[2]);
      m.boundsMin = glm::min(m.boundsMin, p);
      m.boundsMax = glm::max(m.boundsMax, p);
    }
  }
  // The importer's buffers went with it.
  m.loaded = true;
  return true;
}

void SceneMesh::restore() {
  Impl& m = *impl_;
  m.releaseDeviceCopy();
  if (!m.loaded || m.indices.empty() || m.deviceAlive.expired()) return;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vertices.size() * sizeof(MeshVertex)),
               m.vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(GLuint)),
               m.indices.data(), GL_STATIC_DRAW);
  const auto stride = GLsizei(sizeof(MeshVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(MeshVertex, position));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(MeshVertex, normal));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(MeshVertex, uv));
  glBindVertexArray(0);
}

void SceneMesh::invalidate() {
  impl_->releaseDeviceCopy();
}

void SceneMesh::destroy() {
  Impl& m = *impl_;
  m.releaseDeviceCopy();
  m.subsets.clear();  // frees the textures
  m.source.reset();
  m.vertices.clear();
  m.indices.clear();
  m.loaded = false;
  m.hasMaterials = false;
  m.error.clear();
  m.boundsMin = m.boundsMax = Vec3(0.0f);
}

bool SceneMesh::drawable() const {
  return impl_->vao != 0;
}

void SceneMesh::draw(Device& device, bool opaqueSubsets, bool transparentSubsets) const {
  const Impl& m = *impl_;
  if (!m.vao) return;
  Device::Impl& d = device.impl();
  if (!m.hasMaterials) {
    if (opaqueSubsets) d.drawTriangles(m.vao, m.subsets[0].indexCount, m.subsets[0].firstIndex);
    return;
  }
  // The opaque subsets first, then those with alpha.
  for (int pass = 0; pass < 2; ++pass) {
    if ((pass == 0 && !opaqueSubsets) || (pass == 1 && !transparentSubsets)) continue;
    for (const Subset& s : m.subsets) {
      const float alpha = s.material.diffuse.a;
      if (pass == 0 ? alpha < 1.0f : alpha == 1.0f) continue;
      device.setMaterial(s.material);
      device.setTexture(s.texture.get());
      d.drawTriangles(m.vao, s.indexCount, s.firstIndex);
    }
  }
}

void SceneMesh::drawInMaterial(Device& device, const Material& material) const {
  const Impl& m = *impl_;
  if (!m.vao) return;
  device.setMaterial(material);
  device.setTexture(nullptr);
  Device::Impl& d = device.impl();
  for (const Subset& s : m.subsets) d.drawTriangles(m.vao, s.indexCount, s.firstIndex);
}

MeshFilePrefetch::MeshFilePrefetch(const std::vector<std::string>& paths) {
  std::vector<std::string> files;
  for (const std::string& path : paths) {
    const std::string resolved = findMediaFile(path);
    if (std::find(files.begin(), files.end(), resolved) == files.end()) files.push_back(resolved);
  }
  // One reader, file after file: the files are parsed with many small allocations, and readers
  // side by side mostly wait for each other at the allocator.
  // The importer stays open for the loads that follow; a failure to open it is theirs to
  // report.
  std::string unreported;
  std::shared_ptr<const void> importer = openImporter(unreported);
  reading_ = std::async(std::launch::async, [files = std::move(files), importer] {
    std::vector<std::shared_ptr<const void>> read;
    if (importer) read.push_back(importer);
    std::string error;
    for (const std::string& file : files) {
      // A file whose reading fails here (the memory running out) is left for its load to
      // report, as one that cannot be read is; no failure of this thread reaches the program.
      try {
        if (auto contents = meshFile(file, error)) read.push_back(std::move(contents));
      } catch (...) {
      }
    }
    return read;
  });
}

void MeshFilePrefetch::wait() {
  if (reading_.valid()) held_ = reading_.get();
}

MeshFilePrefetch::~MeshFilePrefetch() {
  wait();
}

const std::string& SceneMesh::name() const {
  return impl_->name;
}
const std::string& SceneMesh::errorText() const {
  return impl_->error;
}
bool SceneMesh::empty() const {
  return !impl_->loaded || impl_->indices.empty();
}
std::size_t SceneMesh::materialCount() const {
  return impl_->hasMaterials ? impl_->subsets.size() : 0;
}
const Material& SceneMesh::material(std::size_t i) const {
  return impl_->subsets.at(i).material;
}
bool SceneMesh::textured(std::size_t i) const {
  return impl_->subsets.at(i).texture != nullptr;
}
const std::string& SceneMesh::textureFile(std::size_t i) const {
  return impl_->subsets.at(i).textureFile;
}
std::size_t SceneMesh::vertexCount() const {
  return impl_->vertices.size();
}
std::size_t SceneMesh::triangleCount() const {
  return impl_->indices.size() / 3;
}
std::size_t SceneMesh::subsetTriangleCount(std::size_t i) const {
  return std::size_t(impl_->subsets.at(i).indexCount) / 3;
}
Vec3 SceneMesh::boundsMin() const {
  return impl_->boundsMin;
}
Vec3 SceneMesh::boundsMax() const {
  return impl_->boundsMax;
}

}  // namespace korvelan::platform
