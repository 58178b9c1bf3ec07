// The printed page: what is read from the game, where each text goes, the texts the platform's
// printing is handed, and the PDF document as a reader sees it.
#include <gtest/gtest.h>

#include "app/printed_page.h"
#include "game/print.h"
#include "platform/print_document.h"
#include "tests/game/game_seam.h"
#include "tests/print/print_support.h"

namespace korvelan {

// A text of the page as a failure message shows it.
void PrintTo(const PageText& text, std::ostream* out) {
  *out << "{" << text.fontHeight << ", " << text.x << ", " << text.y << ", \"" << text.text
       << "\"}";
}

}  // namespace korvelan

namespace korvelan::testing {
namespace {

// ---- Layout ---------------------------------------------------------------------------------

// At 360 dots per inch one layout unit is one dot, so the positions read as written.
TEST(PrintLayout, TheThreeMovesOfTheExampleAt360Dpi) {
  const PrintableGame game{{"e2e4", "e7e5", "g1f3"}};
  const std::vector<PrintedText> expected = {
      {PrintFont::Title, 20, 150, "Korvelan 2"}, {PrintFont::Moves, 40, 380, "1  -  e2e4"},
      {PrintFont::Moves, 390, 380, "e7e5"},      {PrintFont::Moves, 40, 460, "2  -  g1f3"},
      {PrintFont::Moves, 390, 460, "------"},
  };
  EXPECT_EQ(layoutPage(game, 360, 4000), expected);
}

TEST(PrintLayout, AGameWithoutMovesPrintsOnlyTheTitle) {
  const std::vector<PrintedText> expected = {{PrintFont::Title, 33, 250, "Korvelan 2"}};
  EXPECT_EQ(layoutPage(PrintableGame{}, 600, 7015), expected);
}

// Every product is truncated to whole dots on its own: at 600 dpi the line step is 133 dots,
// Black's column 583 dots to the right, the next column 1166 dots.
TEST(PrintLayout, PositionsAreTruncatedToWholeDots) {
  const PrintableGame game{{"d2d4", "d7d5", "c2c4", "e7e6"}};
  const std::vector<PrintedText> page = layoutPage(game, 600, 7015);
  ASSERT_EQ(page.size(), 5u);
  EXPECT_EQ(page[1], (PrintedText{PrintFont::Moves, 66, 633, "1  -  d2d4"}));
  EXPECT_EQ(page[2], (PrintedText{PrintFont::Moves, 649, 633, "d7d5"}));
  EXPECT_EQ(page[3], (PrintedText{PrintFont::Moves, 66, 766, "2  -  c2c4"}));
  EXPECT_EQ(page[4], (PrintedText{PrintFont::Moves, 649, 766, "e7e6"}));
}

// A line below the column's end is still printed there; the next line starts the next column
// at the top. With 1000 dots the end is at 700: lines at 380 .. 780, then 700 units right.
TEST(PrintLayout, TheColumnBreaksAfterTheLineThatPassesTheEnd) {
  PrintableGame game;
  for (int ply = 0; ply < 16; ++ply) game.moves.push_back(ply % 2 ? "e7e5" : "e2e4");
  const std::vector<PrintedText> page = layoutPage(game, 360, 1000);
  ASSERT_EQ(page.size(), 1u + 2 * 8);
  const struct {
    int line, x, y;
  } cases[] = {{1, 40, 380}, {5, 40, 700}, {6, 40, 780}, {7, 740, 380}, {8, 740, 460}};
  for (const auto& c : cases) {
    const PrintedText& white = page[1 + 2 * (c.line - 1)];
    SCOPED_TRACE("line " + std::to_string(c.line));
    EXPECT_EQ(white.x, c.x);
    EXPECT_EQ(white.y, c.y);
    EXPECT_EQ(white.text.substr(0, 4), std::to_string(c.line) + "  -");
    EXPECT_EQ(page[2 + 2 * (c.line - 1)].x, c.x + 350);
  }
}

TEST(PrintLayout, MoveNumbersTakeThreePlacesBeforeTheHyphen) {
  PrintableGame game;
  for (int ply = 0; ply < 201; ++ply) game.moves.push_back("a2a3");
  const std::vector<PrintedText> page = layoutPage(game, 360, 100000);
  EXPECT_EQ(page[1 + 2 * 9].text, "10 -  a2a3");
  EXPECT_EQ(page[1 + 2 * 99].text, "100-  a2a3");
  EXPECT_EQ(page.back().text, "------");
}

TEST(PrintLayout, FontHeightsAreRoundedPoints) {
  EXPECT_EQ(fontHeightDots(PrintFont::Title, 600), 125);
  EXPECT_EQ(fontHeightDots(PrintFont::Moves, 600), 100);
  EXPECT_EQ(fontHeightDots(PrintFont::Title, 300), 63);  // 62.5 rounds up
  EXPECT_EQ(fontHeightDots(PrintFont::Moves, 72), 12);
}

// The page the printing draws is the layout with each font's height in dots, at the resolution
// and for the printable area the printing asks for.
TEST(PrintLayout, ThePrintingIsHandedTheLayoutWithItsFontHeights) {
  const PageContent page = app::printedPage(PrintableGame{{"e2e4", "e7e5", "g1f3"}});
  const std::vector<PageText> at600 = {
      {125, 33, 250, "Korvelan 2"}, {100, 66, 633, "1  -  e2e4"}, {100, 649, 633, "e7e5"},
      {100, 66, 766, "2  -  g1f3"}, {100, 649, 766, "------"},
  };
  EXPECT_EQ(page(600, 7015), at600);
  // 360 dpi, and a printable area so short that the first line already passes the column's end
  // (at 379 dots): the second line starts the second column.
  const std::vector<PageText> at360 = {
      {75, 20, 150, "Korvelan 2"},  {60, 40, 380, "1  -  e2e4"}, {60, 390, 380, "e7e5"},
      {60, 740, 380, "2  -  g1f3"}, {60, 1090, 380, "------"},
  };
  EXPECT_EQ(page(360, 679), at360);
}

// ---- What is read from the game ---------------------------------------------------------------

using PrintCapture = PrintedGame;

TEST_F(PrintCapture, CastlingPrintsAsOoAndOoo) {
  play(CastlingGame);
  const PrintableGame page = capturePrintableGame(*game);
  ASSERT_EQ(page.moves.size(), CastlingGame.size());
  EXPECT_EQ(page.moves[6], "o-o");     // White's king e1 -> g1
  EXPECT_EQ(page.moves[13], "o-o-o");  // Black's king e8 -> c8
  EXPECT_EQ(page.moves[12], "c1e3");
}

TEST_F(PrintCapture, APromotionPrintsItsFourSquareCharacters) {
  play(PromotionGame);
  const PrintableGame page = capturePrintableGame(*game);
  ASSERT_EQ(page.moves.size(), PromotionGame.size());
  EXPECT_EQ(page.moves.back(), "g7h8");
}

// Castling is a king's move only: a rook going from h1 to g1 prints its squares.
TEST_F(PrintCapture, ARookMoveToTheCastlingSquareIsNoCastling) {
  play({"e2e4", "e7e5", "g1f3", "d7d6", "h1g1", "d6d5", "g1h1", "h7h6", "e1e2", "a7a6"});
  const PrintableGame page = capturePrintableGame(*game);
  ASSERT_EQ(page.moves.size(), 10u);
  EXPECT_EQ(page.moves[4], "h1g1");
  EXPECT_EQ(page.moves[8], "e1e2");
}

TEST_F(PrintCapture, RefusedInTheDemoWhileSearchingAndWhileAMoveIsAnimated) {
  EXPECT_TRUE(printingApplies(*game));
  GameTestSeam::setInputAllowed(*game, false);
  EXPECT_FALSE(printingApplies(*game));
  GameTestSeam::setInputAllowed(*game, true);
  GameTestSeam::startAnimation(*game, {5, 2}, {5, 4});
  EXPECT_FALSE(printingApplies(*game));
  GameTestSeam::stopAnimation(*game);
  GameTestSeam::setDemoMode(*game, true);
  EXPECT_FALSE(printingApplies(*game));
}

// ---- The document -----------------------------------------------------------------------------

class PrintDocument : public PrintedGame {
 protected:
  // The page for the game played so far, as pdftotext reads it.
  std::vector<std::string> printedLines(const PaperSize& paper = a4Paper()) {
    std::string pdf;
    const PrintError error = drawPage(app::printedPage(capturePrintableGame(*game)), paper,
                                      [&pdf](const unsigned char* data, std::size_t size) {
                                        pdf.append(reinterpret_cast<const char*>(data), size);
                                        return true;
                                      });
    EXPECT_EQ(error, PrintError::None);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    const std::filesystem::path file = folder.path / "page.pdf";
    writeFile(file, pdf);
    return pdfTextLines(file);
  }

