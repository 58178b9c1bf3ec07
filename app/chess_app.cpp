#include "app/chess_app.h"

#include <cstdio>
#include <filesystem>

#include "game/saved_game.h"
#include "game/spoken.h"
#include "input/actions.h"
#include "platform/desktop.h"
#include "platform/media.h"
#include "scene/renderer.h"
#include "ui/in_view_page.h"
#include "ui/menus.h"
#include "ui/overlay_layout.h"

namespace korvelan::app {

using platform::AppEvent;
using platform::AppResult;
using platform::EventKind;

namespace {

// The demo game replayed behind the title menu.
constexpr const char* DemoGameFile = "demo.dat";
constexpr const char* LoadingText = "Loading in progress... Please wait...";
// The help page, installed beside the media.
constexpr const char* HelpPage = "Korvelan.html";

// The splash picture: beside the media of the build folder, or of an installed program.
std::string splashPicture() {
  for (const char* candidate : {"../resources/splash.bmp", "../splash.bmp"}) {
    const std::string path = platform::mediaFolder() + candidate;
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) return path;
  }
  return "splash.bmp";
}

}  // namespace

// ---- Construction and the device lifecycle -------------------------------------------------

ChessApp::ChessApp(AppOptions options)
    : options_(std::move(options)),
      engine_(std::make_unique<Engine>()),
      game_(std::make_unique<Game>(*engine_, settings_)),
      speaker_(options_.speechPlaces ? *options_.speechPlaces
                                     : platform::speechPlacesFromEnvironment()) {
  windowTitle_ = "Korvelan2";
  creationWidth_ = 500;
  creationHeight_ = 375;
  minDepthBits_ = 16;
  minStencilBits_ = 0;
  showCursorWhenFullScreen_ = true;
  clipCursorWhenFullScreen_ = true;
  startFullScreen_ = options_.startFullScreen;
  hiddenWindow_ = options_.hiddenWindow;
  vsync_ = options_.vsync;
  splashImagePath_ = splashPicture();
  if (!options_.pdfFolder.empty()) printer_.setPdfFolder(options_.pdfFolder);
  for (const platform::Accelerator& a : input::accelerators()) accelerators_.push_back(a);
  setQuietErrors(options_.quietErrors);

  // The settings last: the window's size comes from them.
  settingsLoad_ = loadSettings(settings_, options_.settingsFolder);
  creationWidth_ = settings_.width;
  creationHeight_ = settings_.height;
  // The mesh files of the set are read on a thread of their own while the window and its
  // renderer start; initDeviceObjects loads them.
  assets_.readAhead(settings_.pieceModel);
}

ChessApp::~ChessApp() {
  // A computer turn still running stops before the engine and the game go.
  game_->shutdown();
}

AppResult ChessApp::oneTimeInit() {
  // The meshes and fonts exist from construction (assets_); the loading text is painted.
  AppEvent paint;
  paint.kind = EventKind::Paint;
  sendMessage(paint);
  // Input and sound; without them the game still runs.
  initInput();
  initSound();
  // A new game, then the demo game behind the title menu.
  game_->newGame();
  game_->playDemoGame(platform::findMediaFile(DemoGameFile));
  if (!options_.openFile.empty()) loadFileByPath(*game_, options_.openFile);
  applyGameChanges();
  // Loading is over.
  loadingInProgress_ = false;
  return AppResult::Ok;
}

AppResult ChessApp::initDeviceObjects() {
  // The fonts are made at the scale the first frame lays the overlays out at.
  assets_.setFontScaleForLoad(ui::overlayScale(settings_.textSize, device().backBufferHeight()));
  std::string failed;
  if (!assets_.loadDeviceAssets(device(), settings_.pieceModel, failed)) {
    std::fprintf(stderr, "Korvelan2: %s\n", failed.c_str());
    return AppResult::MediaNotFound;
  }
  return AppResult::Ok;
}

