// The text drawn over the 3D scene at the end of every frame: the menus, the About screen, the
// demo caption, the statistics, the clock line, the text entry box with the saved-game browser,
// an open in-view page, the two message lines and the move list. The pass only draws: the game
// as one view of the frame, the menus' state as the frame's layout step left it
// (ui::layOutOverlays: what lies under the pointer, the browser's files, the page's rows).
#pragma once

#include <cstdint>
#include <string>

#include "game/game.h"
#include "ui/text_sink.h"
#include "ui/ui_host.h"
#include "ui/ui_state.h"

namespace korvelan::scene {

// ---- Colours (ARGB)
inline constexpr uint32_t TextColour = 0xFFF0F0F0;    // normal text
inline constexpr uint32_t HotColour = 0xFFFFAAAA;     // under the pointer, the shown move, titles
inline constexpr uint32_t ShadowColour = 0xFF505050;  // shadows
inline constexpr uint32_t HintColour = 0xFFD2D2D2;    // prompts and the cancel hint
// Behind every block of text, dark enough that each colour above reads over the palest sky.
inline constexpr uint32_t PanelColour = 0xC8000000;
// The shadow of a text drawn without one of its own lies this many pixels down and right.
inline constexpr float TextShadowStep = 1;

// ---- The About screen and the demo caption
inline constexpr const char* RevisionText = "2.023";
inline constexpr const char* RevisionDate = "November 2002";
inline constexpr const char* AboutCredit = "The Korvelan 2 developers";

struct OverlayFrame {
  int pointerX = 0;  // pointer in back-buffer pixels, from the top-left corner
  int pointerY = 0;
  int width = 0;  // back buffer
  int height = 0;
  std::string frameStats;   // "%.02f fps (%dx%dx%d)" and its additions
  std::string deviceStats;  // the device's description
  std::string moveLine;     // the move being typed, shown in place of the status line
};

void overlayPass(ui::UiHost& host, const ui::UiState& ui, const GameView& game, ui::TextSink& text,
                 const OverlayFrame& frame);

}  // namespace korvelan::scene
