#include "scene/frame_plan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "board/camera.h"
#include "tests/game/game_seam.h"
#include "tests/game/play_fixture.h"

namespace korvelan::scene {
namespace {

using platform::Matrix;
using platform::Vec3;
using testing::sq;

constexpr float Frame60 = 1.0f / 60;  // s = floor(5.83) / 10 = 0.5: 1/40 of a move per frame

// One square of a pass as the plan lists it.
struct Planned {
  FileRank at;
  SquareLook look;
  std::optional<DrawItem> piece;
};

Vec3 origin(const Matrix& world) {
  return platform::transformCoord({0, 0, 0}, world);
}
Vec3 axis(const Matrix& world, Vec3 a) {
  return platform::transformNormal(a, world);
}

// With the board flat, a square's world places it at (3f - 13.5, 0, 3r - 13.5).
FileRank squareAt(const DrawItem& square) {
  const Vec3 c = origin(square.world);
  return {int8_t(std::lround((c.x + 13.5f) / 3)), int8_t(std::lround((c.z + 13.5f) / 3))};
}

std::vector<Planned> squaresOf(const std::vector<DrawItem>& items) {
  std::vector<Planned> out;
  for (const DrawItem& item : items) {
    if (item.kind == DrawItem::Kind::Square) {
      out.push_back({squareAt(item), item.look, std::nullopt});
    } else {
      EXPECT_FALSE(out.empty()) << "a piece before any square";
      if (out.empty()) continue;
      EXPECT_FALSE(out.back().piece) << "two pieces on one square";
      out.back().piece = item;
    }
  }
  return out;
}

// The squares of the last complete pass (from its a1 on).
std::vector<Planned> lastPass(const std::vector<DrawItem>& items) {
  std::vector<Planned> all = squaresOf(items);
  EXPECT_GE(all.size(), 64u);
  if (all.size() < 64) return all;
  return {all.end() - 64, all.end()};
}

Planned on(const std::vector<Planned>& pass, const char* name) {
  const FileRank s = sq(name);
  for (const Planned& p : pass) {
    if (p.at == s) return p;
  }
  ADD_FAILURE() << name << " is not in the pass";
  return {};
}

// The piece on a square; a failure (and an empty square's item) when there is none.
DrawItem pieceOn(const std::vector<Planned>& pass, const char* name) {
  const Planned p = on(pass, name);
  if (p.piece) return *p.piece;
  ADD_FAILURE() << "no piece on " << name;
  return {DrawItem::Kind::Square, SquareLook::Light, Side::Empty, PieceKind::Empty, Matrix(1.0f)};
}

class FramePlan : public testing::PlayFixture {
 protected:
  std::vector<DrawItem> frame(float dt = Frame60) {
    std::vector<DrawItem> items;
    advanceFrame(*game, animator, dt, motion);
    planSquares(motion, board::boardWorld(0, 0), items);
    return items;
  }

  // A request of the renderer alone, as browsing makes one: no hand-over, no rook.
  void browseAnimation(const char* from, const char* to) {
    GameTestSeam::animate(*game, sq(from), sq(to), false, true);
  }

  // Only the given pieces on the board shown.
  void showOnly(std::initializer_list<std::tuple<const char*, Side, PieceKind>> pieces) {
    BoardImage image;
    image.piece.fill(PieceKind::Empty);
    image.colour.fill(Side::Empty);
    for (auto [name, side, kind] : pieces) {
      image.piece[squareOf(sq(name))] = kind;
      image.colour[squareOf(sq(name))] = side;
    }
    GameTestSeam::show(*game, image);
  }

  SceneAnimator animator;
  FrameMotion motion;
};

// ---- The squares and the standing pieces -------------------------------------------------

TEST_F(FramePlan, FileByFileEachSquareThenItsPiece) {
  const std::vector<DrawItem> items = frame();
  ASSERT_EQ(items.size(), 64u + 32u);
  const std::vector<Planned> pass = squaresOf(items);
  ASSERT_EQ(pass.size(), 64u);
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(pass[i].at.file, i / 8 + 1) << i;
    EXPECT_EQ(pass[i].at.rank, i % 8 + 1) << i;
  }
  // a1 dark, h1 light, and so on alternately.
  EXPECT_EQ(on(pass, "a1").look, SquareLook::Dark);
  EXPECT_EQ(on(pass, "a2").look, SquareLook::Light);
  EXPECT_EQ(on(pass, "b1").look, SquareLook::Light);
  EXPECT_EQ(on(pass, "h1").look, SquareLook::Light);
  EXPECT_EQ(on(pass, "h8").look, SquareLook::Dark);
  EXPECT_EQ(on(pass, "d1").look, SquareLook::Light);
  EXPECT_EQ(on(pass, "e1").look, SquareLook::Dark);

