// Printing a game: what the page of the current game says, a title line and then numbered
// lines with White's and Black's move side by side, in further columns to the right when the
// page is full.
//
// The game is read once, at the click, into a PrintableGame; the page is laid out from that copy
// on any thread, so a printer that takes its time never holds up a frame. The layout is in the
// units of a printer of a given resolution and printable area; drawing the page and sending it
// off is the platform's printing (platform/print_document.h, platform/printing.h).
#pragma once

#include <string>
#include <vector>

namespace korvelan {

class Game;

// The result line while a page is on its way (the message line is cleared first).
inline constexpr const char* PrintingInProgress = "Printing in progress...";

// ---- What the page shows ------------------------------------------------------------------

// The game's moves as the page prints them, one text per ply: "e2e4", "o-o", "o-o-o"; a
// promotion prints its four coordinate characters only.
struct PrintableGame {
  std::vector<std::string> moves;
  // A game from a set-up position numbers its moves from the position's, with "..." for White
  // on the first line when Black moves first.
  int firstMoveNumber = 1;
  bool blackMovesFirst = false;
};

// Printing applies: not in the title demo, not while the computer searches or validates a
// move, not while a move is animated.
bool printingApplies(const Game& game);

// Reads the moves played (the engine's undo stack up to plyCount) and which piece made each
// one (the record's snapshots). Interface thread, between turns.
PrintableGame capturePrintableGame(const Game& game);

// ---- The page layout ------------------------------------------------------------------------

// One layout unit is 1/360 inch; positions are in printer dots and truncated to whole dots.
enum class PrintFont { Title, Moves };

struct PrintedText {
  PrintFont font;
  int x;  // left edge, dots from the printable area's left
  int y;  // top of the text cell, dots from the printable area's top
  std::string text;
  friend bool operator==(const PrintedText&, const PrintedText&) = default;
};

// The texts of the page in drawing order for a printer of `dotsPerInch` whose printable area
// is `printableHeight` dots high: "Korvelan 2", then per full move "%-3i-  %s" with White's
// move and, 350 units to the right, Black's move or "------".
std::vector<PrintedText> layoutPage(const PrintableGame& game, int dotsPerInch,
                                    int printableHeight);

// Font heights in dots: 15 and 12 points, rounded to the nearest dot.
int fontHeightDots(PrintFont font, int dotsPerInch);

}  // namespace korvelan
