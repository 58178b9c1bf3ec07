// Every mesh of the media set, read by Assimp the way the game reads it (back in the file's own
// left-handed frame): one triangle mesh with unit normals, texture coordinates and one opaque
// material that names a bitmap of the set; the sizes and placements the renderer relies on.
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <assimp/Importer.hpp>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "tests/media/media_test_support.h"

namespace korvelan::mediatest {
namespace {

// Loads the mesh files through Assimp and checks them against what the renderer expects. The
// Meshes table feeds the parameterised MeshFile tests, which treat all kinds alike except that the
// sky must be turned inside out; the tests after them measure pieces, square, frame, sky and
// title. LoadedMesh does the reading and gives access to corners, bounding box and volume, and its
// scene has to be checked for null before the mesh is used.
enum class Kind { Piece, Square, Frame, Sky, Title };

struct MeshCase {
  const char* file;
  Kind kind;
  const char* texture;  // the name in the first material
};

constexpr MeshCase Meshes[] = {
    {"modele1/roi.x", Kind::Piece, "textures/bois1.bmp"},
    {"modele1/reine.x", Kind::Piece, "textures/bois1.bmp"},
    {"modele1/tour.x", Kind::Piece, "textures/bois1.bmp"},
    {"modele1/cavalier.x", Kind::Piece, "textures/bois1.bmp"},
    {"modele1/fou.x", Kind::Piece, "textures/bois1.bmp"},
    {"modele1/pion.x", Kind::Piece, "textures/bois1.bmp"},
    {"modele2/roi.x", Kind::Piece, "textures/bois3.bmp"},
    {"modele2/reine.x", Kind::Piece, "textures/bois3.bmp"},
    {"modele2/tour.x", Kind::Piece, "textures/bois3.bmp"},
    {"modele2/cavalier.x", Kind::Piece, "textures/bois3.bmp"},
    {"modele2/fou.x", Kind::Piece, "textures/bois3.bmp"},
    {"modele2/pion.x", Kind::Piece, "textures/bois3.bmp"},
    {"modele1/caseb.x", Kind::Square, "textures/mat1.bmp"},
    {"modele1/plateau.x", Kind::Frame, "textures/mat1.bmp"},
    {"modele1/ciel.x", Kind::Sky, "textures/ciel.bmp"},
    {"modele1/korvelan.x", Kind::Title, "textures/marbre.bmp"},
};

// Starts inside out, so the first point added sets both corners; without a point it stays that
// way. lowest() is needed because min() of a float is the smallest positive value, not the most
// negative one.
struct Box {
  aiVector3D lo{std::numeric_limits<float>::max()}, hi{std::numeric_limits<float>::lowest()};
  void add(const aiVector3D& p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
};

// The file read as the game reads it; the importer keeps the scene alive.
class LoadedMesh {
 public:
  // ReadFile gives null when the file cannot be read, and the constructor keeps that null for the
  // tests to check. Assimp works in a right-handed frame; ConvertToLeftHanded mirrors the mesh
  // back and flips the winding and the v coordinate with it.
  explicit LoadedMesh(const std::string& file) {
    scene_ = importer_.ReadFile((mediaDir / file).string(),
                                aiProcess_ConvertToLeftHanded | aiProcess_ValidateDataStructure);
  }
  const aiScene* scene() const { return scene_; }
  const aiMesh& mesh() const { return *scene_->mMeshes[0]; }
  aiVector3D vertex(const aiFace& f, int k) const { return mesh().mVertices[f.mIndices[k]]; }
  aiVector3D normal(const aiFace& f, int k) const { return mesh().mNormals[f.mIndices[k]]; }
  Box box() const {
    Box b;
    for (unsigned i = 0; i < mesh().mNumVertices; ++i) b.add(mesh().mVertices[i]);
    return b;
  }
  // Volume enclosed by the front faces: positive when they face outwards.
  double signedVolume() const {
    // Each face spans a tetrahedron with the origin, and one corner dotted with the cross product
    // of the other two is six times its signed volume. Corners (1,0,0), (0,1,0), (0,0,1) give 1,
    // so 1/6 after the division. In aiVector3D ^ is the cross and * the dot product; ^ binds more
    // loosely than *, hence the brackets.
    double v = 0;
    for (unsigned i = 0; i < mesh().mNumFaces; ++i) {
      const aiFace& f = mesh().mFaces[i];
      v += vertex(f, 0) * (vertex(f, 1) ^ vertex(f, 2));
    }
    return v / 6;
  }