AppResult ChessApp::restoreDeviceObjects() {
  assets_.restore();
  // The camera's projection follows the back buffer's size; every restore keeps the lighting of
  // the mode the game is in.
  board::setViewport(camera_, device().backBufferWidth(), device().backBufferHeight());
  scene::restoreSceneState(device(), camera_, playLighting_);
  keptScene_.forget(device());
  return AppResult::Ok;
}

AppResult ChessApp::invalidateDeviceObjects() {
  assets_.invalidate();
  return AppResult::Ok;
}

AppResult ChessApp::deleteDeviceObjects() {
  assets_.deleteDeviceObjects();
  return AppResult::Ok;
}

AppResult ChessApp::finalCleanup() {
  // The computer's turn ends first: nothing may run on the engine once the program goes.
  game_->shutdown();
  // Meshes and fonts were emptied with the device; input (keys.ini written only when it does
  // not hold the bindings yet), then sound.
  if (inputManager_) inputManager_->keyMap().saveChanges(options_.settingsFolder);
  inputManager_.reset();
  moveSound_.reset();
  musicManager_.reset();
  // The settings, with the size the window has now.
  if (backBufferWidth() > 0 && backBufferHeight() > 0) {
    settings_.width = backBufferWidth();
    settings_.height = backBufferHeight();
  }
  saveSettingsAtExit(settings_, options_.settingsFolder, settingsLoad_);
  return AppResult::Ok;
}

// ---- The frame -----------------------------------------------------------------------------

AppResult ChessApp::frameMove() {
  // Keys, buttons, axes, menu clicks, board clicks and game commands (apply).
  input::handleInput(inputManager_.get(), inputState_, *this, typed_, camera_.zoomPlusHeld,
                     camera_.zoomMinusHeld);
  // The key page and the display page open in the view.
  if (inputState_.configureInputRequested) {
    inputState_.configureInputRequested = false;
    openKeyPage();
  }
  if (inputState_.configureDisplayRequested) {
    inputState_.configureDisplayRequested = false;
    openDisplayPage();
  }
  // The camera.
  board::updateCamera(camera_, elapsedTime(), inputState_.yawRate, inputState_.pitchRate);
  // A print job that has ended says how it went.
  pollPrinting();
  // The game's own advance, the view of the game the frame draws, and the overlays' layout.
  advanceFrame();
  // Whatever else the game published is applied before the frame is drawn.
  applyGameChanges();
  return AppResult::Ok;
}

void ChessApp::advanceFrame() {
  const float dt = elapsedTime();
  // The title demo turns the board slowly, tilted.
  if (game_->view().demoMode) {
    camera_.yaw += dt * 0.1f;
    camera_.pitch = 0.5f;
  }
  // The demo step, its pauses timed by the clock, and the replay request.
  game_->stepPlayback(dt);
  // The zoom keys.
  board::zoomStep(camera_);
  // The moving pieces: their flight, an arrival (which may start the computer's turn) and
  // a castling's rook; the last view taken is the frame's.
  scene::advanceFrame(*game_, animator_, dt, motion_);
  // The move sound, once per landed move, never for the demo's moves.
  if (game_->takeMoveSound()) playMoveSound();
  // The title demo has no move line.
  if (motion_.view().demoMode) moveLine_ = {};
  // A move just made, spoken.
  speakMadeMove(motion_.view());
  // What the pointer is over, for the overlays and the next frame's click.
  layOutOverlays(motion_.view());
}

AppResult ChessApp::render() {
  // Only draws: the game as the frame's one view, the menus as the frame's layout left them.
  if (motion_.passes.empty()) return AppResult::Ok;
  drawFrameScene();
  // The text over the scene.
  scene::FontTextSink text(device(), assets_);
  drawFrameOverlays(text);
  // Exit ends the program once this frame is drawn.
  return exitRequested_ ? AppResult::ExitRequested : AppResult::Ok;
}

