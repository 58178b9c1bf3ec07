#include "game/pgn.h"

#include <memory>

#include "game/game.h"
#include "game/san.h"
#include "game/saved_game_file.h"

namespace korvelan {

namespace {

void addTag(std::string& out, const char* name, const std::string& value) {
  out += '[';
  out += name;
  out += " \"";
  for (const char c : value) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += "\"]\n";
}

// Appends tokens separated by blanks, starting a new line when the next one would pass the width.
class LineWrapper {
 public:
  explicit LineWrapper(std::string& out) : out_(out) {}
  void add(const std::string& token) {
    if (lineLength_ > 0 && lineLength_ + 1 + token.size() > std::size_t(PgnLineWidth)) {
      out_ += '\n';
      lineLength_ = 0;
    }
    if (lineLength_ > 0) {
      out_ += ' ';
      ++lineLength_;
    }
    out_ += token;
    lineLength_ += token.size();
  }

 private:
  std::string& out_;
  std::size_t lineLength_ = 0;
};

}  // namespace

const char* pgnResult(PositionState state) {
  switch (state) {
    case PositionState::WhiteMated:
      return "0-1";
    case PositionState::BlackMated:
      return "1-0";
    case PositionState::Stalemate:
    case PositionState::RepetitionDraw:
    case PositionState::FiftyMoveDraw:
      return "1/2-1/2";
    case PositionState::InPlay:
      return "*";
  }
  return "*";
}

std::string formatPgn(const PgnTags& tags, std::span<const std::string> sanMoves) {
  std::string out;
  addTag(out, "Event", tags.event);
  addTag(out, "Site", tags.site);
  addTag(out, "Date", tags.date);
  addTag(out, "Round", tags.round);
  addTag(out, "White", tags.white);
  addTag(out, "Black", tags.black);
  addTag(out, "Result", tags.result);
  out += '\n';
  LineWrapper line(out);
  for (std::size_t ply = 0; ply < sanMoves.size(); ++ply) {
    if (ply % 2 == 0) line.add(std::to_string(ply / 2 + 1) + ".");
    line.add(sanMoves[ply]);
  }
  line.add(tags.result);
  out += '\n';
  return out;
}

std::string gameToPgn(std::span<const Move> moves, bool humanPlaysBlack) {
  const auto engine = std::make_unique<Engine>();
  engine->resetPosition();
  engine->generateMoves();
  const std::vector<std::string> sans = playMovesWithSan(*engine, moves);

  PgnTags tags;
  tags.white = humanPlaysBlack ? "Korvelan 2" : "Player";
  tags.black = humanPlaysBlack ? "Player" : "Korvelan 2";
  tags.result = pgnResult(engine->classifyPosition());
  return formatPgn(tags, sans);
}

SavedGamePgn savedGameToPgn(const std::filesystem::path& path) {
  SavedGamePgn result;
  // The loader says only whether it loaded; the file is looked at first to say why not.
  std::vector<uint8_t> bytes;
  if (!readSavedGameBytes(path, bytes)) {
    result.error = "cannot be opened";
    return result;
  }
  const DecodedSavedGame decoded = decodeSavedGame(bytes);
  if (decoded.error != SavedGameError::None) {
    result.error = std::string("damaged: ") + describeSavedGameError(decoded.error);
    return result;
  }

  const auto engine = std::make_unique<Engine>();
  Game game(*engine);
  game.demoMode = false;
  game.newGame();
  if (!game.loadGame(path)) {
    result.error = "cannot be loaded";
    return result;
  }
  const int plies = game.record.plyCount;
  std::vector<Move> moves;
  for (int ply = 0; ply < plies; ++ply) moves.push_back(game.moveAt(ply));
  result.pgn = gameToPgn(moves, game.record.humanPlaysBlack);
  const std::size_t skipped = decoded.file.moves.size() - std::size_t(plies);
  if (skipped > 0) {
    result.notice = std::to_string(skipped) + " of " + std::to_string(decoded.file.moves.size()) +
                    " stored moves matched no legal move and were skipped";
  }
  result.ok = true;
  return result;
}

}  // namespace korvelan
