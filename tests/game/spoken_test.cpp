/*
 * Checks the English wording of chess moves, game ends, clocks, whole positions and piece lists
 * against fixed expected texts. Two kinds of input feed the checks: single moves are looked up in
 * an engine set from a FEN, while whole games are played through by gameView, which packs the
 * moves, ply counts and final board into a GameView. The tables pair each input with its words,
 * and the tests loop over them. In both routes the engine needs its move list generated before a
 * coordinate text can be found in it.
 */
#include "game/spoken.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace korvelan {
namespace {

constexpr const char* Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// A view of the game of `moves` (coordinate texts separated by spaces) from `fen` ("" for the
// starting position), shown at its last position unless `viewed` says otherwise.
GameView gameView(const std::string& fen, const std::string& moves, int viewed = -1) {
  // Failures in here are reported with EXPECT, since gtest's ASSERT macros return without a value
  // and so cannot be used in a function that returns a GameView.
  GameView view;
  view.startFen = fen;
  const auto engine = std::make_unique<Engine>();
  // The comma expression gives the reset branch the value true, so both ways of setting up share
  // one check.
  EXPECT_TRUE(fen.empty() ? (engine->resetPosition(), true) : engine->setFromFen(fen));
  engine->searchPly = 0;
  // Called once, before the loop: from the second move on, findMove relies on playGameMove having
  // left a list for the new position.
  engine->generateMoves();
  std::istringstream in(moves);
  for (std::string text; in >> text;) {
    const std::optional<int> index = engine->findMove(text);
    EXPECT_TRUE(index.has_value()) << text;
    // Without a match there is no index to dereference, so the view ends with the moves found so
    // far.
    if (!index) break;
    const Move move = engine->moveStack[*index].move;
    // The piece is read before the move is made, while it still stands on its origin square; a
    // promotion is therefore recorded with the pawn.
    view.moves.push_back({move, engine->boardPiece[move.from()]});
    EXPECT_TRUE(playGameMove(*engine, move)) << text;
  }
  view.plyCount = int(view.moves.size());
  view.viewedPly = viewed < 0 ? view.plyCount : viewed;
  // Copied after the loop, so the board is the position after the last move played, whichever ply
  // viewedPly names.
  for (int sq = 0; sq < 64; ++sq) {
    view.board.piece[size_t(sq)] = engine->boardPiece[sq];
    view.board.colour[size_t(sq)] = engine->boardColour[sq];
  }
  return view;
}

// The words of one move, looked up by its coordinate text in a position given as FEN.
struct MoveCase {
  const char* what;
  const char* fen;
  const char* move;
  const char* words;
};

// A rival able to reach the same square brings in the full origin square, even where a file or
// rank alone would tell them apart: with knights on b1 and f3, b1d2 gives "Knight b1 to d2".
// Rivals must be able to move legally, so the knight on g1, pinned by the rook on h1, leaves c1e2
// as plain "Knight e2". That pinned knight's own move is still in the generated list, but its
// words are empty.
const MoveCase moveCases[] = {
    {"pawn push", Start, "e2e4", "e4"},
    {"pawn double push by Black", "4k3/3p4/8/8/8/8/8/4K3 b - - 0 1", "d7d5", "d5"},
    {"knight", Start, "g1f3", "Knight f3"},
    {"pawn capture names the pawn's square", "4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "e4d5",
     "Pawn e4 takes d5"},
    {"knight capture with check", "4k3/8/5p2/8/4N3/8/8/4K3 w - - 0 1", "e4f6",
     "Knight takes f6, check"},
    {"knights told apart by file", "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1d2", "Knight b1 to d2"},
    {"rooks told apart by rank", "4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "Rook a1 to a3"},
    {"queens told apart by both, taking", "6k1/8/8/8/8/Q1Q5/1p6/Q1Q4K w - - 0 1", "a1b2",
     "Queen a1 takes b2"},
    {"a pinned knight is no rival", "4k3/8/8/8/8/8/8/2N1K1Nr w - - 0 1", "c1e2", "Knight e2"},
    {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "Pawn e5 takes d6, en passant"},
    {"promotion", "8/3P4/8/8/8/8/k7/4K3 w - - 0 1", "d7d8", "d8, promotes to queen"},
    {"under-promotion", "8/3P4/8/8/8/8/k7/4K3 w - - 0 1", "d7d8n", "d8, promotes to knight"},
    {"promotion taking with check", "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8q",
     "Pawn b7 takes a8, promotes to queen, check"},
    {"White castles king side with check", "5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1",
     "White castles king side, check"},
    {"Black castles king side", "4k2r/8/8/8/8/8/8/4K3 b k - 0 1", "e8g8",
     "Black castles king side"},
    {"Black castles queen side", "r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8",
     "Black castles queen side"},
    {"king", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1f2", "King f2"},
    {"a mating move leaves the mate to the end's words", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
     "a1a8", "Rook a8"},
    {"not a legal move", "4k3/8/8/8/8/8/8/2N1K1Nr w - - 0 1", "g1e2", ""},
};

TEST(Spoken, MovesInKnownPositions) {
  const auto engine = std::make_unique<Engine>();
  for (const MoveCase& c : moveCases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(engine->setFromFen(c.fen));
    engine->searchPly = 0;
    engine->generateMoves();
    const std::optional<int> index = engine->findMove(c.move);
    ASSERT_TRUE(index.has_value());
    // spokenMove is handed the live engine; comparing FENs before and after catches a change to
    // the pieces, side to move, castling rights, en passant square or move counters.
    const std::string before = engine->toFen();
    EXPECT_EQ(spokenMove(*engine, engine->moveStack[*index].move), c.words);
    EXPECT_EQ(engine->toFen(), before);
  }
}

// The last move of a game and the end it reaches, as the game says it when the move is made.
struct PlyCase {
  const char* what;
  const char* fen;
  const char* moves;
  const char* words;
};

// The knights go out and back three times, bringing back the starting position after plies 4, 8
// and 12. In the fifty move case the FEN's count of 99 half-moves becomes 100 with the quiet rook
// move.
const PlyCase plyCases[] = {
    {"White mates", "", "e2e4 e7e5 f1c4 b8c6 d1h5 g8f6 h5f7",
     "Queen takes f7. Checkmate. White wins"},
    {"Black mates", "", "f2f3 e7e5 g2g4 d8h4", "Queen h4. Checkmate. Black wins"},
    {"stalemate", "k7/8/1Q6/8/8/8/8/6K1 w - - 0 1", "b6c7", "Queen c7. Stalemate. Draw"},
    {"repetition", "", "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8",
     "Knight g8. Draw by repetition"},
    {"fifty moves", "4k3/8/8/8/8/8/8/R3K3 w - - 99 80", "a1a2",
     "Rook a2. Draw by the fifty move rule"},
    {"in play", "", "e2e4 e7e5 g1f3", "Knight f3"},
};

TEST(Spoken, LastMoveAndTheGamesEnd) {
  for (const PlyCase& c : plyCases) {
    SCOPED_TRACE(c.what);
    const GameView view = gameView(c.fen, c.moves);
    // Plies are indexed from zero, so the last is plyCount - 1.
    EXPECT_EQ(spokenPly(view, view.plyCount - 1), c.words);
  }
  // A ply the game does not hold.
  const GameView view = gameView("", "e2e4");
  // With one move played only index 0 exists; one past the end, a negative index and index 0 of an
  // empty game all give empty words.
  EXPECT_EQ(spokenPly(view, 1), "");
  EXPECT_EQ(spokenPly(view, -1), "");
  EXPECT_EQ(spokenPly(gameView("", ""), 0), "");
}

// The state names the side that was mated, the words name the winner, so the colours swap.
TEST(Spoken, EveryEndHasItsWords) {
  const struct {
    PositionState state;
    const char* words;
  } cases[] = {
      {PositionState::InPlay, ""},
      {PositionState::WhiteMated, "Checkmate. Black wins"},
      {PositionState::BlackMated, "Checkmate. White wins"},
      {PositionState::Stalemate, "Stalemate. Draw"},
      {PositionState::RepetitionDraw, "Draw by repetition"},
      {PositionState::FiftyMoveDraw, "Draw by the fifty move rule"},
  };
  for (const auto& c : cases) EXPECT_EQ(spokenEnd(c.state), c.words);
}

// Fractions are dropped and negative times count as zero. Units of zero are left out unless the
// whole time is zero: 7205 is 2 * 3600 + 5, so no minutes are spoken.
TEST(Spoken, Clocks) {
  const struct {
    double seconds;
    const char* words;
  } cases[] = {
      {0, "0 seconds"},
      {0.9, "0 seconds"},
      {-3, "0 seconds"},
      {1, "1 second"},
      {59.99, "59 seconds"},
      {60, "1 minute"},
      {252.4, "4 minutes 12 seconds"},
      {3600, "1 hour"},
      {3665, "1 hour 1 minute 5 seconds"},
      {7205, "2 hours 5 seconds"},
  };
  for (const auto& c : cases) EXPECT_EQ(spokenClock(c.seconds), c.words) << c.seconds;
}

TEST(Spoken, PositionOnRequest) {
  GameView view = gameView("", "e2e4 g8f6 b1c3 f6e4");
  view.whiteClock = 252;
  view.blackClock = 238.5;
  // Four plies from the start leave White to move. The clocks split as 252 = 4 * 60 + 12 and 238.5
  // = 3 * 60 + 58.5, the half second being dropped.
  EXPECT_EQ(spokenPosition(view),
            "Last move: Knight takes e4. White to move. White 4 minutes 12 seconds, Black 3 "
            "minutes 58 seconds.");

  // Browsing back: the position on the screen, said to be an earlier one.
  view.viewedPly = 3;
  // With viewedPly at 3 the last move is moves[2], b1c3, and an odd number of plies from the start
  // means Black to move. The clocks stay as they were.
  EXPECT_EQ(spokenPosition(view),
            "An earlier position. Last move: Knight c3. Black to move. White 4 minutes 12 "
            "seconds, Black 3 minutes 58 seconds.");

  const GameView fresh = gameView("", "");
  EXPECT_EQ(spokenPosition(fresh), "No move yet. White to move. White 0 seconds, Black 0 seconds.");

  // Check, and a game over: the end in place of whose turn it is.
  EXPECT_EQ(spokenPosition(gameView("4k3/8/5p2/8/4N3/8/8/4K3 w - - 0 1", "e4f6")),
            "Last move: Knight takes f6, check. Black to move. White 0 seconds, Black 0 seconds.");
  EXPECT_EQ(spokenPosition(gameView("", "f2f3 e7e5 g2g4 d8h4")),
            "Last move: Queen h4. Checkmate. Black wins. White 0 seconds, Black 0 seconds.");
  // A draw by repetition: play may go on.
  EXPECT_EQ(
      spokenPosition(gameView("", "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8")),
      "Last move: Knight g8. Draw by repetition. White to move. White 0 seconds, Black 0 "
      "seconds.");
}

TEST(Spoken, PiecesOfOneSide) {
  const GameView start = gameView("", "");
  EXPECT_EQ(spokenPieces(start.board, Side::White),
            "White: king e1, queen d1, rooks a1 and h1, bishops c1 and f1, knights b1 and g1, "
            "pawns a2, b2, c2, d2, e2, f2, g2 and h2.");
  const GameView few = gameView("4k3/8/8/5q2/8/8/1p6/Q3K3 b - - 0 1", "b2b1q");
  // The pawn promoted on b1 is listed among the queens, and kinds with no piece left are skipped.
  EXPECT_EQ(spokenPieces(few.board, Side::Black), "Black: king e8, queens b1 and f5.");
  EXPECT_EQ(spokenPieces(few.board, Side::White), "White: king e1, queen a1.");
}

}  // namespace
}  // namespace korvelan
