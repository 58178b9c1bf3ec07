#include "board/cursor.h"

#include <algorithm>

namespace korvelan::board {

FileRank cursorStep(FileRank square, CursorDirection direction, const Camera& camera) {
  using platform::Vec3;
  // Where a square's centre is drawn, in units alike across and up the screen (y upwards): the
  // projection's x scale is its y scale over the aspect ratio.
  const platform::Matrix world = boardWorld(camera.yaw, camera.pitch);
  const platform::Matrix toScreen = platform::multiply(camera.view(), camera.projection);
  const float aspect =
      platform::at(camera.projection, 2, 2) / platform::at(camera.projection, 1, 1);
  const auto drawnAt = [&](int file, int rank) {
    const Vec3 centre = platform::transformCoord({0, 0, 0}, squareWorld(file, rank, world));
    const Vec3 ndc = platform::transformCoord(centre, toScreen);
    return Vec3(ndc.x * aspect, ndc.y, 0);
  };
  const Vec3 way = direction == CursorDirection::Left    ? Vec3(-1, 0, 0)
                   : direction == CursorDirection::Right ? Vec3(1, 0, 0)
                   : direction == CursorDirection::Up    ? Vec3(0, 1, 0)
                                                         : Vec3(0, -1, 0);

  // The four neighbours, off the board too (an edge square's step outwards is refused below,
  // not turned into another).
  const Vec3 here = drawnAt(square.file, square.rank);
  const FileRank neighbours[] = {{int8_t(square.file - 1), square.rank},
                                 {int8_t(square.file + 1), square.rank},
                                 {square.file, int8_t(square.rank - 1)},
                                 {square.file, int8_t(square.rank + 1)}};
  FileRank best = square;
  float farthest = 0;
  for (const FileRank n : neighbours) {
    const float along = glm::dot(drawnAt(n.file, n.rank) - here, way);
    if (along > farthest) {
      farthest = along;
      best = n;
    }
  }
  return onBoard(best) ? best : square;
}

FileRank cursorStart(const GameView& view) {
  const bool humanIsBlack = view.humanPlaysBlack;
  const int shown = std::min<int>(view.viewedPly, int(view.moves.size()));
  for (int ply = shown - 1; ply >= 0; --ply) {
    // Ply k is White's when k + listOffset is even (listOffset is 1 when Black moves first).
    const bool blacks = (ply + view.listOffset) % 2 == 1;
    if (blacks == humanIsBlack) return fileRankOf(view.moves[size_t(ply)].move.to());
  }
  return humanIsBlack ? FileRank{5, 7} : FileRank{5, 2};
}

}  // namespace korvelan::board
