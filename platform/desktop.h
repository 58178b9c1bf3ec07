// The desktop around the game: opening a page in the user's browser, and the clipboard.
#pragma once

#include <string>

namespace korvelan::platform {

// Opens a local file (an absolute path) in the desktop's browser. false when no browser can be
// started, so that the caller can say where the file is instead.
bool openInBrowser(const std::string& absolutePath);

// The text on the desktop's clipboard (UTF-8); empty when it holds none. Needs the window's
// video system.
std::string clipboardText();
// Puts `text` on the clipboard; false when it cannot.
bool setClipboardText(const std::string& text);

}  // namespace korvelan::platform
