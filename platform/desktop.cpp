#include "platform/desktop.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace korvelan::platform {

namespace {

// SDL hands the address to the desktop's opener and cannot tell whether it could be started:
// on systems that open addresses through "xdg-open", the opener must at least exist.
bool openerAvailable() {
#if defined(__unix__) && !defined(__APPLE__)
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string_view rest = path;
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    std::error_code error;
    if (!dir.empty() &&
        std::filesystem::is_regular_file(std::filesystem::path(dir) / "xdg-open", error)) {
      return true;
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return false;
#else
  return true;
#endif
}

}  // namespace

bool openInBrowser(const std::string& absolutePath) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(absolutePath, error) || !openerAvailable()) return false;
  const std::string url = "file://" + absolutePath;
  return SDL_OpenURL(url.c_str()) == 0;
}

std::string clipboardText() {
  char* text = SDL_GetClipboardText();  // "" when there is none, never null on success
  if (!text) return {};
  std::string copy = text;
  SDL_free(text);
  return copy;
}

bool setClipboardText(const std::string& text) {
  return SDL_SetClipboardText(text.c_str()) == 0;
}

}  // namespace korvelan::platform
