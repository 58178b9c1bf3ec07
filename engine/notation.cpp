// Move texts, the progress line, move lookup, the game-end test and FEN.
#include <cstdio>
#include <vector>

#include "engine/engine.h"

namespace korvelan {

namespace {

// The square named by a file letter 'a'-'h' and a rank digit '1'-'8'.
int squareFromText(char letter, char digit) {
  // Row 0 is rank 8, so a8 is 0, h1 is 63 and e4 is 4 + 8 * (8 - 4) = 36. No range is checked
  // here; both callers test the file and rank characters before they call.
  return (letter - 'a') + 8 * (8 - (digit - '0'));
}

}  // namespace

// ---- Move texts -----------------------------------------------------------------------------

std::string moveToText(Move move) {
  std::string text{fileLetter(move.from()), rankDigit(move.from()), fileLetter(move.to()),
                   rankDigit(move.to())};
  if (move.has(Promotion)) {
    switch (move.promotion()) {
      case int(PieceKind::Knight):
        text += 'n';
        break;
      case int(PieceKind::Bishop):
        text += 'b';
        break;
      case int(PieceKind::Rook):
        text += 'r';
        break;
      // A promotion to anything but the three pieces above is written as a queen.
      default:
        text += 'q';
        break;
    }
  }
  return text;
}

std::string shortMoveText(std::string_view text) {
  // Drops a promotion letter, so e7e8q becomes e7e8. A text shorter than four characters comes
  // back whole.
  return std::string(text.substr(0, 4));
}

std::string squaresToText(int fromFile, int fromRank, int toFile, int toRank, PieceKind movedKind,
                          bool castleNotation) {
  // Files count from 1 here, so 5 is the e-file. A king that gets from there to file 7 or 3 has
  // crossed two files, which only castling does, so the ranks need no look.
  if (castleNotation && movedKind == PieceKind::King && fromFile == 5) {
    if (toFile == 7) return "o-o";
    if (toFile == 3) return "o-o-o";
  }
  return std::string{char('a' + fromFile - 1), char('0' + fromRank), char('a' + toFile - 1),
                     char('0' + toRank)};
}

std::string progressText(bool showThinking, int depth, int32_t nodes, int score,
                         const Move* bestLine, int bestLineLength) {
  if (!showThinking) return " Thinking in progress...";
  char head[96];
  // The score is in hundredths: 250 is shown as 2.50. snprintf cuts the text at the buffer's size
  // instead of writing past it.
  std::snprintf(head, sizeof head, " Thinking in progress...   deep: %3d  n: %8d   mark: %4.2f",
                depth, int(nodes), double(float(score) / 100.0f));
  std::string text = head;
  text += '\n';
  for (int j = 0; j < bestLineLength; ++j) {
    text += ' ';
    text += shortMoveText(moveToText(bestLine[j]));
  }
  return text;
}

// ---- Lookup and game end --------------------------------------------------------------------

std::optional<int> Engine::findMove(std::string_view text) const {
  // Only the squares a1-h8 and the promotion letters name anything; any other text is no move,
  // so a damaged text can never stand for another move (g1n4 is not g1f3).
  if (text.size() < 4) return std::nullopt;
  const auto isFile = [](char c) { return c >= 'a' && c <= 'h'; };
  const auto isRank = [](char c) { return c >= '1' && c <= '8'; };
  if (!isFile(text[0]) || !isRank(text[1]) || !isFile(text[2]) || !isRank(text[3]))
    return std::nullopt;
  // The piece a pawn becomes, in the order of the four promotion entries; no letter is a queen.
  int promotionEntry = 3;
  if (text.size() > 4) {
    switch (text[4]) {
      case 'n':
      case 'N':
        promotionEntry = 0;
        break;
      case 'b':
      case 'B':
        promotionEntry = 1;
        break;
      case 'r':
      case 'R':
        promotionEntry = 2;
        break;
      case 'q':
      case 'Q':
        promotionEntry = 3;
        break;
      default:
        return std::nullopt;
    }
  }
  const int from = squareFromText(text[0], text[1]);
  const int to = squareFromText(text[2], text[3]);
  // Searches the root list, so that list must have been generated for the position on the board.
  // It can hold moves that playMove refuses, so a match is not yet proof that the move is legal.
  for (int i = plyListStart[0]; i < plyListStart[1]; ++i) {
    const Move move = moveStack[i].move;
    if (move.from() != from || move.to() != to) continue;
    // The scan meets the first of a promotion's four neighbouring entries, and the offset picks
    // the piece. If they start at index 12, a text ending in r gives 14 and one without a letter
    // gives 15.
    return move.has(Promotion) ? i + promotionEntry : i;
  }
  return std::nullopt;
}

// Expects the root list of the current position. Mate and stalemate are settled before the draws
// by repetition and move count, so a mate given on the hundredth reversible half-move still counts
// as mate.
PositionState Engine::classifyPosition() {
  bool anyLegal = false;
  for (int i = plyListStart[0]; i < plyListStart[1]; ++i) {
    // A refused move returns false and needs no undoMove; only a move that was really played is
    // taken back. One legal move is enough to answer the question.
    if (playMove(moveStack[i].move)) {
      undoMove();
      anyLegal = true;
      break;
    }
  }
  if (!anyLegal) {
    if (!isInCheck(sideToMove)) return PositionState::Stalemate;
    return sideToMove == Side::White ? PositionState::WhiteMated : PositionState::BlackMated;
  }
  if (repetitionCount() == 3) return PositionState::RepetitionDraw;
  // The count is in half-moves, so 100 means fifty moves by each side.
  if (reversibleCount >= 100) return PositionState::FiftyMoveDraw;
  return PositionState::InPlay;
}

// ---- FEN ------------------------------------------------------------------------------------

namespace {

// The fields are views into the caller's text and are valid only as long as it is. Runs of blanks
// count as one separator, and no empty field is ever returned.
std::vector<std::string_view> splitFields(std::string_view text) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i == text.size()) break;
    size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
    fields.push_back(text.substr(i, j - i));
    i = j;
  }
  return fields;
}

