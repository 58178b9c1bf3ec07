#include "board/cursor.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "board/camera.h"

namespace korvelan::board {
namespace {

using Dir = CursorDirection;
constexpr const char* DirectionNames[] = {"Left", "Right", "Up", "Down"};

std::string name(FileRank s) {
  return {char('a' + s.file - 1), char('0' + s.rank)};
}

FileRank square(const char* text) {
  return {int8_t(text[0] - 'a' + 1), int8_t(text[1] - '0')};
}

// The camera of a 1280 x 800 window behind `side`, the board turned by a further `degrees` (the
// board turns by twice the yaw) and tilted by `pitch`.
Camera cameraFor(Side side, float degrees, float pitch = 0) {
  Camera c;
  setViewport(c, 1280, 800);
  c.yaw = yawBehind(side) + degrees * std::numbers::pi_v<float> / 360;
  c.pitch = pitch;
  return c;
}

// From d4, at the four quarter turns of the board and from both sides: the square each arrow
// key reaches. Seen from Black the board is half a turn round, so Up goes towards rank 1. The
// tilt the player gives the board changes none of it.
TEST(CursorStep, EachArrowGoesTheWayItPointsAtTheFourQuarterTurns) {
  const struct {
    Side side;
    float turn;
    float pitch;
    const char *up, *down, *left, *right;
  } rows[] = {
      {Side::White, 0, 0, "d5", "d3", "c4", "e4"},
      {Side::White, 90, 0, "c4", "e4", "d3", "d5"},
      {Side::White, 180, 0, "d3", "d5", "e4", "c4"},
      {Side::White, 270, 0, "e4", "c4", "d5", "d3"},
      {Side::Black, 0, 0, "d3", "d5", "e4", "c4"},
      {Side::Black, 90, 0, "e4", "c4", "d5", "d3"},
      {Side::Black, 180, 0, "d5", "d3", "c4", "e4"},
      {Side::Black, 270, 0, "c4", "e4", "d3", "d5"},
      // Tilted as far as the keys go, either way.
      {Side::White, 0, 0.785f, "d5", "d3", "c4", "e4"},
      {Side::White, 90, -0.785f, "c4", "e4", "d3", "d5"},
      {Side::Black, 270, 0.785f, "c4", "e4", "d3", "d5"},
      // The yaw is unbounded: a whole turn more or less changes nothing.
      {Side::White, 450, 0, "c4", "e4", "d3", "d5"},
      {Side::White, -90, 0, "e4", "c4", "d5", "d3"},
      // Between two quarter turns the nearer one counts.
      {Side::White, 30, 0, "d5", "d3", "c4", "e4"},
      {Side::White, 60, 0, "c4", "e4", "d3", "d5"},
      {Side::Black, 200, 0.3f, "d5", "d3", "c4", "e4"},
  };
  for (const auto& row : rows) {
    const Camera c = cameraFor(row.side, row.turn, row.pitch);
    const std::string where = std::string(row.side == Side::White ? "White" : "Black") + " " +
                              std::to_string(row.turn) + " tilt " + std::to_string(row.pitch);
    const FileRank d4 = square("d4");
    EXPECT_EQ(name(cursorStep(d4, Dir::Up, c)), row.up) << where;
    EXPECT_EQ(name(cursorStep(d4, Dir::Down, c)), row.down) << where;
    EXPECT_EQ(name(cursorStep(d4, Dir::Left, c)), row.left) << where;
    EXPECT_EQ(name(cursorStep(d4, Dir::Right, c)), row.right) << where;
  }
}

// At the board's edge the cursor stays where it is; along the edge it still moves.
TEST(CursorStep, StopsAtTheEdgeWhicheverWayTheBoardIsTurned) {
  const struct {
    float turn;
    const char* from;
    Dir direction;
    const char* to;
  } rows[] = {
      {0, "a1", Dir::Left, "a1"},
      {0, "a1", Dir::Down, "a1"},
      {0, "a1", Dir::Up, "a2"},
      {0, "h8", Dir::Right, "h8"},
      {0, "h8", Dir::Up, "h8"},
      {0, "h8", Dir::Left, "g8"},
      {90, "a1", Dir::Up, "a1"},
      {90, "a1", Dir::Left, "a1"},
      {90, "h8", Dir::Down, "h8"},
      {180, "a1", Dir::Up, "a1"},
      {180, "a1", Dir::Right, "a1"},
      {180, "a8", Dir::Down, "a8"},
      {270, "h1", Dir::Up, "h1"},
      {270, "h1", Dir::Right, "h1"},
      {270, "h1", Dir::Left, "h2"},
      // Turned by 50 degrees the ranks point a little more to the right than the files do on
      // the board, but seen at a slant from above the files are drawn more to the right.
      {50, "e5", Dir::Right, "f5"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(name(cursorStep(square(row.from), row.direction, cameraFor(Side::White, row.turn))),
              row.to)
        << row.from << " " << DirectionNames[int(row.direction)] << " at " << row.turn;
  }
}

// The cursor first shows where the human's last move in the position shown went, else on the
// human's king's pawn.
TEST(CursorStart, TheHumansLastMoveInThePositionShownOrTheKingsPawn) {
  const auto played = [](const char* from, const char* to) {
    return PlayedMove{Move(squareOf(square(from)), squareOf(square(to)), 0, 0), PieceKind::Pawn};
  };
  // 1. e4 e5 2. Nf3 Nc6
  const std::vector<PlayedMove> game = {played("e2", "e4"), played("e7", "e5"), played("g1", "f3"),
                                        played("b8", "c6")};
  const struct {
    bool humanPlaysBlack;
    int plies, viewed;
    int listOffset;  // 1: Black moved first
    const char* start;
  } rows[] = {
      {false, 0, 0, 0, "e2"}, {true, 0, 0, 0, "e7"},   // no move yet
      {false, 4, 4, 0, "f3"}, {true, 4, 4, 0, "c6"},   // the last of the human's side
      {true, 1, 1, 0, "e7"},                           // only White has moved
      {false, 4, 2, 0, "e4"}, {true, 4, 1, 0, "e7"},   // browsing back
      {true, 4, 4, 1, "f3"},  {false, 3, 3, 1, "e5"},  // Black moved first: plies 0, 2 are Black's
  };
  for (const auto& row : rows) {
    GameView view;
    view.humanPlaysBlack = row.humanPlaysBlack;
    view.moves.assign(game.begin(), game.begin() + row.plies);
    view.plyCount = row.plies;
    view.viewedPly = row.viewed;
    view.listOffset = row.listOffset;
    EXPECT_EQ(name(cursorStart(view)), row.start)
        << (row.humanPlaysBlack ? "Black" : "White") << " after " << row.plies << ", viewing "
        << row.viewed << ", offset " << row.listOffset;
  }
}

}  // namespace
}  // namespace korvelan::board
