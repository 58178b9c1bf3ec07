// The program's application object: the window, device and frame cycle of the application base,
// with the chess game on top. It owns the engine and the game, the settings, the scene's meshes
// and fonts, the input devices, the move sound, the camera and the menus' state. The input layer
// hands it commands (apply), the game publishes what its commands changed around the board
// (Game::takeChanges), and the menus call back into it (UiHost).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/key_page.h"
#include "app/popup_menu.h"
#include "app/print_page.h"
#include "board/camera.h"
#include "board/cursor.h"
#include "engine/engine.h"
#include "game/game.h"
#include "game/settings.h"
#include "input/handle_input.h"
#include "input/input_manager.h"
#include "platform/application.h"
#include "platform/music.h"
#include "platform/printing.h"
#include "platform/speech.h"
#include "scene/frame_plan.h"
#include "scene/overlay.h"
#include "scene/renderer.h"
#include "scene/scene_assets.h"
#include "ui/display_page.h"
#include "ui/typed_text.h"
#include "ui/ui_host.h"
#include "ui/ui_state.h"

namespace korvelan::app {

// Where the program keeps its files, and how its window behaves. The defaults are the
// player's; tests give folders of their own and a hidden window.
struct AppOptions {
  std::filesystem::path settingsFolder = defaultSettingsFolder();
  std::filesystem::path savesFolder;  // empty: the user's data folder
  std::filesystem::path pdfFolder;    // empty: the user's documents folder
  bool startFullScreen = true;
  bool hiddenWindow = false;
  bool vsync = true;
  bool quietErrors = false;
  // A saved game (.ech) or PGN file (.pgn, its first game) named on the command line: loaded at
  // the start, past the title demo.
  std::filesystem::path openFile;
  // Where the speech programs are looked for; none: this process's PATH and runtime folder.
  std::optional<platform::SpeechPlaces> speechPlaces;
};

class ChessApp final : public platform::ApplicationBase,
                       public input::InputCommands,
                       public ui::UiHost {
 public:
  explicit ChessApp(AppOptions options = {});
  ~ChessApp() override;

  // ---- What tests and tools look at
  const Settings& currentSettings() const { return settings_; }
  const board::Camera& camera() const { return camera_; }
  // The keyboard's cursor square: shown by its key in play, never in the title demo.
  const board::BoardCursor& boardCursor() const { return cursor_; }
  bool exitRequested() const { return exitRequested_; }
  bool loadingInProgress() const { return loadingInProgress_; }
  // A set that fails to load never replaces the one on screen, so the setting names it.
  int pieceModelOnScreen() const { return settings_.pieceModel; }

  // ---- InputCommands: what the keys, buttons and axes do, carried out in one place
  input::InputContext context() const override;
  void apply(const input::InputCommand& command) override;

  // ---- UiHost: what the menus ask of the application
  Game& game() override { return *game_; }
  Settings& settings() override { return settings_; }
  ui::TypedText& typed() override { return typed_; }
  std::filesystem::path savesFolder() const override;
  void requestExit() override { exitRequested_ = true; }
  void requestDisplayPage() override { inputState_.configureDisplayRequested = true; }
  void openHelp() override;
  void switchModel(int set) override;
  bool printGame() override;
  void boardClick() override;
  void pasteFromClipboard() override;
  void copyToClipboard() override;
  std::vector<ui::DisplayInfo> displays() override;
  void chooseDisplay(int display, int mode) override;
  bool speechUnavailable() override;

  const ui::UiState& uiState() const { return ui_; }

  // ---- The move line: a move typed on the keyboard, shown where the status line is
  bool moveLineOpen() const { return moveLine_.open; }
  // The text typed so far ("nf3").
  std::string moveLineText() const { return moveLine_.text.str(); }
  // Why the last Enter played nothing ("No legal move: Nf5"); empty after a key typed since.
  const std::string& moveLineMessage() const { return moveLine_.message; }
  // What the screen shows in place of the status line while the line is open: "Your move: nf3_",
  // and below it the message when there is one; empty while it is closed.
  std::string moveLineShown() const;

  // ---- The two parts of a frame's drawing, which tests draw again on their own to compare the
  // scene with and without the text over it: the scene as the last advance left it, seen from
  // the camera, then the overlays and the pop-up menu through a sink.
  void drawFrameScene();
  void drawFrameOverlays(ui::TextSink& text);
  const scene::SceneAssets& assets() const { return assets_; }
  void setCamera(const board::Camera& camera) { camera_ = camera; }

 protected:
  platform::AppResult oneTimeInit() override;
  platform::AppResult initDeviceObjects() override;
  platform::AppResult restoreDeviceObjects() override;
  platform::AppResult frameMove() override;
  platform::AppResult render() override;
  platform::AppResult invalidateDeviceObjects() override;
  platform::AppResult deleteDeviceObjects() override;
  platform::AppResult finalCleanup() override;
  bool handleMessage(const platform::AppEvent& event) override;
  bool inputPending() const override;

 public:
  void pause(bool paused) override;

 private:
  void initInput();
  void initSound();
  void openKeyPage();
  void openDisplayPage();
  void advanceFrame();
  // With the pointer where the window last put it, or where a click's button went down.
  void layOutOverlays(const GameView& view, const input::InputCommand* click = nullptr);
  void playMoveSound();
  // With "Speak moves" on, the move the game has just recorded and the end it reached, once;
  // never in the title demo.
  void speakMadeMove(const GameView& view);
  // F5 and F6: the position on the screen, the pieces of one side.
  void speakPosition();
  void speakPieces();
  bool popupEvent(const platform::AppEvent& event);
  void pollPrinting();
  void releaseHeldInputs();
  void applyGameChanges();
  void click(const input::InputCommand& command);
  void escape();
  // The move line's key (InputCommand::MoveLineKey), Tab, and Enter on the open line.
  bool moveLineMayOpen(const GameView& view) const;
  void moveLineKey(char key);
  void playMoveLine();
  bool enter();
  void menuStep(int step);
  // The cursor: whether it shows and takes the arrow keys (in play, no page over the board),
  // and its pick or placing, as a click on its square would.
  bool cursorActive(const GameView& view) const;
  void toggleCursor();
  void cursorSelect();

  AppOptions options_;
  Settings settings_;  // the one copy: the menus change it, the game reads it (given at its start)
  SettingsLoad settingsLoad_ = SettingsLoad::Read;  // what the start found: the exit's write
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<Game> game_;

  scene::SceneAssets assets_;
  scene::SceneAnimator animator_;
  // What the frame's advance saw of the game (its last view is what the frame draws), and the
  // overlays' frame: the pointer, the back buffer and the statistics.
  scene::FrameMotion motion_;
  scene::OverlayFrame overlayFrame_;
  int pointerX_ = 0, pointerY_ = 0;
  std::vector<scene::DrawItem> frameItems_;
  scene::KeptScene keptScene_;  // the scene's picture while it rests

  std::unique_ptr<input::InputDeviceManager> inputManager_;
  input::InputState inputState_;
  ui::TypedText typed_;
  struct MoveLine {
    bool open = false;
    ui::TypedText text;
    std::string message;
  } moveLine_;

  std::unique_ptr<platform::MusicManager> musicManager_;
  std::unique_ptr<platform::MusicSegment> moveSound_;
  // Speech, and what of the game it has said: the count of moves made last seen, and the side
  // whose pieces F6 says next (the human's first, the other side's on the next press).
  platform::Speaker speaker_;
  uint32_t spokenMoves_ = 0;
  bool nextPiecesComputers_ = false;

  ui::UiState ui_;
  ui::DisplayPage displayPage_;
  std::unique_ptr<KeyPage> keyPage_;
  PopupMenu popup_;
  PrinterChoice printer_;
  PrintPage printPage_{printer_};

  board::Camera camera_;
  board::BoardCursor cursor_;
  bool cursorPick_ = false;  // the board click under way is the cursor's, on its square
  bool playLighting_ = false;
  bool loadingInProgress_ = true;
  bool exitRequested_ = false;
};

}  // namespace korvelan::app