 private:
  Assimp::Importer importer_;
  const aiScene* scene_ = nullptr;
};

// GoogleTest finds this by argument-dependent lookup and prints the file name for a parameter
// instead of the raw bytes of the struct.
void PrintTo(const MeshCase& c, std::ostream* out) {
  *out << c.file;
}

class MeshFile : public testing::TestWithParam<MeshCase> {};

TEST_P(MeshFile, LoadsAsOneTexturedTriangleMeshWithUnitNormals) {
  const MeshCase& c = GetParam();
  const LoadedMesh loaded(c.file);
  ASSERT_NE(loaded.scene(), nullptr) << c.file;
  ASSERT_EQ(loaded.scene()->mNumMeshes, 1u);
  const aiMesh& mesh = loaded.mesh();
  EXPECT_GT(mesh.mNumFaces, 20u);
  EXPECT_LT(mesh.mNumFaces, 40000u) << "heavy for the game to load";
  EXPECT_LT(mesh.mNumVertices, 65536u) << "beyond 16-bit indices";
  // These asserts come before the loops because the arrays are null when the mesh lacks normals or
  // texture coordinates.
  ASSERT_TRUE(mesh.HasNormals());
  ASSERT_TRUE(mesh.HasTextureCoords(0));
  for (unsigned i = 0; i < mesh.mNumFaces; ++i) ASSERT_EQ(mesh.mFaces[i].mNumIndices, 3u);
  for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
    ASSERT_NEAR(mesh.mNormals[i].Length(), 1.0f, 1e-3f) << c.file << " vertex " << i;
    ASSERT_TRUE(std::isfinite(mesh.mTextureCoords[0][i].x) &&
                std::isfinite(mesh.mTextureCoords[0][i].y));
  }
}

TEST_P(MeshFile, FirstMaterialIsOpaqueAndNamesABitmapOfTheSet) {
  const MeshCase& c = GetParam();
  const LoadedMesh loaded(c.file);
  ASSERT_NE(loaded.scene(), nullptr);
  ASSERT_GE(loaded.scene()->mNumMaterials, 1u);
  const aiMaterial* material = loaded.scene()->mMaterials[loaded.mesh().mMaterialIndex];
  ASSERT_EQ(loaded.mesh().mMaterialIndex, 0u);
  aiString name;
  ASSERT_EQ(material->GetTexture(aiTextureType_DIFFUSE, 0, &name), AI_SUCCESS);
  EXPECT_STREQ(name.C_Str(), c.texture);
  EXPECT_TRUE(std::filesystem::is_regular_file(mediaDir / name.C_Str())) << name.C_Str();
  aiColor4D diffuse;
  ASSERT_EQ(material->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse), AI_SUCCESS);
  EXPECT_FLOAT_EQ(diffuse.a, 1.0f) << "a transparent material is left out of the opaque pass";
  EXPECT_GT(diffuse.r + diffuse.g + diffuse.b, 2.9f) << "the bitmap is modulated by white";
}

// Front faces (clockwise in the file's left-handed frame) face the same way as the normals,
// and outwards: away from the solid, or towards the eye inside the sky.
TEST_P(MeshFile, FrontFacesAgreeWithTheNormalsAndFaceOutwards) {
  const MeshCase& c = GetParam();
  const LoadedMesh loaded(c.file);
  ASSERT_NE(loaded.scene(), nullptr);
  const aiMesh& mesh = loaded.mesh();
  unsigned disagree = 0;
  for (unsigned i = 0; i < mesh.mNumFaces; ++i) {
    const aiFace& f = mesh.mFaces[i];
    const aiVector3D a = loaded.vertex(f, 0);
    // The cross product of two edges points out of the front of the face. Only the sign of its
    // product with the summed normals counts, so neither is normalised; a face without area gives
    // 0 and counts as agreeing.
    const aiVector3D facing = (loaded.vertex(f, 1) - a) ^ (loaded.vertex(f, 2) - a);
    const aiVector3D normals = loaded.normal(f, 0) + loaded.normal(f, 1) + loaded.normal(f, 2);
    if (facing * normals < 0) ++disagree;
  }
  // Integer division: a mesh under 1000 faces may have no disagreeing face at all, one of 2500 may
  // have two.
  EXPECT_LE(disagree, mesh.mNumFaces / 1000) << c.file;
  if (c.kind == Kind::Sky) {
    EXPECT_LT(loaded.signedVolume(), 0) << "the sky is seen from inside";
  } else {
    EXPECT_GT(loaded.signedVolume(), 0) << c.file;
  }
}

// Test names may hold only letters, digits and underscores, so modele1/roi.x runs as
// modele1_roi_x. Two rows must not end up with the same name, which GoogleTest rejects.
INSTANTIATE_TEST_SUITE_P(MediaSet, MeshFile, testing::ValuesIn(Meshes),
                         [](const testing::TestParamInfo<MeshCase>& info) {
                           std::string name = info.param.file;
                           std::replace_if(
                               name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); },
                               '_');
                           return name;
                         });

