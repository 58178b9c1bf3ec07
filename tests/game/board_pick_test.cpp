#include <gtest/gtest.h>

#include <string>

#include "tests/game/game_seam.h"
#include "tests/game/play_fixture.h"

namespace korvelan {
namespace {

using testing::sq;

constexpr FileRank None{};

std::string name(FileRank s) {
  if (s.file == 0) return "file 0, rank " + std::to_string(s.rank);
  return {char('a' + s.file - 1), char('0' + s.rank)};
}

// The selection before and after one click at the starting position, the human playing White.
struct ClickCase {
  const char* what;
  bool highlighted, awaiting;
  FileRank from;
  std::optional<FileRank> target;
  // After the click:
  bool highlightedAfter, awaitingAfter;
  FileRank fromAfter, toAfter;
  int pliesAfter;
  const char* statusAfter;
};

void PrintTo(const ClickCase& k, std::ostream* os) {
  *os << k.what;
}

class BoardClickTable : public testing::PlayFixture,
                        public ::testing::WithParamInterface<ClickCase> {};

TEST_P(BoardClickTable, TheSelectionStepsAsTheTableSays) {
  const ClickCase& k = GetParam();
  GameTestSeam::select(*game, k.from, sq("h5"), k.highlighted, k.awaiting);
  game->showStatus("old status");
  game->showResult("old result");

  game->pick(k.target);

  EXPECT_EQ(game->view().pickHighlight, k.highlightedAfter);
  EXPECT_EQ(game->view().awaitingFirstPick, k.awaitingAfter);
  EXPECT_EQ(name(game->view().pickFrom), name(k.fromAfter));
  EXPECT_EQ(name(game->view().pickTo), name(k.toAfter));
  EXPECT_EQ(game->view().plyCount, k.pliesAfter);
  EXPECT_EQ(game->view().statusLine, k.statusAfter);
  EXPECT_EQ(game->view().resultLine, "");
}

const FileRank e2 = sq("e2"), e4 = sq("e4"), e5 = sq("e5"), e7 = sq("e7"), g1 = sq("g1"),
               d2 = sq("d2");
const char* const Illegal = messages::IllegalMove;

INSTANTIATE_TEST_SUITE_P(
    Steps, BoardClickTable,
    ::testing::Values(
        // A miss: only the messages and the mark go.
        ClickCase{"miss", true, false, e2, std::nullopt, true, false, e2, {0, 5}, 0, ""},
        // a. The chosen piece again: put down.
        ClickCase{"a_chosen_again", true, false, e2, e2, false, true, e2, e2, 0, ""},
        // b. then d. The last move's highlight is dropped and an own piece chosen.
        ClickCase{"b_then_d", true, true, {0, 8}, g1, true, false, g1, g1, 0, ""},
        // b. then c. The last move's highlight is dropped; an opponent's piece chooses nothing.
        ClickCase{"b_then_c", true, true, {0, 8}, e7, false, true, {0, 8}, None, 0, ""},
        // c. An opponent's piece, or an empty square, with nothing chosen.
        ClickCase{"c_opponent", false, true, None, e7, false, true, None, None, 0, ""},
        ClickCase{"c_empty", false, true, None, e4, false, true, None, None, 0, ""},
        // d. The first pick of an own piece.
        ClickCase{"d_first_pick", false, true, None, e2, true, false, e2, e2, 0, ""},
        // e. An own piece while not awaiting a first pick, with nothing highlighted.
        ClickCase{"e_other", false, false, None, e2, false, false, None, {0, 2}, 0, ""},
        // f. The chosen square is empty.
        ClickCase{"f_chosen_square_empty", true, false, e4, e5, false, false, e4, {0, 5}, 0, ""},
        // g. The second pick: validated and played; the destination stays highlighted.
        ClickCase{"g_legal", true, false, e2, e4, true, true, e2, e4, 1, ""},
        // g. An own piece as destination is submitted too, and refused by the worker.
        ClickCase{"g_own_piece", true, false, e2, d2, false, true, {0, 2}, {0, 2}, 0, Illegal}),
    [](const auto& info) { return std::string(info.param.what); });

using BoardClick = testing::PlayFixture;

TEST_F(BoardClick, TwoPicksPlayAMoveAndTheComputerAnswersOnArrival) {
  game->pick(sq("g1"));
  EXPECT_TRUE(game->view().pickHighlight);
  game->pick(sq("f3"));
  ASSERT_TRUE(game->view().animation.active);
  EXPECT_EQ(game->view().computerSide, Side::Empty);
  EXPECT_EQ(game->view().animation.to.file, 6);
  EXPECT_EQ(game->view().animation.to.rank, 3);
  // The renderer's arrival hands the turn over; the in-line worker answers at once.
  game->arrive();
  EXPECT_EQ(game->view().plyCount, 2);
  EXPECT_EQ(game->view().computerSide, Side::Black);
  EXPECT_TRUE(game->view().animation.active);
}

TEST_F(BoardClick, NothingHappensInTheDemoOrWhileAMoveIsOnItsWay) {
  // While the piece of a validated move travels, the record is a ply ahead of the screen; a
  // pick then must not cut the arriving move off.
  game->pick(sq("e2"));
  game->pick(sq("e4"));
  ASSERT_TRUE(game->view().animation.active);
  game->showStatus("kept");
  game->pick(sq("d2"));
  EXPECT_EQ(game->view().plyCount, 1);
  EXPECT_EQ(engine.undoCount, 1);
  EXPECT_EQ(game->view().statusLine, "kept");
  EXPECT_EQ(name(game->view().pickTo), "e4");
  // On arrival the computer plays Black, not White.
  game->arrive();
  EXPECT_EQ(game->view().plyCount, 2);
  EXPECT_EQ(engine.sideToMove, Side::White);
  game->arrive();

  // The title demo: no pick at all.
  GameTestSeam::setDemoMode(*game, true);
  game->showStatus("kept");
  const FileRank to = game->view().pickTo;
  game->pick(sq("d2"));
  EXPECT_EQ(game->view().pickTo, to);
  EXPECT_FALSE(game->view().pickHighlight && game->view().pickFrom == sq("d2"));
  EXPECT_EQ(game->view().statusLine, "kept");
}

// The game after 1. e4 e5 2. Nf3 Nc6, then `back` browsing steps, each one arrived.
class BrowsedBack : public testing::PlayFixture {
 protected:
  void browseBack(int back) {
    script({"e2e4", "e7e5", "g1f3", "b8c6"});
    for (int n = 0; n < back; ++n) {
      game->previousMove();
      ASSERT_TRUE(game->view().animation.active);
      game->arrive();
    }
    ASSERT_EQ(game->view().viewedPly, 4 - back);
  }
};

TEST_F(BrowsedBack, APickOnTheHumansPositionCutsTheGameBackFirst) {
  browseBack(2);
  game->pick(sq("d2"));
  EXPECT_EQ(game->view().plyCount, 2);
  EXPECT_EQ(game->view().viewedPly, 2);
  EXPECT_EQ(engine.undoCount, 2);
  // The pick is the human's first pick in the shown position.
  EXPECT_EQ(name(game->view().pickFrom), "d2");
  EXPECT_TRUE(game->view().pickHighlight);
  EXPECT_FALSE(game->view().awaitingFirstPick);
  EXPECT_FALSE(game->view().animation.active);
  // The knight that was taken back is on g1 again, and can be moved elsewhere.
  game->pick(sq("d4"));
  ASSERT_TRUE(game->view().animation.active);
  EXPECT_EQ(game->view().plyCount, 3);
}

TEST_F(BrowsedBack, APickWhereTheComputerIsToMoveStartsItsTurn) {
  // Back one ply (and back three): Black, the computer, is to move in the shown position. The
  // cut leaves it to move, so it moves; the pick chooses nothing.
  for (int back : {1, 3}) {
    SCOPED_TRACE(back);
    TearDown();
    SetUp();
    browseBack(back);
    const int viewed = 4 - back;
    game->pick(sq("d2"));
    EXPECT_EQ(engine.undoCount, viewed + 1) << "the computer did not move";
    EXPECT_EQ(game->view().plyCount, viewed + 1);
    EXPECT_EQ(engine.sideToMove, Side::White);
    EXPECT_EQ(game->view().computerSide, Side::Black);
    ASSERT_TRUE(game->view().animation.active);
    EXPECT_GE(game->view().animation.from.rank, 5) << "a black piece moves";
    EXPECT_NE(name(game->view().pickFrom), "d2");
    EXPECT_TRUE(game->view().awaitingFirstPick);
    // Its move arrives and the human is to move: the next picks play on.
    game->arrive();
    EXPECT_EQ(game->view().viewedPly, viewed + 1);
    EXPECT_TRUE(game->view().inputAllowed);
  }
}

}  // namespace
}  // namespace korvelan