  // The first items in order: a1 and its white rook, a2 and a white pawn, a3 empty.
  EXPECT_EQ(items[0].kind, DrawItem::Kind::Square);
  EXPECT_EQ(items[1].kind, DrawItem::Kind::Piece);
  EXPECT_EQ(items[1].piece, PieceKind::Rook);
  EXPECT_EQ(items[1].colour, Side::White);
  EXPECT_EQ(items[3].piece, PieceKind::Pawn);
  EXPECT_EQ(items[4].kind, DrawItem::Kind::Square);
  EXPECT_EQ(items[5].kind, DrawItem::Kind::Square);

  const struct {
    const char* square;
    Side colour;
    PieceKind piece;
  } standing[] = {{"e1", Side::White, PieceKind::King},
                  {"d8", Side::Black, PieceKind::Queen},
                  {"c8", Side::Black, PieceKind::Bishop},
                  {"h7", Side::Black, PieceKind::Pawn},
                  {"g1", Side::White, PieceKind::Knight}};
  for (const auto& s : standing) {
    const Planned& p = on(pass, s.square);
    ASSERT_TRUE(p.piece) << s.square;
    EXPECT_EQ(p.piece->colour, s.colour) << s.square;
    EXPECT_EQ(p.piece->piece, s.piece) << s.square;
    // Standing on the square's centre, upright and unturned.
    const FileRank at = sq(s.square);
    const Vec3 o = origin(p.piece->world);
    EXPECT_NEAR(o.x, 3 * at.file - 13.5f, 1e-5f);
    EXPECT_NEAR(o.y, 0.0f, 1e-5f);
    EXPECT_NEAR(o.z, 3 * at.rank - 13.5f, 1e-5f);
    EXPECT_NEAR(axis(p.piece->world, {1, 0, 0}).x, 1.0f, 1e-5f) << s.square;
  }
  EXPECT_FALSE(on(pass, "e4").piece);
}

TEST_F(FramePlan, TheMarkedSquareKeepsItsOwnColour) {
  const struct {
    const char* pick;
    bool highlighted;
    SquareLook look;
  } cases[] = {{"e4", true, SquareLook::LightMarked}, {"d4", true, SquareLook::DarkMarked},
               {"a1", true, SquareLook::DarkMarked},  {"h1", true, SquareLook::LightMarked},
               {"e4", false, SquareLook::Light},      {"d4", false, SquareLook::Dark}};
  for (const auto& k : cases) {
    GameTestSeam::select(*game, {}, sq(k.pick), k.highlighted, true);
    const std::vector<Planned> pass = squaresOf(frame());
    int marked = 0;
    for (const Planned& p : pass) {
      if (p.look == SquareLook::LightMarked || p.look == SquareLook::DarkMarked) ++marked;
    }
    EXPECT_EQ(marked, k.highlighted ? 1 : 0) << k.pick;
    EXPECT_EQ(on(pass, k.pick).look, k.look) << k.pick;
  }
}

TEST_F(FramePlan, BlackKnightsStandTurnedByTenRadians) {
  const std::vector<Planned> pass = squaresOf(frame());
  for (const char* s : {"b8", "g8"}) {
    const Matrix& world = pieceOn(pass, s).world;
    const Vec3 x = axis(world, {1, 0, 0});
    EXPECT_NEAR(x.x, -0.8390715f, 1e-5f) << s;  // cos 10
    EXPECT_NEAR(x.z, 0.5440211f, 1e-5f) << s;   // -sin 10
    EXPECT_NEAR(axis(world, {0, 1, 0}).y, 1.0f, 1e-5f);
    const Vec3 o = origin(world);
    EXPECT_NEAR(o.x, 3 * sq(s).file - 13.5f, 1e-5f);
    EXPECT_NEAR(o.z, 10.5f, 1e-5f);
  }
  // White knights are not turned.
  EXPECT_NEAR(axis(pieceOn(pass, "b1").world, {1, 0, 0}).x, 1.0f, 1e-6f);
}

// ---- The moving piece ---------------------------------------------------------------------

struct Arc {
  const char* what;
  const char* from;
  const char* to;
  PieceKind kind;
  float height;
};

void PrintTo(const Arc& a, std::ostream* os) {
  *os << a.what;
}

class ArcHeights : public FramePlan, public ::testing::WithParamInterface<Arc> {};

TEST_P(ArcHeights, TopOfTheArcHalfWay) {
  const Arc& a = GetParam();
  showOnly({{a.from, Side::White, a.kind}});
  browseAnimation(a.from, a.to);
  const FileRank from = sq(a.from), to = sq(a.to);

  // At 60 frames a second a move takes 40 frames (41 when the sum falls just short).
  int frames = 0;
  float top = 0;
  int topFrame = 0;
  while (game->view().animation.active) {
    ASSERT_LT(++frames, 60) << "never arrived";
    const std::vector<DrawItem> items = frame();
    if (!game->view().animation.active) break;
    const Planned& start = on(squaresOf(items), a.from);
    ASSERT_TRUE(start.piece);
    EXPECT_EQ(start.piece->piece, a.kind);
    const Vec3 o = origin(start.piece->world);
    if (o.y > top) {
      top = o.y;
      topFrame = frames;
    }
    if (frames == 20) {
      // Half-way: over the middle of the two squares, at the full height.
      EXPECT_NEAR(o.x, 1.5f * (from.file + to.file) - 13.5f, 1e-4f);
      EXPECT_NEAR(o.z, 1.5f * (from.rank + to.rank) - 13.5f, 1e-4f);
      EXPECT_NEAR(o.y, a.height, 1e-3f);
    }
    if (frames == 10) {
      EXPECT_NEAR(o.y, a.height * 0.7071068f, 1e-3f);
    }
  }
  EXPECT_GE(frames, 40);
  EXPECT_LE(frames, 41);
  EXPECT_EQ(topFrame, 20);
  EXPECT_NEAR(top, a.height, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ArcHeights,
                         ::testing::Values(Arc{"pawn", "e2", "e4", PieceKind::Pawn, 2.0f},
                                           Arc{"knight", "g1", "f3", PieceKind::Knight, 5.0f},
                                           Arc{"rook_along_a_rank", "a1", "d1", PieceKind::Rook,
                                               3.0f},
                                           Arc{"bishop", "c1", "h6", PieceKind::Bishop, 3.0f},
                                           Arc{"king", "e1", "f2", PieceKind::King, 3.0f}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(FramePlan, TheStepIsFloorOfDtTimes350TenthsAtOrdinaryRates) {
  // e2-e4 covers two ranks: one frame moves the pawn by 2 × s / 20 ranks.
  const struct {
    float dt;
    float travelRank;
  } cases[] = {{1.0f / 60, 0.05f}, {1.0f / 30, 0.11f},  {0.1f, 0.35f},
               {0.0199f, 0.06f},   {1.5f / 350, 0.01f}, {1.0f / 144, 0.02f}};
  for (const auto& k : cases) {
    animator.reset();
    browseAnimation("e2", "e4");
    frame(k.dt);
    EXPECT_NEAR(animator.progress.travelRank, k.travelRank, 1e-6f) << k.dt;
    EXPECT_EQ(animator.progress.travelFile, 0.0f);
  }
}

TEST_F(FramePlan, AMoveArrivesAtAThousandFramesASecond) {
  // Every frame's own step rounds to nothing; the time adds up until a step is due, and the
  // move takes its usual 0.57 s.
  browseAnimation("e2", "e4");
  int frames = 0;
  while (game->view().animation.active) {
    ASSERT_LT(++frames, 2000) << "the pawn never arrived";
    frame(0.001f);
  }
  EXPECT_GE(frames, 560);
  EXPECT_LE(frames, 585);
  EXPECT_TRUE(game->view().moveSoundRequested);

  // A quick frame followed by an ordinary one: the ordinary one takes exactly its own step.
  browseAnimation("e2", "e4");
  frame(0.002f);
  EXPECT_EQ(animator.progress.travelRank, 0.0f);
  frame(1.0f / 60);
  EXPECT_NEAR(animator.progress.travelRank, 0.05f, 1e-6f);
}

// A new game while a move is on its way: the game says its pieces went back to their squares,
// and the frame's advance starts the animator again from nothing.
TEST_F(FramePlan, ANewGameDuringAFlightSendsThePiecesBack) {
  browseAnimation("e2", "e4");
  frame();
  frame();
  ASSERT_GT(animator.progress.travelRank, 0.0f);
  game->newGame();
  frame();
  EXPECT_FALSE(motion.view().animation.active);
  EXPECT_EQ(motion.passes.back().progress.travelRank, 0.0f);
  EXPECT_EQ(animator.progress.travelRank, 0.0f);
  // The next move starts from its own square.
  browseAnimation("d2", "d4");
  frame();
  EXPECT_NEAR(animator.progress.travelRank, 0.05f, 1e-6f);
}

TEST_F(FramePlan, AnArrivalRestartsThePassOverTheNewBoard) {
  // Through the board click: the human's e2-e4, validated by the in-line worker.
  game->pick(sq("e2"));
  game->pick(sq("e4"));
  ASSERT_TRUE(game->view().animation.active);
  GameTestSeam::setComputerSide(*game, Side::Black);  // the arrival starts no search here
  GameTestSeam::setHandOver(*game, false);

  std::vector<DrawItem> items;
  for (int n = 1;; ++n) {
    ASSERT_LT(n, 60);
    items = frame();
    if (!game->view().animation.active) break;
    ASSERT_EQ(items.size(), 96u) << n;
  }
  // The arrival's frame: files a-d (32 squares, 16 pieces), e1 and its king, e2; then a whole
  // pass over the new board.
  ASSERT_EQ(items.size(), 51u + 96u);
  EXPECT_EQ(squareAt(items[50]), sq("e2"));
  EXPECT_EQ(squareAt(items[51]), sq("a1"));
  const std::vector<Planned> pass = lastPass(items);
  EXPECT_FALSE(on(pass, "e2").piece);
  ASSERT_TRUE(on(pass, "e4").piece);
  EXPECT_EQ(pieceOn(pass, "e4").piece, PieceKind::Pawn);
  EXPECT_NEAR(origin(pieceOn(pass, "e4").world).y, 0.0f, 1e-6f);
  // The arrival marks the destination and asks for the move sound.
  EXPECT_EQ(on(pass, "e4").look, SquareLook::LightMarked);
  EXPECT_TRUE(game->view().moveSoundRequested);
  EXPECT_EQ(animator.progress.travelRank, 0.0f);
}

TEST_F(FramePlan, DrawnMeshByMeshWithinEachPassOfAnArrivalFrame) {
  game->pick(sq("e2"));
  game->pick(sq("e4"));
  GameTestSeam::setComputerSide(*game, Side::Black);
  GameTestSeam::setHandOver(*game, false);
  std::vector<DrawItem> items;
  for (int n = 1; game->view().animation.active; ++n) {
    ASSERT_LT(n, 60);
    items = frame();
  }
  ASSERT_EQ(items.size(), 51u + 96u);
  EXPECT_EQ(items[50].pass, 0);
  EXPECT_EQ(items[51].pass, 1);

  std::vector<const DrawItem*> order;
  drawingOrder(items, order);
  ASSERT_EQ(order.size(), items.size());
  // Every item once; the first pass wholly before the second.
  std::set<const DrawItem*> seen(order.begin(), order.end());
  EXPECT_EQ(seen.size(), items.size());
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(order[i]->pass, i < 51 ? 0 : 1) << i;
  }
  // Within a pass each mesh comes in one run, its items in the planned order.
  const auto mesh = [](const DrawItem* d) {
    return std::tuple(d->kind, d->kind == DrawItem::Kind::Square ? d->look : SquareLook::Light,
                      d->colour, d->piece);
  };
  std::set<std::tuple<uint8_t, decltype(mesh(order[0]))>> finished;
  int changes = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    if (i > 0 && order[i - 1]->pass == order[i]->pass && mesh(order[i - 1]) == mesh(order[i])) {
      EXPECT_LT(order[i - 1], order[i]) << i;
      continue;
    }
    ++changes;
    if (i > 0) finished.insert({order[i - 1]->pass, mesh(order[i - 1])});
    EXPECT_FALSE(finished.count({order[i]->pass, mesh(order[i])})) << "a mesh comes back at " << i;
  }
  // The arrival's partial pass, files a to d and e1, e2: both square looks, and eleven pieces
  // (each side's rook, knight, bishop, queen and pawns, White's king); the whole pass after it:
  // three square looks (e4 is marked) and all twelve.
  EXPECT_EQ(changes, 2 + 11 + 3 + 12);
}

// The keyboard cursor: four strips along the four sides of its square, inside it, their tops
// over the square's top, turned with the board, in the pass they are given, drawn after all of
// the pass's squares and pieces.
TEST(PlanCursor, FourStripsRoundTheSquareOverItsTop) {
  for (const float yaw : {0.0f, 0.6f, 1.5707964f}) {
    SCOPED_TRACE(yaw);
    const Matrix board = board::boardWorld(yaw, 0.3f);
    std::vector<DrawItem> items;
    planCursor({3, 6}, board, 1, items);  // c6
    ASSERT_EQ(items.size(), 4u);
    // In the square's own frame (a square is 3 units across, its top at y = 0): each strip's
    // box, from the square mesh's corners (+-1.5, 0 or -0.2, +-1.5).
    Matrix toSquare;
    ASSERT_TRUE(platform::inverse(board::squareWorld(3, 6, board), toSquare));
    std::set<std::pair<int, int>> sides;
    for (const DrawItem& item : items) {
      EXPECT_EQ(item.kind, DrawItem::Kind::Cursor);
      EXPECT_EQ(item.pass, 1);
      Vec3 low(1e9f), high(-1e9f);
      for (const float x : {-1.5f, 1.5f}) {
        for (const float y : {-0.2f, 0.0f}) {
          for (const float z : {-1.5f, 1.5f}) {
            const Vec3 p =
                platform::transformCoord(platform::transformCoord({x, y, z}, item.world), toSquare);
            low = glm::min(low, p);
            high = glm::max(high, p);
          }
        }
      }
      EXPECT_GE(low.x, -1.5f - 1e-4f);
      EXPECT_LE(high.x, 1.5f + 1e-4f);
      EXPECT_GE(low.z, -1.5f - 1e-4f);
      EXPECT_LE(high.z, 1.5f + 1e-4f);
      EXPECT_GT(high.y, 0.05f);  // over the square's top, clear of its depth
      EXPECT_GT(low.y, -0.2f);
      // A strip: the whole side long and 0.3 across.
      const float along = std::max(high.x - low.x, high.z - low.z);
      const float across = std::min(high.x - low.x, high.z - low.z);
      EXPECT_NEAR(along, 3.0f, 1e-3f);
      EXPECT_NEAR(across, 0.3f, 1e-3f);
      // Which side: its middle's position, rounded.
      sides.insert(
          {int(std::lround((low.x + high.x) / 2)), int(std::lround((low.z + high.z) / 2))});
    }
    EXPECT_EQ(sides, (std::set<std::pair<int, int>>{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}));

    // After every square and piece of its pass, and of the pass before it.
    std::vector<DrawItem> frame = {
        items[0],
        {DrawItem::Kind::Square, SquareLook::Dark, Side::White, PieceKind::Empty, board, 1},
        {DrawItem::Kind::Piece, SquareLook::Light, Side::Black, PieceKind::King, board, 1},
        {DrawItem::Kind::Piece, SquareLook::Light, Side::White, PieceKind::Pawn, board, 0}};
    std::vector<const DrawItem*> order;
    drawingOrder(frame, order);
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order.back()->kind, DrawItem::Kind::Cursor);
  }
}

TEST_F(FramePlan, AMovingBlackKnightIsTurnedOnceAndRises) {
  showOnly({{"g8", Side::Black, PieceKind::Knight}});
  browseAnimation("g8", "f6");
  for (int n = 0; n < 5; ++n) frame();
  const Planned& start = on(squaresOf(frame()), "g8");
  ASSERT_TRUE(start.piece);
  const Vec3 x = axis(start.piece->world, {1, 0, 0});
  EXPECT_NEAR(x.x, -0.8390715f, 1e-5f);
  EXPECT_NEAR(x.z, 0.5440211f, 1e-5f);
  EXPECT_GT(origin(start.piece->world).y, 1.0f);
}

// ---- The captured piece -------------------------------------------------------------------

TEST_F(FramePlan, ACapturedBlackKnightRisesTwiceAsFastAndIsTurnedTwice) {
  const struct {
    const char* what;
    Side colour;
    PieceKind kind;
    float rise;  // after one frame of 0.05 s
    Vec3 up;     // where the piece's vertical axis points then
  } cases[] = {
      // Turned by 10 radians, tilted by RotationZ(0.2), turned by 10 radians again.
      {"black knight", Side::Black, PieceKind::Knight, 2.0f, {0.1666970f, 0.9800666f, -0.1080801f}},
      // Tilted by RotationZ(0.1) only.
      {"black bishop", Side::Black, PieceKind::Bishop, 1.0f, {-0.0998334f, 0.9950042f, 0}},
      {"white knight", Side::White, PieceKind::Knight, 1.0f, {-0.0998334f, 0.9950042f, 0}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    animator.reset();
    const Side mover = opposite(k.colour);
    showOnly({{"a1", mover, PieceKind::Rook}, {"a5", k.colour, k.kind}});
    browseAnimation("a1", "a5");
    const Planned& taken = on(squaresOf(frame(0.05f)), "a5");
    ASSERT_TRUE(taken.piece);
    EXPECT_EQ(taken.piece->piece, k.kind);
    EXPECT_EQ(taken.piece->colour, k.colour);
    EXPECT_NEAR(animator.progress.captureRise, k.rise, 1e-5f);
    const Vec3 o = origin(taken.piece->world);
    EXPECT_NEAR(o.x, -10.5f, 1e-5f);
    EXPECT_NEAR(o.y, k.rise, 1e-5f);
    EXPECT_NEAR(o.z, 1.5f, 1e-5f);
    const Vec3 up = axis(taken.piece->world, {0, 1, 0});
    EXPECT_NEAR(up.x, k.up.x, 1e-5f);
    EXPECT_NEAR(up.y, k.up.y, 1e-5f);
    EXPECT_NEAR(up.z, k.up.z, 1e-5f);
  }
}

TEST_F(FramePlan, EnPassantRaisesNothingAndTheTakenPawnGoesOnArrival) {
  script({"e2e4", "a7a6", "e4e5", "d7d5"});
  game->pick(sq("e5"));
  game->pick(sq("d6"));
  ASSERT_TRUE(game->view().animation.active);
  GameTestSeam::setComputerSide(*game, Side::Black);
  GameTestSeam::setHandOver(*game, false);

  int frames = 0;
  while (game->view().animation.active) {
    ASSERT_LT(++frames, 60);
    const std::vector<DrawItem> items = frame();
    if (!game->view().animation.active) break;
    const std::vector<Planned> pass = squaresOf(items);
    EXPECT_FALSE(on(pass, "d6").piece);
    ASSERT_TRUE(on(pass, "d5").piece) << "the taken pawn stays until the arrival";
    EXPECT_NEAR(origin(pieceOn(pass, "d5").world).y, 0.0f, 1e-6f);
    EXPECT_EQ(animator.progress.captureRise, 0.0f);
  }
  const BoardImage shown = game->view().board;
  EXPECT_EQ(shown.piece[squareOf(sq("d5"))], PieceKind::Empty);
  EXPECT_EQ(shown.piece[squareOf(sq("d6"))], PieceKind::Pawn);
}

TEST_F(FramePlan, APromotedPawnTravelsAsAPawnAndLandsAsAQueen) {
  script({"a2a4", "b7b5", "a4b5", "a7a6", "b5a6", "b8c6", "a6a7", "a8b8"});
  game->pick(sq("a7"));
  game->pick(sq("b8"));
  ASSERT_TRUE(game->view().animation.active) << game->view().statusLine;
  GameTestSeam::setComputerSide(*game, Side::Black);
  GameTestSeam::setHandOver(*game, false);

  int frames = 0;
  std::vector<DrawItem> items;
  while (game->view().animation.active) {
    ASSERT_LT(++frames, 60);
    items = frame();
    if (!game->view().animation.active) break;
    const std::vector<Planned> pass = squaresOf(items);
    EXPECT_EQ(pieceOn(pass, "a7").piece, PieceKind::Pawn);
    EXPECT_EQ(pieceOn(pass, "b8").piece, PieceKind::Rook) << "the rook taken rises";
    EXPECT_GT(origin(pieceOn(pass, "b8").world).y, 0.0f);
  }
  const Planned& landed = on(lastPass(items), "b8");
  ASSERT_TRUE(landed.piece);
  EXPECT_EQ(landed.piece->piece, PieceKind::Queen);
  EXPECT_EQ(landed.piece->colour, Side::White);
  EXPECT_FALSE(on(lastPass(items), "a7").piece);
}

// ---- Castling ---------------------------------------------------------------------------

TEST_F(FramePlan, TheHumansCastlingMovesTheKingThenTheRookThenTheComputer) {
  script({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6"});
  game->pick(sq("e1"));
  game->pick(sq("g1"));
  ASSERT_TRUE(game->view().animation.active);
  // The move hands over, but its king passes the turn to its rook, not to the computer.
  EXPECT_TRUE(GameTestSeam::storedHandOver(*game));
  EXPECT_FALSE(game->view().animation.handOver);
  EXPECT_EQ(game->view().computerSide, Side::Empty);

  // The king: the turn does not pass on its arrival.
  int frames = 0;
  std::vector<DrawItem> items;
  for (;;) {
    ASSERT_LT(++frames, 60);
    items = frame();
    if (game->view().animation.from.file != 5) break;  // the rook's move has begun
    EXPECT_FALSE(game->view().animation.handOver);
    const std::vector<Planned> pass = squaresOf(items);
    EXPECT_EQ(pieceOn(pass, "e1").piece, PieceKind::King);
    EXPECT_EQ(pieceOn(pass, "h1").piece, PieceKind::Rook);
    EXPECT_FALSE(on(pass, "f1").piece);
  }
  EXPECT_GE(frames, 40);

  // The king has landed, the rook is back on h1 for its own move to f1, and the computer waits.
  ASSERT_TRUE(game->view().animation.active);
  EXPECT_EQ(game->view().animation.from.file, 8);
  EXPECT_EQ(game->view().animation.from.rank, 1);
  EXPECT_EQ(game->view().animation.to.file, 6);
  EXPECT_EQ(game->view().animation.to.rank, 1);
  EXPECT_TRUE(game->view().animation.handOver);
  EXPECT_EQ(game->view().computerSide, Side::Empty);
  EXPECT_EQ(game->view().viewedPly, 6);
  EXPECT_EQ(game->view().plyCount, 7);
  {
    const std::vector<Planned> pass = lastPass(items);
    EXPECT_EQ(pieceOn(pass, "g1").piece, PieceKind::King);
    ASSERT_TRUE(on(pass, "h1").piece);
    EXPECT_EQ(pieceOn(pass, "h1").piece, PieceKind::Rook);
    EXPECT_EQ(pieceOn(pass, "h1").colour, Side::White);
    EXPECT_GT(origin(pieceOn(pass, "h1").world).y, 0.0f) << "the rook has begun its move";
    EXPECT_FALSE(on(pass, "f1").piece);
  }

  // The rook: on its arrival the computer's turn starts (and, in-line, answers).
  frames = 0;
  while (game->view().animation.active && game->view().animation.from.file == 8) {
    ASSERT_LT(++frames, 60);
    items = frame();
  }
  EXPECT_GE(frames, 40);
  EXPECT_EQ(game->view().viewedPly, 7);
  EXPECT_EQ(game->view().computerSide, Side::Black);
  EXPECT_EQ(game->view().plyCount, 8);
  EXPECT_TRUE(game->view().animation.active) << "the computer's answer is on its way";
  const std::vector<Planned> pass = lastPass(items);
  EXPECT_EQ(pieceOn(pass, "f1").piece, PieceKind::Rook);
  EXPECT_FALSE(on(pass, "h1").piece);
}

TEST_F(FramePlan, TheDemosCastlingMovesTheRookWithoutHandingOver) {
  script({"e2e4", "e7e5", "g1f3", "g8f6", "f1c4", "f8c5", "d2d3", "e8g8"});
  // The demo shows the record from the position before Black's castling.
  GameTestSeam::setDemoMode(*game, true);
  GameTestSeam::setViewedPly(*game, 7);
  GameTestSeam::restoreSnapshot(*game, 7);
  GameTestSeam::show(*game, GameTestSeam::snapshot(*game, 7));
  GameTestSeam::setDemoFrameCount(*game, 21);
  game->stepPlayback();
  ASSERT_TRUE(game->view().animation.active);
  ASSERT_FALSE(game->view().animation.navigationStep);

  int frames = 0;
  while (game->view().animation.from.file == 5) {
    ASSERT_LT(++frames, 60);
    frame();
    EXPECT_FALSE(game->view().animation.handOver);
  }
  ASSERT_TRUE(game->view().animation.active);
  EXPECT_EQ(game->view().animation.from.file, 8);
  EXPECT_EQ(game->view().animation.from.rank, 8);
  EXPECT_EQ(game->view().animation.to.file, 6);
  EXPECT_FALSE(game->view().animation.handOver);
  while (game->view().animation.active) {
    ASSERT_LT(++frames, 120);
    frame();
    EXPECT_FALSE(game->view().animation.handOver);
  }
  const BoardImage shown = game->view().board;
  EXPECT_EQ(shown.piece[squareOf(sq("f8"))], PieceKind::Rook);
  EXPECT_EQ(shown.piece[squareOf(sq("g8"))], PieceKind::King);
  EXPECT_EQ(shown.piece[squareOf(sq("h8"))], PieceKind::Empty);
  EXPECT_EQ(game->view().plyCount, 8);
  EXPECT_TRUE(game->view().inputAllowed);
}

TEST_F(FramePlan, SteppingForwardOverACastlingShowsNoRookMove) {
  script({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "e1g1", "f8c5"});
  for (int n = 0; n < 2; ++n) {
    game->previousMove();
    game->arrive();
  }
  ASSERT_EQ(game->view().viewedPly, 6);
  game->nextMove();  // the king e1 -> g1 as a browsing step
  ASSERT_TRUE(game->view().animation.active);
  int frames = 0;
  while (game->view().animation.active) {
    ASSERT_LT(++frames, 60) << "a rook move followed";
    EXPECT_EQ(game->view().animation.from.file, 5);
    frame();
  }
  EXPECT_FALSE(game->view().animation.handOver);
  EXPECT_EQ(game->view().viewedPly, 7);
  // The board shown is the snapshot: the rook is on f1 at once.
  const BoardImage shown = game->view().board;
  EXPECT_EQ(shown.piece[squareOf(sq("f1"))], PieceKind::Rook);
  EXPECT_EQ(shown.piece[squareOf(sq("h1"))], PieceKind::Empty);
}

// ---- With the worker on its own thread -------------------------------------------------------

TEST_F(FramePlan, FramesGoOnWhileTheComputerThinksAndItsAnswerArrives) {
  GameTestSeam::setInlineWorker(*game, false);
  game->pick(sq("d2"));
  game->pick(sq("d4"));

  // Frame after frame, as the renderer does, until the computer's answer has landed; the worker
  // validates, then searches, while the plan reads the board and the request.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int frames = 0;
  while (!(game->view().viewedPly == 2 && game->view().inputAllowed &&
           !game->view().animation.active)) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the answer never arrived";
    const std::vector<DrawItem> items = frame();
    ++frames;
    const std::vector<Planned> pass = lastPass(items);
    ASSERT_EQ(pass.size(), 64u);
    int pieces = 0;
    for (const Planned& p : pass) pieces += p.piece ? 1 : 0;
    EXPECT_EQ(pieces, 32) << "frame " << frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GE(frames, 80) << "two moves of 40 frames each";
  EXPECT_EQ(game->view().plyCount, 2);
  EXPECT_EQ(engine.sideToMove, Side::White);
  const BoardImage shown = game->view().board;
  EXPECT_EQ(shown.piece[squareOf(sq("d4"))], PieceKind::Pawn);
  int black = 0;
  for (int rank = 5; rank <= 8; ++rank) {
    for (int file = 1; file <= 8; ++file) {
      black += shown.colour[squareOf({int8_t(file), int8_t(rank)})] == Side::Black ? 1 : 0;
    }
  }
  EXPECT_EQ(black, 16) << "Black's answer stays in its half";
}

}  // namespace
}  // namespace korvelan::scene
