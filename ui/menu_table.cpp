/*
 * Holds the menus of both modes as one constant table and answers which rows a page has, what a
 * row says and what it does. A caller finds a row by mode, page and number, draws its rowText and
 * calls its action. Texts that depend on the state are built anew at each call, so a changed
 * setting shows when the text is next asked for. The actions keep no state of their own: they hand
 * the work to the game or the host, change a setting in place or set fields of UiState.
 */
#include "ui/menu_table.h"

#include <algorithm>

#include "game/print.h"
#include "ui/menus.h"

namespace korvelan::ui {

namespace {

// ---- Texts made from the state

std::string yesNo(const char* what, bool on) {
  return std::string(what) + (on ? " (YES)" : " (NO)");
}

// Names the side the player would change to, not the one being played.
std::string playWithText(UiHost&, const GameView& game) {
  return game.humanPlaysBlack ? "Play with Whites" : "Play with Blacks";
}

std::string thinkingTimeText(UiHost& host, const GameView&) {
  // Whole seconds, rounded down: 1500 ms reads as 1 sec.
  return "Maximum time of thinking (" + std::to_string(host.settings().thinkingTimeMs / 1000) +
         " sec)";
}

// Takes its words from the function that also confirms a time just entered.
std::string responseTimeText(UiHost& host, const GameView&) {
  return thinkingTimeConfirmation(host.settings().thinkingTimeMs, false);
}

std::string showThinkingText(UiHost& host, const GameView&) {
  return yesNo("Show the thinking process", host.settings().showThinking);
}

std::string showStatsText(UiHost& host, const GameView&) {
  return yesNo("Show stats", host.settings().showStats);
}

std::string displayMovesText(UiHost& host, const GameView&) {
  return yesNo("Display moves", host.settings().displayMoves);
}

std::string piecesModelText(UiHost& host, const GameView&) {
  return "Pieces model (" + std::to_string(host.settings().pieceModel) + ")";
}

std::string textSizeText(UiHost& host, const GameView&) {
  const int32_t size = host.settings().textSize;
  // Size 0 stands for the automatic size; other values are shown as a percentage.
  return "Text size (" + (size == 0 ? std::string("Auto") : std::to_string(size) + " %") + ")";
}

std::string levelRowText(UiHost& host, const GameView&) {
  const int level = host.settings().level;
  // A stored level outside the valid range is shown as the full level, and nextLevel moves on from
  // it as from the full level.
  return levelText(isLevel(level) ? level : FullLevel);
}

std::string speakMovesText(UiHost& host, const GameView&) {
  if (host.speechUnavailable()) return "Speak moves (not available)";
  return yesNo("Speak moves", host.settings().speakMoves);
}

// ---- Actions

void newGame(UiHost& host, UiState&) {
  host.game().newGame();
}
// Once this has ended the demo, the click handling runs the play menu's row with the same page and
// number. "New game" therefore has to be row 1 of page 1 in both modes, or another action would
// follow.
void leaveDemo(UiHost& host, UiState&) {
  host.game().leaveDemo();
}
void switchSides(UiHost& host, UiState&) {
  host.game().switchSides();
}
void cancelMove(UiHost& host, UiState&) {
  host.game().cancelMove();
}
void replayLastMove(UiHost& host, UiState&) {
  host.game().replayLastMove();
}
void previousMove(UiHost& host, UiState&) {
  host.game().previousMove();
}
void nextMove(UiHost& host, UiState&) {
  host.game().nextMove();
}
void help(UiHost& host, UiState&) {
  host.openHelp();
}
void exitProgram(UiHost& host, UiState&) {
  host.requestExit();
}
void display(UiHost& host, UiState&) {
  host.requestDisplayPage();
}
// In the demo the menu is neither drawn nor hovered while this is set; a click or Escape clears
// it.
void about(UiHost&, UiState& ui) {
  ui.aboutShown = true;
}

void toMainPage(UiHost&, UiState& ui) {
  ui.menuPage = 1;
}
void toConfigurationPage(UiHost&, UiState& ui) {
  ui.menuPage = 2;
}
// Page 3 is load and save only in play; in the demo the same number is the piece models, so each
// mode needs its own action to reach its models page.
void toLoadSavePage(UiHost&, UiState& ui) {
  ui.menuPage = 3;
}
void toGameModelsPage(UiHost&, UiState& ui) {
  ui.menuPage = 4;
}
void toDemoModelsPage(UiHost&, UiState& ui) {
  ui.menuPage = 3;
}

// Also ends an entry, which toMainPage leaves alone.
void leaveLoadSavePage(UiHost&, UiState& ui) {
  ui.menuPage = 1;
  ui.entry = Entry::None;
}

// Does nothing while the game allows no input.
void timeEntry(UiHost& host, UiState& ui) {
  beginTimeEntry(host, ui);
}
// The entry opens only if the game agrees to it; otherwise the menu stays as it was.
void loadEntry(UiHost& host, UiState& ui) {
  beginLoadEntry(host, ui);
}
void saveEntry(UiHost& host, UiState& ui) {
  beginSaveEntry(host, ui);
}

// settings() gives access to the stored settings themselves, so the row's text maker reads the new
// value afterwards.
void toggleShowThinking(UiHost& host, UiState&) {
  host.settings().showThinking = !host.settings().showThinking;
}
void toggleShowStats(UiHost& host, UiState&) {
  host.settings().showStats = !host.settings().showStats;
}
void toggleDisplayMoves(UiHost& host, UiState&) {
  host.settings().displayMoves = !host.settings().displayMoves;
}
// The next level up, after the full level the lowest again; from the computer's next turn on.
void nextLevel(UiHost& host, UiState&) {
  const int level = host.settings().level;
  // An invalid level fails the first test and restarts at the lowest, so the result is never above
  // the full level.
  host.settings().level = isLevel(level) && level < FullLevel ? level + 1 : LowestLevel;
}
// Without a program to speak with, the row changes nothing.
void toggleSpeakMoves(UiHost& host, UiState&) {
  if (!host.speechUnavailable()) host.settings().speakMoves = !host.settings().speakMoves;
}
void hint(UiHost& host, UiState&) {
  host.game().requestHint();
}

// The layout works out its scale from this setting each time it runs, so the menu changes size at
// the next layout.
void cycleTextSize(UiHost& host, UiState&) {
  host.settings().textSize = nextTextSize(host.settings().textSize);
}

void print(UiHost& host, UiState&) {
  // The message appears only when printGame reports success.
  if (host.printGame()) host.game().showResult(korvelan::PrintingInProgress);
}

void pasteGame(UiHost& host, UiState&) {
  host.pasteFromClipboard();
}
void copyGame(UiHost& host, UiState&) {
  host.copyToClipboard();
}

// switchModel also sets menuPage to 2, the configuration page in both modes, so one action serves
// both tables.
void model1(UiHost& host, UiState& ui) {
  switchModel(host, ui, 1);
}
void model2(UiHost& host, UiState& ui) {
  switchModel(host, ui, 2);
}

// Sorted by mode (play first), page and row: each page is one run of rows 1, 2, ...
constexpr MenuRow menuTable[] = {
    // Play, page 1: main
    {false, 1, 1, "New game", nullptr, newGame},
    {false, 1, 2, nullptr, playWithText, switchSides},
    {false, 1, 3, "Cancel move", nullptr, cancelMove},
    {false, 1, 4, "Replay the last move", nullptr, replayLastMove},
    {false, 1, 5, "Previous move", nullptr, previousMove},
    {false, 1, 6, "Next move", nullptr, nextMove},
    {false, 1, 7, "Load/save a game", nullptr, toLoadSavePage},
    {false, 1, 8, "Configuration", nullptr, toConfigurationPage},
    {false, 1, 9, "Help", nullptr, help},
    {false, 1, 10, "Exit", nullptr, exitProgram},
    {false, 1, 11, "Hint", nullptr, hint},
    // Play, page 2: configuration
    {false, 2, 1, "Display", nullptr, display},
    {false, 2, 2, nullptr, thinkingTimeText, timeEntry},
    {false, 2, 3, nullptr, showThinkingText, toggleShowThinking},
    {false, 2, 4, nullptr, showStatsText, toggleShowStats},
    {false, 2, 5, nullptr, displayMovesText, toggleDisplayMoves},
    {false, 2, 6, nullptr, piecesModelText, toGameModelsPage, 3},
    {false, 2, 7, nullptr, textSizeText, cycleTextSize},
    {false, 2, 8, nullptr, levelRowText, nextLevel},
    {false, 2, 9, nullptr, speakMovesText, toggleSpeakMoves},
    {false, 2, 10, "Previous menu", nullptr, toMainPage},
    // Play, page 3: load and save
    {false, 3, 1, "Load a game", nullptr, loadEntry},
    {false, 3, 2, "Save a game", nullptr, saveEntry},
    {false, 3, 3, "Print a game", nullptr, print},
    {false, 3, 4, "Paste a position or game", nullptr, pasteGame},
    {false, 3, 5, "Copy the game", nullptr, copyGame},
    {false, 3, 6, "Previous menu", nullptr, leaveLoadSavePage},
    // Play, page 4: piece models
    {false, 4, 1, "Model 1", nullptr, model1, 3},
    {false, 4, 2, "Model 2", nullptr, model2, 3},
    {false, 4, 3, "Previous menu", nullptr, toConfigurationPage, 3},
    // Title demo, page 1: main
    {true, 1, 1, "New game", nullptr, leaveDemo},
    {true, 1, 2, "Load a game", nullptr, loadEntry},
    {true, 1, 3, "Configuration", nullptr, toConfigurationPage},
    {true, 1, 4, "About Korvelan", nullptr, about},
    {true, 1, 5, "Exit", nullptr, exitProgram},
    // Title demo, page 2: configuration
    {true, 2, 1, "Display", nullptr, display},
    {true, 2, 2, nullptr, responseTimeText, timeEntry},
    {true, 2, 3, nullptr, showThinkingText, toggleShowThinking},
    {true, 2, 4, nullptr, showStatsText, toggleShowStats},
    {true, 2, 5, nullptr, displayMovesText, toggleDisplayMoves},
    {true, 2, 6, nullptr, piecesModelText, toDemoModelsPage},
    {true, 2, 7, nullptr, textSizeText, cycleTextSize},
    {true, 2, 8, nullptr, levelRowText, nextLevel},
    {true, 2, 9, nullptr, speakMovesText, toggleSpeakMoves},
    {true, 2, 10, "Previous menu", nullptr, toMainPage},
    // Title demo, page 3: piece models
    {true, 3, 1, "Model 1", nullptr, model1},
    {true, 3, 2, "Model 2", nullptr, model2},
    {true, 3, 3, "Previous menu", nullptr, toConfigurationPage},
};

}  // namespace

// Takes the first unbroken run of matching rows, so a row placed away from the rest of its page
// would be lost. For an unknown page both searches stop at the table's end and the span is empty.
// The span points into the constant table and stays valid.
std::span<const MenuRow> menuRows(bool demoMode, int page) {
  const auto inPage = [&](const MenuRow& r) { return r.demo == demoMode && r.page == page; };
  const MenuRow* first = std::find_if(std::begin(menuTable), std::end(menuTable), inPage);
  const MenuRow* last = std::find_if_not(first, std::end(menuTable), inPage);
  return {first, last};
}

// Finds the row by position, not by its row field, so numbers in a page must run from 1 without
// gaps. Row 0, which means nothing is hovered, gives null.
const MenuRow* menuRow(bool demoMode, int page, int row) {
  const std::span<const MenuRow> rows = menuRows(demoMode, page);
  if (row < 1 || row > int(rows.size())) return nullptr;
  return &rows[row - 1];
}

// The maker wins over the label. A row without a maker needs a label, since a string cannot be
// built from null.
std::string rowText(UiHost& host, const GameView& game, const MenuRow& row) {
  return row.maker ? row.maker(host, game) : std::string(row.label);
}

}  // namespace korvelan::ui
