/*
 * Puts moves, game ends, clocks and piece lists into English sentences to be spoken. A move is
 * worded from its SAN and from the board before it is made, so spokenPly and spokenPosition first
 * build an engine standing at that ply. The end of the game is then judged on the position after
 * the move and added. Nothing is kept between calls, and spokenMove and spokenPly return an empty
 * string when they have nothing to say.
 */
#include "game/spoken.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

#include "game/san.h"

namespace korvelan {

namespace {

const char* pieceWord(PieceKind kind, bool plural = false) {
  switch (kind) {
    case PieceKind::Pawn:
      return plural ? "pawns" : "pawn";
    case PieceKind::Knight:
      return plural ? "knights" : "knight";
    case PieceKind::Bishop:
      return plural ? "bishops" : "bishop";
    case PieceKind::Rook:
      return plural ? "rooks" : "rook";
    case PieceKind::Queen:
      return plural ? "queens" : "queen";
    case PieceKind::King:
      return plural ? "kings" : "king";
    default:
      return "";
  }
}

std::string capitalised(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
  return text;
}

std::string squareName(int sq) {
  return {fileLetter(sq), rankDigit(sq)};
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

}  // namespace

std::string spokenSide(Side side) {
  return side == Side::Black ? "Black" : "White";
}

// `engine` must stand at the position before `move`: the moving piece and the side are read from
// its board. An empty SAN gives empty words.
std::string spokenMove(Engine& engine, Move move) {
  const std::string san = moveToSan(engine, move);
  if (san.empty()) return "";
  // Standard notation marks mate with '#', which adds no word here; spokenPly announces it through
  // spokenEnd.
  const bool check = san.back() == '+';
  if (move.has(Castle)) {
    const bool kingSide = fileOf(move.to()) > fileOf(move.from());
    return spokenSide(engine.sideToMove) + " castles " + (kingSide ? "king side" : "queen side") +
           (check ? ", check" : "");
  }

  const PieceKind kind = engine.boardPiece[move.from()];
  const std::string to = squareName(move.to());
  std::string words;
  if (kind == PieceKind::Pawn) {
    // A plain pawn move is just its square, "e4"; a capture names the origin too, "Pawn e4 takes
    // d5".
    words = move.has(Capture) ? "Pawn " + squareName(move.from()) + " takes " + to : to;
  } else {
    // The notation names the origin (a file, a rank or both) right after the piece letter when
    // another piece of the kind could go there too: the words name the whole square.
    const bool named = san.size() > 2 && san[1] != 'x' && san.compare(1, 2, to) != 0;
    words = capitalised(pieceWord(kind));
    if (named) {
      words += ' ';
      words += squareName(move.from());
    }
    words += move.has(Capture) ? " takes " : named ? " to " : " ";
    words += to;
  }
  if (move.has(EnPassant)) words += ", en passant";
  if (move.has(Promotion)) {
    words += ", promotes to ";
    words += pieceWord(PieceKind(move.promotion()));
  }
  if (check) words += ", check";
  return words;
}

std::string spokenEnd(PositionState state) {
  switch (state) {
    case PositionState::WhiteMated:
      return "Checkmate. Black wins";
    case PositionState::BlackMated:
      return "Checkmate. White wins";
    case PositionState::Stalemate:
      return "Stalemate. Draw";
    case PositionState::RepetitionDraw:
      return "Draw by repetition";
    case PositionState::FiftyMoveDraw:
      return "Draw by the fifty move rule";
    case PositionState::InPlay:
      break;
  }
  return "";
}

// `ply` counts from 0. The order matters: the move is worded while the engine stands before it,
// then played, and only then is the position classified. A move that cannot be played gives an
// empty string.
std::string spokenPly(const GameView& view, int ply) {
  if (ply < 0 || ply >= view.plyCount || ply >= int(view.moves.size())) return "";
  const auto engine = positionBefore(view, ply);
  if (!engine) return "";
  std::string words = spokenMove(*engine, view.moves[size_t(ply)].move);
  if (words.empty() || !playGameMove(*engine, view.moves[size_t(ply)].move)) return "";
  const std::string end = spokenEnd(engine->classifyPosition());
  if (!end.empty()) words += ". " + end;
  return words;
}

std::string spokenClock(double seconds) {
  // Fractions are dropped, and a negative time counts as 0.
  const long long whole = seconds > 0 ? (long long)std::floor(seconds) : 0;
  const long long parts[] = {whole / 3600, whole / 60 % 60, whole % 60};
  const char* names[] = {"hour", "minute", "second"};
  std::string text;
  for (int i = 0; i < 3; ++i) {
    // Zero parts are left out, except the seconds when nothing else was said: 3725 gives "1 hour 2
    // minutes 5 seconds", 3600 gives "1 hour" and 0 gives "0 seconds".
    if (parts[i] == 0 && !(i == 2 && text.empty())) continue;
    if (!text.empty()) text += ' ';
    text += std::to_string(parts[i]) + " " + names[i] + (parts[i] == 1 ? "" : "s");
  }
  return text;
}

std::string spokenPosition(const GameView& view) {
  // The viewed ply is held within both the ply count and the moves present, so the index ply - 1
  // below is valid whenever ply > 0.
  const int ply = std::clamp(view.viewedPly, 0, std::min(view.plyCount, int(view.moves.size())));
  std::string text;
  if (ply < view.plyCount) text += "An earlier position. ";
  const auto engine = positionBefore(view, ply);
  if (!engine) return text + "The position cannot be read.";
  if (ply > 0) {
    // A second engine is needed, one ply back, because spokenMove words a move from the position
    // before it.
    const auto before = positionBefore(view, ply - 1);
    const std::string last = before ? spokenMove(*before, view.moves[size_t(ply - 1)].move) : "";
    if (!last.empty()) text += "Last move: " + last + ". ";
  } else {
    text += "No move yet. ";
  }
  const PositionState state = engine->classifyPosition();
  if (state != PositionState::InPlay) text += spokenEnd(state) + ". ";
  // This is a separate test from the one above, so an announced end can still be followed by the
  // side to move.
  if (!noMoveLeft(state)) text += spokenSide(engine->sideToMove) + " to move. ";
  text += "White " + spokenClock(view.whiteClock) + ", Black " + spokenClock(view.blackClock) + ".";
  return text;
}

std::string spokenPieces(const BoardImage& board, Side side) {
  std::vector<std::string> groups;
  for (const PieceKind kind : {PieceKind::King, PieceKind::Queen, PieceKind::Rook,
                               PieceKind::Bishop, PieceKind::Knight, PieceKind::Pawn}) {
    std::vector<std::string> squares;
    for (int file = 0; file < 8; ++file) {
      // Squares are gathered file by file, each from row 7 down to row 0, so file 0 is read as 56,
      // 48 and so on to 0.
      for (int row = 7; row >= 0; --row) {
        const int sq = row * 8 + file;
        if (board.piece[size_t(sq)] == kind && board.colour[size_t(sq)] == side)
          squares.push_back(squareName(sq));
      }
    }
    // A kind with no piece left is not mentioned. The result reads like "White: king e1, rooks a1
    // and h1."
    if (squares.empty()) continue;
    groups.push_back(std::string(pieceWord(kind, squares.size() > 1)) + " " + listed(squares));
  }
  if (groups.empty()) return spokenSide(side) + ": no pieces.";
  std::string text = spokenSide(side) + ":";
  for (size_t i = 0; i < groups.size(); ++i) text += (i ? ", " : " ") + groups[i];
  return text + ".";
}

}  // namespace korvelan
