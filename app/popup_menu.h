// The pop-up menu of a window: a right click opens it where the pointer is, a left click on a
// row sends its command, a click anywhere else or Escape closes it. Up and Down light its rows
// (the separator skipped, wrapping round) and Enter sends the lit row's command; the pointer
// moving hands the light back to it. Its texts are the French
// ones of the window's menu; it is drawn in the view like the other menus.
#pragma once

#include <optional>
#include <string>

#include "platform/application.h"
#include "ui/text_sink.h"

namespace korvelan::app {

// Command ids of the window menu, the pop-up menu and the accelerators.
inline constexpr int CommandConfigureDisplay = 40002;
inline constexpr int CommandConfigureKeys = 40011;

struct PopupRow {
  const char* text;  // "&" marks the row's letter; after a tab, the key that does the same
  int command;       // 0: a separator
};

inline constexpr PopupRow PopupRows[] = {
    {"Configuration de l'&affichage...\tF2", CommandConfigureDisplay},
    {"Configuration des &touches...\tF3", CommandConfigureKeys},
    {"", 0},
    {"&Quitter", platform::kCommandExit},
};

class PopupMenu {
 public:
  // At scale 1 (ui/overlay_layout.h); the menu opened at a scale has each times that scale.
  static constexpr int RowHeight = 18;
  static constexpr int Width = 300;

  // Opens with its top-left corner at the pointer, moved in so the menu stays in the window,
  // laid out at `scale`.
  void openAt(int x, int y, int width, int height, float scale = 1);
  void close() { open_ = false; }
  bool isOpen() const { return open_; }

  // The command of the row under the pointer; none over a separator or outside the menu.
  std::optional<int> commandAt(int x, int y) const;
  // Up (-1) or Down (+1) with the pointer at (pointerX, pointerY); from none lit, Down lights
  // the first row and Up the last.
  void stepKeyRow(int step, int pointerX, int pointerY);
  // The command of the row the keys lit; none when they lit none or the pointer has moved since.
  std::optional<int> keyCommand(int pointerX, int pointerY) const;
  void draw(ui::TextSink& text, int pointerX, int pointerY) const;

  // A row's text as shown: without the "&" marks, the key text apart.
  static std::string label(const char* text);
  static std::string keyText(const char* text);

 private:
  int rowAt(int x, int y) const;
  int px(float pixels) const;
  bool open_ = false;
  int keyRow_ = -1;  // the row the keys lit, drawn hot while the pointer stays where it was
  int keyPointerX_ = 0, keyPointerY_ = 0;
  int x_ = 0, y_ = 0;
  float scale_ = 1;
  int rowHeight_ = RowHeight, width_ = Width;
};

}  // namespace korvelan::app