// ---- Pieces ----------------------------------------------------------------------------------

constexpr const char* PieceNames[] = {"roi", "reine", "tour", "cavalier", "fou", "pion"};

struct PieceShape {
  double height;
  Box all, foot;  // the whole piece, and its vertices within 0.02 of the board
};

// Uses EXPECT for the load because ASSERT returns without a value and so compiles only in void
// functions; the null test then leaves before mesh() would go through a null scene. The whole box
// must be complete before the loop, since the foot is measured from its lowest point.
PieceShape shapeOf(const std::string& file) {
  const LoadedMesh loaded(file);
  EXPECT_NE(loaded.scene(), nullptr) << file;
  PieceShape s;
  if (!loaded.scene()) return s;
  s.all = loaded.box();
  for (unsigned i = 0; i < loaded.mesh().mNumVertices; ++i)
    if (loaded.mesh().mVertices[i].y < s.all.lo.y + 0.02f) s.foot.add(loaded.mesh().mVertices[i]);
  s.height = s.all.hi.y - s.all.lo.y;
  return s;
}

TEST(Pieces, StandOnTheBoardCentredOnTheirSquareAndFitIt) {
  for (const char* set : {"modele1/", "modele2/"})
    for (const char* name : PieceNames) {
      const std::string file = std::string(set) + name + ".x";
      const PieceShape s = shapeOf(file);
      SCOPED_TRACE(file);
      EXPECT_NEAR(s.all.lo.y, 0.0f, 1e-4f) << "stands on y = 0";
      // lo + hi is twice the centre, so the limit of 0.02 lets the foot sit 0.01 off: from -1.00
      // to 1.01 the sum is 0.01 and passes.
      EXPECT_NEAR(s.foot.lo.x + s.foot.hi.x, 0.0f, 0.02f) << "foot centred on x";
      EXPECT_NEAR(s.foot.lo.z + s.foot.hi.z, 0.0f, 0.02f) << "foot centred on z";
      const double footWidth = s.foot.hi.x - s.foot.lo.x;
      EXPECT_GT(footWidth, 1.6);
      EXPECT_LT(footWidth, 2.95) << "a bit under the 3-unit square";
      EXPECT_GT(s.all.lo.x, -1.5f);
      EXPECT_LT(s.all.hi.x, 1.5f);
      EXPECT_GT(s.all.lo.z, -1.5f);
      EXPECT_LT(s.all.hi.z, 1.5f);
    }
}

