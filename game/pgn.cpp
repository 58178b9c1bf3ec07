#include "game/pgn.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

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

namespace {

// A record's text between double quotes, every byte outside printable ASCII as \xNN.
std::string quotedText(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = uint8_t(c);
    if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\') {
      out += c;
    } else {
      out += "\\x";
      out += hex[byte >> 4];
      out += hex[byte & 15];
    }
  }
  return out + '"';
}

// Why the lookup found no move for `text`.
std::string whyNoMove(std::string_view text) {
  const auto isFile = [](char c) { return c >= 'a' && c <= 'h'; };
  const auto isRank = [](char c) { return c >= '1' && c <= '8'; };
  if (text.size() < 4) return "too short to be a move";
  if (!isFile(text[0]) || !isRank(text[1]) || !isFile(text[2]) || !isRank(text[3]))
    return "names a square that is not on the board";
  if (text.size() > 4 && std::string_view("nbrqNBRQ").find(text[4]) == std::string_view::npos)
    return "its fifth letter names no piece";
  return "matches no legal move";
}

// What is wrong with a record whose move was found and played, when the saver would have
// written that move otherwise; empty when the text is the saver's own.
std::string whyMiswritten(std::string_view text, Move move) {
  const std::string written = moveToText(move);
  if (text == written) return "";
  if (!move.has(Promotion) && text.size() > 4)
    return "a promotion letter on a move that is no promotion";
  if (move.has(Promotion) && text.size() == 4) return "a promotion without the letter of its piece";
  return "the game writes this move as " + written;
}

}  // namespace

std::vector<std::string> savedGameFaults(std::span<const uint8_t> bytes) {
  const DecodedSavedGame decoded = decodeSavedGame(bytes);
  if (decoded.error != SavedGameError::None) return {describeSavedGameError(decoded.error)};
  std::vector<std::string> faults;

  // The header.
  if (bytes[4] > 1) {
    faults.push_back("the player-colour byte is " + std::to_string(bytes[4]) + ", not 0 or 1");
  }
  if (bytes[5] != 0 || bytes[6] != 0 || bytes[7] != 0) {
    faults.push_back("the reserved header bytes 5 to 7 are not zero");
  }

  // The records, replayed as the loader replays them.
  const auto engine = std::make_unique<Engine>();
  engine->resetPosition();
  engine->generateMoves();
  const std::vector<std::string>& texts = decoded.file.moves;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const std::string& text = texts[k];
    const std::span<const uint8_t> record =
        bytes.subspan(SavedGameHeaderSize + SavedMoveRecordSize * k, SavedMoveRecordSize);
    std::string fault;
    if (text.size() == std::size_t(SavedMoveRecordSize)) {
      fault = "no zero byte ends the text";
    } else if (std::any_of(record.begin() + long(text.size()), record.end(),
                           [](uint8_t b) { return b != 0; })) {
      fault = "bytes after the zero byte that ends the text";
    }
    const std::optional<int> index = engine->findMove(text);
    if (!index) {
      if (fault.empty()) fault = whyNoMove(text);
    } else if (const Move move = engine->moveStack[*index].move; !engine->playMove(move)) {
      if (fault.empty()) fault = "an illegal move: it leaves its own king in check";
    } else {
      engine->searchPly = 0;
      engine->generateMoves();
      if (fault.empty()) fault = whyMiswritten(text, move);
    }
    if (!fault.empty()) {
      faults.push_back("record " + std::to_string(k + 1) + " " + quotedText(text) + ": " + fault);
    }
  }

  if (bytes.size() > SavedGameHeaderSize + SavedMoveRecordSize * texts.size()) {
    faults.push_back("the file goes on after the last of the " + std::to_string(texts.size()) +
                     " records its header counts");
  }
  return faults;
}

SavedGamePgn savedGameToPgn(const std::filesystem::path& path, PgnReading reading) {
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
  result.faults = savedGameFaults(bytes);
  if (reading == PgnReading::Strict && !result.faults.empty()) return result;

  const auto engine = std::make_unique<Engine>();
  Game game(*engine);
  game.leaveDemo();
  if (!game.loadGame(path)) {
    result.error = "cannot be loaded";
    return result;
  }
  const GameView view = game.view();
  std::vector<Move> moves;
  for (const PlayedMove& played : view.moves) moves.push_back(played.move);
  result.pgn = gameToPgn(moves, view.humanPlaysBlack);
  result.ok = true;
  return result;
}

}  // namespace korvelan
