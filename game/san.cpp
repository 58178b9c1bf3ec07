/*
 * Turns engine moves into algebraic notation and reads such notation back into moves, in both
 * directions working from the root move list, the entries between plyListStart[0] and
 * plyListStart[1]. That list can hold moves that playMove refuses, so legality is settled by
 * playing a move and undoing it. Writing builds the text from the board before the move and adds
 * the check or mate sign while the move is played. Reading parses the text into a SanPattern, then
 * keeps the legal list entries that fit it. The list must belong to the current position, so
 * playMovesWithSan rebuilds it after each move.
 */
#include "game/san.h"

#include <memory>
#include <optional>

namespace korvelan {

namespace {

char pieceLetter(PieceKind kind) {
  switch (kind) {
    case PieceKind::Knight:
      return 'N';
    case PieceKind::Bishop:
      return 'B';
    case PieceKind::Rook:
      return 'R';
    case PieceKind::Queen:
      return 'Q';
    case PieceKind::King:
      return 'K';
    default:
      return '?';
  }
}

bool inRootList(const Engine& engine, Move move) {
  for (int i = engine.plyListStart[0]; i < engine.plyListStart[1]; ++i) {
    if (engine.moveStack[i].move == move) return true;
  }
  return false;
}

// A refused move returns without undoMove; an accepted one is undone at once, so the caller's
// position stands either way.
bool isLegal(Engine& engine, Move move) {
  if (!engine.playMove(move)) return false;
  engine.undoMove();
  return true;
}

// Whether the side to move has a legal move; generates its list one ply above the current one,
// so the list the caller works from stays as it was.
bool hasLegalReply(Engine& engine) {
  engine.generateMoves();
  for (int i = engine.listBegin(); i < engine.listEnd(); ++i) {
    if (isLegal(engine, engine.moveStack[i].move)) return true;
  }
  return false;
}

// File, rank or both of the origin, when another piece of the same kind can legally reach the
// same square.
std::string disambiguation(Engine& engine, Move move, PieceKind kind) {
  bool ambiguous = false, sameFile = false, sameRank = false;
  for (int i = engine.plyListStart[0]; i < engine.plyListStart[1]; ++i) {
    const Move other = engine.moveStack[i].move;
    if (other.to() != move.to() || other.from() == move.from()) continue;
    // A piece that could reach the square but may not legally move there, such as a pinned one,
    // causes no ambiguity.
    if (engine.boardPiece[other.from()] != kind || !isLegal(engine, other)) continue;
    ambiguous = true;
    sameFile = sameFile || fileOf(other.from()) == fileOf(move.from());
    sameRank = sameRank || rowOf(other.from()) == rowOf(move.from());
  }
  std::string text;
  if (!ambiguous) return text;
  // The file is preferred: rooks on a1 and h1 going to d1 give "Rad1". With rooks on a1 and a5
  // going to a3 the file is shared, so the rank is used: "R1a3".
  if (!sameFile) return text + fileLetter(move.from());
  if (!sameRank) return text + rankDigit(move.from());
  // Both are needed when one rival shares the file and another the rank: with queens on e4, h4 and
  // h1, the one on h4 goes to e1 as "Qh4e1".
  return text + fileLetter(move.from()) + rankDigit(move.from());
}

}  // namespace

std::string moveToSan(Engine& engine, Move move) {
  // Trying the move and then a reply needs two free entries of the undo stack.
  if (engine.undoCount > UndoStackSize - 2 || !inRootList(engine, move)) return "";
  const PieceKind kind = engine.boardPiece[move.from()];
  std::string san;
  if (move.has(Castle)) {
    san = fileOf(move.to()) > fileOf(move.from()) ? "O-O" : "O-O-O";
  } else {
    if (kind != PieceKind::Pawn) san += pieceLetter(kind) + disambiguation(engine, move, kind);
    if (move.has(Capture)) {
      if (kind == PieceKind::Pawn) san += fileLetter(move.from());
      san += 'x';
    }
    san += fileLetter(move.to());
    san += rankDigit(move.to());
    if (move.has(Promotion)) {
      san += '=';
      san += pieceLetter(PieceKind(move.promotion()));
    }
  }
  if (!engine.playMove(move)) return "";
  // The move is still played here, so sideToMove is the opponent. Replies are searched only when
  // it is in check, so stalemate gets no sign.
  if (engine.isInCheck(engine.sideToMove)) san += hasLegalReply(engine) ? '+' : '#';
  engine.undoMove();
  return san;
}

std::vector<std::string> playMovesWithSan(Engine& engine, std::span<const Move> moves) {
  std::vector<std::string> sans;
  for (const Move move : moves) {
    std::string san = moveToSan(engine, move);
    if (san.empty()) break;
    engine.playMove(move);
    // The next moveToSan reads the list at ply 0, so searchPly must be reset before generating;
    // otherwise it would look the move up in the previous position's list.
    engine.searchPly = 0;
    engine.generateMoves();
    sans.push_back(std::move(san));
  }
  return sans;
}

namespace {

PieceKind pieceOfLetter(char c) {
  switch (c) {
    case 'N':
    case 'n':
      return PieceKind::Knight;
    case 'B':
    case 'b':
      return PieceKind::Bishop;
    case 'R':
    case 'r':
      return PieceKind::Rook;
    case 'Q':
    case 'q':
      return PieceKind::Queen;
    // Lower case is accepted for the promotion pieces only. No promotion gives a king, and
    // readPattern looks up a leading letter only when it is a capital, so "bxc3" stays a pawn
    // move.
    case 'K':
      return PieceKind::King;
    default:
      return PieceKind::Empty;
  }
}

bool isFileChar(char c) {
  return c >= 'a' && c <= 'h';
}
bool isRankChar(char c) {
  return c >= '1' && c <= '8';
}

// What the text says of the move; origin file and rank -1 when not given.
struct SanPattern {
  bool castle = false;
  bool longCastle = false;
  PieceKind kind = PieceKind::Pawn;
  int fromFile = -1, fromRow = -1;
  int to = -1;
  PieceKind promotion = PieceKind::Empty;
};

std::optional<SanPattern> readPattern(std::string_view text) {
  if (text.size() > 4 && text.substr(text.size() - 4) == "e.p.") text.remove_suffix(4);
  while (!text.empty() && std::string_view("+#!?").find(text.back()) != std::string_view::npos)
    text.remove_suffix(1);
  SanPattern p;
  std::string castle;
  for (const char c : text) castle += (c == '0' || c == 'o') ? 'O' : c;
  // Castling is tested before the piece letter, because 'O' is no piece and would be rejected
  // there.
  if (castle == "O-O" || castle == "O-O-O") {
    p.castle = true;
    p.longCastle = castle.size() == 5;
    return p;
  }
  if (text.empty()) return std::nullopt;
  if (text.front() >= 'A' && text.front() <= 'Z') {
    p.kind = pieceOfLetter(text.front());
    if (p.kind == PieceKind::Empty) return std::nullopt;
    text.remove_prefix(1);
  }
  // A promotion: "=Q", "/Q" or "Q" after the destination's rank.
  if (p.kind == PieceKind::Pawn && text.size() >= 3 && !isRankChar(text.back())) {
    p.promotion = pieceOfLetter(text.back());
    if (p.promotion == PieceKind::Empty || p.promotion == PieceKind::King) return std::nullopt;
    text.remove_suffix(1);
    if (text.back() == '=' || text.back() == '/') text.remove_suffix(1);
  }
  if (text.size() < 2 || !isFileChar(text[text.size() - 2]) || !isRankChar(text.back()))
    return std::nullopt;
  // Squares count from a8 = 0 along each row to h1 = 63: "e4" gives 4 + 8 * 4 = 36.
  p.to = (text[text.size() - 2] - 'a') + 8 * ('8' - text.back());
  text.remove_suffix(2);
  // The separator is dropped without being recorded, so a missing or needless 'x' does not stop a
  // move from fitting.
  if (!text.empty() && (text.back() == 'x' || text.back() == '-' || text.back() == ':'))
    text.remove_suffix(1);
  // What remains is the origin: "Nbd7" leaves "b", file 1, and "e2-e4" leaves "e2", file 4 and row
  // 6.
  if (!text.empty() && isFileChar(text.front())) {
    p.fromFile = text.front() - 'a';
    text.remove_prefix(1);
  }
  if (!text.empty() && isRankChar(text.front())) {
    p.fromRow = '8' - text.front();
    text.remove_prefix(1);
  }
  if (!text.empty()) return std::nullopt;
  return p;
}

bool fits(const Engine& engine, const SanPattern& p, Move move) {
  if (p.castle) {
    return move.has(Castle) && (fileOf(move.to()) < fileOf(move.from())) == p.longCastle;
  }
  // A castling move fits only castling notation, so "Kg1" does not select it.
  if (move.has(Castle) || move.to() != p.to || engine.boardPiece[move.from()] != p.kind)
    return false;
  if (p.fromFile >= 0 && fileOf(move.from()) != p.fromFile) return false;
  if (p.fromRow >= 0 && rowOf(move.from()) != p.fromRow) return false;
  if (!move.has(Promotion)) return p.promotion == PieceKind::Empty;
  // Without this default, "e8" would fit each promotion in the list and be reported as ambiguous.
  const PieceKind wanted = p.promotion == PieceKind::Empty ? PieceKind::Queen : p.promotion;
  return move.promotion() == int(wanted);
}

}  // namespace

std::optional<std::vector<Move>> sanCandidates(Engine& engine, std::string_view san) {
  const std::optional<SanPattern> pattern = readPattern(san);
  if (!pattern) return std::nullopt;
  std::vector<Move> moves;
  for (int i = engine.plyListStart[0]; i < engine.plyListStart[1]; ++i) {
    const Move move = engine.moveStack[i].move;
    // The pattern is compared first, so only fitting moves are tried on the engine. Dropping
    // illegal ones here keeps a pinned piece from making the text ambiguous.
    if (fits(engine, *pattern, move) && isLegal(engine, move)) moves.push_back(move);
  }
  return moves;
}

SanMove sanToMove(Engine& engine, std::string_view san) {
  SanMove result;
  const std::optional<std::vector<Move>> moves = sanCandidates(engine, san);
  // The default reading, Unreadable, stands when there is no pattern; an empty list instead means
  // a readable move that is not legal here.
  if (!moves) return result;
  result.reading = moves->empty()      ? SanReading::Illegal
                   : moves->size() > 1 ? SanReading::Ambiguous
                                       : SanReading::Found;
  if (moves->size() == 1) result.move = moves->front();
  return result;
}

std::vector<std::string> gameToSan(std::span<const Move> moves) {
  const auto engine = std::make_unique<Engine>();
  engine->resetPosition();
  // playMovesWithSan needs a root list before its first move and builds one only after each move.
  engine->generateMoves();
  return playMovesWithSan(*engine, moves);
}

}  // namespace korvelan