bool parseCount(std::string_view text, int32_t& value) {
  // Six digits keep the value at 999999 or below, so the sum cannot overflow. On failure the
  // caller's value is left unchanged.
  if (text.empty() || text.size() > 6) return false;
  int32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  value = v;
  return true;
}

bool pieceFromLetter(char c, PieceKind& kind, Side& side) {
  static constexpr std::string_view letters = "pnbrqk";
  const char lower = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  const size_t k = letters.find(lower);
  if (k == std::string_view::npos) return false;
  // The index in the string becomes the enum value, so the letters must stay in the order of
  // PieceKind; letterOf depends on the same order.
  kind = PieceKind(int(k));
  side = lower == c ? Side::Black : Side::White;
  return true;
}

char letterOf(PieceKind kind, Side side) {
  const char c = "pnbrqk"[int(kind)];
  return side == Side::White ? char(c - 'a' + 'A') : c;
}

}  // namespace

// All fields are parsed into local variables first, so a text refused there leaves the engine
// untouched. The engine's board is replaced only for the final check test, and put back if that
// fails.
bool Engine::setFromFen(std::string_view fen) {
  const std::vector<std::string_view> fields = splitFields(fen);
  if (fields.size() != 4 && fields.size() != 6) return false;

  // Piece placement, rank 8 first.
  PieceKind piece[64];
  Side colour[64];
  // rankEnd is the square just past the rank being read. A slash is accepted only when sq has
  // reached it, so a rank of seven squares fails there, and one of nine fails at its ninth square.
  int sq = 0, rankEnd = 8;
  int kings[2] = {0, 0}, pieces[2] = {0, 0}, pawns[2] = {0, 0};
  for (char c : fields[0]) {
    if (c == '/') {
      if (sq != rankEnd || sq == 64) return false;
      rankEnd += 8;
    } else if (c >= '1' && c <= '8') {
      for (int n = c - '0'; n > 0; --n) {
        if (sq >= rankEnd) return false;
        piece[sq] = PieceKind::Empty;
        colour[sq] = Side::Empty;
        ++sq;
      }
    } else {
      PieceKind kind;
      Side side;
      if (!pieceFromLetter(c, kind, side) || sq >= rankEnd) return false;
      if (kind == PieceKind::Pawn && (sq < 8 || sq >= 56)) return false;
      piece[sq] = kind;
      colour[sq] = side;
      ++pieces[int(side)];
      if (kind == PieceKind::King) ++kings[int(side)];
      if (kind == PieceKind::Pawn) ++pawns[int(side)];
      ++sq;
    }
  }
  if (sq != 64 || rankEnd != 64) return false;
  for (int s = 0; s < 2; ++s)
    if (kings[s] != 1 || pieces[s] > 16 || pawns[s] > 8) return false;

  // Side to move.
  Side toMove;
  if (fields[1] == "w")
    toMove = Side::White;
  else if (fields[1] == "b")
    toMove = Side::Black;
  else
    return false;

  // Castling rights; a right whose king or rook is not at home is dropped.
  int32_t rights = 0;
  if (fields[2] != "-") {
    for (char c : fields[2]) {
      const int bit = c == 'K' ? 1 : c == 'Q' ? 2 : c == 'k' ? 4 : c == 'q' ? 8 : 0;
      // An unknown letter or a repeated one, as in KK, refuses the whole text.
      if (bit == 0 || (rights & bit)) return false;
      rights |= bit;
    }
  }
  auto holds = [&](int s, PieceKind kind, Side side) {
    return piece[s] == kind && colour[s] == side;
  };
  // White's rights are bits 1 and 2, Black's 4 and 8. With all four claimed (15) but no white rook
  // on a1 (square 56), bit 2 is cleared and 13 remains.
  if (!holds(60, PieceKind::King, Side::White)) rights &= ~3;
  if (!holds(63, PieceKind::Rook, Side::White)) rights &= ~1;
  if (!holds(56, PieceKind::Rook, Side::White)) rights &= ~2;
  if (!holds(4, PieceKind::King, Side::Black)) rights &= ~12;
  if (!holds(7, PieceKind::Rook, Side::Black)) rights &= ~4;
  if (!holds(0, PieceKind::Rook, Side::Black)) rights &= ~8;

  // En passant: the square the opponent's pawn has just passed over.
  int32_t ep = -1;
  if (fields[3] != "-") {
    const std::string_view e = fields[3];
    if (e.size() != 2 || e[0] < 'a' || e[0] > 'h') return false;
    const char wantedRank = toMove == Side::White ? '6' : '3';
    if (e[1] != wantedRank) return false;
    ep = squareFromText(e[0], e[1]);
    // With White to move and e6 given, ep is 20: the black pawn must stand on e5 (28), and both e6
    // and e7 (12), where it started, must be empty.
    const int pawnSquare = toMove == Side::White ? ep + 8 : ep - 8;
    const int startSquare = toMove == Side::White ? ep - 8 : ep + 8;
    if (!holds(pawnSquare, PieceKind::Pawn, opposite(toMove)) || colour[ep] != Side::Empty ||
        colour[startSquare] != Side::Empty)
      return false;
  }

  int32_t halfMoves = 0, moveNumber = 1;
  if (fields.size() == 6) {
    if (!parseCount(fields[4], halfMoves) || !parseCount(fields[5], moveNumber)) return false;
    if (moveNumber < 1) moveNumber = 1;
  }

  // The side that has just moved must not be left in check: try it on a scratch engine state.
  PieceKind oldPiece[64];
  Side oldColour[64];
  for (int s = 0; s < 64; ++s) {
    oldPiece[s] = boardPiece[s];
    oldColour[s] = boardColour[s];
  }
  // isInCheck looks at the engine's own board, so the new position has to be loaded before it can
  // be tested; the copy just made allows the way back.
  loadBoard(piece, colour);
  if (isInCheck(opposite(toMove))) {
    loadBoard(oldPiece, oldColour);
    return false;
  }

  // Nothing can fail from here on. The state must be complete before generateMoves, which builds
  // the root list that findMove and classifyPosition read.
  sideToMove = toMove;
  otherSide = opposite(toMove);
  castleRights = rights;
  enPassantSquare = ep;
  reversibleCount = halfMoves;
  searchPly = 0;
  // The loaded position becomes the start of the game: earlier moves can no longer be undone, and
  // toFen counts its move number from here.
  undoCount = 0;
  restoreFrom_ = 0;  // no entry is older than the board now
  plyListStart[0] = 0;
  firstMoveNumber_ = moveNumber;
  firstSide_ = toMove;
  generateMoves();
  return true;
}

