// A game in a fake application for the menu and overlay tests: a real Game with its worker run
// in-line, a host that records what the menus asked of the application, and a text sink that
// records every text drawn and measures 7 pixels per byte, lines as high as the game's fonts
// (both times the scale the fonts would be made at).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/saved_game.h"
#include "scene/overlay.h"
#include "tests/game/game_seam.h"
#include "tests/game/record_harness.h"
#include "tests/support/temporary_folder.h"
#include "ui/in_view_page.h"
#include "ui/menu_table.h"
#include "ui/menus.h"
#include "ui/overlay_layout.h"
#include "ui/text_sink.h"
#include "ui/ui_host.h"
#include "ui/ui_state.h"

namespace korvelan::ui::testing {

struct Drawn {
  FontId font;
  float x;
  float y;
  uint32_t argb;
  std::string text;
};

struct Panel {
  float left, top, right, bottom;
  uint32_t argb;
  std::size_t textsBefore;  // how many texts were drawn before it
};

class RecordingSink : public TextSink {
 public:
  static constexpr float CharWidth = 7;

  void drawText(FontId font, float x, float y, uint32_t argb, const std::string& text) override {
    drawn.push_back({font, x, y, argb, text});
  }
  void fillRectangle(float left, float top, float right, float bottom, uint32_t argb) override {
    panels.push_back({left, top, right, bottom, argb, drawn.size()});
  }
  float textWidth(FontId, const std::string& text) const override {
    const std::size_t lineBreak = text.rfind('\n');
    const std::size_t length =
        lineBreak == std::string::npos ? text.size() : text.size() - lineBreak - 1;
    return CharWidth * scale * float(length);
  }
  // The line heights of the six fonts as drawn (bold Arial's metrics at 96 dots an inch).
  float lineHeight(FontId font) const override {
    constexpr float heights[FontCount] = {18, 12, 14, 23, 24, 11};
    return heights[int(font)] * scale;
  }

  float scale = 1;  // the overlays' scale the fonts are made at

  // The draws of `text`, shadows included (a shadowed text gives two).
  std::vector<Drawn> all(const std::string& text) const {
    std::vector<Drawn> found;
    for (const Drawn& d : drawn) {
      if (d.text == text) found.push_back(d);
    }
    return found;
  }
  // The draw of `text` in a colour other than the shadow's; fails the test when missing.
  Drawn front(const std::string& text) const {
    for (const Drawn& d : drawn) {
      if (d.text == text && d.argb != scene::ShadowColour) return d;
    }
    ADD_FAILURE() << "\"" << text << "\" was not drawn";
    return {};
  }
  Drawn shadow(const std::string& text) const {
    for (const Drawn& d : drawn) {
      if (d.text == text && d.argb == scene::ShadowColour) return d;
    }
    ADD_FAILURE() << "\"" << text << "\" has no shadow";
    return {};
  }
  bool has(const std::string& text) const { return !all(text).empty(); }

  std::vector<Drawn> drawn;
  std::vector<Panel> panels;
};

class FakeHost : public UiHost {
 public:
  FakeHost(Game& game, std::filesystem::path saves) : game_(game), saves_(std::move(saves)) {}

  Game& game() override { return game_; }
  Settings& settings() override { return settings_; }
  TypedText& typed() override { return typed_; }
  std::filesystem::path savesFolder() const override { return saves_; }

  void requestExit() override { calls.push_back("requestExit"); }
  void requestDisplayPage() override { calls.push_back("requestDisplayPage"); }
  void openHelp() override { calls.push_back("openHelp"); }
  void switchModel(int set) override {
    calls.push_back("switchModel " + std::to_string(set));
    settings_.pieceModel = set;
  }
  bool printGame() override {
    calls.push_back("printGame");
    return printAllowed;
  }
  void boardClick() override { calls.push_back("boardClick"); }
  void pasteFromClipboard() override {
    calls.push_back("pasteFromClipboard");
    korvelan::pasteGame(game_, clipboard);
  }
  void copyToClipboard() override {
    calls.push_back("copyToClipboard");
    clipboard = korvelan::copyGame(game_);
  }
  bool speechUnavailable() override { return noSpeech; }
  std::vector<DisplayInfo> displays() override { return displayList; }
  void chooseDisplay(int display, int mode) override {
    calls.push_back("chooseDisplay " + std::to_string(display) + " " + std::to_string(mode));
  }