void ChessApp::drawFrameScene() {
  if (motion_.passes.empty()) return;
  const GameView& view = motion_.view();
  // A clean back buffer: the scene's pass starts with it (scene::drawScene). Then the squares,
  // pieces and the moving ones, then the whole scene.
  const platform::Matrix world = board::boardWorld(camera_.yaw, camera_.pitch);
  frameItems_.clear();
  scene::planSquares(motion_, world, frameItems_);
  if (cursor_.shown && !view.demoMode) {
    scene::planCursor(cursor_.square, world, uint8_t(motion_.passes.size() - 1), frameItems_);
  }
  keptScene_.draw(device(), assets_,
                  {world, camera_.view(), camera_.projection, view.demoMode, &frameItems_});
}

// ---- Messages and pausing ------------------------------------------------------------------

bool ChessApp::handleMessage(const AppEvent& event) {
  switch (event.kind) {
    case EventKind::Paint:
      if (loadingInProgress_) showLoadingText(LoadingText);
      break;
    case EventKind::FocusLost:
    case EventKind::Minimized:
      releaseHeldInputs();  // their releases go to another window
      break;
    case EventKind::FileDropped:
      // Opened as a file named on the command line; not over an open page or entry.
      if (game_->view().inputAllowed && !ui_.textEntry() && !ui::pageOpen(ui_)) {
        loadFileByPath(*game_, event.text);
        applyGameChanges();
      }
      return true;
    case EventKind::Command:
      if ((event.command == input::CommandPaste || event.command == input::CommandCopy) &&
          !ui_.textEntry() && !ui::pageOpen(ui_) && !game_->view().demoMode) {
        event.command == input::CommandPaste ? pasteFromClipboard() : copyToClipboard();
        applyGameChanges();
        return true;
      }
      if (event.command == CommandConfigureDisplay) {
        inputState_.configureDisplayRequested = true;
        return true;
      }
      if (event.command == CommandConfigureKeys) inputState_.configureInputRequested = true;
      break;
    default:
      if (keyPage_ && ui_.page == keyPage_.get() && keyPage_->capture(event)) return true;
      if (popupEvent(event)) return true;
      // Once the player has asked to exit, what comes after it is not carried out.
      if (inputManager_ && !closing()) inputManager_->feed(event);
      break;
  }
  return ApplicationBase::handleMessage(event);
}

// The keys and clicks read before an exit still wait in the devices' buffers: frames run
// until every one is carried out (a save typed just before Alt+X is written).
bool ChessApp::inputPending() const {
  if (!inputManager_) return false;
  const input::InputDeviceManager& manager = *inputManager_;
  for (const input::InputDevice& device : manager.devices()) {
    if (device.buffered() > 0) return true;
  }
  return false;
}

void ChessApp::pause(bool paused) {
  // No key stays held across a pause: its release may go to another window meanwhile.
  releaseHeldInputs();
  ApplicationBase::pause(paused);
}

// Every device's axes and held keys back to rest, and the zoom keys with them. The events still
// buffered go too: a press read after the focus has gone would be held with no release to come.
void ChessApp::releaseHeldInputs() {
  if (inputManager_) inputManager_->resetDevices();
  camera_.zoomPlusHeld = camera_.zoomMinusHeld = false;
}

// ---- Input and sound -----------------------------------------------------------------------

void ChessApp::initInput() {
  inputManager_ = std::make_unique<input::InputDeviceManager>();
  inputManager_->keyMap().load(options_.settingsFolder);
}

void ChessApp::initSound() {
  musicManager_ = std::make_unique<platform::MusicManager>();
  if (!musicManager_->initialize(128)) return;  // no audio device: a silent game
  musicManager_->setSearchDirectory("");
  moveSound_ = musicManager_->createSegmentFromFile("textures/bruit1.wav");
}

void ChessApp::playMoveSound() {
  // Played once: no repeat after the first play.
  if (moveSound_) {
    moveSound_->setRepeats(0);
    moveSound_->play();
  }
}

// ---- Speech ------------------------------------------------------------------------------------

bool ChessApp::speechUnavailable() {
  return speaker_.unavailable();
}

void ChessApp::speakMadeMove(const GameView& view) {
  speaker_.reap();
  if (view.movesMade == spokenMoves_) return;
  spokenMoves_ = view.movesMade;
  // A new position: F6 starts again with the human's pieces.
  nextPiecesComputers_ = false;
  if (view.demoMode || !settings_.speakMoves || view.plyCount == 0) return;
  const std::string words = spokenPly(view, view.plyCount - 1);
  if (!words.empty()) speaker_.say(words);
}

