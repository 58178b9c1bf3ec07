#include "platform/scene_mesh.h"

#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <limits>
#include <vector>

#include "platform/device_gl.h"
#include "platform/media.h"

namespace korvelan::platform {

namespace {

// Assimp turns X files into right-handed data; converting back restores the file's own
// left-handed positions, clockwise winding and texture coordinates. The other steps stand in
// for the in-place optimisation (compact, sort by attribute, reorder for the vertex cache).
constexpr unsigned kImportFlags = aiProcess_ConvertToLeftHanded | aiProcess_Triangulate |
                                  aiProcess_JoinIdenticalVertices | aiProcess_GenNormals |
                                  aiProcess_ImproveCacheLocality | aiProcess_SortByPType;

ColorValue toColor(const aiColor4D& c) {
  return ColorValue{c.r, c.g, c.b, c.a};
}

struct Subset {
  Material material;
  std::unique_ptr<Texture> texture;
  std::string textureFile;
  GLsizei firstIndex = 0;
  GLsizei indexCount = 0;
};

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

  // Step 1: find and read the file.
  const std::string resolved = findMediaFile(path);
  Assimp::Importer importer;
  // Step 2: the post-processing replaces the optimisation.
  const aiScene* scene = importer.ReadFile(resolved, kImportFlags);
  if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
    m.error = "could not load the mesh \"" + path + "\": " + importer.GetErrorString();
    return false;
  }

  // Step 3: materials. For a file without any, Assimp adds a stand-in material of its own:
  // it has no name and a three-component diffuse colour, unlike every material read from a file.
  unsigned materialCount = scene->mNumMaterials;
  if (materialCount == 1) {
    aiString matName;
    const aiMaterialProperty* diffuse = nullptr;
    const bool named =
        aiGetMaterialString(scene->mMaterials[0], AI_MATKEY_NAME, &matName) == AI_SUCCESS;
    aiGetMaterialProperty(scene->mMaterials[0], AI_MATKEY_COLOR_DIFFUSE, &diffuse);
    if (!named && diffuse && diffuse->mDataLength == 3 * sizeof(float)) materialCount = 0;
  }
  m.hasMaterials = materialCount > 0;
  if (m.hasMaterials && !textureOverride.empty()) materialCount = 1;
  const std::size_t subsetCount = m.hasMaterials ? materialCount : 1;
  m.subsets.resize(subsetCount);
  for (unsigned i = 0; i < materialCount; ++i) {
    const aiMaterial* src = scene->mMaterials[i];
    Subset& s = m.subsets[i];
    aiColor4D diffuse(1.0f, 1.0f, 1.0f, 1.0f), specular(0, 0, 0, 1), emissive(0, 0, 0, 1);
    src->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse);
    src->Get(AI_MATKEY_COLOR_SPECULAR, specular);
    src->Get(AI_MATKEY_COLOR_EMISSIVE, emissive);
    float power = 0.0f;
    src->Get(AI_MATKEY_SHININESS, power);
    s.material.diffuse = toColor(diffuse);
    s.material.ambient = s.material.diffuse;
    s.material.specular = toColor(specular);
    s.material.emissive = toColor(emissive);
    s.material.power = power;
    aiString textureName;
    if (src->GetTextureCount(aiTextureType_DIFFUSE) > 0 &&
        src->GetTexture(aiTextureType_DIFFUSE, 0, &textureName) == AI_SUCCESS &&
        textureName.length > 0) {
      const std::string wanted = textureOverride.empty() ? textureName.C_Str() : textureOverride;
      s.textureFile = findMediaFile(wanted);
      s.texture = device.createTextureFromFile(s.textureFile);
    }
  }

  // Geometry: every mesh of every node, in file space, grouped by material. Triangles of a
  // material that was not kept are dropped.
  std::vector<std::vector<GLuint>> perSubset(subsetCount);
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
      const std::size_t subset = m.hasMaterials ? mesh->mMaterialIndex : 0;
      if (subset >= subsetCount) continue;
      const auto base = GLuint(m.vertices.size());
      for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
        const aiVector3D pos = global * mesh->mVertices[v];
        aiVector3D n = mesh->HasNormals() ? normalMatrix * mesh->mNormals[v] : aiVector3D();
        if (n.Length() > 0.0f) n.Normalize();
        const aiVector3D uv = mesh->HasTextureCoords(0) ? mesh->mTextureCoords[0][v] : aiVector3D();
        m.vertices.push_back(MeshVertex{{pos.x, pos.y, pos.z}, {n.x, n.y, n.z}, {uv.x, uv.y}});
      }
      for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
        const aiFace& face = mesh->mFaces[f];
        if (face.mNumIndices != 3) continue;
        for (unsigned j = 0; j < 3; ++j) perSubset[subset].push_back(base + face.mIndices[j]);
      }
    }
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
  // Step 4: the importer's buffers go with it.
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
  m.vertices.clear();
  m.indices.clear();
  m.loaded = false;
  m.hasMaterials = false;
  m.error.clear();
  m.boundsMin = m.boundsMax = Vec3(0.0f);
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
