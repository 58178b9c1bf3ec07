/*
 * Tests settings kept as "Key=value" lines in settings.ini: loading, saving, the write at exit,
 * the choice of folder and the entry of the time per move. Most tests put a file or an obstacle
 * into a TemporaryFolder, load from there, then compare the Settings and what the folder holds.
 * The result of loadSettings links start and exit: saveSettingsAtExit takes it back and, after
 * Unreadable, leaves what is on disk alone. The exit tests therefore run load, change and exit
 * write in that order, capturing stderr around the sequence. One test changes environment
 * variables of the process and puts them back at its end.
 */
#include "game/settings.h"

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "saved_game_test_support.h"

namespace korvelan {
namespace {

// The temporary stream is closed at the end of the statement, so the text is on disk before a load
// that follows. Opening also empties an existing file, so text from an earlier case does not
// remain.
void writeText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The exact bytes of a file of defaults: fixed key order, flags as 0 or 1, a newline after the
// last line too. Changing a default, a key or the order breaks the comparisons with it.
const char* const defaultFileText =
    "Reflexion=3000\n"
    "Statistiques=0\n"
    "AfficherMouv=1\n"
    "Details=0\n"
    "Width=500\n"
    "Height=375\n"
    "Modele=1\n"
    "TailleTexte=0\n"
    "Level=8\n"
    "SpeakMoves=0\n";

TEST(Settings, MissingFileGivesDefaultsAndIsCreated) {
  TemporaryFolder folder;
  // Neither "config" nor "Korvelan2" exists yet, so the load has to create two levels of folders
  // before it can write the file.
  const std::filesystem::path config = folder.path() / "config" / "Korvelan2";
  Settings settings;
  ASSERT_EQ(loadSettings(settings, config), SettingsLoad::Created);
  EXPECT_EQ(settings.thinkingTimeMs, 3000);
  EXPECT_FALSE(settings.showStats);
  EXPECT_TRUE(settings.displayMoves);
  EXPECT_FALSE(settings.showThinking);
  EXPECT_EQ(settings.width, 500);
  EXPECT_EQ(settings.height, 375);
  EXPECT_EQ(settings.pieceModel, 1);
  EXPECT_EQ(settings.level, 8);
  EXPECT_FALSE(settings.speakMoves);
  EXPECT_EQ(readText(config / "settings.ini"), defaultFileText);
}

TEST(Settings, SavedValuesComeBack) {
  TemporaryFolder folder;
  // Every field gets a value other than its default, so one that is left out of writing or reading
  // shows up as a difference.
  Settings changed;
  changed.thinkingTimeMs = 7000;
  changed.showStats = true;
  changed.displayMoves = false;
  changed.showThinking = true;
  changed.width = 1024;
  changed.height = 768;
  changed.pieceModel = 2;
  changed.textSize = 150;
  changed.level = 3;
  changed.speakMoves = true;
  ASSERT_TRUE(saveSettings(changed, folder.path()));
  EXPECT_EQ(readText(folder.path() / "settings.ini"),
            "Reflexion=7000\nStatistiques=1\nAfficherMouv=0\nDetails=1\n"
            "Width=1024\nHeight=768\nModele=2\nTailleTexte=150\nLevel=3\nSpeakMoves=1\n");

  Settings reloaded;
  ASSERT_EQ(loadSettings(reloaded, folder.path()), SettingsLoad::Read);
  EXPECT_EQ(reloaded, changed);
  // A file used on the way to the final write must be gone once the save returns.
  EXPECT_EQ(folderContents(folder.path()), std::vector<std::string>{"settings.ini"});
}

// Each line alone in a file; `expected` is what the one value it names reads as.
struct ValueCase {
  const char* line;
  // The whole struct is compared, so a line that also disturbs a different field fails its case.
  Settings expected;
};

// Builds the defaults with one change, so a case names just the field it expects to move. A lambda
// without captures converts to the plain function pointer; `{}` in the table stands for the
// untouched defaults.
Settings with(void (*change)(Settings&)) {
  Settings s;
  change(s);
  return s;
}

TEST(Settings, MalformedAndOutOfRangeValuesKeepTheirDefaults) {
  // Limits are tested on both sides: 1000 and 3600000 are taken for Reflexion, 999 and 3600001 are
  // not. A value out of range falls back to the default and is not clamped, so Width=16385 gives
  // 500. Flags take any whole number, nonzero meaning true, hence -1 turns Statistiques on while
  // "yes" changes nothing. Keys are case-sensitive; blanks around key and value and a trailing
  // carriage return are dropped.
  const ValueCase cases[] = {
      {"Reflexion=1000", with([](Settings& s) { s.thinkingTimeMs = 1000; })},
      {"Reflexion=3600000", with([](Settings& s) { s.thinkingTimeMs = 3600000; })},
      {"Reflexion=999", {}},
      {"Reflexion=3600001", {}},
      {"Reflexion=-3000", {}},
      {"Reflexion=99999999999999", {}},
      {"Reflexion=12x", {}},
      {"Reflexion=", {}},
      {"Reflexion 5000", {}},
      {"reflexion=5000", {}},
      {"Statistiques=7", with([](Settings& s) { s.showStats = true; })},
      {"Statistiques=-1", with([](Settings& s) { s.showStats = true; })},
      {"Statistiques=yes", {}},
      {"AfficherMouv=0", with([](Settings& s) { s.displayMoves = false; })},
      {"Details=1", with([](Settings& s) { s.showThinking = true; })},
      {"Width=16384", with([](Settings& s) { s.width = 16384; })},
      {"Width=16385", {}},
      {"Width=0", {}},
      {"Height=1", with([](Settings& s) { s.height = 1; })},
      {"Height=-375", {}},
      {"Modele=2", with([](Settings& s) { s.pieceModel = 2; })},
      {"Modele=3", {}},
      {"Modele=0", {}},
      {"TailleTexte=100", with([](Settings& s) { s.textSize = 100; })},
      {"TailleTexte=300", with([](Settings& s) { s.textSize = 300; })},
      {"TailleTexte=0", {}},
      {"TailleTexte=120", {}},
      {"TailleTexte=-150", {}},
      {"TailleTexte=400", {}},
      {"TailleTexte=Auto", {}},
      {"Level=1", with([](Settings& s) { s.level = 1; })},
      {"Level=7", with([](Settings& s) { s.level = 7; })},
      {"Level=0", {}},
      {"Level=9", {}},
      {"Level=two", {}},
      {"SpeakMoves=1", with([](Settings& s) { s.speakMoves = true; })},
      {"SpeakMoves=0", {}},
      {"SpeakMoves=on", {}},
      {"  Width =  800 \r", with([](Settings& s) { s.width = 800; })},
      {"Width=+800", with([](Settings& s) { s.width = 800; })},
      {"Unknown=5", {}},
      {"\xff\xfe garbage", {}},
  };
  TemporaryFolder folder;
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.line);
    writeText(folder.path() / "settings.ini", std::string(c.line) + "\n");
    // A fresh object for each case, since a rejected line leaves the field as it was and an
    // earlier case's value would show through.
    Settings settings;
    // Bad content still counts as Read; Unreadable is about getting at the file, not about what it
    // says.
    ASSERT_EQ(loadSettings(settings, folder.path()), SettingsLoad::Read);
    EXPECT_EQ(settings, c.expected);
  }
}

