/*
 * Turns the words of a position command into a checked game line and later rebuilds that line on a
 * search engine. parsePosition sets the scratch engine from startpos or a FEN, then looks up each
 * move text among the moves it generates, plays it, and records the move and the FEN after it.
 * When the engine refuses a FEN, fenFault goes over its fields to find a reason for the error
 * text. loadGameLine replays just the tail that replayStart picks, so a long game fits the undo
 * stack.
 */
#include "position.h"

#include <algorithm>

#include "text.h"

namespace korvelan::uci {

namespace {

// The undo stack of the checking engine is rebuilt from its FEN before it runs out.
constexpr int ScratchRebuildAt = UndoStackSize - 10;

// No position from before a capture or pawn move can come back after it, so repetitions need not
// be looked for further back.
bool isIrreversible(Move move) {
  return move.has(Capture) || move.has(PawnMove);
}

// Joins the FEN fields, adding the move counters some front ends leave out.
std::string joinFen(std::span<const std::string_view> fields) {
  std::string fen;
  for (std::string_view field : fields) {
    if (!fen.empty()) fen += ' ';
    fen += field;
  }
  // Four fields lack both counters: "... w KQkq -" becomes "... w KQkq - 0 1". With the next line,
  // 4 to 6 fields give six.
  if (fields.size() == 4) fen += " 0 1";
  if (fields.size() == 5) fen += " 1";
  return fen;
}

// Finds `text` among the legal moves of the scratch engine's position; none when it is not one.
std::optional<Move> findLegalMove(Engine& scratch, std::string_view text) {
  // `text` has passed isMoveText, so a length of 5 means a promotion letter. The index found
  // points into the list generated here and holds until moves are generated again.
  scratch.searchPly = 0;
  scratch.generateMoves();
  const std::optional<int> index = scratch.findMove(text);
  if (!index) return std::nullopt;
  const Move move = scratch.moveStack[*index].move;
  // The lookup takes a missing or unknown promotion letter as a queen and ignores a fifth letter
  // after a move that does not promote; the protocol names the piece, so both are refused.
  const bool hasLetter = text.size() == 5;
  // "e7e8" finds a promotion but has no letter, and "g1f3q" has a letter but no promotion; both
  // give none, while "e7e8n" passes.
  if (move.has(Promotion) != hasLetter) return std::nullopt;
  return move;
}

// ---- Why a FEN is refused ----------------------------------------------------------------

const char* const FieldNames[] = {"piece placement", "side to move",    "castling",
                                  "en passant",      "half-move clock", "move number"};

// `field` counts from 0 as in FieldNames, the message from 1: field 3 gives "FEN field 4 (en
// passant): ...".
std::string fieldFault(int field, const std::string& why) {
  return "FEN field " + std::to_string(field + 1) + " (" + FieldNames[field] + "): " + why;
}

std::string quoted(std::string_view text) {
  std::string out(1, '\'');
  out += printable(text);
  out += '\'';
  return out;
}

// The first thing wrong in the placement field; empty when the field is sound. `board` receives
// the squares, a8 first, as their FEN letters or ' ' when empty, for the en passant check.
std::string placementFault(std::string_view field, char board[64]) {
  // `file` counts the squares met so far in the current rank and `sq` is the next index in
  // `board`. At most 8 squares are written per rank, and the rank count is checked first, so `sq`
  // cannot pass 64.
  int rank = 8, file = 0, sq = 0;
  int kings[2] = {0, 0}, pieces[2] = {0, 0}, pawns[2] = {0, 0};
  const auto rankFault = [&]() -> std::string {
    return file == 8 ? ""
                     : "rank " + std::to_string(rank) + " has " + std::to_string(file) +
                           " squares, not 8";
  };
  const auto ranks = std::count(field.begin(), field.end(), '/') + 1;
  if (ranks != 8) return std::to_string(ranks) + " ranks, not 8";
  for (const char c : field) {
    if (c == '/') {
      if (const std::string f = rankFault(); !f.empty()) return f;
      --rank;
      file = 0;
      continue;
    }
    if (c >= '1' && c <= '8') {
      // The count runs on past 8 while `board` takes the first eight squares: "ppp6" ends with
      // file 9 and is refused as 9 squares.
      for (int n = c - '0'; n > 0; --n, ++file)
        if (file < 8) board[sq++] = ' ';
      if (file > 8) return rankFault();
      continue;
    }
    const std::string_view letters = "pnbrqkPNBRQK";
    const std::size_t k = letters.find(c);
    if (k == std::string_view::npos)
      return "no piece is written " + quoted(std::string_view(&c, 1));
    // A ninth piece is counted before the report, so that the message says 9 squares and not 8.
    if (file == 8) {
      ++file;
      return rankFault();
    }
    // Black's letters come first in `letters`: 'n' is at 1 and gives side 1, 'N' is at 7 and gives
    // side 0.
    const int side = k >= 6 ? 0 : 1;
    if (c == 'p' || c == 'P') {
      if (rank == 1 || rank == 8) return "a pawn on rank " + std::to_string(rank);
      ++pawns[side];
    }
    if (c == 'k' || c == 'K') ++kings[side];
    ++pieces[side];
    board[sq++] = c;
    ++file;
  }
  // No slash follows rank 1, so its length is checked here, after the loop.
  if (const std::string f = rankFault(); !f.empty()) return f;
  const char* const sideName[2] = {"White", "Black"};
  for (int s = 0; s < 2; ++s) {
    if (kings[s] != 1)
      return std::string(sideName[s]) + " has " + std::to_string(kings[s]) + " kings, not 1";
    if (pieces[s] > 16)
      return std::string(sideName[s]) + " has " + std::to_string(pieces[s]) +
             " pieces, more than 16";
    if (pawns[s] > 8)
      return std::string(sideName[s]) + " has " + std::to_string(pawns[s]) + " pawns, more than 8";
  }
  return "";
}

// The empty test is needed because all_of is true of an empty text. A sign is refused, and 999999
// is the largest count.
bool isCount(std::string_view text) {
  return !text.empty() && text.size() <= 6 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Why the engine refused `fields` (4 or 6 of them), field by field.
std::string fenFault(std::span<const std::string_view> fields, Engine& scratch) {
  // Filled completely once placementFault returns empty; the en passant check below reads it, so
  // the placement has to be judged first.
  char board[64];
  if (std::string f = placementFault(fields[0], board); !f.empty()) return fieldFault(0, f);
  if (fields[1] != "w" && fields[1] != "b")
    return fieldFault(1, "w or b, not " + quoted(fields[1]));
  const bool white = fields[1] == "w";
  if (fields[2] != "-") {
    for (std::size_t i = 0; i < fields[2].size(); ++i) {
      const char c = fields[2][i];
      if (std::string_view("KQkq").find(c) == std::string_view::npos)
        return fieldFault(2, "- or the letters KQkq, not " + quoted(fields[2]));
      // The search from i + 1 finds a repeat: in "KQK" the first K is met again at index 2.
      if (fields[2].find(c, i + 1) != std::string_view::npos)
        return fieldFault(2, quoted(std::string_view(&c, 1)) + " is given twice");
    }
  }
  if (const std::string_view e = fields[3]; e != "-") {
    if (e.size() != 2 || e[0] < 'a' || e[0] > 'h' || e[1] < '1' || e[1] > '8')
      return fieldFault(3, "- or a square, not " + quoted(e));
    const char wanted = white ? '6' : '3';
    if (e[1] != wanted)
      return fieldFault(3, std::string(e) + " is not on rank " + wanted +
                               ", where a pawn that has just moved two squares passes with " +
                               (white ? "White" : "Black") + " to move");
    const int file = e[0] - 'a';
    // Squares count from a8 = 0. With White to move, e6 gives passed 20, pawn 28 (e5) and start 12
    // (e7): a black pawn must stand on 28, with 20 and 12 empty. The rank test above keeps all
    // three indices on the board.
    const int passed = (8 - (e[1] - '0')) * 8 + file;
    const int pawn = white ? passed + 8 : passed - 8, start = white ? passed - 8 : passed + 8;
    if (board[pawn] != (white ? 'p' : 'P') || board[passed] != ' ' || board[start] != ' ')
      return fieldFault(3, std::string("no ") + (white ? "Black" : "White") +
                               " pawn has just passed " + std::string(e));
  }
  if (fields.size() == 6) {
    if (!isCount(fields[4]))
      return fieldFault(4, "a count of at most 6 digits, not " + quoted(fields[4]));
    if (!isCount(fields[5]))
      return fieldFault(5, "a count of at most 6 digits, not " + quoted(fields[5]));
  }
  // The fields are sound one by one; the side that has just moved must not be in check.
  std::string placementOnly(fields[0]);
  // Castling, en passant and counters get neutral values, so a refusal now comes from the
  // placement and the side to move alone.
  placementOnly += white ? " w - - 0 1" : " b - - 0 1";
  if (!scratch.setFromFen(placementOnly))
    return std::string("the side not to move (") + (white ? "Black" : "White") + ") is in check";
  return "the engine refuses it";
}

}  // namespace

// After 350 moves with the last capture at index 20, the replay starts at 50; with it at 120, it
// starts at 120. The comparison before the subtraction keeps the unsigned difference from wrapping
// in a short game.
std::size_t GameLine::replayStart() const {
  const std::size_t now = moves.size();
  const std::size_t longest = std::size_t(MaxReplayedPlies);
  return std::max(lastIrreversible, now > longest ? now - longest : 0);
}

// Tests the shape and nothing else: "a1a1" passes and is left to the engine, while "0000" and
// "e7e8Q" fail.
bool isMoveText(std::string_view text) {
  if (text.size() != 4 && text.size() != 5) return false;
  const auto file = [](char c) { return c >= 'a' && c <= 'h'; };
  const auto rank = [](char c) { return c >= '1' && c <= '8'; };
  if (!file(text[0]) || !rank(text[1]) || !file(text[2]) || !rank(text[3])) return false;
  return text.size() == 4 || std::string_view("nbrq").find(text[4]) != std::string_view::npos;
}

// Leaves `scratch` on the starting position too, which parsePosition relies on when it goes on to
// the moves.
GameLine startingLine(Engine& scratch) {
  scratch.resetPosition();
  GameLine line;
  line.fens.push_back(scratch.toFen());
  return line;
}

PositionResult parsePosition(std::span<const std::string_view> words, Engine& scratch) {
  PositionResult result;
  const auto fail = [&result](std::string message) {
    // `result` is moved out here, so each call has to be returned at once.
    result.error = std::move(message);
    return std::move(result);
  };

  // The starting position.
  std::size_t next = 0;
  if (words.empty()) return fail("position needs startpos or fen");
  if (words[0] == "startpos") {
    result.line = startingLine(scratch);
    next = 1;
  } else if (words[0] == "fen") {
    const auto movesWord = std::find(words.begin() + 1, words.end(), std::string_view("moves"));
    const std::span<const std::string_view> fields(words.begin() + 1, movesWord);
    if (fields.size() < 4 || fields.size() > 6) {
      return fail("position fen needs 4 to 6 fields, got " + std::to_string(fields.size()));
    }
    const std::string fen = joinFen(fields);
    if (fen.size() > MaxFenLength) {
      return fail("invalid FEN: longer than " + std::to_string(MaxFenLength) + " characters");
    }
    if (!scratch.setFromFen(fen)) {
      // The joined text is split again, so the fault finder sees the counters joinFen added as
      // well.
      return fail("invalid FEN: " + fenFault(splitWords(fen), scratch));
    }
    result.line.fens.push_back(scratch.toFen());
    // Counts the fields as given, without added counters, so `next` lands on "moves" or on the end
    // of the command.
    next = 1 + fields.size();
  } else {
    return fail("position needs startpos or fen, not " + printable(words[0]));
  }

  // The moves.
  if (next < words.size()) {
    if (words[next] != "moves") return fail("expected moves, not " + printable(words[next]));
    ++next;
  }
  GameLine& line = result.line;
  for (; next < words.size(); ++next) {
    const std::string_view text = words[next];
    const std::string where = " (move " + std::to_string(line.moves.size() + 1) + " of the list)";
    if (!isMoveText(text)) return fail("not a move: " + printable(text) + where);
    const std::optional<Move> move = findLegalMove(scratch, text);
    // The generated list can hold moves that playMove refuses; the move is accepted once it has
    // really been played.
    if (!move || !scratch.playMove(*move)) {
      return fail("illegal move " + std::string(text) + where + " in " + line.currentFen());
    }
    scratch.searchPly = 0;
    line.moves.push_back(*move);
    line.fens.push_back(scratch.toFen());
    // Taken after the push: when the first move is e2e4, the size is 1 and fens[1] is the position
    // after it.
    if (isIrreversible(*move)) line.lastIrreversible = line.moves.size();
    // Setting the position again starts the undo stack afresh. The history lost is not needed to
    // check moves; loadGameLine replays it for the search.
    if (scratch.undoCount >= ScratchRebuildAt && !scratch.setFromFen(line.currentFen())) {
      return fail("position does not replay from " + line.currentFen());
    }
  }
  result.ok = true;
  return result;
}

// A line whose last move was a capture or pawn move replays nothing, and the FEN alone sets the
// engine.
bool loadGameLine(const GameLine& line, Engine& engine) {
  const std::size_t start = line.replayStart();
  if (!engine.setFromFen(line.fens[start])) return false;
  for (std::size_t i = start; i < line.moves.size(); ++i) {
    // Play the very move the checking engine generated, after making sure this engine generates
    // it too: playMove trusts the flags of the moves it is given.
    engine.searchPly = 0;
    engine.generateMoves();
    const Move move = line.moves[i];
    bool generated = false;
    for (int j = engine.listBegin(); j < engine.listEnd(); ++j) {
      generated = generated || engine.moveStack[j].move == move;
    }
    if (!generated || !engine.playMove(move)) return false;
  }
  engine.searchPly = 0;
  return true;
}

}  // namespace korvelan::uci
