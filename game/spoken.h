// The words the game says aloud: a move in its position, a game's end, the position on request
// (the last move, whose turn it is, both clocks) and where one side's pieces stand. Pure texts;
// platform/speech.h speaks them.
//
// The wording, one rule for every move:
//   - a pawn's move is its destination ("e4"); a pawn's capture names the pawn's square
//     ("Pawn e4 takes d5"), an en passant capture says so ("Pawn e5 takes d6, en passant");
//   - a piece's move names the piece and the destination ("Knight f3", "Knight takes f6"), and
//     its origin square when another piece of the same kind could go there too ("Knight b1 to
//     d2", "Rook a1 takes a5");
//   - castling names the side ("Black castles king side", "White castles queen side");
//   - a promotion follows the move ("d8, promotes to knight");
//   - check follows last (", check"); a mating move is followed by the end ("Queen takes f7.
//     Checkmate. White wins").
// Squares are written as the notation writes them ("f6"): speech engines read them letter and
// digit.
#pragma once

#include <string>

#include "engine/engine.h"
#include "game/game.h"

namespace korvelan {

// What the status line says when a position is asked for aloud and nothing can speak.
inline constexpr const char* SpeechUnavailableMessage =
    "Speech is not available: neither speech-dispatcher nor espeak-ng was found";

// "White" or "Black".
std::string spokenSide(Side side);

// The words of `move` in the engine's current position. Requires the root move list, as
// moveToSan; "" when `move` is not legal there. The position is the same afterwards. A check is
// said (", check"); a mate is not: spokenEnd says it.
std::string spokenMove(Engine& engine, Move move);

// The words of a game's end: "Checkmate. White wins", "Stalemate. Draw", "Draw by repetition",
// "Draw by the fifty move rule"; "" while the game is in play.
std::string spokenEnd(PositionState state);

// The words of ply `ply` (0 for the game's first move) of the game in `view`, then, when the
// position it reaches ends the game, the end: "Queen takes f7. Checkmate. White wins". "" for a
// ply the view does not hold.
std::string spokenPly(const GameView& view, int ply);

// "4 minutes 12 seconds", "1 hour 5 seconds", "0 seconds": whole seconds, zero parts left out.
std::string spokenClock(double seconds);

// The position on the screen: its last move, then the game's end or whose turn it is, then both
// clocks. "Last move: Knight takes f6, check. Black to move. White 4 minutes 12 seconds, Black 3
// minutes 58 seconds." An earlier position than the game's last is said to be one first.
std::string spokenPosition(const GameView& view);

// Where the pieces of `side` stand, the king first, then queens, rooks, bishops, knights and
// pawns, each kind's squares from the a file to the h file: "White: king g1, queen d1, rooks a1
// and f1, pawns a2, b2 and c3."
std::string spokenPieces(const BoardImage& board, Side side);

}  // namespace korvelan
