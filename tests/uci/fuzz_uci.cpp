// The fuzz target of the UCI front end: the input is split into lines and fed to a session
// whose searches are kept tiny. Whatever the lines, the session must not crash, hang or leak,
// every line it writes must be one clean line of printable text, and every go it is given must
// be answered by exactly one bestmove.
//
// Built with clang's libFuzzer by tools/fuzz-uci.sh; the regression test runs the same entry
// point over tests/uci/fuzz_corpus in the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "text.h"
#include "uci.h"

namespace {

// Lines longer than this are cut by the reader, so the fuzzer reaches that path too.
constexpr std::size_t FuzzLineLength = 4096;

std::size_t bestMoves = 0;

void checkOutputLine(const std::string& line) {
  for (char c : line)
    if (c < 0x20 || c >= 0x7f) std::abort();
  if (line.rfind("bestmove ", 0) == 0) ++bestMoves;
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
  bestMoves = 0;
  std::size_t gos = 0;
  while (const auto line = reader.next()) {
    if (line->tooLong) {
      session.lineTooLong();
      continue;
    }
    const std::vector<std::string_view> words = korvelan::uci::splitWords(line->text);
    gos += !words.empty() && words[0] == "go";
    if (!session.handleLine(line->text)) break;
  }
  session.endOfInput();
  if (bestMoves != gos) std::abort();
  return 0;
}