  ScratchFolder folder;
};

TEST_F(PrintDocument, TheExampleReadsAsTwoNumberedLines) {
  play({"e2e4", "e7e5", "g1f3"});
  const std::vector<std::string> lines = printedLines();
  const int title = lineWith(lines, "Korvelan 2");
  const int first = lineStarting(lines, "1 - e2e4");
  const int second = lineStarting(lines, "2 - g1f3");
  ASSERT_GE(title, 0);
  ASSERT_GT(first, title) << pageText(lines);
  ASSERT_EQ(second, first + 1);
  EXPECT_NE(lines[first].find("e7e5"), std::string::npos);
  EXPECT_NE(lines[second].find("------"), std::string::npos);
  EXPECT_EQ(lineStarting(lines, "3 -"), -1) << pageText(lines);
}

TEST_F(PrintDocument, TheCastlingGame) {
  play(CastlingGame);
  const std::vector<std::string> lines = printedLines(letterPaper());
  const int castles = lineStarting(lines, "4 - o-o");
  ASSERT_GE(castles, 0) << pageText(lines);
  EXPECT_NE(lines[castles].find("d7d6"), std::string::npos);
  const int last = lineStarting(lines, "7 - c1e3");
  ASSERT_EQ(last, castles + 3);
  EXPECT_NE(lines[last].find("o-o-o"), std::string::npos);
}

// 120 plies are 60 lines; an A4 page holds 46 in its first column, so line 47 stands beside
// line 1 and line 60 beside line 14.
TEST_F(PrintDocument, ALongGameFillsASecondColumn) {
  std::vector<std::string> moves = playoutMoves(120, 7);
  ASSERT_EQ(moves.size(), 120u);
  playTexts(moves);
  const std::vector<std::string> lines = printedLines();
  const int first = lineStarting(lines, "1 - ");
  ASSERT_GE(first, 0) << pageText(lines);
  EXPECT_NE(lines[first].find("47 - "), std::string::npos) << lines[first];
  const int line46 = lineStarting(lines, "46 - ");
  ASSERT_GE(line46, 0);
  EXPECT_EQ(lines[line46].find("47 -"), std::string::npos);
  EXPECT_EQ(lineWith(lines, "60 - "), lineStarting(lines, "14 - "));
  EXPECT_EQ(lineWith(lines, "61 -"), -1);
}

TEST(PrintErrors, AWriteFailureIsReportedAndNeverTakenForSuccess) {
  const PageContent page = app::printedPage(PrintableGame{{"e2e4", "e7e5"}});
  for (const int failAfter : {0, 1, 3}) {
    int writes = 0;
    const PrintError error = drawPage(
        page, a4Paper(), [&](const unsigned char*, std::size_t) { return writes++ < failAfter; });
    SCOPED_TRACE(failAfter);
    EXPECT_NE(error, PrintError::None);
    EXPECT_STRNE(printErrorText(error), "");
  }
}

TEST(PrintErrors, MessageTexts) {
  EXPECT_STREQ(printErrorText(PrintError::StartPage), "Erreur StartPage");
  EXPECT_STREQ(printErrorText(PrintError::EndPage), "EndPage error");
  EXPECT_STREQ(printErrorText(PrintError::EndDoc), "EndDoc error");
}

}  // namespace
}  // namespace korvelan::testing
