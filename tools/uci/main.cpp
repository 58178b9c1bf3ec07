// korvelan2-uci: the engine for any chess GUI that speaks the Universal Chess Interface, on
// standard input and output.
#include <csignal>
#include <cstdio>
#include <iostream>

#include "uci.h"

int main() {
  // A GUI that goes away mid-game closes the pipe; the writes then fail instead of killing us,
  // and the end of the input ends the program.
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);

  korvelan::uci::UciSession session([](const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  });
  korvelan::uci::LineReader reader(std::cin);
  while (const auto line = reader.next()) {
    if (line->tooLong) {
      session.lineTooLong();
    } else if (!session.handleLine(line->text)) {
      return 0;
    }
  }
  session.endOfInput();
  return 0;
}