TEST(Settings, TextSizeStepsThroughItsSizesBackToAuto) {
  // Pairs of present size and next size. 0 is the automatic size and closes the circle after 300;
  // a size outside the list, such as 120, also goes to 0.
  const int32_t steps[][2] = {{0, 100}, {100, 150}, {150, 200}, {200, 300}, {300, 0}, {120, 0}};
  for (const auto& step : steps) EXPECT_EQ(nextTextSize(step[0]), step[1]) << step[0];
}

TEST(Settings, GoodValuesSurviveBadNeighbours) {
  Settings settings;
  // Lines are judged one by one: "abc" and 9 leave 375 and 1 in place, while the lines before and
  // after them count. The last line has no newline and must still be read.
  parseSettingsText("Width=800\nHeight=abc\nModele=9\nDetails=1", settings);
  EXPECT_EQ(settings.width, 800);
  EXPECT_EQ(settings.height, 375);
  EXPECT_EQ(settings.pieceModel, 1);
  EXPECT_TRUE(settings.showThinking);
}

TEST(Settings, UnreadableFileKeepsDefaults) {
  TemporaryFolder folder;
  // A folder under the file's name can be neither read as a file nor replaced by one, so both load
  // and save fail, even for root.
  std::filesystem::create_directory(folder.path() / "settings.ini");
  Settings settings;
  // 640 differs from the default 500, which shows that a failed load leaves the caller's values
  // alone and does not reset them.
  settings.width = 640;
  EXPECT_EQ(loadSettings(settings, folder.path()), SettingsLoad::Unreadable);
  EXPECT_EQ(settings.width, 640);
  EXPECT_FALSE(saveSettings(settings, folder.path()));
}

