/*
 * Turns games into PGN text, PGN text back into engine moves, and saved games into PGN. Writing
 * replays the moves on an engine to get their algebraic text, which formatPgn lays out under the
 * tags; a saved game is checked record by record before it is loaded for printing. Reading has two
 * stages: PgnScanner cuts the text into games of raw move tokens without testing legality, and
 * replayPgnGame resolves those tokens on a board. Trouble is passed on as text: a fault in a
 * PgnFile refuses the whole file, one in a PgnGame only that game.
 */
#include "game/pgn.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

#include "game/fen.h"
#include "game/game.h"
#include "game/san.h"
#include "game/saved_game_file.h"

namespace korvelan {

namespace {

// Puts a backslash before a quote or backslash in the value, so a"b is written as a\"b; readTag
// undoes exactly these two escapes.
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
    // The blank before the token counts too: at length 75 a token of 3 makes 79 and stays, one of
    // 4 makes 80 and moves down. The test for a non-empty line keeps a very long token from
    // leaving an empty line before it.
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
  // Must outlive the wrapper, and must stand at the start of a line when the wrapper is made,
  // because the length is counted from 0.
  std::string& out_;
  std::size_t lineLength_ = 0;
};

}  // namespace

const char* pgnResult(PositionState state) {
  switch (state) {
    // The state names the side that lost, so the point goes to the other colour.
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
  FenMoveNumber start;
  if (!tags.fen.empty()) {
    addTag(out, "SetUp", "1");
    addTag(out, "FEN", tags.fen);
    // The numbering comes from the same FEN that is written in the tag, so the two agree; without
    // a FEN the default-constructed start is used.
    start = fenMoveNumber(tags.fen);
  }
  addTag(out, "PlyCount", std::to_string(sanMoves.size()));
  out += '\n';
  LineWrapper line(out);
  // Plies counted from White's move of the first move number.
  const std::size_t first = start.blackToMove ? 1 : 0;
  for (std::size_t ply = 0; ply < sanMoves.size(); ++ply) {
    // With Black to move at move 12, ply 0 counts as 1 and gives 12 + 0, written "12..."; ply 1
    // counts as 2 and gives "13.".
    const std::size_t counted = ply + first;
    const std::string number = std::to_string(std::size_t(start.moveNumber) + counted / 2);
    // The number is a token apart from its move, so a line may break between them.
    if (counted % 2 == 0) line.add(number + ".");
    if (ply == 0 && first == 1) line.add(number + "...");
    line.add(sanMoves[ply]);
  }
  line.add(tags.result);
  out += '\n';
  return out;
}

std::string movesToPgn(PgnTags tags, std::span<const Move> moves) {
  const auto engine = std::make_unique<Engine>();
  engine->resetPosition();
  std::string fault;
  // A FEN that cannot be set up is removed from the tags, so the text does not claim a start the
  // replay did not use. The reason in `fault` is not passed on.
  if (tags.fen.empty() || !setPositionFromFen(*engine, tags.fen, fault)) tags.fen.clear();
  // The move list must belong to the position just set before the moves are played from it.
  engine->searchPly = 0;
  engine->generateMoves();
  const std::vector<std::string> sans = playMovesWithSan(*engine, moves);
  const PositionState state = engine->classifyPosition();
  // The board overrules the tag only when it ends the game: a given "1-0" survives in a position
  // still in play, but a stalemate turns it into "1/2-1/2".
  if (state != PositionState::InPlay || tags.result.empty()) tags.result = pgnResult(state);
  return formatPgn(tags, sans);
}

// The remaining tags keep their defaults, and the empty FEN makes movesToPgn start from the normal
// position.
std::string gameToPgn(std::span<const Move> moves, bool humanPlaysBlack) {
  PgnTags tags;
  tags.white = humanPlaysBlack ? "Korvelan 2" : "Player";
  tags.black = humanPlaysBlack ? "Player" : "Korvelan 2";
  return movesToPgn(tags, moves);
}

std::string pgnDateToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r returns null when the time cannot be converted; the Date tag's unknown form is
  // used then.
  if (!localtime_r(&now, &local)) return "????.??.??";
  char text[40];
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024.01.
  std::snprintf(text, sizeof text, "%04d.%02d.%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  return text;
}

namespace {

// A record's text between double quotes, every byte outside printable ASCII as \xNN.
std::string quotedText(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : text) {
    // char may be signed; without the cast a byte such as 0xe9 would be negative and the shift
    // below would index outside the hex table.
    const auto byte = uint8_t(c);
    // A quote or backslash in the text is written in hex as well, so neither can be taken for the
    // closing quote or the start of an escape.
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
  // This test comes first because the next one reads four characters. The checks run from coarse
  // to fine, so "e7e9" is told about its square and not just that no legal move matches.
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
  // The saver's own text is the measure. The two promotion cases get a clearer message, and any
  // other difference is shown by quoting what would have been written.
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
  // A file that does not decode yields this one message; the header and record reads below rely on
  // a successful decode for their bounds.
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
  // findMove looks in the generated list, so the list must exist before the first record and be
  // renewed after each move played.
  engine->generateMoves();
  const std::vector<std::string>& texts = decoded.file.moves;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const std::string& text = texts[k];
    const std::span<const uint8_t> record =
        bytes.subspan(SavedGameHeaderSize + SavedMoveRecordSize * k, SavedMoveRecordSize);
    std::string fault;
    // A text as long as the record leaves no room for its zero byte. Otherwise everything from the
    // end of the text onward must be zero, padding included.
    if (text.size() == std::size_t(SavedMoveRecordSize)) {
      fault = "no zero byte ends the text";
    } else if (std::any_of(record.begin() + long(text.size()), record.end(),
                           [](uint8_t b) { return b != 0; })) {
      fault = "bytes after the zero byte that ends the text";
    }
    // The index points into the move stack, so the move is copied out before playMove and the next
    // generation touch the engine. A record that is not found or is refused generates no new list;
    // the next record is looked up in the one already there.
    const std::optional<int> index = engine->findMove(text);
    if (!index) {
      // Each record gets at most one message: a fault in its bytes is found first and hides one in
      // its move.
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

  // Only a surplus is tested here: the expected size is the header plus one fixed-size record for
  // each counted move.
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
  // A strict refusal leaves `error` empty and ok false; the caller finds the reason in `faults`.
  if (reading == PgnReading::Strict && !result.faults.empty()) return result;

  // Declared before the Game that works on it, so it is destroyed after it.
  const auto engine = std::make_unique<Engine>();
  Game game(*engine);
  game.leaveDemo();
  // The loader reads the path a second time, so it can still fail although the bytes above
  // decoded.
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

// ---- Reading PGN ----------------------------------------------------------------------------

namespace {

// Bounds on what one game can make the scanner store: a longer value damages its tag, more tags
// fail the game, and longer tag names or moves are cut.
constexpr std::size_t MaxTagValueLength = 1000;
constexpr std::size_t MaxTagsPerGame = 200;
constexpr std::size_t MaxTokenLength = 64;

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool isResultToken(std::string_view token) {
  return token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*";
}

// Reads the text from front to back, one game after the other.
class PgnScanner {
 public:
  explicit PgnScanner(std::string_view text) : text_(text) {
    // Skips the three bytes of a UTF-8 byte-order mark, which would otherwise be read as part of a
    // token. The scanner holds only a view, so the text must outlive it.
    if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
  }

  // Looks at one character and hands over to the branch that consumes what it starts. Each branch
  // moves pos_ forward, which is what ends the loop. A fault marks the game but scanning goes on,
  // so later games are still read.
  PgnFile read() {
    PgnFile file;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (isBlank(c)) {
        ++pos_;
      } else if (c == '%' && atLineStart()) {
        skipLine();
      } else if (c == '[' && depth_ == 0) {
        // A tag after move text belongs to the next game, so a game without a result token ends
        // here and keeps "*". Tags in a row stay in one game.
        if (started_ && (!game_.moves.empty() || sawMoveText_)) finishGame(file);
        readTag();
      } else if (c == '{') {
        // Brace comments do not nest: the first '}' closes the comment, whatever stands before it.
        const std::size_t end = text_.find('}', pos_);
        if (end == std::string_view::npos) {
          fail("a comment is never closed");
          pos_ = text_.size();
        } else {
          pos_ = end + 1;
        }
      } else if (c == ';') {
        skipLine();
      } else if (c == '(') {
        ++pos_;
        // Must come before the depth is raised and the flag set, since opening a game resets both.
        start();
        if (++depth_ > MaxPgnVariationDepth) fail("variations are nested too deep");
        sawMoveText_ = true;
      } else if (c == ')') {
        ++pos_;
        if (depth_ == 0) {
          // The depth stays at 0 here; a negative one would upset the tests for the main line.
          fail("a ')' closes no variation");
        } else {
          --depth_;
        }
      } else if (c == '$') {
        ++pos_;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      } else {
        readToken(file);
      }
      if (file.games.size() > std::size_t(MaxPgnGames)) {
        // Drops the games already read, so a PgnFile with a fault carries no games.
        file.games.clear();
        file.fault = "the file holds more than " + std::to_string(MaxPgnGames) + " games";
        return file;
      }
    }
    // The last game may lack its result token; the end of the text closes it.
    if (started_) finishGame(file);
    return file;
  }

 private:
  bool atLineStart() const { return pos_ == 0 || text_[pos_ - 1] == '\n'; }

  void skipLine() {
    const std::size_t end = text_.find('\n', pos_);
    pos_ = end == std::string_view::npos ? text_.size() : end + 1;
  }

  // Opens a game only when something belongs to it, so blanks and closed comments after the last
  // result make no empty game. Repeated calls change nothing until finishGame.
  void start() {
    if (started_) return;
    started_ = true;
    game_ = PgnGame{};
    sawMoveText_ = false;
    depth_ = 0;
  }

  // Keeps the first fault, since later ones often follow from it. It opens a game if none is open,
  // so damage between games is reported too.
  void fail(std::string why) {
    start();
    if (game_.fault.empty()) game_.fault = std::move(why);
  }

  void finishGame(PgnFile& file) {
    // Only the call at the end of the text can find an open variation; the other two callers act
    // at depth 0.
    if (depth_ > 0) fail("a variation is never closed");
    game_.number = int(file.games.size()) + 1;
    file.games.push_back(std::move(game_));
    started_ = false;
  }

  // [Name "value"]; a damaged tag makes the game unreadable and the rest of its line is skipped.
  void readTag() {
    start();
    ++pos_;
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    PgnTag tag;
    // The cast matters: isalnum is undefined for a negative char. A name past the limit is still
    // consumed to its end, only not stored.
    while (pos_ < text_.size() && (std::isalnum(uint8_t(text_[pos_])) || text_[pos_] == '_')) {
      if (tag.name.size() < MaxTokenLength) tag.name += text_[pos_];
      ++pos_;
    }
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    if (tag.name.empty() || pos_ >= text_.size() || text_[pos_] != '"') return damagedTag();
    ++pos_;
    bool closed = false;
    // Stopping at the line's end keeps a missing quote from swallowing the tags and moves below
    // it.
    while (pos_ < text_.size() && text_[pos_] != '\n') {
      char c = text_[pos_++];
      if (c == '"') {
        closed = true;
        break;
      }
      // A backslash before any other character is kept as it stands.
      if (c == '\\' && pos_ < text_.size() && (text_[pos_] == '"' || text_[pos_] == '\\'))
        c = text_[pos_++];
      if (tag.value.size() >= MaxTagValueLength) return damagedTag();
      tag.value += c;
    }
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    if (!closed || pos_ >= text_.size() || text_[pos_] != ']') return damagedTag();
    ++pos_;
    if (game_.tags.size() >= MaxTagsPerGame) return fail("the game has too many tags");
    game_.tags.push_back(std::move(tag));
  }

  void damagedTag() {
    fail("a tag is damaged");
    // pos_ has not passed the newline at this point, so only the damaged tag's own line is lost.
    skipLine();
  }

  void readToken(PgnFile& file) {
    const std::size_t begin = pos_;
    while (pos_ < text_.size() && !isBlank(text_[pos_]) &&
           std::string_view("{}()[];$").find(text_[pos_]) == std::string_view::npos)
      ++pos_;
    std::string_view token = text_.substr(begin, pos_ - begin);
    if (pos_ == begin) {  // a character no token takes, such as a ']' alone
      // read() has taken the other special characters, so this is a '}', a ']' or a '[' inside a
      // variation. The step past it keeps the scan moving.
      ++pos_;
      fail("the move text holds a stray '" + std::string(1, text_[begin]) + "'");
      return;
    }
    start();
    sawMoveText_ = true;
    // Tokens in a variation are dropped before the result test, so a "1-0" in there does not end
    // the game.
    if (depth_ > 0) return;
    // Must precede the number test: "1-0" begins with a digit but has no dot after it, and would
    // be stored as a move.
    if (isResultToken(token)) {
      game_.result = std::string(token);
      finishGame(file);
      return;
    }
    // A move number: digits and one or more dots, perhaps with the move after them.
    std::size_t digits = 0;
    while (digits < token.size() && token[digits] >= '0' && token[digits] <= '9') ++digits;
    // "12...Nxe4" loses "12" and then the dots, leaving "Nxe4"; "12." leaves nothing and is
    // dropped below. "0-0" has no dot after its digit and passes whole.
    if (digits > 0 && digits < token.size() && token[digits] == '.') {
      token.remove_prefix(digits);
      while (!token.empty() && token.front() == '.') token.remove_prefix(1);
    } else if (digits == token.size()) {
      return;  // a number without its dot
    }
    // Marks written apart from their move: "!?", "+-", "=" and the like.
    if (token.empty() || token.find_first_not_of("!?+-=/~") == std::string_view::npos) return;
    if (token == "e.p.") return;
    if (token.size() > MaxTokenLength) token = token.substr(0, MaxTokenLength);
    // Lets one move past the limit in, which is how replayPgnGame sees that a game is too long;
    // the rest are dropped to bound memory.
    if (game_.moves.size() <= std::size_t(MaxGamePlies)) game_.moves.emplace_back(token);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  bool started_ = false;
  bool sawMoveText_ = false;
  int depth_ = 0;
  PgnGame game_;
};

// "12." for White's move of move 12, "12..." for Black's.
std::string moveNumberText(const FenMoveNumber& start, std::size_t ply) {
  // Same count as in formatPgn, so an error names a move by the number the writer would give it.
  const std::size_t counted = ply + (start.blackToMove ? 1 : 0);
  return std::to_string(std::size_t(start.moveNumber) + counted / 2) +
         (counted % 2 == 0 ? "." : "...");
}

}  // namespace

std::string PgnGame::tag(std::string_view name) const {
  for (const PgnTag& t : tags) {
    // The first of several tags with the same name wins, and case matters.
    if (t.name == name) return t.value;
  }
  return "";
}

PgnFile readPgn(std::string_view text) {
  if (text.size() > MaxPgnFileSize) {
    PgnFile file;
    file.fault = "the file is larger than " + std::to_string(MaxPgnFileSize >> 20) + " MB";
    return file;
  }
  return PgnScanner(text).read();
}

PgnFile readPgnFile(const std::filesystem::path& path) {
  PgnFile file;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    file.fault = "the file cannot be opened";
    return file;
  }
  if (size > MaxPgnFileSize) {
    file.fault = "the file is larger than " + std::to_string(MaxPgnFileSize >> 20) + " MB";
    return file;
  }
  std::ifstream in(path, std::ios::binary);
  // The buffer takes the size measured above; if the file has shrunk since, the resize after
  // reading cuts the unused tail.
  std::string text(std::size_t(size), '\0');
  in.read(text.data(), std::streamsize(text.size()));
  // Reaching the end early is accepted. A file that did not open fails without eof and is caught
  // here.
  if (in.bad() || (!in && !in.eof())) {
    file.fault = "the file cannot be read";
    return file;
  }
  text.resize(std::size_t(in.gcount()));
  return readPgn(text);
}

ReplayedPgn replayPgnGame(const PgnGame& game) {
  ReplayedPgn result;
  const std::string inGame = " in game " + std::to_string(game.number);
  if (!game.fault.empty()) {
    result.error = "Game " + std::to_string(game.number) + " cannot be read: " + game.fault;
    return result;
  }
  if (game.moves.size() > std::size_t(MaxGamePlies)) {
    result.error = "Game " + std::to_string(game.number) + " is longer than the " +
                   std::to_string(MaxGamePlies) + " plies a game can hold";
    return result;
  }
  const auto engine = std::make_unique<Engine>();
  engine->resetPosition();
  const std::string setUp = game.tag("SetUp");
  const std::string fen = game.tag("FEN");
  // A FEN counts even when SetUp is missing; only an explicit "0" turns it off.
  if (!fen.empty() && setUp != "0") {
    std::string fault;
    if (!setPositionFromFen(*engine, fen, fault)) {
      result.error = "Bad FEN" + inGame + ": " + fault;
      return result;
    }
    // The engine's own spelling of the position is handed on, and `fen` stays empty when the tag
    // merely repeats the starting position.
    if (fen != StartingFen) result.fen = engine->toFen();
  }
  engine->searchPly = 0;
  engine->generateMoves();
  const FenMoveNumber start = fenMoveNumber(result.fen.empty() ? StartingFen : result.fen);
  for (std::size_t ply = 0; ply < game.moves.size(); ++ply) {
    const std::string& text = game.moves[ply];
    const SanMove found = sanToMove(*engine, text);
    if (found.reading != SanReading::Found) {
      const char* what = found.reading == SanReading::Ambiguous ? "Ambiguous move "
                         : found.reading == SanReading::Illegal ? "Illegal move "
                                                                : "Unreadable move ";
      result.error = what + moveNumberText(start, ply) + " " + text + inGame;
      // A failed replay hands back no partial game.
      result.moves.clear();
      return result;
    }
    playGameMove(*engine, found.move);
    result.moves.push_back(found.move);
  }
  result.ok = true;
  return result;
}

std::string pgnPlayers(const PgnGame& game) {
  const std::string white = game.tag("White"), black = game.tag("Black");
  // "?" is PGN's mark for an unknown name, so it counts as missing.
  const auto known = [](const std::string& name) { return !name.empty() && name != "?"; };
  if (!known(white) && !known(black)) return "";
  return (known(white) ? white : "?") + " - " + (known(black) ? black : "?");
}

}  // namespace korvelan
