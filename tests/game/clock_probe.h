// Which of the two clocks counts time at the moment, seen from outside as the overlay sees it.
#pragma once

#include <ostream>

#include "game/game.h"
#include "tests/game/game_seam.h"

namespace korvelan {

struct RunningClocks {
  bool human = false;
  bool computer = false;
  friend bool operator==(RunningClocks, RunningClocks) = default;
};

inline std::ostream& operator<<(std::ostream& out, RunningClocks clocks) {
  return out << "{human " << (clocks.human ? "runs" : "stopped") << ", computer "
             << (clocks.computer ? "runs" : "stopped") << "}";
}

// Both turns are made to have begun 100 s ago; a clock that runs then shows about 100 s more
// than its total, one that is stopped shows its total. The totals are not touched.
inline RunningClocks runningClocks(Game& game) {
  const double past = readClockMs() - 100000;
  GameTestSeam::setHumanTurnStart(game, past);
  GameTestSeam::setComputerTurnStart(game, past);
  return {game.view().humanClock > game.view().humanSeconds + 50,
          game.view().computerClock > game.view().computerSeconds + 50};
}

inline constexpr RunningClocks HumansClock{true, false};
inline constexpr RunningClocks ComputersClock{false, true};
inline constexpr RunningClocks NoClock{false, false};

}  // namespace korvelan
