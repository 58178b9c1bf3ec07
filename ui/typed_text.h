// The line the player types into a text entry (a file name, the thinking time): room for 14
// characters. Keys typed during play land here too and show at the start of the next entry.
#pragma once

#include <cstdint>
#include <string>

namespace korvelan::ui {

struct TypedText {
  static constexpr int Capacity = 14;

  char text[Capacity + 1] = {};
  int8_t typedLength = 0;

  // A 15th character is ignored.
  void type(char c) {
    if (typedLength >= Capacity) return;
    text[typedLength++] = c;
    text[typedLength] = '\0';
  }
  // Nothing happens on an empty text.
  void backspace() {
    if (typedLength <= 0) return;
    text[--typedLength] = '\0';
  }
  void clear() {
    typedLength = 0;
    text[0] = '\0';
  }
  std::string str() const { return std::string(text, text + typedLength); }
};

}  // namespace korvelan::ui