// Runs `read` with the file permissions of an ordinary user, also when the tests run as root
// (the file-system user of this thread alone changes, and root's right to read every file goes
// with it until it is back). False when no other user can be taken.
bool readAsOrdinaryUser(const std::function<void()>& read) {
  // Without root's rights the permission bits already apply, so the read runs directly.
  if (::geteuid() != 0) {
    read();
    return true;
  }
  constexpr uid_t nobody = 65534;
  ::setfsuid(nobody);
  // setfsuid reports no failure; it returns the previous user either way. The second call
  // therefore returns what the first one left: 65534 if the change took hold, otherwise the old
  // user.
  const bool taken = ::setfsuid(nobody) == int(nobody);  // answers the user now in place
  if (taken) read();
  ::setfsuid(0);
  return taken;
}

// The exit's write and what stderr said, for settings read from `folder`.
struct ExitWrite {
  // Handed on to the exit write, which decides by it whether the file may be replaced.
  SettingsLoad loaded;
  bool written;
  std::string said;
};

// Plays one run of the game: load, a changed setting, the write at exit. The capture begins before
// the load, so `said` holds messages from both ends. `settings` keeps the state that was to be
// written, for comparison with the file.
ExitWrite loadThenExit(const std::filesystem::path& folder, Settings& settings,
                       bool asOrdinaryUser = false) {
  ExitWrite exit{};
  ::testing::internal::CaptureStderr();
  const auto load = [&] { exit.loaded = loadSettings(settings, folder); };
  // readAsOrdinaryUser returns false without having called `load`, so the fallback on the right
  // never loads a second time.
  if (!asOrdinaryUser || !readAsOrdinaryUser(load)) load();
  settings.showStats = true;  // a change made while the game ran
  exit.written = saveSettingsAtExit(settings, folder, exit.loaded);
  exit.said = ::testing::internal::GetCapturedStderr();
  return exit;
}

// The player's own settings.ini that this run cannot read stays as it is: the game runs on the
// defaults and writes nothing over the file at exit, saying why.
TEST(Settings, AFileThatCannotBeReadIsNotWrittenOverAtExit) {
  TemporaryFolder folder;
  const std::filesystem::path file = folder.path() / "settings.ini";
  writeText(file, "Width=800\n");
  std::filesystem::permissions(file, std::filesystem::perms::none);
  bool ordinaryUser = true;
  // The permission bits are tried with a real open. If it succeeds in spite of them, the flag is
  // cleared and the test is skipped, because the unreadable state cannot be produced here.
  readAsOrdinaryUser([&] { ordinaryUser = !std::ifstream(file); });
  if (!ordinaryUser) GTEST_SKIP() << "this process reads a file without read permission";

  Settings settings;
  const ExitWrite exit = loadThenExit(folder.path(), settings, true);
  EXPECT_EQ(exit.loaded, SettingsLoad::Unreadable);
  // The file says 800, so the default width proves that nothing of it was taken in.
  EXPECT_EQ(settings.width, Settings{}.width);
  EXPECT_FALSE(exit.written);
  EXPECT_NE(exit.said.find(file.string() + " (Permission denied)"), std::string::npos) << exit.said;
  EXPECT_NE(exit.said.find("the settings are not written"), std::string::npos) << exit.said;
  // Read permission has to come back before the test itself can compare the content.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);
  EXPECT_EQ(readText(file), "Width=800\n");
  EXPECT_EQ(folderContents(folder.path()), std::vector<std::string>{"settings.ini"});
}

