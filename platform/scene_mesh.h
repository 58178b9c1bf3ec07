// A mesh loaded from an X file, with its materials and textures, drawn through the device.
//
// Lifecycle: construct (empty) → loadSceneMesh (system-memory copy, textures) → restore (device
// copy) ⇄ invalidate → destroy. An empty mesh, or one that is not restored, draws nothing.
#pragma once

#include <cstddef>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/material.h"
#include "platform/math3d.h"

namespace korvelan::platform {

class SceneMesh {
 public:
  explicit SceneMesh(std::string name = "CD3DFile_Mesh");
  ~SceneMesh();
  SceneMesh(const SceneMesh&) = delete;
  SceneMesh& operator=(const SceneMesh&) = delete;

  // Loads the mesh file (found with findMediaFile) and its textures, replacing what the mesh
  // held. With a non-empty `textureOverride` only the first material and its subset are kept,
  // and when that material names a texture file the override is loaded in its place. Every
  // material's ambient colour is its diffuse colour. A texture that cannot be loaded leaves its
  // material untextured. Returns false, with the mesh left empty, when the mesh file cannot be
  // read; errorText() then says why.
  bool loadSceneMesh(Device& device, const std::string& path, const std::string& textureOverride);

  void restore();     // builds the device copy of the loaded mesh
  void invalidate();  // releases the device copy
  void destroy();     // releases everything; the mesh is empty again

  // Draws the opaque subsets (diffuse alpha at least 1) and/or the transparent ones (alpha not
  // 1), setting each subset's material and stage-0 texture. Blending is left as the device has
  // it. A mesh file without materials is drawn with the device's current material.
  void draw(Device& device, bool opaqueSubsets = true, bool transparentSubsets = true) const;
  // Draws every subset in one material and untextured, whatever the file gives them: the mesh's
  // shape as a mark of one colour. The device keeps that material and no texture afterwards.
  void drawInMaterial(Device& device, const Material& material) const;

  // ---- What was loaded
  const std::string& name() const;
  const std::string& errorText() const;
  bool empty() const;
  bool drawable() const;  // restored: draw() draws something
  std::size_t materialCount() const;
  const Material& material(std::size_t i) const;
  bool textured(std::size_t i) const;
  // The texture file the material asked for after the override, as resolved (empty: none).
  const std::string& textureFile(std::size_t i) const;
  std::size_t vertexCount() const;
  std::size_t triangleCount() const;
  std::size_t subsetTriangleCount(std::size_t i) const;
  Vec3 boundsMin() const;  // of the vertices, in mesh space
  Vec3 boundsMax() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Reads mesh files ahead on a thread of its own, so that the loadSceneMesh calls that follow
// find them already read (the calls themselves stay in their order, on the device's thread).
// Reading starts at construction; wait() returns once every file is read. What was read is held
// until the prefetch is destroyed, and the mesh importer stays open as long; a file that cannot
// be read is left for loadSceneMesh to report.
class MeshFilePrefetch {
 public:
  explicit MeshFilePrefetch(const std::vector<std::string>& paths);
  ~MeshFilePrefetch();  // waits for the reading
  MeshFilePrefetch(const MeshFilePrefetch&) = delete;
  MeshFilePrefetch& operator=(const MeshFilePrefetch&) = delete;

  void wait();

 private:
  std::future<std::vector<std::shared_ptr<const void>>> reading_;
  std::vector<std::shared_ptr<const void>> held_;
};

}  // namespace korvelan::platform