TEST(Pieces, HeightsRankFromKingDownToPawn) {
  for (const char* set : {"modele1/", "modele2/"}) {
    std::map<std::string, double> height;
    for (const char* name : PieceNames)
      height[name] = shapeOf(std::string(set) + name + ".x").height;
    SCOPED_TRACE(set);
    EXPECT_GT(height["roi"], 4.6);
    EXPECT_LT(height["roi"], 5.4);
    EXPECT_GT(height["roi"], height["reine"]);
    EXPECT_GT(height["reine"], height["fou"]);
    EXPECT_GT(height["fou"], height["tour"]);
    // The cavalier is compared only with the tour; its order against the fou and the reine is left
    // open.
    EXPECT_GT(height["cavalier"], height["tour"]);
    EXPECT_GT(height["tour"], height["pion"]);
    EXPECT_GT(height["pion"], 2.0);
  }
}

// The knight looks towards Black's side (+z); the renderer turns Black's knights round.
TEST(Pieces, KnightsLookTowardsPlusZ) {
  for (const char* file : {"modele1/cavalier.x", "modele2/cavalier.x"}) {
    const PieceShape s = shapeOf(file);
    // The reach to the front must beat the reach to the back by more than 0.1: a piece going back
    // to z = -1.0 has to come forward past 1.1.
    EXPECT_GT(s.all.hi.z, -s.all.lo.z + 0.1f) << file;
  }
}

// Where a ray along +z from far in front of the piece (the player's side) through (x, y) first
// meets a face of the mesh; +infinity when it meets none.
float firstHitAlongZ(const LoadedMesh& loaded, float x, float y) {
  // In the loop d is twice the signed area of the triangle seen along z, and u and v are the
  // weights of b and c. With a = (0,0), b = (1,0), c = (0,1) and the point (0.25, 0.25), d is 1
  // and u and v are 0.25, so z is half of a.z plus a quarter of b.z and of c.z. Dividing by d
  // cancels its sign, so faces turned either way count.
  float nearest = std::numeric_limits<float>::infinity();
  for (unsigned i = 0; i < loaded.mesh().mNumFaces; ++i) {
    const aiFace& f = loaded.mesh().mFaces[i];
    const aiVector3D a = loaded.vertex(f, 0), b = loaded.vertex(f, 1), c = loaded.vertex(f, 2);
    // Barycentric coordinates of (x, y) in the triangle seen along z.
    const float d = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    // A triangle seen edge-on has no area here and would divide by zero.
    if (std::abs(d) < 1e-12f) continue;
    const float u = ((x - a.x) * (c.y - a.y) - (c.x - a.x) * (y - a.y)) / d;
    const float v = ((b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y)) / d;
    if (u < 0 || v < 0 || u + v > 1) continue;
    // The ray comes from negative z, so the smallest z is the first hit.
    nearest = std::min(nearest, a.z + u * (b.z - a.z) + v * (c.z - a.z));
  }
  return nearest;
}

// The bishop's mark: a slit cut slanting into the front of the mitre, so deep that a ray through
// its middle goes in well past the surface above and below it.
TEST(Pieces, BishopsHaveASlitInTheFrontOfTheMitre) {
  for (const char* file : {"modele1/fou.x", "modele2/fou.x"}) {
    const LoadedMesh loaded(file);
    ASSERT_NE(loaded.scene(), nullptr) << file;
    SCOPED_TRACE(file);
    const float above = firstHitAlongZ(loaded, 0, 3.3f), below = firstHitAlongZ(loaded, 0, 2.75f);
    const float slit = firstHitAlongZ(loaded, 0, 3.0f);
    // A ray that misses the mesh gives infinity and fails here too, so both neighbours are known
    // to be real hits on the front half.
    ASSERT_LT(above, 0.0f) << "the mitre's front above the slit";
    ASSERT_LT(below, 0.0f) << "the mitre's front below the slit";
    // Measured from the deeper of the two neighbours: with the front at -0.5 above and -0.6 below,
    // the slit has to go in beyond -0.25.
    EXPECT_GT(slit, std::max(above, below) + 0.25f) << "no slit through the middle of the mitre";
    // Also catches a ray that hits nothing, whose infinity would pass the check before.
    EXPECT_LT(slit, 0.6f) << "the slit cuts the mitre through";
  }
}

