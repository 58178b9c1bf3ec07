// libFuzzer target: the saved-game loader on arbitrary bytes. Built with clang by
// tools/fuzz-loadgame.sh, never by the ordinary build.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "load_game_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() /
      ("korvelan2-fuzz-loadgame-" + std::to_string(getpid()) + ".ech");
  const std::string broken = korvelan::checkLoadGame(data, size, scratch);
  if (!broken.empty()) {
    std::fprintf(stderr, "loadGame: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
