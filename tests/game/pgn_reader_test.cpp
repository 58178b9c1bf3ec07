/*
 * Checks the PGN reader from outside text to played moves. Text goes through readPgn, which splits
 * it into games and keeps file-wide faults apart, and each game then goes through replayPgnGame,
 * which yields either moves or an error message. The tests feed this path small move-text forms,
 * tags, several games in one string, inputs just past the size limits and a file cut at every
 * byte. The writer is tested against the reader: movesToPgn output must read back to the same
 * moves and starting position. Errors are compared word for word, so rewording a message in the
 * reader breaks these tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "game/fen.h"
#include "game/game.h"
#include "game/pgn.h"
#include "game/san.h"

namespace korvelan {
namespace {

// The coordinate texts of a game's main line as the reader plays it, or its error.
std::string mainLine(std::string_view text, std::size_t game = 0) {
  // Failures are looked for from the outside in: a fault of the whole file, then a missing game,
  // then the replay's error. The "file: " prefix keeps the first kind from being mistaken for a
  // game's own error. `game` counts from 0, while the numbers in messages count from 1.
  const PgnFile file = readPgn(text);
  if (!file.fault.empty()) return "file: " + file.fault;
  if (game >= file.games.size()) return "no game";
  const ReplayedPgn replayed = replayPgnGame(file.games[game]);
  if (!replayed.ok) return replayed.error;
  std::string line;
  for (const Move move : replayed.moves) line += (line.empty() ? "" : " ") + moveToText(move);
  return line;
}

struct MoveTextCase {
  const char* what;
  const char* text;
  // Either the expected moves in coordinate form, separated by spaces, or the exact error text;
  // mainLine returns both through the same string.
  const char* line;
};

// Refused cases depend on the position reached, not only on the spelling. In "ambiguous move" the
// knights on f3 and c4 both reach e5, so "Ne5" names two moves. In "set-up position refused" the
// FEN gives White the right K while the rook stands on g1 instead of h1, so the game fails before
// its first move.
const MoveTextCase moveTextCases[] = {
    {"plain", "1. e4 e5 2. Nf3 *", "e2e4 e7e5 g1f3"},
    {"numbers joined to moves", "1.e4 e5 2.Nf3 Nc6 *", "e2e4 e7e5 g1f3 b8c6"},
    {"black's number with dots", "1. e4 1... e5 2. Nf3 2...Nc6 *", "e2e4 e7e5 g1f3 b8c6"},
    {"brace comment", "1. e4 {best by test} e5 *", "e2e4 e7e5"},
    {"comment across lines", "1. e4 {a long\nthought (not a variation) 2. d4} e5 *", "e2e4 e7e5"},
    {"clock and arrow commands", "1. e4 {[%clk 0:05:00]} e5 {[%cal Ge2e4,Rd7d5]} *", "e2e4 e7e5"},
    {"rest-of-line comment", "1. e4 ; the king's pawn 2. d4\ne5 *", "e2e4 e7e5"},
    {"variation", "1. e4 e5 (1... c5 2. Nf3) 2. Nf3 *", "e2e4 e7e5 g1f3"},
    {"nested variations",
     "1. e4 e5 (1... c5 (1... e6 2. d4 (2. d3)) 2. Nf3 {in (a) comment}) 2. Nf3 *",
     "e2e4 e7e5 g1f3"},
    {"result inside a variation", "1. e4 (1. d4 d5 1-0) e5 *", "e2e4 e7e5"},
    {"NAGs", "1. e4 $1 e5 $14 2. Nf3 $2 *", "e2e4 e7e5 g1f3"},
    {"suffix marks", "1. e4! e5? 2. Nf3!? Nc6?! 3. Bb5!! a6?? *", "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6"},
    {"marks written apart", "1. e4 !? e5 += 2. Nf3 *", "e2e4 e7e5 g1f3"},
    {"escape line", "1. e4\n% a line for some other program 1. d4\ne5 *", "e2e4 e7e5"},
    {"CRLF", "[Event \"x\"]\r\n\r\n1. e4\r\ne5 *\r\n", "e2e4 e7e5"},
    {"byte-order mark", "\xEF\xBB\xBF[Event \"x\"]\n\n1. e4 e5 *\n", "e2e4 e7e5"},
    {"castling spelled both ways", "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. 0-0 Nf6 5. d3 O-O 1/2-1/2",
     "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1g1 g8f6 d2d3 e8g8"},
    {"no result token", "1. e4 e5", "e2e4 e7e5"},
    {"illegal move", "1. e4 e5 2. Ke3 *", "Illegal move 2. Ke3 in game 1"},
    {"illegal black move", "1. e4 e5 2. Nf3 Nf3 *", "Illegal move 2... Nf3 in game 1"},
    {"ambiguous move", "1. Nf3 d5 2. Na3 d4 3. Nc4 e5 4. Ne5 *", "Ambiguous move 4. Ne5 in game 1"},
    {"unreadable move", "1. e4 Zz5 *", "Unreadable move 1... Zz5 in game 1"},
    {"comment never closed", "1. e4 {forever *",
     "Game 1 cannot be read: a comment is never closed"},
    {"variation never closed", "1. e4 (1. d4 *",
     "Game 1 cannot be read: a variation is never closed"},
    {"stray bracket", "1. e4 ) e5 *", "Game 1 cannot be read: a ')' closes no variation"},
    {"damaged tag", "[Event \"x]\n1. e4 *", "Game 1 cannot be read: a tag is damaged"},
    {"set-up position",
     "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 40\"]\n\n40... Kd7 41. e4 *",
     "e8d7 e2e4"},
    {"set-up position refused",
     "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/4K1R1 w K - 0 1\"]\n\n1. O-O *",
     "Bad FEN in game 1: White may castle short but its rook is not at home"},
    {"numbers from the set-up position",
     "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 40\"]\n\n40... Kd7 41. Kf7 *",
     "Illegal move 41. Kf7 in game 1"},
};

TEST(PgnReader, MoveTextForms) {
  for (const MoveTextCase& c : moveTextCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(mainLine(c.text), c.line);
  }
}

TEST(PgnReader, TagsWithEscapes) {
  const PgnFile file = readPgn(
      "[Event \"The \\\"big\\\" one\"]\n[Site \"C:\\\\games\"]\n[White \"A\"]\n\n1. e4 1-0\n");
  ASSERT_EQ(file.games.size(), 1u);
  const PgnGame& game = file.games[0];
  EXPECT_EQ(game.tag("Event"), "The \"big\" one");
  EXPECT_EQ(game.tag("Site"), "C:\\games");
  // A tag the game does not have reads as empty text, and pgnPlayers shows a single missing name
  // as "?".
  EXPECT_EQ(game.tag("Black"), "");
  EXPECT_EQ(game.result, "1-0");
  EXPECT_EQ(pgnPlayers(game), "A - ?");
}

TEST(PgnReader, SeveralGamesEachWithItsNumber) {
  const char* text =
      "[Event \"one\"]\n[White \"Ann\"]\n[Black \"Bob\"]\n\n1. e4 e5 1-0\n\n"
      "[Event \"two\"]\n\n1. d4 {comment} d5 2. Qxd5 0-1\n"
      "[Event \"three\"]\n1. c4 *\n"
      "[Event \"four, no result\"]\n1. Nf3\n"
      "[Event \"five\"]\n1. g3 1/2-1/2\n";
  const PgnFile file = readPgn(text);
  ASSERT_EQ(file.games.size(), 5u);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(file.games[std::size_t(k)].number, k + 1);
  EXPECT_EQ(file.games[1].tag("Event"), "two");
  EXPECT_EQ(file.games[1].result, "0-1");
  // Game four has no result token; the next game's tag ends it, and its result then reads as "*".
  EXPECT_EQ(file.games[3].result, "*");
  EXPECT_EQ(pgnPlayers(file.games[0]), "Ann - Bob");
  // With neither player named the text is empty, not "? - ?".
  EXPECT_EQ(pgnPlayers(file.games[1]), "");
  EXPECT_EQ(mainLine(text, 0), "e2e4 e7e5");
  // A bad game names itself; the others are read all the same.
  EXPECT_EQ(mainLine(text, 1), "Illegal move 2. Qxd5 in game 2");
  EXPECT_EQ(mainLine(text, 3), "g1f3");
  EXPECT_EQ(mainLine(text, 4), "g2g3");
}

TEST(PgnReader, SizesAreBounded) {
  EXPECT_EQ(readPgn(std::string(MaxPgnFileSize + 1, ' ')).fault, "the file is larger than 4 MB");
  // One ply more than the record holds.
  std::string longGame;
  // The knights go out and home again, so every move is legal and only the length can be refused.
  // Each round adds 4 plies, and `<=` gives one round more than the division: for a limit of 399,
  // 399 / 4 is 99, so 100 rounds make 400 plies.
  for (int k = 0; k <= MaxGamePlies / 4; ++k) longGame += "Nf3 Nf6 Ng1 Ng8 ";
  EXPECT_EQ(mainLine(longGame), "Game 1 is longer than the 399 plies a game can hold");
  // These brackets are never closed either, so the depth limit has to be reported before the
  // missing ends are.
  std::string deep(MaxPgnVariationDepth + 1, '(');
  EXPECT_EQ(mainLine("1. e4 " + deep), "Game 1 cannot be read: variations are nested too deep");
  std::string many;
  // A lone "*" counts as a whole game without tags or moves, so this makes one game more than the
  // limit.
  for (int k = 0; k <= MaxPgnGames; ++k) many += "* ";
  EXPECT_EQ(readPgn(many).fault, "the file holds more than 20000 games");
}

// What formatPgn writes is read back to the same moves, from the starting position and from
// a position with Black to move.
TEST(PgnReader, WrittenGamesReadBackTheSame) {
  // The first game needs a file to tell two knights apart (Nbd7) and is long enough to be wrapped.
  // The second starts with Black and has captures that promote, one to a knight, and a long
  // castling that gives check from d1 to the king on d7.
  const char* games[] = {
      "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O "
      "9. h3 Nb8 10. d4 Nbd7 11. c4 c6 12. cxb5 axb5 13. Nc3 Bb7 14. Bg5 b4 15. Nb1 h6 *",
      "[SetUp \"1\"]\n[FEN \"r3k2r/1P6/8/8/8/8/6p1/R3K2R b KQkq - 0 31\"]\n\n"
      "31... gxh1=N 32. bxa8=Q+ Kd7 33. Qxh8 Ng3 34. O-O-O+ *",
  };
  for (const char* text : games) {
    SCOPED_TRACE(text);
    const PgnFile file = readPgn(text);
    ASSERT_EQ(file.games.size(), 1u);
    const ReplayedPgn first = replayPgnGame(file.games[0]);
    ASSERT_TRUE(first.ok) << first.error;
    PgnTags tags;
    // The move list does not say where it starts; the writer learns that only from the FEN tag.
    tags.fen = first.fen;
    const std::string written = movesToPgn(tags, first.moves);
    std::istringstream lines(written);
    for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 80u) << line;
    const PgnFile again = readPgn(written);
    ASSERT_EQ(again.games.size(), 1u);
    const ReplayedPgn second = replayPgnGame(again.games[0]);
    ASSERT_TRUE(second.ok) << second.error << "\n" << written;
    EXPECT_EQ(second.moves, first.moves);
    EXPECT_EQ(second.fen, first.fen);
    EXPECT_EQ(again.games[0].tag("PlyCount"), std::to_string(first.moves.size()));
  }
}

TEST(PgnReader, BlackFirstIsNumberedWithDots) {
  PgnTags tags;
  tags.fen = "4k3/8/8/8/8/8/4P3/4K3 b - - 0 40";
  const auto engine = std::make_unique<Engine>();
  ASSERT_TRUE(engine->setFromFen(tags.fen));
  const Move kd7 = engine->moveStack[*engine->findMove("e8d7")].move;
  ASSERT_TRUE(playGameMove(*engine, kd7));
  // Looked up only after Kd7 has been played, since e2e4 is no move while Black is to move.
  const Move e4 = engine->moveStack[*engine->findMove("e2e4")].move;
  const Move moves[] = {kd7, e4};
  const std::string pgn = movesToPgn(tags, moves);
  EXPECT_NE(pgn.find("[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 40\"]\n[PlyCount \"2\"]"),
            std::string::npos)
      << pgn;
  // The line breaks at both ends pin the move text to a line of its own, with nothing before
  // "40..." or after the "*".
  EXPECT_NE(pgn.find("\n40... Kd7 41. e4 *\n"), std::string::npos) << pgn;
}

// Outside input cut anywhere: every prefix of a file rich in every form is read without fault
// of the reader's own, each game either played through or refused with a message.
TEST(PgnReader, EveryCutOfARichFileIsReadOrRefused) {
  const std::string text =
      "\xEF\xBB\xBF[Event \"A \\\"quoted\\\" one\"]\r\n[SetUp \"1\"]\r\n"
      "[FEN \"r3k2r/1P6/8/8/8/8/6p1/R3K2R b KQkq - 0 31\"]\r\n\r\n"
      "31... gxh1=N {[%clk 0:01:00]} 32. bxa8=Q+ $1 (32. b8=Q+ (32. Rxh1)) Kd7 ; line\r\n"
      "% escape\r\n33. Qxh8!? Ng3 34. O-O-O+ 1-0\r\n[Event \"2\"]\n1. e4 e5 2. 0-0 *\n";
  // The uncut text must play through first, so that the cuts below start from a game known to be
  // good. The second game is there to be refused: 2. 0-0 is illegal with the bishop and knight
  // still at home.
  ASSERT_EQ(mainLine(text), "g2h1n b7a8q e8d7 a8h8 h1g3 e1c1");
  // Runs from the empty text to the whole one, both included.
  for (std::size_t n = 0; n <= text.size(); ++n) {
    const PgnFile file = readPgn(std::string_view(text).substr(0, n));
    for (const PgnGame& game : file.games) {
      const ReplayedPgn replayed = replayPgnGame(game);
      // A game is either played or explained: an error with ok set, or a refusal without a
      // message, fails here.
      EXPECT_EQ(replayed.ok, replayed.error.empty());
      EXPECT_LE(replayed.moves.size(), game.moves.size());
    }
  }
}

}  // namespace
}  // namespace korvelan