// Seen from the front or from behind, a knight shows a head broader than the neck under it,
// topped by two ears that stand apart.
TEST(Pieces, KnightsShowAHeadOnANeckAndTwoEars) {
  for (const char* file : {"modele1/cavalier.x", "modele2/cavalier.x"}) {
    const LoadedMesh loaded(file);
    ASSERT_NE(loaded.scene(), nullptr) << file;
    SCOPED_TRACE(file);
    const aiMesh& m = loaded.mesh();
    const float top = loaded.box().hi.y;
    // throat and head become the largest distance from the plane x = 0 within their bands of
    // height, nearAxis the smallest among the vertices of the top 0.2, and the ear values count
    // those vertices on either side. One vertex close to the middle at that height is enough to
    // fail the nearAxis check.
    float throat = 0, head = 0, earLeft = 0, earRight = 0, nearAxis = 1e9f;
    for (unsigned i = 0; i < m.mNumVertices; ++i) {
      const aiVector3D p = m.mVertices[i];
      if (p.y > 1.7f && p.y < 1.95f) throat = std::max(throat, std::abs(p.x));
      if (p.y > 2.4f && p.y < 3.0f) head = std::max(head, std::abs(p.x));
      if (p.y > top - 0.2f) {
        nearAxis = std::min(nearAxis, std::abs(p.x));
        (p.x < 0 ? earLeft : earRight) += 1;
      }
    }
    EXPECT_GT(head, throat + 0.08f) << "head " << head << ", throat " << throat;
    EXPECT_GT(nearAxis, 0.08f) << "the top of the head is no single point or block";
    EXPECT_GT(earLeft, 0) << "left ear";
    EXPECT_GT(earRight, 0) << "right ear";
  }
}

TEST(Pieces, TheTwoSetsAreDifferentModels) {
  for (const char* name : PieceNames) {
    const std::string piece = std::string(name) + ".x";
    EXPECT_NE(readBytes(mediaDir / "modele1" / piece), readBytes(mediaDir / "modele2" / piece))
        << name;
  }
}

// ---- Square, frame, sky, title ----------------------------------------------------------------

TEST(Square, CoversThreeByThreeWithItsTopFaceAtZero) {
  const LoadedMesh loaded("modele1/caseb.x");
  ASSERT_NE(loaded.scene(), nullptr);
  const Box b = loaded.box();
  EXPECT_NEAR(b.lo.x, -1.5f, 1e-4f);
  EXPECT_NEAR(b.hi.x, 1.5f, 1e-4f);
  EXPECT_NEAR(b.lo.z, -1.5f, 1e-4f);
  EXPECT_NEAR(b.hi.z, 1.5f, 1e-4f);
  EXPECT_NEAR(b.hi.y, 0.0f, 1e-4f);
  EXPECT_GT(b.lo.y, -0.5f) << "a thin tile";
  // The upward faces at y = 0 cover nearly the whole square, and the bitmap covers them once.
  double top = 0;
  aiVector3D uvLo(1e9f), uvHi(-1e9f);
  const aiMesh& m = loaded.mesh();
  for (unsigned i = 0; i < m.mNumFaces; ++i) {
    const aiFace& f = m.mFaces[i];
    const aiVector3D facing =
        (loaded.vertex(f, 1) - loaded.vertex(f, 0)) ^ (loaded.vertex(f, 2) - loaded.vertex(f, 0));
    // Keeps the upward faces whose first corner lies at y = 0; the sides and the underside drop
    // out.
    if (facing.y <= 0 || std::abs(loaded.vertex(f, 0).y) > 1e-4f) continue;
    // Half the length of the cross product is the area. Two triangles covering the full 3 by 3
    // square give 4.5 each, 9 in all, so the lower limit of 8.2 leaves less than 0.8 for the
    // edges.
    top += facing.Length() / 2;
    for (int k = 0; k < 3; ++k) {
      const aiVector3D uv = m.mTextureCoords[0][f.mIndices[k]];
      uvLo = {std::min(uvLo.x, uv.x), std::min(uvLo.y, uv.y), 0};
      uvHi = {std::max(uvHi.x, uv.x), std::max(uvHi.y, uv.y), 0};
    }
  }
  EXPECT_GT(top, 8.2);
  EXPECT_LE(top, 9.0);
  EXPECT_GE(uvLo.x, -0.01f);
  EXPECT_GE(uvLo.y, -0.01f);
  EXPECT_LE(uvHi.x, 1.01f);
  EXPECT_LE(uvHi.y, 1.01f);
  EXPECT_GT(uvHi.x - uvLo.x, 0.9f);
}

