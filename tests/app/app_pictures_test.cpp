// Pictures of the game at 1280 × 800 with the first piece set, written to the build folder's
// screenshots/ for people to look at: the title demo, a piece in mid-flight, a captured piece
// rising, and the board turned and tilted. Each picture is also checked against the frames
// around it, so that a picture of nothing happening fails.
#include <cstdlib>
#include <fstream>

#include "app_support.h"
#include "game/saved_game.h"
#include "game/saved_game_file.h"

namespace korvelan::app::testing {
namespace {

class Pictures : public AppTest {
 protected:
  std::string settingsText() const override {
    return "Reflexion=1000\nStatistiques=0\nAfficherMouv=1\nDetails=1\nWidth=1280\nHeight=800\n"
           "Modele=1\n";
  }

  platform::RgbaImage picture(const std::string& name) {
    platform::RgbaImage image = app_->device().readPixels();
    fs::create_directories(KORVELAN_SCREENSHOTS);
    EXPECT_TRUE(platform::writePng(image, std::string(KORVELAN_SCREENSHOTS) + "/" + name + ".png"));
    return image;
  }

  static int changed(const platform::RgbaImage& a, const platform::RgbaImage& b) {
    int n = 0;
    for (int y = 0; y < a.height; y += 2) {
      for (int x = 0; x < a.width; x += 2) n += a.rgb(x, y) != b.rgb(x, y);
    }
    return n;
  }

  // A saved game the test writes, loaded through the program's own load entry.
  void loadGame(const std::vector<std::string>& moves) {
    SavedGameFile file;
    file.moves = moves;
    const std::vector<uint8_t> bytes = encodeSavedGame(file);
    fs::create_directories(root_ / "saves");
    std::ofstream(root_ / "saves" / "picture.ech", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    ASSERT_TRUE(loadTypedNameInto(app_->game()));
  }

  bool loadTypedNameInto(Game& game) {
    loadTypedName(game, "picture", root_ / "saves");
    return game.view().resultLine == "picture has been loaded !";
  }
};

TEST_F(Pictures, TitleDemoPieceInFlightCaptureAndTurnedBoard) {
  start();
  Game& game = app_->game();

  // The title demo once its first moves have been played.
  app_->run(200);
  const platform::RgbaImage demo = picture("title-demo");
  app_->run(30);
  EXPECT_GT(changed(demo, app_->device().readPixels()), 1000);  // it turns and plays on

  // A game: the white pawn of e2 in the middle of its flight to e4.
  leaveDemo();
  ASSERT_FALSE(game.view().demoMode);
  ASSERT_TRUE(runUntil([&] { return quiet(); }));
  const platform::RgbaImage before = app_->device().readPixels();
  playByClicks("e2e4");
  ASSERT_TRUE(runUntil([&] { return game.view().animation.active; }, 10));
  app_->run(9);  // about half of the 20 steps of a move
  const platform::RgbaImage flying = picture("game-piece-in-flight");
  EXPECT_GT(changed(before, flying), 50);
  ASSERT_TRUE(runUntil([&] { return game.view().plyCount == 2 && quiet(); }))
      << game.view().plyCount << " " << game.view().statusLine << " / " << game.view().resultLine
      << " " << game.view().inputAllowed << game.view().animation.active;

  // A capture: after 1. e4 d5 the pawn takes on d5, and the black pawn rises while it comes.
  loadGame({"e2e4", "d7d5"});
  app_->run(3);
  const platform::RgbaImage standing = app_->device().readPixels();
  playByClicks("e4d5");
  ASSERT_TRUE(runUntil([&] { return game.view().animation.active; }, 10));
  app_->run(12);
  const platform::RgbaImage rising = picture("game-capture-rising");
  EXPECT_GT(changed(standing, rising), 50);
  ASSERT_TRUE(runUntil([&] { return game.view().plyCount == 4 && quiet(); }));

  // The board turned by Left and tilted by Up, held for half a second each.
  constexpr int LeftArrow = 80, UpArrow = 82;
  const platform::RgbaImage flat = app_->device().readPixels();
  key(LeftArrow, 0, false);
  app_->run(30);
  key(LeftArrow, 0, true);
  key(UpArrow, 0, false);
  app_->run(30);
  key(UpArrow, 0, true);
  EXPECT_NEAR(app_->camera().yaw, 0.5f, 0.1f);
  EXPECT_NEAR(app_->camera().pitch, 0.5f, 0.1f);
  const platform::RgbaImage turned = picture("game-board-turned-tilted");
  EXPECT_GT(changed(flat, turned), 20000);
}

}  // namespace
}  // namespace korvelan::app::testing
