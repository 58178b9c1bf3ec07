/*
 * Decides whether a FEN text is a position to play from and, if so, hands it to an engine. The
 * text is cut into fields, the placement field becomes a 64-square board, and the castling and
 * en-passant fields are tested against that board. A rule check answers with a sentence naming the
 * broken rule, or with an empty string, and the first sentence found ends the checking. The order
 * matters, since later checks index the board and rely on what earlier ones have established.
 */
#include "game/fen.h"

#include <array>
#include <memory>
#include <vector>

namespace korvelan {

namespace {

// The fields are views into `text`, so they must not outlive it. Runs of blanks count as one
// separator.
std::vector<std::string_view> splitFields(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  // Up to seven fields are collected, one more than a FEN has, so that a text with too many is
  // noticed without splitting the rest.
  while (i < text.size() && fields.size() <= 6) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // Trailing blanks end here instead of adding an empty field.
    if (i == text.size()) break;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
    fields.push_back(text.substr(i, j - i));
    i = j;
  }
  return fields;
}

// A count of at most `digits` decimal digits; -1 for anything else.
int readCount(std::string_view text, std::size_t digits) {
  // The length limit also keeps the sum below from overflowing: callers allow three or four
  // digits, so at most 9999.
  if (text.empty() || text.size() > digits) return -1;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

const char* sideName(int side) {
  return side == 0 ? "White" : "Black";
}

// The placement field as pieces by square (0 = a8), '.' for an empty one.
std::string readPlacement(std::string_view field, std::array<char, 64>& board) {
  board.fill('.');
  int rank = 0, file = 0;
  for (const char c : field) {
    if (c == '/') {
      // `rank` counts down the board from 0 for rank 8, hence 8 - rank in the messages.
      if (file != 8) return "rank " + std::to_string(8 - rank) + " does not hold eight squares";
      if (++rank > 7) return "the position has more than eight ranks";
      file = 0;
    } else if (c >= '1' && c <= '8') {
      // A digit skips that many empty squares: "p7" gives 1 + 7 = 8, a full rank, while "p8" gives
      // 9 and is refused.
      file += c - '0';
      if (file > 8) return "rank " + std::to_string(8 - rank) + " holds more than eight squares";
    } else if (std::string_view("pnbrqkPNBRQK").find(c) != std::string_view::npos) {
      // Tested before the write, as a ninth piece would land on the next rank or, on the last one,
      // past the array.
      if (file >= 8) return "rank " + std::to_string(8 - rank) + " holds more than eight squares";
      board[std::size_t(rank * 8 + file)] = c;
      ++file;
    } else {
      return std::string("'") + c + "' names no piece";
    }
  }
  // The last rank has no '/' after it, so its width is tested here and not in the loop.
  if (rank != 7) return "the position does not have eight ranks";
  if (file != 8) return "rank 1 does not hold eight squares";
  return "";
}

// Expects a board readPlacement has accepted: the case tests below hold only for letters and '.'.
std::string placementFault(const std::array<char, 64>& board) {
  int kings[2] = {0, 0}, pieces[2] = {0, 0}, pawns[2] = {0, 0};
  for (int sq = 0; sq < 64; ++sq) {
    const char c = board[std::size_t(sq)];
    if (c == '.') continue;
    const int side = c >= 'a' ? 1 : 0;
    // Setting bit 0x20 turns an ASCII capital into its small letter, so 'K' and 'k' both count as
    // kings.
    const char lower = char(c | 0x20);
    ++pieces[side];
    if (lower == 'k') ++kings[side];
    if (lower == 'p') {
      ++pawns[side];
      if (sq < 8 || sq >= 56) return std::string("a pawn stands on rank ") + (sq < 8 ? "8" : "1");
    }
  }
  for (int side = 0; side < 2; ++side) {
    if (kings[side] == 0) return std::string(sideName(side)) + " has no king";
    if (kings[side] > 1) return std::string(sideName(side)) + " has more than one king";
    if (pieces[side] > 16) return std::string(sideName(side)) + " has more than sixteen pieces";
    if (pawns[side] > 8) return std::string(sideName(side)) + " has more than eight pawns";
  }
  return "";
}

// The letters may come in any order, but each at most once.
std::string castlingFault(std::string_view field, const std::array<char, 64>& board) {
  if (field == "-") return "";
  struct Right {
    char letter;
    int king, rook;
    char kingPiece, rookPiece;
  };
  // Squares count from a8 = 0, so e1 is 60, h1 is 63, a1 is 56, e8 is 4, h8 is 7 and a8 is 0.
  static constexpr Right rights[] = {{'K', 60, 63, 'K', 'R'},
                                     {'Q', 60, 56, 'K', 'R'},
                                     {'k', 4, 7, 'k', 'r'},
                                     {'q', 4, 0, 'k', 'r'}};
  std::string seen;
  for (const char c : field) {
    const Right* right = nullptr;
    for (const Right& r : rights) {
      if (r.letter == c) right = &r;
    }
    if (!right) return std::string("the castling rights hold '") + c + "'";
    if (seen.find(c) != std::string::npos) return std::string("castling right ") + c + " twice";
    seen += c;
    const char* who = c == 'K' || c == 'Q' ? "White" : "Black";
    const char* wing = c == 'K' || c == 'k' ? "short" : "long";
    if (board[std::size_t(right->king)] != right->kingPiece)
      return std::string(who) + " may castle " + wing + " but its king is not at home";
    if (board[std::size_t(right->rook)] != right->rookPiece)
      return std::string(who) + " may castle " + wing + " but its rook is not at home";
  }
  return "";
}

std::string enPassantFault(std::string_view field, bool whiteToMove,
                           const std::array<char, 64>& board) {
  if (field == "-") return "";
  if (field.size() != 2 || field[0] < 'a' || field[0] > 'h' || field[1] < '1' || field[1] > '8')
    return "the en-passant square \"" + std::string(field) + "\" is no square";
  // The pawn belongs to the side that has just moved: a black one passes over rank 6, a white one
  // over rank 3. This test also keeps the squares one rank either side of `sq` on the board.
  const char rank = whiteToMove ? '6' : '3';
  const std::string square(field);
  if (field[1] != rank)
    return "the en-passant square " + square + " is not on rank " + rank + " with " +
           (whiteToMove ? "White" : "Black") + " to move";
  // With Black to move, "e3" gives 4 + 8 * 5 = 44; the white pawn must then stand on 36 (e4), and
  // both 44 and its start square 52 (e2) must be empty.
  const int sq = (field[0] - 'a') + 8 * (8 - (field[1] - '0'));
  const int pawn = whiteToMove ? sq + 8 : sq - 8;
  const int start = whiteToMove ? sq - 8 : sq + 8;
  if (board[std::size_t(pawn)] != (whiteToMove ? 'p' : 'P'))
    return "no pawn has just passed over the en-passant square " + square;
  if (board[std::size_t(sq)] != '.' || board[std::size_t(start)] != '.')
    return "the pawn cannot have passed over the en-passant square " + square;
  return "";
}

}  // namespace

std::string fenFault(std::string_view fen) {
  if (fen.size() > MaxFenLength) return "the position is too long to be a FEN";
  const std::vector<std::string_view> fields = splitFields(fen);
  // Both counters may be missing, but not just one of them, so five fields are refused.
  if (fields.size() != 4 && fields.size() != 6)
    return "a FEN has six fields, this one has " + std::to_string(fields.size());

  std::array<char, 64> board;
  if (std::string fault = readPlacement(fields[0], board); !fault.empty()) return fault;
  if (std::string fault = placementFault(board); !fault.empty()) return fault;
  if (fields[1] != "w" && fields[1] != "b")
    return "the side to move is \"" + std::string(fields[1]) + "\", not w or b";
  const bool whiteToMove = fields[1] == "w";
  if (std::string fault = castlingFault(fields[2], board); !fault.empty()) return fault;
  if (std::string fault = enPassantFault(fields[3], whiteToMove, board); !fault.empty())
    return fault;
  if (fields.size() == 6) {
    const int halfMoves = readCount(fields[4], 3);
    if (halfMoves < 0 || halfMoves > 150)
      return "the half-move count \"" + std::string(fields[4]) + "\" is not from 0 to 150";
    // A two-square advance is a pawn move, which resets the half-move count.
    if (halfMoves > 0 && fields[3] != "-")
      return "a pawn has just moved two squares, yet the half-move count is not 0";
    const int moveNumber = readCount(fields[5], 4);
    // Catches 0 as well as the -1 readCount gives for text that is no number.
    if (moveNumber < 1)
      return "the move number \"" + std::string(fields[5]) + "\" is not from 1 to 9999";
  }

  // The last rule needs the engine's attacks.
  const auto scratch = std::make_unique<Engine>();
  // Whatever the engine refuses here is reported as a check, so this comes after all the other
  // rules.
  if (!scratch->setFromFen(fen))
    return std::string(whiteToMove ? "Black" : "White") + " is in check with " +
           (whiteToMove ? "White" : "Black") + " to move";
  return "";
}

bool setPositionFromFen(Engine& engine, std::string_view fen, std::string& fault) {
  // Overwrites any earlier text in `fault`, leaving it empty on success.
  fault = fenFault(fen);
  if (!fault.empty()) return false;
  if (!engine.setFromFen(fen)) {
    fault = "the position cannot be set up";
    return false;
  }
  return true;
}

FenMoveNumber fenMoveNumber(std::string_view fen) {
  const std::vector<std::string_view> fields = splitFields(fen);
  FenMoveNumber number;
  if (fields.size() >= 2) number.blackToMove = fields[1] == "b";
  // An unreadable number comes back as -1 and, like 0, is raised to 1.
  if (fields.size() >= 6) number.moveNumber = std::max(1, readCount(fields[5], 4));
  return number;
}

}  // namespace korvelan