  std::vector<std::string> calls;
  std::string clipboard;  // what the desktop's clipboard would hold
  std::vector<DisplayInfo> displayList;
  bool printAllowed = true;
  bool noSpeech = false;

 private:
  Game& game_;
  Settings settings_;
  TypedText typed_;
  std::filesystem::path saves_;
};

// Everything of one test: the game, the menus' state, the host and the sink.
class UiWorld {
 public:
  static constexpr int W = 640;
  static constexpr int H = 480;

  UiWorld()
      : saves(folder.path() / "saves"),
        game(std::make_unique<Game>(engine, gameSettings)),
        host(*game, saves) {
    GameTestSeam::setAnswerPause(*game, 0);
    GameTestSeam::setInlineWorker(*game, true);
  }
  UiWorld(const UiWorld&) = delete;
  UiWorld& operator=(const UiWorld&) = delete;

  // Out of the title demo, with the menu shown.
  void startPlay() {
    game->leaveDemo();
    applyChanges();
    ui.menuVisible = true;
  }

  // The menus' click, Escape and Enter as the application runs them: each followed by what the
  // game published, of which the menus see the closing of the menu when the demo is left.
  void click(UiHost& h, UiState& u) {
    ui::click(h, u);
    applyChanges();
  }
  void escape(UiHost& h, UiState& u) {
    ui::escape(h, u);
    applyChanges();
  }
  bool enter(UiHost& h, UiState& u) {
    const bool taken = ui::enter(h, u);
    applyChanges();
    return taken;
  }
  void applyChanges() {
    if (game->takeChanges().menuClosed) ui.menuVisible = false;
  }

  // One frame's overlay with the pointer at (x, y), as the application makes it: the layout
  // from the pointer, then the drawing of one view of the game.
  void frame(int x, int y, int width = W, int height = H) {
    sink.drawn.clear();
    sink.panels.clear();
    scene::OverlayFrame f;
    f.pointerX = x;
    f.pointerY = y;
    f.width = width;
    f.height = height;
    f.frameStats = "60.00 fps (640x480x32) (D24S8)";
    f.deviceStats = "HAL (hw vp): test device";
    const GameView view = game->view();
    layOutOverlays(host, ui, view, x, y, width, height);
    scene::overlayPass(host, ui, view, sink, f);
  }
  // A frame with the pointer there, then a press of mouse button 0.
  void clickAt(int x, int y, int width = W, int height = H) {
    frame(x, y, width, height);
    click(host, ui);
  }
  // A row of the menu in play, or of the title demo's centred menu.
  void clickGameRow(int row) { clickAt(10, 20 * row + 5); }
  // Where the title menu's page shown draws its row (40 pixels apart from H / 2 - 120 on a page
  // that fits).
  void clickDemoRow(int row) {
    const MenuLayout layout = menuLayout(true, H, 1, int(menuRows(true, ui.menuPage).size()));
    clickAt(W / 2, int(layout.rowY(row)) + 5);
  }

  // Each move validated as the human's; no computer turn in between.
  void playMoves(const std::vector<const char*>& moves) {
    for (const char* move : moves) {
      GameTestSeam::submit(*game, korvelan::testing::at(move), korvelan::testing::at(move + 2));
      ASSERT_TRUE(game->view().animation.active) << move << ": " << game->view().statusLine;
      GameTestSeam::setComputerSide(*game, opposite(engine.sideToMove));
      GameTestSeam::finish(*game);
    }
  }

  // A saved game of `moves` under saves/NAME; the game on the board is unchanged afterwards
  // only in that a new game follows.
  void writeSavedGame(const std::string& fileName, const std::vector<const char*>& moves) {
    std::filesystem::create_directories(saves);
    playMoves(moves);
    ASSERT_TRUE(game->saveGame(saves / fileName));
    game->newGame();
  }

  void typeText(const std::string& text) {
    for (const char c : text) host.typed().type(c);
  }

  bool called(const std::string& call) const {
    for (const std::string& c : host.calls) {
      if (c == call) return true;
    }
    return false;
  }

  TemporaryFolder folder{"ui"};
  std::filesystem::path saves;  // in the folder, not there until a save makes it
  Engine engine;
  // The game's computer turns think 60 ms; the menus change the host's settings (the defaults),
  // which the application gives its game instead.
  const Settings gameSettings{.thinkingTimeMs = 60};
  std::unique_ptr<Game> game;
  UiState ui;
  FakeHost host;
  RecordingSink sink;
};

class UiTest : public ::testing::Test, public UiWorld {};

}  // namespace korvelan::ui::testing
