#include "position.h"

#include <algorithm>

#include "text.h"

namespace korvelan::uci {

namespace {

// The undo stack of the checking engine is rebuilt from its FEN before it runs out.
constexpr int ScratchRebuildAt = UndoStackSize - 10;

bool isIrreversible(Move move) { return move.has(Capture) || move.has(PawnMove); }

// Joins the FEN fields, adding the move counters some front ends leave out.
std::string joinFen(std::span<const std::string_view> fields) {
  std::string fen;
  for (std::string_view field : fields) {
    if (!fen.empty()) fen += ' ';
    fen += field;
  }
  if (fields.size() == 4) fen += " 0 1";
  if (fields.size() == 5) fen += " 1";
  return fen;
}

// Finds `text` among the legal moves of the scratch engine's position; none when it is not one.
std::optional<Move> findLegalMove(Engine& scratch, std::string_view text) {
  scratch.searchPly = 0;
  scratch.generateMoves();
  const std::optional<int> index = scratch.findMove(text);
  if (!index) return std::nullopt;
  const Move move = scratch.moveStack[*index].move;
  // The lookup takes a missing or unknown promotion letter as a queen and ignores a fifth letter
  // after a move that does not promote; the protocol names the piece, so both are refused.
  const bool hasLetter = text.size() == 5;
  if (move.has(Promotion) != hasLetter) return std::nullopt;
  return move;
}

}  // namespace

std::size_t GameLine::replayStart() const {
  const std::size_t now = moves.size();
  const std::size_t longest = std::size_t(MaxReplayedPlies);
  return std::max(lastIrreversible, now > longest ? now - longest : 0);
}

bool isMoveText(std::string_view text) {
  if (text.size() != 4 && text.size() != 5) return false;
  const auto file = [](char c) { return c >= 'a' && c <= 'h'; };
  const auto rank = [](char c) { return c >= '1' && c <= '8'; };
  if (!file(text[0]) || !rank(text[1]) || !file(text[2]) || !rank(text[3])) return false;
  return text.size() == 4 || std::string_view("nbrq").find(text[4]) != std::string_view::npos;
}

GameLine startingLine(Engine& scratch) {
  scratch.resetPosition();
  GameLine line;
  line.fens.push_back(scratch.toFen());
  return line;
}

PositionResult parsePosition(std::span<const std::string_view> words, Engine& scratch) {
  PositionResult result;
  const auto fail = [&result](std::string message) {
    result.error = std::move(message);
    return std::move(result);
  };

  // 1. The starting position.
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
    if (fen.size() > MaxFenLength || !scratch.setFromFen(fen)) {
      return fail("invalid FEN: " + printable(fen));
    }
    result.line.fens.push_back(scratch.toFen());
    next = 1 + fields.size();
  } else {
    return fail("position needs startpos or fen, not " + printable(words[0]));
  }

  // 2. The moves.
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
    if (!move || !scratch.playMove(*move)) {
      return fail("illegal move " + std::string(text) + where + " in " + line.currentFen());
    }
    scratch.searchPly = 0;
    line.moves.push_back(*move);
    line.fens.push_back(scratch.toFen());
    if (isIrreversible(*move)) line.lastIrreversible = line.moves.size();
    if (scratch.undoCount >= ScratchRebuildAt && !scratch.setFromFen(line.currentFen())) {
      return fail("position does not replay from " + line.currentFen());
    }
  }
  result.ok = true;
  return result;
}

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