// F5 and F6 speak whatever the setting, outside the title demo; without a program to speak
// with, the status line says so.
void ChessApp::speakPosition() {
  const GameView view = game_->view();
  if (view.demoMode) return;
  if (speaker_.unavailable()) {
    game_->showStatus(SpeechUnavailableMessage);
    return;
  }
  speaker_.say(spokenPosition(view));
}

void ChessApp::speakPieces() {
  const GameView view = game_->view();
  if (view.demoMode) return;
  if (speaker_.unavailable()) {
    game_->showStatus(SpeechUnavailableMessage);
    return;
  }
  const Side human = view.humanPlaysBlack ? Side::Black : Side::White;
  speaker_.say(spokenPieces(view.board, nextPiecesComputers_ ? opposite(human) : human));
  nextPiecesComputers_ = !nextPiecesComputers_;
}

// ---- Commands of the keys ------------------------------------------------------------------

// An open page answers clicks and Escape while the computer thinks; the menus and the board
// check the game's own flag again (ui::click, ui::escape).
input::InputContext ChessApp::context() const {
  const GameView view = game_->view();
  return {view.demoMode,
          ui_.textEntry(),
          ui::clickTaken(ui_, view),
          view.computerSearching(),
          ui_.menuVisible,
          moveLine_.open && !view.demoMode,
          moveLineMayOpen(view),
          popup_.isOpen() || ui::keysOnRows(ui_, view),
          !popup_.isOpen() && ui::keysOnPages(ui_),
          cursorActive(view)};
}

// Every command of the keys, buttons and wheel, and then what the game's commands changed
// around the board, before the next event is read.
void ChessApp::apply(const input::InputCommand& command) {
  using Kind = input::InputCommand::Kind;
  switch (command.kind) {
    case Kind::Click:
      click(command);
      break;
    case Kind::Escape:
      if (moveLine_.open && !ui_.textEntry() && !popup_.isOpen() && !ui::pageOpen(ui_)) {
        moveLine_ = {};
      } else {
        escape();
      }
      break;
    case Kind::Enter:
      // An entry, the pop-up menu or a row the keys lit takes it first, then the move line,
      // then the shown cursor as Space does.
      if (enter()) break;
      if (moveLine_.open && !ui::pageOpen(ui_)) {
        playMoveLine();
      } else if (cursorActive(game_->view()) && !ui_.textEntry()) {
        cursorSelect();
      }
      break;
    case Kind::ToggleStats:
      settings_.showStats = !settings_.showStats;
      break;
    case Kind::WheelZoom:
      board::wheelZoom(camera_, command.movement, game_->view().demoMode);
      break;
    case Kind::OpenHelp:
      openHelp();
      break;
    case Kind::ToggleDisplayMoves:
      settings_.displayMoves = !settings_.displayMoves;
      break;
    case Kind::NewGame:
      game_->newGame();
      break;
    case Kind::ReplayLastMove:
      game_->replayLastMove();
      break;
    case Kind::Hint:
      game_->requestHint();
      break;
    case Kind::PreviousMove:
      game_->previousMove();
      break;
    case Kind::NextMove:
      game_->nextMove();
      break;
    case Kind::CancelMove:
      game_->cancelMove();
      break;
    case Kind::ShowMenu:
      ui_.menuVisible = true;
      ui::forgetKeys(ui_);
      break;
    case Kind::HideMenu:
      ui_.menuVisible = false;
      ui::forgetKeys(ui_);
      break;
    case Kind::MenuUp:
    case Kind::MenuDown:
      menuStep(command.kind == Kind::MenuUp ? -1 : 1);
      break;
    case Kind::MenuLeft:
    case Kind::MenuRight:
      ui::turnKeyPage(*this, ui_, command.kind == Kind::MenuLeft ? -1 : 1);
      break;
    case Kind::TypeMove:
      if (moveLineMayOpen(game_->view())) moveLine_.open = true;
      break;
    case Kind::MoveLineKey:
      moveLineKey(char(command.movement));
      break;
    case Kind::ToggleCursor:
      toggleCursor();
      break;
    case Kind::CursorSelect:
      cursorSelect();
      break;
    case Kind::MoveCursor:
      if (cursorActive(game_->view())) {
        cursor_.square =
            board::cursorStep(cursor_.square, board::CursorDirection(command.movement), camera_);
      }
      break;
    case Kind::SpeakPosition:
      speakPosition();
      break;
    case Kind::SpeakPieces:
      speakPieces();
      break;
  }
  applyGameChanges();
}

