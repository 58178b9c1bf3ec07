// The desktop around the game: opening a page in the user's browser.
#pragma once

#include <string>

namespace korvelan::platform {

// Opens a local file (an absolute path) in the desktop's browser. false when no browser can be
// started, so that the caller can say where the file is instead.
bool openInBrowser(const std::string& absolutePath);

}  // namespace korvelan::platform
