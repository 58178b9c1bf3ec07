// libFuzzer target: the PGN reader and a paste on arbitrary text. Built with clang by
// tools/fuzz-loadgame.sh (with "readpgn" as its target), never by the ordinary build.
#include <cstdio>
#include <cstdlib>

#include "read_pgn_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string broken = korvelan::checkReadPgn(data, size);
  if (!broken.empty()) {
    std::fprintf(stderr, "readPgn: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