// What the game's commands changed around the board: the camera and the lighting of a new
// game, the menu that leaving the title demo closes, and the board turned towards the human's
// side when it changes (the tilt stays as the player left it). Taken after every command, the
// changes apply before anything else reads the camera, the lighting or the menu.
void ChessApp::applyGameChanges() {
  const GameChanges changes = game_->takeChanges();
  if (changes.cameraDistance) camera_.cameraDistance = *changes.cameraDistance;
  if (changes.gameLighting) {
    playLighting_ = true;
    if (created()) {
      scene::useLighting(device(), true);
      keptScene_.forget(device());
    }
  }
  if (changes.menuClosed) ui_.menuVisible = false;
  if (changes.cameraAnglesReset) camera_.yaw = camera_.pitch = 0.0f;
  if (changes.cameraBehind) camera_.yaw = board::yawBehind(*changes.cameraBehind);
}

// ---- The move line -------------------------------------------------------------------------

// In play, with no entry, page or pop-up menu open.
bool ChessApp::moveLineMayOpen(const GameView& view) const {
  return !view.demoMode && !ui_.textEntry() && !ui::pageOpen(ui_) && !popup_.isOpen();
}

void ChessApp::moveLineKey(char key) {
  if (!moveLine_.open) {
    if (key == '\b' || !moveLineMayOpen(game_->view())) return;
    moveLine_ = {};
    moveLine_.open = true;
  }
  if (key == '\b') {
    moveLine_.text.backspace();
  } else {
    moveLine_.text.type(key);
  }
  moveLine_.message.clear();
  // Enter is for the move now, not for a menu row the keys lit before.
  ui::forgetKeys(ui_);
}

// Played through the game as the two picks play a move; a text refused stays for correction,
// with the reason below it.
void ChessApp::playMoveLine() {
  std::string refused = game_->playTypedMove(moveLine_.text.str());
  if (refused.empty()) {
    moveLine_ = {};
  } else {
    moveLine_.message = std::move(refused);
  }
}

std::string ChessApp::moveLineShown() const {
  if (!moveLine_.open) return "";
  std::string shown = "Your move: " + moveLine_.text.str() + "_";
  if (!moveLine_.message.empty()) shown += "\n" + moveLine_.message;
  return shown;
}

void ChessApp::openHelp() {
  const std::string page = platform::findMediaFile(HelpPage);
  std::error_code error;
  const std::filesystem::path file = std::filesystem::absolute(page, error);
  if (!platform::openInBrowser(file.string())) {
    game_->showResult("Help: " + file.string());
  }
}

void ChessApp::pasteFromClipboard() {
  pasteGame(*game_, platform::clipboardText());
}

void ChessApp::copyToClipboard() {
  if (!platform::setClipboardText(copyGame(*game_))) {
    game_->showResult("The game could not be put on the clipboard !");
  }
}

std::filesystem::path ChessApp::savesFolder() const {
  if (!options_.savesFolder.empty()) return options_.savesFolder;
  return defaultSavesFolder();
}

void ChessApp::switchModel(int model) {
  if (!created()) return;
  pause(true);
  std::string failed;
  if (assets_.replacePieces(device(), model, failed)) {
    settings_.pieceModel = model;
  } else {
    game_->showResult("Model " + std::to_string(model) + " could not be loaded !");
  }
  if (resize3DEnvironment() != AppResult::Ok) showError(AppResult::ResetFailed, true);
  pause(false);
}

}  // namespace korvelan::app
