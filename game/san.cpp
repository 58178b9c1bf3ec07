#include "game/san.h"

#include <memory>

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
    if (engine.boardPiece[other.from()] != kind || !isLegal(engine, other)) continue;
    ambiguous = true;
    sameFile = sameFile || fileOf(other.from()) == fileOf(move.from());
    sameRank = sameRank || rowOf(other.from()) == rowOf(move.from());
  }
  std::string text;
  if (!ambiguous) return text;
  if (!sameFile) return text + fileLetter(move.from());
  if (!sameRank) return text + rankDigit(move.from());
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
    engine.searchPly = 0;
    engine.generateMoves();
    sans.push_back(std::move(san));
  }
  return sans;
}

std::vector<std::string> gameToSan(std::span<const Move> moves) {
  const auto engine = std::make_unique<Engine>();
  engine->resetPosition();
  engine->generateMoves();
  return playMovesWithSan(*engine, moves);
}

}  // namespace korvelan