std::string Engine::toFen() const {
  std::string fen;
  for (int row = 0; row < 8; ++row) {
    int empty = 0;
    for (int f = 0; f < 8; ++f) {
      const int sq = row * 8 + f;
      if (boardColour[sq] == Side::Empty) {
        ++empty;
        continue;
      }
      // A run of empty squares is written as one digit, before the piece that ends it or at the
      // end of the rank.
      if (empty) fen += char('0' + empty);
      empty = 0;
      fen += letterOf(boardPiece[sq], boardColour[sq]);
    }
    if (empty) fen += char('0' + empty);
    if (row < 7) fen += '/';
  }
  fen += sideToMove == Side::White ? " w " : " b ";
  if (castleRights == 0) fen += '-';
  if (castleRights & 1) fen += 'K';
  if (castleRights & 2) fen += 'Q';
  if (castleRights & 4) fen += 'k';
  if (castleRights & 8) fen += 'q';
  fen += ' ';
  if (enPassantSquare >= 0 && enPassantSquare < 64) {
    fen += fileLetter(enPassantSquare);
    fen += rankDigit(enPassantSquare);
  } else {
    fen += '-';
  }
  // The extra half-move for a game begun by Black makes the number rise after Black's moves. Begun
  // by Black at move 5, it is 5 + 1 / 2 = 5 at first and 5 + 2 / 2 = 6 after one half-move.
  const int plies = undoCount + (firstSide_ == Side::Black ? 1 : 0);
  fen += ' ' + std::to_string(reversibleCount) + ' ' + std::to_string(firstMoveNumber_ + plies / 2);
  return fen;
}

}  // namespace korvelan
