// The frame's input: handleInput reads every device's buffered events and turns each, by its
// action number, into a camera input, a command the application carries out (InputCommand) or
// a typed character, then works out the camera's turning rates from what every device holds.
#pragma once

#include <cstdint>
#include <optional>

#include "input/input_manager.h"
#include "ui/typed_text.h"

namespace korvelan::input {

// Rebuilt every frame; the two requests stay set until the application acts on them.
struct InputState {
  float pitchRate = 0, yawRate = 0;
  bool configureInputRequested = false, configureDisplayRequested = false;
};

// What a key, button or wheel turn asks of the application.
struct InputCommand {
  enum class Kind : uint8_t {
    Click,               // mouse button 0 pressed while inputAllowed (menus, then board)
    Escape,              // Escape pressed while inputAllowed or the move line is open
    Enter,               // Enter or keypad Enter pressed
    ToggleStats,         // F12
    WheelZoom,           // a wheel turn, with its raw data in `movement`
    OpenHelp,            // F1
    ToggleDisplayMoves,  // L outside an entry and the move line
    NewGame,             // N outside an entry and the move line, unless demo mode or a
                         // search runs
    ReplayLastMove,      // R outside an entry and the move line
    PreviousMove,        // 4 / keypad 4 outside an entry and the move line
    NextMove,            // 6 / keypad 6 outside an entry and the move line
    CancelMove,          // Backspace outside an entry and the move line
    ShowMenu,            // Ctrl while the menu is hidden, and always in demo mode
    HideMenu,            // Ctrl while the menu is shown, outside the demo
    Hint,                // H outside an entry and the move line
    TypeMove,            // Tab outside an entry: open the move line
    ToggleCursor,        // F4: show or hide the board's cursor square
    CursorSelect,        // Space: pick or place at the cursor square
    SpeakPosition,       // F5: say the last move, whose turn it is and both clocks
    SpeakPieces,         // F6: say where one side's pieces stand
    MoveLineKey,         // a character for the move line in `movement` ('\b': erase one), which
                         // opens the line when it is closed
    MenuUp,              // Up while the keys are on a menu's rows (InputContext::menuKeys)
    MenuDown,            // Down likewise
    MenuLeft,            // Left while the keys are on a page (InputContext::pageKeys)
    MenuRight,           // Right likewise
    MoveCursor,          // an arrow key while the cursor shows: `movement` is its CursorKey
  };
  InputCommand(Kind k, uint32_t wheel = 0, std::optional<PointerAt> at = std::nullopt)
      : kind(k), movement(wheel), pointer(at) {}

  Kind kind;
  // WheelZoom: below 200 a forward turn, a large number a backward one; MoveCursor: the key.
  uint32_t movement = 0;
  // Click by a mouse button: where the pointer was when it went down (a key bound to the click
  // clicks where the pointer is when the click is carried out).
  std::optional<PointerAt> pointer;
};

// What the commands depend on: the application as it stands before each event.
struct InputContext {
  bool demoMode = false;
  bool textEntry = false;
  bool inputAllowed = true;
  bool computerSearching = false;  // N is refused then
  bool menuVisible = false;
  bool moveLineOpen = false;     // a move is being typed: letters and digits go to it
  bool moveLineMayOpen = false;  // in play, no entry or page open: a move's first key opens it
  // Up and Down step through a menu, page, browser or pop-up menu's rows instead of tilting
  // the board; Left and Right turn a page or the browser's page instead of turning it.
  bool menuKeys = false;
  bool pageKeys = false;
  bool cursorShown = false;  // the arrow keys move the board's cursor instead of the camera
};

// The arrow key of a MoveCursor command, as it points on the screen.
enum class CursorKey : uint8_t { Left, Right, Up, Down };

// The application's side: what it stands in, and the one place the commands are carried out.
// Each event's command is carried out before the next event is read, against the context the
// commands before it left.
class InputCommands {
 public:
  virtual ~InputCommands() = default;
  virtual InputContext context() const = 0;
  virtual void apply(const InputCommand& command) = 0;
};

// Reads up to 10 events of every device and carries them out, then sets the two rates: +1
// while Left or Up is held, −1 for Right or Down, otherwise the largest axis. While the cursor
// shows, an arrow key's press moves it (MoveCursor) and holds nothing; its release still lets go
// of a turn it started before the cursor showed. Does nothing
// without a manager.
void handleInput(InputDeviceManager* manager, InputState& state, InputCommands& commands,
                 ui::TypedText& typed, bool& zoomPlusHeld, bool& zoomMinusHeld);

}  // namespace korvelan::input
