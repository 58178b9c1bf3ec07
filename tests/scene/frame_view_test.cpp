// A frame draws one view of the game: the board's plan and the overlays of a frame come from the
// view its advance took, whatever the worker finishes while the frame is being drawn.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "board/camera.h"
#include "scene/frame_plan.h"
#include "tests/game/game_seam.h"
#include "tests/ui/ui_test_support.h"

namespace korvelan::scene {
namespace {

using korvelan::testing::at;

// A text sink that runs `onFirstText` before it records the first text of the frame.
class LatchedSink : public ui::testing::RecordingSink {
 public:
  std::function<void()> onFirstText;
  void drawText(ui::FontId font, float x, float y, uint32_t argb,
                const std::string& text) override {
    if (onFirstText) {
      auto run = std::move(onFirstText);
      onFirstText = nullptr;
      run();
    }
    RecordingSink::drawText(font, x, y, argb, text);
  }
};

// The piece planned on `square` in the last pass, or none.
const DrawItem* pieceOn(const std::vector<DrawItem>& items, FileRank square) {
  const platform::Vec3 centre{3.0f * square.file - 13.5f, 0, 3.0f * square.rank - 13.5f};
  const DrawItem* found = nullptr;
  for (size_t i = 0; i + 1 < items.size(); ++i) {
    if (items[i].kind != DrawItem::Kind::Square || items[i + 1].kind != DrawItem::Kind::Piece)
      continue;
    const platform::Vec3 o = platform::transformCoord({0, 0, 0}, items[i].world);
    if (std::abs(o.x - centre.x) < 1e-3f && std::abs(o.z - centre.z) < 1e-3f) found = &items[i + 1];
  }
  return found;
}

class FrameView : public ::testing::Test, public ui::testing::UiWorld {
 protected:
  // One frame as the application makes it: the advance (which takes the view), the layout, then
  // the drawing of the overlays and the plan, with `sink` catching the overlays' texts.
  void drawFrame(LatchedSink& sink, std::vector<DrawItem>& items) {
    advanceFrame(*game, animator, 1.0f / 60, motion);
    const GameView& view = motion.view();
    ui::layOutOverlays(host, ui, view, 0, 0, W, H);
    OverlayFrame f;
    f.width = W;
    f.height = H;
    overlayPass(host, ui, view, sink, f);
    items.clear();
    planSquares(motion, board::boardWorld(0, 0), items);
  }

  SceneAnimator animator;
  FrameMotion motion;
};

// The human's move is validated on the worker's thread, which is held just before it publishes
// the move. The frame's advance takes its view then; the worker is let go at the frame's first
// text and has published the whole move before the rest is drawn. The frame still shows the
// game before the move everywhere (the move list, the clock, the board), and the next frame shows
// it after the move everywhere.
TEST_F(FrameView, TheWorkerFinishingAMoveMidFrameReachesTheNextFrameWhole) {
  startPlay();
  host.settings().displayMoves = true;
  GameTestSeam::setInlineWorker(*game, false);

  std::mutex mutex;
  std::condition_variable changed;
  bool held = false, released = false;
  GameTestSeam::beforePublishing(*game, [&] {
    std::unique_lock lock(mutex);
    held = true;
    changed.notify_all();
    changed.wait(lock, [&] { return released; });
  });
  game->pick(at("e2"));
  game->pick(at("e4"));
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return held; }))
        << "the worker never got to publish";
  }

  LatchedSink during;
  during.onFirstText = [&] {
    {
      std::lock_guard lock(mutex);
      released = true;
      changed.notify_all();
    }
    // Until the whole move is published: the worker's last step allows input again.
    ASSERT_TRUE(korvelan::testing::waitFor([&] { return game->view().inputAllowed; }));
  };
  std::vector<DrawItem> items;
  drawFrame(during, items);
  ASSERT_FALSE(during.onFirstText) << "nothing drawn";
  ASSERT_EQ(game->view().plyCount, 1) << "the worker has published meanwhile";

  // The whole frame shows the game before the move.
  EXPECT_FALSE(motion.view().animation.active);
  EXPECT_TRUE(during.has("------"));
  EXPECT_FALSE(during.has("e2e4")) << "the move list drawn after the move was published";
  const DrawItem* pawn = pieceOn(items, at("e2"));
  ASSERT_TRUE(pawn) << "the pawn stands on e2";
  EXPECT_NEAR(platform::transformCoord({0, 0, 0}, pawn->world).y, 0.0f, 1e-6f);
  EXPECT_FALSE(pieceOn(items, at("e4")));

  // The next frame shows it after: in the list, and the pawn on its way.
  LatchedSink after;
  drawFrame(after, items);
  EXPECT_TRUE(motion.view().animation.active);
  EXPECT_TRUE(after.has("e2e4"));
  pawn = pieceOn(items, at("e2"));
  ASSERT_TRUE(pawn);
  EXPECT_GT(platform::transformCoord({0, 0, 0}, pawn->world).y, 0.0f) << "the pawn has lifted off";
}

}  // namespace
}  // namespace korvelan::scene
