/*
 * Writes a mesh with a single material as text in the DirectX .x format. xFileText appends the
 * sections to one string in order: positions and faces, normals, texture coordinates, material.
 * The helpers share one list layout, a count followed by entries with separators, and the counts
 * come straight from the mesh so that the sections agree.
 */
#include "xfile.h"

#include <cmath>
#include <cstdio>

namespace mediagen {
namespace {

// Fixed six decimals; a negative zero is written as zero so that equal shapes give equal text.
void number(std::string& out, double v) {
  // Half of the last decimal printed: without this, -0.0000003 would come out as "-0.000000".
  if (std::abs(v) < 5e-7) v = 0;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6f", v);
  out += buffer;
}

void separator(std::string& out, std::size_t i, std::size_t count) {
  // Commas between entries, a semicolon after the last.
  out += i + 1 < count ? ",\n" : ";\n";
}

void faces(std::string& out, const Mesh& mesh, const char* indent) {
  out += indent + std::to_string(mesh.triangles.size()) + ";\n";
  for (std::size_t i = 0; i < mesh.triangles.size(); ++i) {
    const auto& t = mesh.triangles[i];
    out += indent;
    // The leading 3 is the face's vertex count. The semicolon here closes the index list and the
    // separator closes the entry, giving "3;0,1,2;,".
    out +=
        "3;" + std::to_string(t[0]) + "," + std::to_string(t[1]) + "," + std::to_string(t[2]) + ";";
    separator(out, i, mesh.triangles.size());
  }
}

void vectors(std::string& out, const Mesh& mesh, bool normals, const char* indent) {
  out += indent + std::to_string(mesh.vertices.size()) + ";\n";
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    const Vec3 v = normals ? mesh.vertices[i].normal : mesh.vertices[i].position;
    out += indent;
    number(out, v.x);
    out += ";";
    number(out, v.y);
    out += ";";
    number(out, v.z);
    out += ";";
    separator(out, i, mesh.vertices.size());
  }
}

// c must hold at least n values. The extra semicolon at the end closes the colour as a whole.
void colour(std::string& out, const double* c, int n) {
  for (int i = 0; i < n; ++i) {
    number(out, c[i]);
    out += ";";
  }
  out += ";\n";
}

}  // namespace

std::string xFileText(const std::string& meshName, const Mesh& mesh, const Material& material) {
  std::string out = "xof 0303txt 0032\n\n";
  out += "Mesh " + meshName + " {\n";
  vectors(out, mesh, false, " ");
  faces(out, mesh, " ");

  out += "\n MeshNormals {\n";
  vectors(out, mesh, true, "  ");
  // Normals are stored per vertex, in the same order as the positions, so the same indices serve
  // again.
  faces(out, mesh, "  ");
  out += " }\n";

  out += "\n MeshTextureCoords {\n";
  out += "  " + std::to_string(mesh.vertices.size()) + ";\n";
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    out += "  ";
    number(out, mesh.vertices[i].uv.x);
    out += ";";
    number(out, mesh.vertices[i].uv.y);
    out += ";";
    separator(out, i, mesh.vertices.size());
  }
  out += " }\n";

  // One material, then one index per triangle, all 0.
  out += "\n MeshMaterialList {\n  1;\n";
  out += "  " + std::to_string(mesh.triangles.size()) + ";\n";
  for (std::size_t i = 0; i < mesh.triangles.size(); ++i) {
    out += "  0";
    separator(out, i, mesh.triangles.size());
  }
  out += "  Material {\n   ";
  // The format tells these fields apart by position alone: four diffuse values, power, three
  // specular, three emissive.
  colour(out, material.diffuse, 4);
  out += "   ";
  number(out, material.power);
  out += ";\n   ";
  colour(out, material.specular, 3);
  out += "   ";
  colour(out, material.emissive, 3);
  if (!material.texture.empty())
    out += "   TextureFilename {\n    \"" + material.texture + "\";\n   }\n";
  out += "  }\n }\n}\n";
  return out;
}

}  // namespace mediagen
