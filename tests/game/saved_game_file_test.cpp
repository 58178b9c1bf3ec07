// The whole-file replacement every save goes through (saved games, settings.ini; keys.ini in
// tests/input): two saves of one name at once, names planted in the folder, linked files.
#include "game/saved_game_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "game/saved_game.h"
#include "game/settings.h"
#include "saved_game_test_support.h"

namespace korvelan {
namespace {

namespace fs = std::filesystem;

// A game of its own moves, not yet in any file.
struct PlayedGame {
  explicit PlayedGame(const std::vector<std::string>& moves)
      : engine(std::make_unique<Engine>()), game(std::make_unique<Game>(*engine)) {
    GameTestSeam::setDemoMode(*game, false);
    game->newGame();
    EXPECT_TRUE(playGameMoves(*game, moves));
  }
  std::vector<uint8_t> bytes() const {
    SavedGameFile file;
    for (const std::string& move : gameMoveTexts(*game)) file.moves.push_back(move);
    return encodeSavedGame(file);
  }
  std::unique_ptr<Engine> engine;
  std::unique_ptr<Game> game;
};

// Two copies of the program saving "same" at the same moment, over and over: every save says
// it was saved, and the file always holds one of the two games whole, never a mix of them.
TEST(FileReplacement, TwoProcessesSavingOneNameLeaveOneWholeGame) {
  TemporaryFolder folder;
  const fs::path saves = folder.path() / "saves";
  fs::create_directories(saves);
  // Of different lengths: a mix shows as the short game's header with the long one's tail, or
  // as a file cut short.
  PlayedGame longer({"e2e4", "e7e5", "g1f3", "b8c6"});
  PlayedGame shorter({"d2d4", "d7d5"});
  const std::vector<uint8_t> longBytes = longer.bytes(), shortBytes = shorter.bytes();
  ASSERT_NE(longBytes.size(), shortBytes.size());
  constexpr int Rounds = 200;

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int failed = 0;
    for (int round = 0; round < Rounds; ++round) {
      saveUnderTypedName(*longer.game, "same", saves);
      failed += longer.game->view().resultLine != "same has been saved !";
    }
    ::_exit(failed == 0 ? 0 : 1);
  }
  int failed = 0, mixed = 0;
  for (int round = 0; round < Rounds; ++round) {
    saveUnderTypedName(*shorter.game, "same", saves);
    failed += shorter.game->view().resultLine != "same has been saved !";
    const std::vector<uint8_t> stored = readBytes(saves / "same.ech");
    mixed += stored != longBytes && stored != shortBytes;
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save of the other copy failed";
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(mixed, 0) << "of " << Rounds << " files read";
  const std::vector<uint8_t> last = readBytes(saves / "same.ech");
  EXPECT_TRUE(last == longBytes || last == shortBytes);
  EXPECT_EQ(folderContents(saves), std::vector<std::string>{"same.ech"});
}

// What another program, or an old crash, left under the name this program once wrote its
// temporary file as: none of it is followed or stands in the way.
TEST(FileReplacement, NamesPlantedBesideTheFileAreNeverWrittenThrough) {
  TemporaryFolder folder;
  const fs::path saves = folder.path() / "saves";
  const fs::path outside = folder.path() / "outside.txt";
  fs::create_directories(saves);
  PlayedGame played({"e2e4", "e7e5"});
  const std::vector<uint8_t> precious = {'k', 'e', 'e', 'p'};

  const struct {
    const char* what;
    std::function<void(const fs::path&)> plant;
  } planted[] = {
      {"a link to a file elsewhere", [&](const fs::path& p) { fs::create_symlink(outside, p); }},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
  };
  for (const auto& p : planted) {
    SCOPED_TRACE(p.what);
    writeBytes(outside, precious);

    const fs::path game = saves / "mygame.ech";
    p.plant(saves / "mygame.ech.tmp");
    saveUnderTypedName(*played.game, "mygame", saves);
    EXPECT_EQ(played.game->view().resultLine, "mygame has been saved !");
    EXPECT_FALSE(fs::is_symlink(game));
    EXPECT_EQ(readBytes(game), played.bytes());

    const fs::path config = folder.path() / "config";
    fs::create_directories(config);
    p.plant(config / "settings.ini.tmp");
    Settings settings;
    settings.width = 640;
    ASSERT_TRUE(saveSettings(settings, config));
    EXPECT_FALSE(fs::is_symlink(config / "settings.ini"));
    EXPECT_EQ(readText(config / "settings.ini"), settingsText(settings));

    // The file elsewhere is as it was, and what was planted is still there.
    EXPECT_EQ(readBytes(outside), precious);
    EXPECT_TRUE(fs::exists(fs::symlink_status(saves / "mygame.ech.tmp")));
    EXPECT_TRUE(fs::exists(fs::symlink_status(config / "settings.ini.tmp")));
    fs::remove_all(saves / "mygame.ech.tmp");
    fs::remove_all(config);
    EXPECT_EQ(folderContents(saves), std::vector<std::string>{"mygame.ech"});
  }
}

// A saved game or settings.ini that is a link to a file kept elsewhere stays a link, and the
// file it leads to receives the new contents.
TEST(FileReplacement, ALinkedFileIsWrittenThroughToWhatItLeadsTo) {
  TemporaryFolder folder;
  const fs::path saves = folder.path() / "saves";
  const fs::path kept = folder.path() / "kept";
  fs::create_directories(saves);
  fs::create_directories(kept);
  PlayedGame played({"e2e4", "e7e5"});
  const std::vector<uint8_t> old = {'o', 'l', 'd'};

  const struct {
    const char* what;
    fs::path link;    // what the link holds
    fs::path target;  // the file written
  } links[] = {
      {"a relative link", "../kept/relative.ech", kept / "relative.ech"},
      {"an absolute link", kept / "absolute.ech", kept / "absolute.ech"},
      {"a link to a link", "chained.ech", kept / "chained.ech"},
  };
  fs::create_symlink(kept / "chained.ech", saves / "chained.ech");  // the second link
  for (const auto& l : links) {
    SCOPED_TRACE(l.what);
    writeBytes(l.target, old);
    const fs::path game = saves / "linked.ech";
    fs::create_symlink(l.link, game);
    saveOntoListedFile(*played.game, "saves/linked.ech", saves);
    EXPECT_EQ(played.game->view().resultLine, "linked.ech has been saved !");
    ASSERT_TRUE(fs::is_symlink(game));
    EXPECT_EQ(fs::read_symlink(game), l.link);
    EXPECT_EQ(readBytes(l.target), played.bytes());
    fs::remove(game);
  }
  EXPECT_EQ(folderContents(kept),
            (std::vector<std::string>{"absolute.ech", "chained.ech", "relative.ech"}));

  // settings.ini read and written through its link.
  const fs::path config = folder.path() / "config";
  fs::create_directories(config);
  fs::create_symlink("../kept/settings.ini", config / "settings.ini");
  std::ofstream(kept / "settings.ini") << "Width=800\n";
  Settings settings;
  ASSERT_EQ(loadSettings(settings, config), SettingsLoad::Read);
  EXPECT_EQ(settings.width, 800);
  settings.height = 600;
  ASSERT_TRUE(saveSettings(settings, config));
  EXPECT_TRUE(fs::is_symlink(config / "settings.ini"));
  EXPECT_EQ(readText(kept / "settings.ini"), settingsText(settings));
  EXPECT_EQ(folderContents(config), std::vector<std::string>{"settings.ini"});
}

// A file the player made private (or public) keeps its permissions when it is saved over; a new
// file gets the usual ones.
TEST(FileReplacement, TheFileReplacedKeepsItsPermissions) {
  TemporaryFolder folder;
  const fs::path config = folder.path() / "config";
  fs::create_directories(config);
  Settings settings;
  for (const fs::perms mode :
       {fs::perms::owner_read | fs::perms::owner_write,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
            fs::perms::group_write | fs::perms::others_read}) {
    ASSERT_TRUE(saveSettings(settings, config));
    fs::permissions(config / "settings.ini", mode);
    settings.width += 10;
    ASSERT_TRUE(saveSettings(settings, config));
    EXPECT_EQ(fs::status(config / "settings.ini").permissions(), mode);
    EXPECT_EQ(readText(config / "settings.ini"), settingsText(settings));
  }
}

// A link to a file not there yet creates it when its folder exists; into a missing folder or
// round a loop of links nothing is written and the link stays.
TEST(FileReplacement, ALinkToNothingIsWrittenOnlyWhereItsFolderExists) {
  TemporaryFolder folder;
  const fs::path saves = folder.path() / "saves";
  fs::create_directories(saves);
  PlayedGame played({"e2e4"});

  fs::create_symlink("new.ech.target", saves / "new.ech");
  saveUnderTypedName(*played.game, "new", saves);
  EXPECT_EQ(played.game->view().resultLine, "new has been saved !");
  EXPECT_TRUE(fs::is_symlink(saves / "new.ech"));
  EXPECT_EQ(readBytes(saves / "new.ech.target"), played.bytes());

  fs::create_symlink(folder.path() / "missing" / "x.ech", saves / "nowhere.ech");
  fs::create_symlink("loop2.ech", saves / "loop1.ech");
  fs::create_symlink("loop1.ech", saves / "loop2.ech");
  for (const char* name : {"nowhere", "loop1"}) {
    SCOPED_TRACE(name);
    saveUnderTypedName(*played.game, name, saves);
    EXPECT_EQ(played.game->view().resultLine, "Impossible to save !");
  }
  EXPECT_FALSE(fs::exists(folder.path() / "missing"));
  ASSERT_TRUE(fs::is_symlink(saves / "nowhere.ech") && fs::is_symlink(saves / "loop1.ech"));
  EXPECT_EQ(fs::read_symlink(saves / "nowhere.ech"), folder.path() / "missing" / "x.ech");
  EXPECT_EQ(fs::read_symlink(saves / "loop1.ech"), "loop2.ech");
  EXPECT_EQ(folderContents(saves), (std::vector<std::string>{"loop1.ech", "loop2.ech", "new.ech",
                                                             "new.ech.target", "nowhere.ech"}));
}

}  // namespace
}  // namespace korvelan
