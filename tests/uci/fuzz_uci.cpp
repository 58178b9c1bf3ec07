// The fuzz target of the UCI front end: the input is split into lines and fed to a session
// whose searches are kept tiny. Whatever the lines, the session must not crash, hang or leak,
// and every line it writes must be one clean line of printable text.
//
// Built with clang's libFuzzer by tools/fuzz-uci.sh; the regression test runs the same entry
// point over tests/uci/fuzz_corpus in the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "uci.h"

namespace {

// Lines longer than this are cut by the reader, so the fuzzer reaches that path too.
constexpr std::size_t FuzzLineLength = 4096;

void checkOutputLine(const std::string& line) {
  for (char c : line)
    if (c < 0x20 || c >= 0x7f) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  korvelan::uci::SessionLimits limits;
  limits.maxDepth = 2;
  limits.maxPerftDepth = 2;
  limits.maxMoveTimeMs = 5;
  korvelan::uci::UciSession session(checkOutputLine, limits);
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  korvelan::uci::LineReader reader(in, FuzzLineLength);
  while (const auto line = reader.next()) {
    if (line->tooLong) {
      session.lineTooLong();
    } else if (!session.handleLine(line->text)) {
      break;
    }
  }
  session.endOfInput();
  return 0;
}
