// A UCI engine that misbehaves on purpose, for the tests of the match runner: it answers the
// handshake properly and then, on `go`, does what its one argument says.
//   illegal   answers bestmove e2e5
//   crash     dies by SIGKILL
//   silent    never answers
//   garbage   answers "bestmove" without a move
//   eager     answers every go, go ponder included, at once with bestmove e2e4 ponder e7e5
#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <string>

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  for (std::string line; std::getline(std::cin, line);) {
    if (line == "uci") {
      std::cout << "id name Fake " << mode << "\nuciok" << std::endl;
    } else if (line == "isready") {
      std::cout << "readyok" << std::endl;
    } else if (line == "quit") {
      return 0;
    } else if (line.rfind("go", 0) == 0) {
      if (mode == "illegal")
        std::cout << "info depth 1 score cp 5 pv e2e5\nbestmove e2e5" << std::endl;
      if (mode == "crash") kill(getpid(), SIGKILL);
      if (mode == "garbage") std::cout << "bestmove" << std::endl;
      if (mode == "eager") std::cout << "bestmove e2e4 ponder e7e5" << std::endl;
    }
  }
  return 0;
}
