/*
 * Copies a game's moves into plain data and turns that into positioned text for one page.
 * capturePrintableGame takes all it needs from the view, so layoutPage works without the Game.
 * Positions are in printer dots, scaled from the resolution.
 */
#include "game/print.h"

#include <cmath>
#include <cstdio>

#include "game/game.h"

namespace korvelan {

namespace {

constexpr const char* DocumentTitle = "Korvelan 2";
constexpr const char* NoMove = "------";

// A length of `units` layout units (1/360 inch) in whole dots.
int dots(int units, int dotsPerInch) {
  // Fractions are cut off: 80 units at 300 dots per inch give 66, not 66.67.
  return int(double(units) * dotsPerInch / 360.0);
}

}  // namespace

bool printingApplies(const Game& game) {
  const GameView view = game.view();
  return !view.demoMode && view.inputAllowed && !view.animation.active;
}

PrintableGame capturePrintableGame(const Game& game) {
  PrintableGame page;
  const GameView view = game.view();
  page.moves.reserve(view.moves.size());
  // The piece that made a move stands on its origin in the position before it.
  for (int ply = 0; ply < int(view.moves.size()); ++ply) page.moves.push_back(view.moveText(ply));
  page.firstMoveNumber = view.firstMoveNumber;
  page.blackMovesFirst = view.listOffset == 1;
  return page;
}

int fontHeightDots(PrintFont font, int dotsPerInch) {
  const int points = font == PrintFont::Title ? 15 : 12;
  // A point is 1/72 inch; 15 points at 300 dots per inch are 62.5, rounded to 63.
  return int(std::lround(double(points) * dotsPerInch / 72.0));
}

std::vector<PrintedText> layoutPage(const PrintableGame& game, int dotsPerInch,
                                    int printableHeight) {
  const int lineStep = dots(80, dotsPerInch);
  const int blackOffset = dots(350, dotsPerInch);
  const int columnStep = dots(700, dotsPerInch);
  const int columnTop = dots(300, dotsPerInch);
  const int columnBottom = printableHeight - dots(300, dotsPerInch);

  std::vector<PrintedText> texts;
  texts.push_back({PrintFont::Title, dots(20, dotsPerInch), dots(150, dotsPerInch), DocumentTitle});

  // The page's cells, White's on even ones.
  std::vector<std::string> cells;
  // Fills White's cell, so Black's first move lands in the right half.
  if (game.blackMovesFirst) cells.push_back("...");
  cells.insert(cells.end(), game.moves.begin(), game.moves.end());
  const int count = int(cells.size());
  int x = dots(40, dotsPerInch);
  int y = columnTop;
  for (int i = 1; i <= count; i += 2) {
    char line[32];
    // `i` is odd and counts from 1: with first number 12, i = 3 gives 11 + 2 = 13.
    std::snprintf(line, sizeof line, "%-3i-  %s", game.firstMoveNumber - 1 + (i + 1) / 2,
                  cells[std::size_t(i - 1)].c_str());
    const std::string black = i < count ? cells[std::size_t(i)] : NoMove;
    y += lineStep;
    texts.push_back({PrintFont::Moves, x, y, line});
    texts.push_back({PrintFont::Moves, x + blackOffset, y, black});
    // Tested after the pair is placed, so both halves stay in one column.
    if (y > columnBottom) {
      x += columnStep;
      y = columnTop;
    }
  }
  return texts;
}

}  // namespace korvelan
