// The frame's plan of the 64 squares and their pieces: which square mesh to draw where, which
// piece with which world matrix, in the order they are drawn, including the piece on its way
// along its arc, the captured piece rising on its square, and the castling rook that follows
// its king. Pure logic over the game record; the renderer draws the items in order.
#pragma once

#include <cstdint>
#include <vector>

#include "game/game.h"
#include "platform/math3d.h"

namespace korvelan::scene {

// How far the animation has come (all zero between animations).
struct AnimationProgress {
  float travelFile = 0;   // squares travelled along the files by the moving piece
  float travelRank = 0;   // squares travelled along the ranks
  float captureRise = 0;  // world units the captured piece has risen
};

// The four square meshes: (f + r) even is a dark square, odd a light one; marked is the last
// picked square while it is highlighted.
enum class SquareLook : uint8_t { Light, Dark, LightMarked, DarkMarked };

struct DrawItem {
  enum class Kind : uint8_t { Square, Piece } kind;
  SquareLook look = SquareLook::Light;  // squares
  Side colour = Side::White;            // pieces: White or Black
  PieceKind piece = PieceKind::Empty;   // pieces
  platform::Matrix world;
  uint8_t pass = 0;  // how many arrivals came before it in the frame
};

// The moving and the captured piece of the animation under way.
class SceneAnimator {
 public:
  AnimationProgress progress;

  // Back to the start: at every arrival and at a new game.
  void reset();

  // One frame of the animation for the piece drawn on a square with `squareWorld`. For the moving
  // piece (captured false) it travels floor(dt × 350) / 10 twentieths of the move along a half
  // sine arc (2 units high for a pawn, 5 for a knight, 3 for the others); on arrival it calls
  // game.finishMoveAnimation(handOver) and returns true, drawing nothing. The captured piece rises
  // at 20 units a second while it spins. Otherwise the piece's world matrix is written to `world`
  // (a black knight turned by 10 radians) and the result is false.
  //
  // Frames quicker than 1/350 s, whose step rounds to nothing, keep their time until a whole step
  // is due, so a move arrives at any frame rate.
  bool animateStep(Game& game, float fromFile, float fromRank, float toFile, float toRank,
                   const platform::Matrix& squareWorld, bool blackKnight, bool captured,
                   PieceKind kind, bool handOver, float dt, platform::Matrix& world);

 private:
  float stepOf(float dt);

  float pendingSeconds_ = 0;  // frame time not yet worth a step
};

// The look of the square on file `file`, rank `rank` (1 … 8): (file + rank) even is dark.
SquareLook squareLook(int file, int rank, bool marked);

// Where a piece standing on a square with `squareWorld` is drawn: there, a black knight turned by
// 10 radians.
platform::Matrix standingPieceWorld(PieceKind kind, Side colour, const platform::Matrix& squareWorld);

// The squares and pieces of one frame, appended to `out` in drawing order: file a to h, in each
// rank 1 to 8, the square, then the piece on it. When the moving piece arrives the pass starts
// again at a1 over the new board (the items already appended stay: they have been drawn), after
// putting a castling's rook back on its corner for its own move.
//
// The game is read once at the start of the pass, and again after an arrival, which changes it:
// the board shown, the animation request, the mark and the title demo flag, each as one whole.
void planSquares(Game& game, SceneAnimator& animator, const platform::Matrix& boardWorld, float dt,
                 std::vector<DrawItem>& out);

// The order in which to draw `items`: pass by pass, and within a pass mesh by mesh (the four
// square looks, then the pieces by colour and kind), each mesh's items in their planned order.
// Every item is opaque and depth-tested, so the picture is the one the planned order gives, a
// later pass still covering an earlier one; but the texture changes a dozen times a frame instead
// of at nearly every item, and a software renderer pays for each change in time and memory.
void drawingOrder(const std::vector<DrawItem>& items, std::vector<const DrawItem*>& order);

}  // namespace korvelan::scene