TEST(Frame, SurroundsTheSquaresWithoutCoveringThem) {
  const LoadedMesh loaded("modele1/plateau.x");
  ASSERT_NE(loaded.scene(), nullptr);
  const Box b = loaded.box();
  for (float lo : {b.lo.x, b.lo.z}) EXPECT_LT(lo, -12.5f);
  for (float hi : {b.hi.x, b.hi.z}) EXPECT_GT(hi, 12.5f);
  EXPECT_GT(b.hi.y, 0.0f);
  EXPECT_LT(b.hi.y, 0.5f) << "a low rim round the squares";
  const aiMesh& m = loaded.mesh();
  for (unsigned i = 0; i < m.mNumFaces; ++i) {
    const aiFace& f = m.mFaces[i];
    const aiVector3D c = (loaded.vertex(f, 0) + loaded.vertex(f, 1) + loaded.vertex(f, 2)) / 3.0f;
    // Eight squares of 3 units reach from -12 to 12. Faces are judged by their centre, and one
    // whose centre is inside that area must lie below -0.19.
    if (std::abs(c.x) < 11.99f && std::abs(c.z) < 11.99f) {
      EXPECT_LT(c.y, -0.19f) << "face over the squares";
    }
  }
}

TEST(Sky, SurroundsTheSceneInsideTheFarPlane) {
  const LoadedMesh loaded("modele1/ciel.x");
  ASSERT_NE(loaded.scene(), nullptr);
  const aiMesh& m = loaded.mesh();
  for (unsigned i = 0; i < m.mNumVertices; ++i) {
    const aiVector3D p = m.mVertices[i];
    ASSERT_GT(p.Length(), 40.0f) << "beyond the board and the camera";
    ASSERT_LT(p.Length(), 99.0f) << "inside the far plane at 100";
    // p is the direction from the origin to the vertex, so a negative dot product means that the
    // normal turns back towards the middle.
    ASSERT_LT(m.mNormals[i] * p, 0.0f) << "normals face the eye";
  }
}

TEST(Title, IsAWideLetterBlockCentredOnItsOrigin) {
  const LoadedMesh loaded("modele1/korvelan.x");
  ASSERT_NE(loaded.scene(), nullptr);
  const Box b = loaded.box();
  const float width = b.hi.x - b.lo.x, height = b.hi.y - b.lo.y, depth = b.hi.z - b.lo.z;
  EXPECT_GT(width, 10.0f);
  EXPECT_LT(width, 20.0f);
  EXPECT_GT(height, 1.5f);
  EXPECT_LT(height, width / 4);
  EXPECT_LT(depth, height);
  EXPECT_NEAR(b.lo.x + b.hi.x, 0.0f, 0.1f);
  EXPECT_NEAR(b.lo.y + b.hi.y, 0.0f, 0.1f);
}

}  // namespace
}  // namespace korvelan::mediatest