// The same for a settings.ini that is there but is no file to read, even for root.
TEST(Settings, ANameThatIsNoFileToReadIsNotWrittenOverAtExit) {
  using std::filesystem::file_type;
  // `make` puts the obstacle at the path of settings.ini, `type` is what must still be there after
  // the exit, and `why` is the reason expected on stderr. A blocking open of the pipe would wait
  // for a writer that never comes, so the load must return without one.
  const struct {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    file_type type;
    const char* why;
  } cases[] = {
      {"a pipe", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, file_type::fifo,
       "not a file"},
      {"a folder", [](const auto& p) { std::filesystem::create_directory(p); },
       file_type::directory, "not a file"},
      {"a link to itself", [](const auto& p) { std::filesystem::create_symlink(p.filename(), p); },
       file_type::symlink, "Too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "settings.ini";
    c.make(file);
    Settings settings;
    const ExitWrite exit = loadThenExit(folder.path(), settings);
    EXPECT_EQ(exit.loaded, SettingsLoad::Unreadable);
    EXPECT_FALSE(exit.written);
    EXPECT_NE(exit.said.find(c.why), std::string::npos) << exit.said;
    EXPECT_NE(exit.said.find("the settings are not written"), std::string::npos) << exit.said;
    // symlink_status looks at the name itself. Following the link that points to itself would end
    // in an error instead of the type.
    EXPECT_EQ(std::filesystem::symlink_status(file).type(), c.type);
    EXPECT_EQ(folderContents(folder.path()), std::vector<std::string>{"settings.ini"});
  }
}

// Settings read, or created at the start, are written at exit with what changed meanwhile.
TEST(Settings, TheExitWritesSettingsReadOrCreated) {
  TemporaryFolder folder;
  const std::filesystem::path config = folder.path() / "config";
  Settings settings;
  // The folder does not exist yet, so this first run creates it with the defaults; the exit then
  // writes showStats as changed by loadThenExit.
  ExitWrite exit = loadThenExit(config, settings);
  EXPECT_EQ(exit.loaded, SettingsLoad::Created);
  EXPECT_TRUE(exit.written);
  EXPECT_EQ(exit.said, "");
  EXPECT_EQ(readText(config / "settings.ini"), settingsText(settings));

  writeText(config / "settings.ini", "Width=800\n");
  Settings again;
  exit = loadThenExit(config, again);
  EXPECT_EQ(exit.loaded, SettingsLoad::Read);
  EXPECT_TRUE(exit.written);
  EXPECT_EQ(again.width, 800);
  // The file held one line before the exit and holds the full set of keys after it, with 800 kept.
  EXPECT_EQ(readText(config / "settings.ini"), settingsText(again));
  EXPECT_EQ(folderContents(config), std::vector<std::string>{"settings.ini"});
}

// An exit write that fails says so on stderr, whether the start read the file, could not create
// it, or knew no folder at all.
TEST(Settings, AnExitWriteThatFailsIsSaid) {
  const struct {
    const char* what;
    // Makes the folder's state at the start; returns the folder.
    std::function<std::filesystem::path(const std::filesystem::path&)> start;
    // What happens to the folder while the game runs.
    std::function<void(const std::filesystem::path&)> meanwhile;
    SettingsLoad loaded;
    const char* said;  // with the settings file's path after it, when not empty
  } cases[] = {
      {"the folder below a file",
       [](const auto& root) {
         // A regular file as parent makes creating the folder fail for root as well, so the case
         // does not depend on permissions.
         writeText(root / "file", "");
         return root / "file" / "config";
       },
       [](const auto&) {}, SettingsLoad::NotCreated,
       "Korvelan2: the settings could not be written to "},
      {"the file read, then a folder in its place",
       [](const auto& root) {
         writeText(root / "settings.ini", "Width=800\n");
         return root;
       },
       [](const auto& folder) {
         // The file has to go first, since a folder cannot be created under a name in use. The
         // load has succeeded by then, so it is the write itself that fails.
         std::filesystem::remove(folder / "settings.ini");
         std::filesystem::create_directory(folder / "settings.ini");
       },
       SettingsLoad::Read, "Korvelan2: the settings could not be written to "},
      {"no folder known", [](const auto&) { return std::filesystem::path(); }, [](const auto&) {},
       SettingsLoad::NotCreated,
       "Korvelan2: the settings are not written: no configuration folder is known\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryFolder root;
    const std::filesystem::path folder = c.start(root.path());
    Settings settings;
    ::testing::internal::CaptureStderr();
    const SettingsLoad loaded = loadSettings(settings, folder);
    // Must come between load and exit write: earlier it would change the load's result, later it
    // would miss the write.
    c.meanwhile(folder);
    const bool written = saveSettingsAtExit(settings, folder, loaded);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(loaded, c.loaded);
    EXPECT_FALSE(written);
    // Without a folder there is no path to name, and the table already holds the full message with
    // its newline. Otherwise the path of settings.ini and a newline are added.
    const std::string expected =
        folder.empty() ? c.said : c.said + (folder / "settings.ini").string() + "\n";
    EXPECT_EQ(said, expected);
  }
}

TEST(Settings, FailedSaveKeepsTheOldFile) {
  TemporaryFolder folder;
  ASSERT_TRUE(saveSettings(Settings{}, folder.path()));
  // The folder cannot be created below a regular file.
  EXPECT_FALSE(saveSettings(Settings{}, folder.path() / "settings.ini" / "sub"));
  // A name taken by a folder cannot be replaced by the new file.
  std::filesystem::create_directory(folder.path() / "blocked");
  std::filesystem::create_directory(folder.path() / "blocked" / "settings.ini");
  EXPECT_FALSE(saveSettings(Settings{}, folder.path() / "blocked"));
  // Neither failed save touched the file written at the start, although the first used its path as
  // a folder.
  EXPECT_EQ(readText(folder.path() / "settings.ini"), defaultFileText);
  EXPECT_EQ(folderContents(folder.path() / "blocked"), std::vector<std::string>{"settings.ini"});
}

TEST(Settings, FolderFollowsXdgConfigHome) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const char* oldHome = std::getenv("HOME");
  // Copies are needed because later setenv and unsetenv calls may invalidate what getenv returned.
  // After this the old pointers serve only to tell whether a variable was set.
  const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

  setenv("HOME", "/home/player", 1);
  setenv("XDG_CONFIG_HOME", "/tmp/xdg", 1);
  EXPECT_EQ(defaultSettingsFolder(), std::filesystem::path("/tmp/xdg/Korvelan2"));
  // A relative XDG_CONFIG_HOME is ignored as if unset, and the folder falls back to .config below
  // HOME.
  setenv("XDG_CONFIG_HOME", "relative/path", 1);
  EXPECT_EQ(defaultSettingsFolder(), std::filesystem::path("/home/player/.config/Korvelan2"));
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(defaultSettingsFolder(), std::filesystem::path("/home/player/.config/Korvelan2"));
  // With both variables gone the result is an empty path, the "no folder known" state of the exit
  // tests.
  unsetenv("HOME");
  EXPECT_TRUE(defaultSettingsFolder().empty());

  // Both variables are unset by now, so one that was missing before needs no action.
  if (oldXdg) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  if (oldHome) setenv("HOME", savedHome.c_str(), 1);
}

TEST(Settings, TimePerMoveEntry) {
  // Leading digits count and the rest is dropped: "12abc" gives 12 seconds, 12000 ms. Text that
  // does not begin with a digit, a blank included, gives the default 3000, and so does 0. Larger
  // entries are capped at 3600 seconds, unlike in the file, where they fall back to the default;
  // the twenty-digit entry must reach the cap without overflowing.
  const struct {
    const char* typed;
    int32_t ms;
  } cases[] = {
      {"", 3000},
      {"0", 3000},
      {"7", 7000},
      {"12abc", 12000},
      {"abc", 3000},
      {"-5", 3000},
      {" 5", 3000},
      {"3600", 3600000},
      {"3601", 3600000},
      {"007", 7000},
      {"99999999999999999999", 3600000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(thinkingTimeFromEntry(c.typed), c.ms);
  }
  // The seconds are right-aligned to three places, so 7 gets two extra blanks, 120 none, and 3600
  // widens the text.
  EXPECT_EQ(thinkingTimeConfirmation(7000, false), "Maximum response time  :   7 sec");
  EXPECT_EQ(thinkingTimeConfirmation(120000, false), "Maximum response time  : 120 sec");
  EXPECT_EQ(thinkingTimeConfirmation(3600000, false), "Maximum response time  : 3600 sec");
  EXPECT_EQ(thinkingTimeConfirmation(7000, true), "");
  EXPECT_STREQ(TimeEntryPrompt, "Time per move (seconds)");
}

}  // namespace
}  // namespace korvelan
