#include "scene/frame_plan.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "board/camera.h"

namespace korvelan::scene {

namespace {

using platform::Matrix;
using platform::multiply;

// Steps per second of the animation, tenths of a square-twentieth each.
constexpr float StepsPerSecond = 350;
constexpr float RiseUnitsPerSecond = 20;
constexpr float BlackKnightTurn = 10.0f;  // radians, about 213°

float arcHeight(PieceKind kind) {
  switch (kind) {
    case PieceKind::Pawn:
      return 2.0f;
    case PieceKind::Knight:
      return 5.0f;
    default:
      return 3.0f;
  }
}

bool drawable(PieceKind p) {
  return int(p) >= int(PieceKind::Pawn) && int(p) <= int(PieceKind::King);
}

bool blackKnight(PieceKind p, Side c) {
  return p == PieceKind::Knight && c == Side::Black;
}

// The order in which the plan visits the squares: file by file, rank by rank within a file.
int planOrder(FileRank s) {
  return (s.file - 1) * 8 + (s.rank - 1);
}

// The moving piece part of the way along its arc.
Matrix movingPieceWorld(const AnimationProgress& progress, FileRank from, FileRank to,
                        PieceKind kind, bool turned, const Matrix& squareWorld) {
  const float df = float(to.file) - float(from.file);
  const float dr = float(to.rank) - float(from.rank);
  const float length = std::sqrt(df * df + dr * dr);
  const float travelled = std::sqrt(progress.travelFile * progress.travelFile +
                                    progress.travelRank * progress.travelRank);
  const float y = std::sin(travelled * std::numbers::pi_v<float> / length) * arcHeight(kind);
  const Matrix m = platform::translation(3 * progress.travelFile, y, 3 * progress.travelRank);
  Matrix world = multiply(m, squareWorld);
  if (turned) world = multiply(platform::rotationY(BlackKnightTurn), world);
  return world;
}

// The captured piece, risen by `rise` and spun about z as it rises.
Matrix risingPieceWorld(float rise, bool turned, const Matrix& base) {
  const Matrix m = multiply(platform::rotationZ(rise / 10), platform::translation(0, rise, 0));
  Matrix world = multiply(m, base);
  if (turned) world = multiply(platform::rotationY(BlackKnightTurn), world);
  return world;
}

// One pass of the plan over the 64 squares.
void planPass(const PlanPass& pass, const Matrix& boardWorld, uint8_t number,
              std::vector<DrawItem>& out) {
  const GameView& v = pass.view;
  const AnimationRequest& a = v.animation;

  for (int8_t f = 1; f <= 8; ++f) {
    for (int8_t r = 1; r <= 8; ++r) {
      const FileRank here{f, r};
      const int sq = squareOf(here);
      const PieceKind p = v.board.piece[sq];
      const Side c = v.board.colour[sq];

      // The square, marked when it is the highlighted pick.
      const Matrix squareWorld = board::squareWorld(f, r, boardWorld);
      Matrix world = squareWorld;
      const bool marked = v.pickHighlight && v.pickTo == here;
      const bool hint = v.hintFrom.file != 0 && (v.hintFrom == here || v.hintTo == here);
      out.push_back({DrawItem::Kind::Square, squareLook(f, r, marked, hint), Side::White,
                     PieceKind::Empty, squareWorld, number});

      // The moving piece starts here; on its arrival nothing more of this pass is drawn.
      const bool movingHere = a.active && a.from == here;
      if (movingHere) {
        if (pass.arrived) return;
        world = movingPieceWorld(pass.progress, a.from, a.to, p, blackKnight(p, c), squareWorld);
      }

      // The piece taken here rises.
      const bool capturedHere = a.active && a.to == here && p != PieceKind::Empty;
      if (capturedHere)
        world = risingPieceWorld(pass.progress.captureRise, blackKnight(p, c), squareWorld);

      // The piece. A black knight standing (or rising) is turned; the moving one already is.
      if (!drawable(p)) continue;
      if (blackKnight(p, c) && !movingHere) {
        world = standingPieceWorld(p, c, squareWorld);
        if (capturedHere) world = risingPieceWorld(pass.progress.captureRise, true, world);
      }
      out.push_back({DrawItem::Kind::Piece, SquareLook::Light,
                     c == Side::Black ? Side::Black : Side::White, p, world, number});
    }
  }
}

}  // namespace

SquareLook squareLook(int file, int rank, bool marked, bool hint) {
  const bool dark = (file + rank) % 2 == 0;
  if (marked) return dark ? SquareLook::DarkMarked : SquareLook::LightMarked;
  if (hint) return dark ? SquareLook::DarkHint : SquareLook::LightHint;
  return dark ? SquareLook::Dark : SquareLook::Light;
}

Matrix standingPieceWorld(PieceKind kind, Side colour, const Matrix& squareWorld) {
  if (kind != PieceKind::Knight || colour != Side::Black) return squareWorld;
  return multiply(platform::rotationY(BlackKnightTurn), squareWorld);
}

// ---- The animation --------------------------------------------------------------------------

void SceneAnimator::reset() {
  progress = {};
  pendingSeconds_ = 0;
}

void SceneAnimator::follow(uint32_t animationRestarts) {
  if (animationRestarts == restarts_) return;
  restarts_ = animationRestarts;
  reset();
}

float SceneAnimator::stepOf(float dt) {
  const float frameSteps = std::floor(dt * StepsPerSecond);
  if (frameSteps >= 1) {
    pendingSeconds_ = 0;
    return frameSteps / 10;
  }
  pendingSeconds_ += dt;
  const float due = std::floor(pendingSeconds_ * StepsPerSecond);
  pendingSeconds_ -= due / StepsPerSecond;
  return due / 10;
}

bool SceneAnimator::travel(FileRank from, FileRank to, float dt) {
  // The moving piece covers s / 20 of the move.
  const float s = stepOf(dt);
  const float df = float(to.file) - float(from.file);
  const float dr = float(to.rank) - float(from.rank);
  progress.travelFile += df * s / 20;
  progress.travelRank += dr * s / 20;
  const float length = std::sqrt(df * df + dr * dr);
  const float travelled = std::sqrt(progress.travelFile * progress.travelFile +
                                    progress.travelRank * progress.travelRank);
  if (travelled < length) return false;
  reset();
  return true;
}

void SceneAnimator::rise(float dt) {
  progress.captureRise += dt * RiseUnitsPerSecond;
}

// ---- The frame ------------------------------------------------------------------------------

void advanceFrame(Game& game, SceneAnimator& animator, float dt, FrameMotion& out) {
  out.passes.clear();
  for (;;) {
    PlanPass& pass = out.passes.emplace_back();
    pass.view = game.view();
    // A new game, the last pass's arrival or a load sent the pieces back to their squares.
    animator.follow(pass.view.animationRestarts);
    const AnimationRequest& a = pass.view.animation;
    if (!a.active) {
      pass.progress = animator.progress;
      return;
    }

    // The captured piece rises where the plan places it: once, a black knight twice. A square
    // planned before the moving piece's start square rises before it travels; one after it only
    // when the piece has not arrived.
    const BoardImage& shown = pass.view.board;
    const int to = squareOf(a.to);
    const int rises = !onBoard(a.to) || shown.piece[to] == PieceKind::Empty ? 0
                      : blackKnight(shown.piece[to], shown.colour[to])      ? 2
                                                                            : 1;
    const bool risesFirst = planOrder(a.to) < planOrder(a.from);
    if (risesFirst) {
      for (int n = 0; n < rises; ++n) animator.rise(dt);
    }
    const float risen = animator.progress.captureRise;
    pass.arrived = animator.travel(a.from, a.to, dt);
    if (!pass.arrived && !risesFirst) {
      for (int n = 0; n < rises; ++n) animator.rise(dt);
    }
    pass.progress = animator.progress;
    if (!pass.arrived) return;

    // Arrived: the game takes over, and the frame goes on over what it leaves.
    pass.progress.captureRise = risen;
    game.arrive();
  }
}

void planSquares(const FrameMotion& motion, const Matrix& boardWorld, std::vector<DrawItem>& out) {
  for (size_t n = 0; n < motion.passes.size(); ++n) {
    planPass(motion.passes[n], boardWorld, uint8_t(n), out);
  }
}

void planCursor(FileRank square, const Matrix& boardWorld, uint8_t pass,
                std::vector<DrawItem>& out) {
  // The square mesh is 3 units across, its top at y = 0 and 0.2 thick: a strip is that mesh
  // made 0.3 wide and 0.05 thick, laid along one side.
  constexpr float Width = 0.3f, Thickness = 0.25f, Lift = 0.08f;
  constexpr float Edge = 1.5f - Width / 2;
  const Matrix squareWorld = board::squareWorld(square.file, square.rank, boardWorld);
  const struct {
    float sx, sz, x, z;
  } sides[] = {{1, Width / 3, 0, -Edge},
               {1, Width / 3, 0, Edge},
               {Width / 3, 1, -Edge, 0},
               {Width / 3, 1, Edge, 0}};
  for (const auto& side : sides) {
    const Matrix strip = multiply(platform::scaling(side.sx, Thickness, side.sz),
                                  platform::translation(side.x, Lift, side.z));
    out.push_back({DrawItem::Kind::Cursor, SquareLook::Light, Side::White, PieceKind::Empty,
                   multiply(strip, squareWorld), pass});
  }
}

void drawingOrder(const std::vector<DrawItem>& items, std::vector<const DrawItem*>& order) {
  const auto mesh = [](const DrawItem* item) {
    if (item->kind == DrawItem::Kind::Square) return int(item->look);
    if (item->kind == DrawItem::Kind::Cursor) return 100;
    return int(SquareLook::DarkHint) + 1 + (item->colour == Side::Black ? 8 : 0) + int(item->piece);
  };
  order.clear();
  for (const DrawItem& item : items) order.push_back(&item);
  std::stable_sort(order.begin(), order.end(), [&](const DrawItem* a, const DrawItem* b) {
    if (a->pass != b->pass) return a->pass < b->pass;
    return mesh(a) < mesh(b);
  });
}

}  // namespace korvelan::scene
