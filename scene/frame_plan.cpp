#include "scene/frame_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

// What one pass reads of the game, taken whole at its start.
struct FrameCapture {
  BoardImage shown;
  bool active = false;
  FileRank from, to;
  bool handOver = false;
  bool navigationStep = false;
  FileRank pickTo;
  bool pickHighlight = false;
  bool demoMode = false;
};

FrameCapture capture(const Game& game) {
  FrameCapture c;
  c.shown = game.record.display.read();
  const MoveAnimation& a = game.animation;
  c.active = a.isActive();  // acquire: the squares below belong to this request
  c.from = {int8_t(a.fromFile.load()), int8_t(a.fromRank.load())};
  c.to = {int8_t(a.toFile.load()), int8_t(a.toRank.load())};
  c.handOver = a.handOver;
  c.navigationStep = a.navigationStep;
  c.pickTo = game.pickTo;
  c.pickHighlight = game.pickHighlight;
  c.demoMode = game.demoMode;
  return c;
}

// The castling rook phase after the king has arrived: the committed board shows king and rook
// moved; the rook goes back to its corner and makes its own move.
void rookPhase(Game& game, const FrameCapture& before) {
  // 1. Browsing steps show no rook; only a king's start square can begin a castling.
  if (before.navigationStep || before.from.file != 5) return;
  const int8_t rank = before.from.rank;
  if (rank != 1 && rank != 8) return;

  // 2. Which castling, if the king stands where it lands.
  const BoardImage shown = game.record.display.read();
  const auto kingOn = [&](int8_t file) {
    return shown.piece[squareOf({file, rank})] == PieceKind::King;
  };
  FileRank rookFrom, rookTo;
  if (before.to == FileRank{7, rank} && kingOn(7)) {
    rookFrom = {8, rank};
    rookTo = {6, rank};
  } else if (before.to == FileRank{3, rank} && kingOn(3)) {
    rookFrom = {1, rank};
    rookTo = {4, rank};
  } else {
    return;
  }

  // 3. The rook back on its corner.
  const Side side = rank == 1 ? Side::White : Side::Black;
  game.record.display.setSquare(squareOf(rookFrom), PieceKind::Rook, side);
  game.record.display.setSquare(squareOf(rookTo), PieceKind::Empty, side);

  // 4.-5. Its move; in play the turn passes when it arrives.
  if (!before.demoMode) game.animation.handOver = true;
  game.animation.start(rookFrom, rookTo);
}

// One pass over the 64 squares. True when the moving piece arrived and the pass must restart.
bool planPass(Game& game, SceneAnimator& animator, const Matrix& boardWorld, float dt,
              uint8_t pass, std::vector<DrawItem>& out) {
  FrameCapture a = capture(game);

  for (int8_t f = 1; f <= 8; ++f) {
    for (int8_t r = 1; r <= 8; ++r) {
      const FileRank here{f, r};
      const int sq = squareOf(here);
      const PieceKind p = a.shown.piece[sq];
      const Side c = a.shown.colour[sq];

      // 1.-2. The square, marked when it is the highlighted pick.
      const Matrix squareWorld = board::squareWorld(f, r, boardWorld);
      Matrix world = squareWorld;
      const bool marked = a.pickHighlight && a.pickTo == here;
      out.push_back({DrawItem::Kind::Square, squareLook(f, r, marked), Side::White,
                     PieceKind::Empty, squareWorld, pass});

      // 3. The moving piece starts here.
      const bool movingHere = a.active && a.from == here;
      if (movingHere) {
        // The king of a castling: the turn passes after its rook.
        if (!a.navigationStep && p == PieceKind::King && std::abs(a.from.file - a.to.file) == 2) {
          a.handOver = false;
          game.animation.handOver = false;
        }
        if (animator.animateStep(game, a.from.file, a.from.rank, a.to.file, a.to.rank, squareWorld,
                                 p == PieceKind::Knight && c == Side::Black, false, p, a.handOver,
                                 dt, world)) {
          rookPhase(game, a);
          return true;
        }
      }

      // 4. The piece taken here rises.
      const bool capturedHere = a.active && a.to == here && p != PieceKind::Empty;
      const auto rise = [&](const Matrix& base) {
        animator.animateStep(game, a.from.file, a.from.rank, a.to.file, a.to.rank, base,
                             p == PieceKind::Knight && c == Side::Black, true, p, a.handOver, dt,
                             world);
      };
      if (capturedHere) rise(squareWorld);

      // 5. The piece. A black knight standing (or rising) is turned; the moving one already is.
      if (!drawable(p)) continue;
      if (p == PieceKind::Knight && c == Side::Black && !movingHere) {
        world = standingPieceWorld(p, c, squareWorld);
        if (capturedHere) rise(world);
      }
      out.push_back({DrawItem::Kind::Piece, SquareLook::Light,
                     c == Side::Black ? Side::Black : Side::White, p, world, pass});
    }
  }
  return false;
}

}  // namespace

SquareLook squareLook(int file, int rank, bool marked) {
  const bool dark = (file + rank) % 2 == 0;
  if (marked) return dark ? SquareLook::DarkMarked : SquareLook::LightMarked;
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

bool SceneAnimator::animateStep(Game& game, float fromFile, float fromRank, float toFile,
                                float toRank, const Matrix& squareWorld, bool blackKnight,
                                bool captured, PieceKind kind, bool handOver, float dt,
                                Matrix& world) {
  Matrix m;
  if (captured) {
    // 3. The captured piece spins about z as it rises.
    progress.captureRise += dt * RiseUnitsPerSecond;
    m = multiply(platform::rotationZ(progress.captureRise / 10),
                 platform::translation(0, progress.captureRise, 0));
  } else {
    // 2., 4. The moving piece covers s / 20 of the move.
    const float s = stepOf(dt);
    const float df = toFile - fromFile;
    const float dr = toRank - fromRank;
    progress.travelFile += df * s / 20;
    progress.travelRank += dr * s / 20;
    const float length = std::sqrt(df * df + dr * dr);
    const float travelled = std::sqrt(progress.travelFile * progress.travelFile +
                                      progress.travelRank * progress.travelRank);

    // 5. Arrived: the game takes over; nothing is drawn for the piece in this frame.
    if (travelled >= length) {
      reset();
      game.finishMoveAnimation(handOver);
      return true;
    }
    const float y = std::sin(travelled * std::numbers::pi_v<float> / length) * arcHeight(kind);
    m = platform::translation(3 * progress.travelFile, y, 3 * progress.travelRank);
  }

  // 6.
  world = multiply(m, squareWorld);
  if (blackKnight) world = multiply(platform::rotationY(BlackKnightTurn), world);
  return false;
}

void planSquares(Game& game, SceneAnimator& animator, const Matrix& boardWorld, float dt,
                 std::vector<DrawItem>& out) {
  uint8_t pass = 0;
  while (planPass(game, animator, boardWorld, dt, pass, out)) ++pass;
}

void drawingOrder(const std::vector<DrawItem>& items, std::vector<const DrawItem*>& order) {
  const auto mesh = [](const DrawItem* item) {
    if (item->kind == DrawItem::Kind::Square) return int(item->look);
    return 4 + (item->colour == Side::Black ? 8 : 0) + int(item->piece);
  };
  order.clear();
  for (const DrawItem& item : items) order.push_back(&item);
  std::stable_sort(order.begin(), order.end(), [&](const DrawItem* a, const DrawItem* b) {
    if (a->pass != b->pass) return a->pass < b->pass;
    return mesh(a) < mesh(b);
  });
}

}  // namespace korvelan::scene
