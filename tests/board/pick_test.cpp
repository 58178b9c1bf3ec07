#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "board/camera.h"

namespace korvelan::board {
namespace {

using platform::Matrix;
using platform::Vec3;

constexpr int Width = 1280;
constexpr int Height = 800;

const Matrix& projection() {
  static const Matrix p = platform::perspectiveFovLH(0.7853982f, float(Width) / Height, 1, 100);
  return p;
}

std::string name(FileRank s) {
  return {char('a' + s.file - 1), char('0' + s.rank)};
}

// The pixel on which the centre of a square is drawn.
void centrePixel(int file, int rank, float yaw, float pitch, const Matrix& view, int& x, int& y) {
  const Vec3 world = platform::transformCoord({3.0f * file - 13.5f, 0, 3.0f * rank - 13.5f},
                                              boardWorld(yaw, pitch));
  const Vec3 ndc = platform::transformCoord(world, platform::multiply(view, projection()));
  x = int(std::lround((ndc.x + 1) / 2 * Width));
  y = int(std::lround((1 - ndc.y) / 2 * Height));
}

// Behind White's pieces or Black's, from every distance the zoom reaches: the side's first rank
// is drawn lowest on the screen (nearest the camera), its last rank highest, and the pixel of
// each square picks it back, with the tilt the player gives it as well.
TEST(CameraBehindASide, TheSidesOwnRankIsNearestAndPicksStayExact) {
  for (const Side side : {Side::White, Side::Black}) {
    const int own = side == Side::White ? 1 : 8, far = side == Side::White ? 8 : 1;
    for (const float distance : {23.5f, 10.0f, 45.0f}) {
      for (const float pitch : {0.0f, 0.4f}) {
        SCOPED_TRACE(std::string(side == Side::White ? "White" : "Black") + " at " +
                     std::to_string(distance) + " tilted " + std::to_string(pitch));
        Camera c;
        c.cameraDistance = distance;
        c.projection = projection();
        c.yaw = yawBehind(side);
        c.pitch = pitch;
        int ownX, ownY, farX, farY;
        centrePixel(5, own, c.yaw, c.pitch, c.view(), ownX, ownY);
        centrePixel(5, far, c.yaw, c.pitch, c.view(), farX, farY);
        EXPECT_GT(ownY, farY);
        // Files run left to right as the side sees them: a to h for White, h to a for Black.
        int aX, aY, hX, hY;
        centrePixel(1, own, c.yaw, c.pitch, c.view(), aX, aY);
        centrePixel(8, own, c.yaw, c.pitch, c.view(), hX, hY);
        EXPECT_EQ(aX < hX, side == Side::White);
        for (const int rank : {own, far}) {
          int x, y;
          centrePixel(4, rank, c.yaw, c.pitch, c.view(), x, y);
          const std::optional<FileRank> picked = pickSquare(c, x, y, Width, Height);
          ASSERT_TRUE(picked.has_value());
          EXPECT_EQ(name(*picked), name({4, int8_t(rank)}));
        }
      }
    }
  }
}

struct Orientation {
  float yaw, pitch;
  const char* what;
};

void PrintTo(const Orientation& o, std::ostream* os) {
  *os << o.what;
}

class PickEveryCentre : public ::testing::TestWithParam<Orientation> {};

TEST_P(PickEveryCentre, FindsTheSquareUnderThePointer) {
  const Orientation o = GetParam();
  const Matrix view = viewMatrix(23.5f);
  // The game's camera in that orientation, whose own matrices the pick casts through.
  Camera camera;
  camera.yaw = o.yaw;
  camera.pitch = o.pitch;
  setViewport(camera, Width, Height);
  for (int f = 1; f <= 8; ++f) {
    for (int r = 1; r <= 8; ++r) {
      int x, y;
      centrePixel(f, r, o.yaw, o.pitch, view, x, y);
      // Turned, the board's far corners leave the screen; the ray through such a pixel is
      // still the ray through the square's centre.
      const std::optional<FileRank> picked =
          pickSquare(projection(), view, x, y, Width, Height, o.yaw, o.pitch);
      const FileRank expected{int8_t(f), int8_t(r)};
      ASSERT_TRUE(picked.has_value()) << name(expected) << " at " << x << "," << y;
      EXPECT_EQ(name(*picked), name(expected)) << "pixel " << x << "," << y;
      const std::optional<FileRank> seen = pickSquare(camera, x, y, Width, Height);
      ASSERT_TRUE(seen.has_value()) << name(expected) << " through the camera";
      EXPECT_EQ(name(*seen), name(expected)) << "pixel " << x << "," << y << " through the camera";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Orientations, PickEveryCentre,
    ::testing::Values(Orientation{0, 0, "flat"}, Orientation{0.5f, 0, "turned by one radian"},
                      Orientation{0.5f, 0.6f, "turned and tilted towards the camera"},
                      Orientation{-2.0f, -0.785398f, "turned back and tilted away"}),
    [](const auto& info) {
      std::string s = info.param.what;
      for (char& ch : s)
        if (ch == ' ') ch = '_';
      return s;
    });

// Zoomed in and out, the camera's view follows its distance: the pick sees what is drawn.
TEST(Pick, TheCameraPicksThroughTheViewOfItsDistance) {
  for (const float distance : {NearestCameraDistance, 10.0f, 23.5f, FarthestCameraDistance}) {
    Camera camera;
    camera.cameraDistance = distance;
    setViewport(camera, Width, Height);
    EXPECT_EQ(camera.view(), viewMatrix(distance)) << distance;
    for (const auto& [f, r] : {std::pair{1, 1}, {4, 5}, {8, 8}, {5, 2}}) {
      int x, y;
      centrePixel(f, r, 0, 0, viewMatrix(distance), x, y);
      if (x < 0 || x >= Width || y < 0 || y >= Height) continue;  // off the screen up close
      const std::optional<FileRank> picked = pickSquare(camera, x, y, Width, Height);
      ASSERT_TRUE(picked.has_value()) << distance << " " << f << r;
      EXPECT_EQ(name(*picked), name({int8_t(f), int8_t(r)})) << distance;
    }
  }
}

TEST(Pick, TheCornersOfTheDefaultViewMissTheBoard) {
  const Matrix view = viewMatrix(23.5f);
  // The top corners look over the board into the sky; the bottom ones pass in front of it.
  for (auto [x, y] : {std::pair{0, 0}, {1279, 0}, {0, 799}, {1279, 799}}) {
    EXPECT_FALSE(pickSquare(projection(), view, x, y, Width, Height, 0, 0)) << x << "," << y;
  }
}

// A camera straight above the point (px, 0, pz): the middle pixel's ray runs exactly through it.
std::optional<FileRank> pickStraightDown(float px, float pz, float yaw = 0) {
  const Matrix view = platform::lookAtLH({px, 10, pz}, {px, 0, pz}, {0, 0, 1});
  return pickSquare(projection(), view, Width / 2, Height / 2, Width, Height, yaw, 0);
}

TEST(Pick, AShareEdgeOrCornerGoesToTheSquareMetFirstFileByFile) {
  const struct {
    float x, z;
    const char* expected;
  } cases[] = {
      {-10.5f, -9.0f, "a1"},   // a1 | a2
      {-9.0f, -10.5f, "a1"},   // a1 | b1
      {-9.0f, -7.5f, "a2"},    // a2 | b2
      {1.5f, 9.0f, "e7"},      // e7 | e8
      {0.0f, 10.5f, "d8"},     // d8 | e8
      {-9.0f, -9.0f, "a1"},    // corner of a1, a2, b1, b2
      {0.0f, 0.0f, "d4"},      // the board's centre: d4, d5, e4, e5
      {9.0f, 9.0f, "g7"},      // corner of g7, g8, h7, h8
      {-12.0f, 0.0f, "a4"},    // on the board's outer edge, between a4 and a5
      {12.0f, 12.0f, "h8"},    // the board's far corner
      {-10.5f, -10.5f, "a1"},  // a square's diagonal: both its triangles
  };
  for (const auto& c : cases) {
    const std::optional<FileRank> picked = pickStraightDown(c.x, c.z);
    ASSERT_TRUE(picked) << c.x << "," << c.z;
    EXPECT_EQ(name(*picked), c.expected) << c.x << "," << c.z;
  }
  // Just off the board: nothing.
  EXPECT_FALSE(pickStraightDown(-12.01f, 0));
  EXPECT_FALSE(pickStraightDown(0, 12.01f));
}

TEST(Pick, RaysAlongTheBoardAndEmptyBackBuffersPickNothing) {
  // A ray in the board's plane sees every triangle edge-on.
  const Matrix level = platform::lookAtLH({-20, 0, -10.5f}, {0, 0, -10.5f}, {0, 1, 0});
  EXPECT_FALSE(pickSquare(projection(), level, Width / 2, Height / 2, Width, Height, 0, 0));
  // A ray pointing away from the board.
  const Matrix up = platform::lookAtLH({0, 5, 0}, {0, 10, 0}, {0, 0, 1});
  EXPECT_FALSE(pickSquare(projection(), up, Width / 2, Height / 2, Width, Height, 0, 0));
  // A minimised window has no pixels to point at.
  const Matrix view = viewMatrix(23.5f);
  EXPECT_FALSE(pickSquare(projection(), view, 0, 0, 0, 0, 0, 0));
  EXPECT_FALSE(pickSquare(projection(), view, 0, 0, 1280, 0, 0, 0));
}

}  // namespace
}  // namespace korvelan::board
