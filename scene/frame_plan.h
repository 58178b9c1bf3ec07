// The frame's plan of the 64 squares and their pieces: which square mesh to draw where, which
// piece with which world matrix, in the order they are drawn, including the piece on its way
// along its arc, the captured piece rising on its square, and the castling rook that follows
// its king. The frame's advance (advanceFrame) moves the pieces on and lands them, which changes
// the game; the plan (planSquares) is then a pure function of what the advance saw, and the
// renderer draws the items in order.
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

// The six square meshes: (f + r) even is a dark square, odd a light one; marked is the last
// picked square while it is highlighted, hint one of the two squares of a hint's move.
enum class SquareLook : uint8_t { Light, Dark, LightMarked, DarkMarked, LightHint, DarkHint };

// A cursor item is one side of the keyboard cursor's frame: the square mesh, flattened and in
// the cursor's colour (see planCursor).
struct DrawItem {
  enum class Kind : uint8_t { Square, Piece, Cursor } kind;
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
  // Back to the start when the game has sent the pieces back since the last call (the view's
  // count of restarts has changed).
  void follow(uint32_t animationRestarts);

  // One frame of the moving piece's flight from `from` to `to`: it travels floor(dt × 350) / 10
  // twentieths of the move. True when it has arrived; the progress is then back at the start.
  //
  // Frames quicker than 1/350 s, whose step rounds to nothing, keep their time until a whole step
  // is due, so a move arrives at any frame rate.
  bool travel(FileRank from, FileRank to, float dt);
  // One step of the captured piece: it rises at 20 units a second.
  void rise(float dt);

 private:
  float stepOf(float dt);

  float pendingSeconds_ = 0;  // frame time not yet worth a step
  uint32_t restarts_ = 0;     // the game's count of restarts this animator last followed
};

// One pass of a frame over the 64 squares: the game as the pass saw it at its start, and how far
// the animation had come in it.
struct PlanPass {
  GameView view;
  AnimationProgress progress;
  // The moving piece arrived in this pass: it ends at the piece's start square, drawing nothing
  // for the piece, and the next pass goes over the board the arrival left.
  bool arrived = false;
};

// What a frame's advance saw, pass by pass: at least one after advanceFrame, every one but the
// last ended by an arrival.
struct FrameMotion {
  std::vector<PlanPass> passes;
  // The game as the frame shows it: the view of its last pass.
  const GameView& view() const { return passes.back().view; }
};

// The look of the square on file `file`, rank `rank` (1 … 8): (file + rank) even is dark. The
// pick's mark goes over the hint's.
SquareLook squareLook(int file, int rank, bool marked, bool hint = false);

// Where a piece standing on a square with `squareWorld` is drawn: there, a black knight turned by
// 10 radians.
platform::Matrix standingPieceWorld(PieceKind kind, Side colour,
                                    const platform::Matrix& squareWorld);

// The frame's advance of the animation, in the order the squares are planned in (file a to h, in
// each rank 1 to 8): the captured piece rises on its square (a black knight twice, as it is
// placed twice), the moving piece travels on its start square. When it arrives the game takes
// over (Game::arrive: the board shown becomes the game's, the turn may pass, a castling's rook
// starts from its corner) and a new pass begins over the game as the arrival left it, within the
// same frame and with the same dt. `out` receives the passes; the last one's view is the frame's.
void advanceFrame(Game& game, SceneAnimator& animator, float dt, FrameMotion& out);

// The squares and pieces of one frame, appended to `out` in drawing order: pass by pass, file a
// to h, in each rank 1 to 8, the square, then the piece on it. A pass that ended with an arrival
// ends at the moving piece's square (those items have been drawn); the next starts again at a1.
// The moving piece travels along a half sine arc (2 units high for a pawn, 5 for a knight, 3 for
// the others); the captured piece spins as it rises; a black knight is turned by 10 radians.
// Reads nothing but its arguments.
void planSquares(const FrameMotion& motion, const platform::Matrix& boardWorld,
                 std::vector<DrawItem>& out);

// The keyboard cursor on `square`, appended to `out` after the frame's squares and pieces (in
// the last pass, `pass`): a frame round the square's edge, four strips 0.3 units wide, their top
// 0.08 over the square's so that it shows on light and dark squares, on the pick's mark and the
// hint's, and round a piece's foot.
void planCursor(FileRank square, const platform::Matrix& boardWorld, uint8_t pass,
                std::vector<DrawItem>& out);

// The order in which to draw `items`: pass by pass, and within a pass mesh by mesh (the four
// square looks, then the pieces by colour and kind, then the cursor), each mesh's items in their
// planned order.
// Every item is opaque and depth-tested, so the picture is the one the planned order gives, a
// later pass still covering an earlier one; but the texture changes a dozen times a frame instead
// of at nearly every item, and a software renderer pays for each change in time and memory.
void drawingOrder(const std::vector<DrawItem>& items, std::vector<const DrawItem*>& order);

}  // namespace korvelan::scene
