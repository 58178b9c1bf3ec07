#include "game/typed_move.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "game/san.h"

namespace korvelan {

namespace {

bool isFileChar(char c) {
  return c >= 'a' && c <= 'h';
}
bool isRankChar(char c) {
  return c >= '1' && c <= '8';
}
int squareAt(char file, char rank) {
  return (file - 'a') + 8 * ('8' - rank);
}

char lowered(char c) {
  return char(std::tolower(static_cast<unsigned char>(c)));
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

bool isLegal(Engine& engine, Move move) {
  if (!engine.playMove(move)) return false;
  engine.undoMove();
  return true;
}

PieceKind promotionOfLetter(char c) {
  switch (lowered(c)) {
    case 'q':
      return PieceKind::Queen;
    case 'r':
      return PieceKind::Rook;
    case 'b':
      return PieceKind::Bishop;
    case 'n':
      return PieceKind::Knight;
    default:
      return PieceKind::Empty;
  }
}

// Coordinates: origin, an optional '-' or 'x', destination, an optional promotion letter after
// an optional '='; check and comment marks stripped before. The legal moves between the two
// squares, or none when the text is not written so.
std::optional<std::vector<Move>> coordinateCandidates(Engine& engine, std::string_view text) {
  std::string t;
  for (const char c : text) t += lowered(c);
  while (!t.empty() && std::string_view("+#!?").find(t.back()) != std::string_view::npos)
    t.pop_back();
  if (t.size() < 4 || !isFileChar(t[0]) || !isRankChar(t[1])) return std::nullopt;
  std::size_t at = 2;
  if (t[at] == '-' || t[at] == 'x') ++at;
  if (t.size() < at + 2 || !isFileChar(t[at]) || !isRankChar(t[at + 1])) return std::nullopt;
  const int from = squareAt(t[0], t[1]);
  const int to = squareAt(t[at], t[at + 1]);
  at += 2;
  PieceKind promotion = PieceKind::Empty;
  if (at < t.size() && t[at] == '=') ++at;
  if (at < t.size()) {
    promotion = promotionOfLetter(t[at]);
    if (promotion == PieceKind::Empty || at + 1 != t.size()) return std::nullopt;
  } else if (t.back() == '=') {
    return std::nullopt;
  }
  std::vector<Move> moves;
  for (int i = engine.plyListStart[0]; i < engine.plyListStart[1]; ++i) {
    const Move move = engine.moveStack[i].move;
    if (move.from() != from || move.to() != to) continue;
    // A promotion without its letter is a queen; a letter on any other move fits nothing.
    if (move.has(Promotion)) {
      const PieceKind wanted = promotion == PieceKind::Empty ? PieceKind::Queen : promotion;
      if (move.promotion() != int(wanted)) continue;
    } else if (promotion != PieceKind::Empty) {
      continue;
    }
    if (isLegal(engine, move)) moves.push_back(move);
  }
  return moves;
}

// The notation as the readers of the notation expect it: the piece letter upper case, the
// files and the capture sign lower case.
std::string asNotation(std::string_view text, bool lowerBIsBishop) {
  std::string t;
  for (const char c : text) t += lowered(c);
  if (t.empty()) return t;
  const char first = t.front();
  const bool piece = first == 'n' || first == 'r' || first == 'q' || first == 'k' ||
                     (first == 'b' && lowerBIsBishop);
  if (piece) t.front() = char(std::toupper(static_cast<unsigned char>(first)));
  return t;
}

std::optional<std::vector<Move>> notationCandidates(Engine& engine, std::string_view text) {
  const bool capitalB = !text.empty() && text.front() == 'B';
  if (capitalB) return sanCandidates(engine, asNotation(text, true));
  // A lower-case b: the pawn on the b-file first, then the bishop.
  std::optional<std::vector<Move>> moves = sanCandidates(engine, asNotation(text, false));
  if (!text.empty() && lowered(text.front()) == 'b' && (!moves || moves->empty())) {
    std::optional<std::vector<Move>> bishop = sanCandidates(engine, asNotation(text, true));
    if (bishop && (!moves || !bishop->empty())) moves = std::move(bishop);
  }
  return moves;
}

std::string withoutSigns(std::string san) {
  while (!san.empty() && (san.back() == '+' || san.back() == '#')) san.pop_back();
  return san;
}

}  // namespace

TypedMove readTypedMove(Engine& engine, std::string_view typed) {
  TypedMove result;
  const std::string_view text = trimmed(typed);
  const std::string shown(text);

  std::optional<std::vector<Move>> moves = coordinateCandidates(engine, text);
  if (text.empty()) {
    result.message = "Type a move first, such as e2e4 or Nf3";
    return result;
  }
  if (!moves) moves = notationCandidates(engine, text);
  if (!moves) {
    result.message = "Not a move: " + shown;
    return result;
  }
  if (moves->empty()) {
    result.reading = TypedReading::Illegal;
    result.message = "No legal move: " + shown;
    return result;
  }
  if (moves->size() == 1) {
    result.reading = TypedReading::Found;
    result.move = moves->front();
    return result;
  }
  // The candidates in the order of their notation, so that the message reads the same whatever
  // the order the moves were generated in.
  result.reading = TypedReading::Ambiguous;
  for (const Move move : *moves) result.candidates.push_back(withoutSigns(moveToSan(engine, move)));
  std::sort(result.candidates.begin(), result.candidates.end());
  result.message = "Ambiguous: ";
  for (std::size_t i = 0; i < result.candidates.size(); ++i) {
    if (i > 0) result.message += i + 1 == result.candidates.size() ? " or " : ", ";
    result.message += result.candidates[i];
  }
  result.message += '?';
  return result;
}

}  // namespace korvelan
