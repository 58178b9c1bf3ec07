// The key map: rebinding on the key page, and keys.ini beside the settings.
#include "input/key_map.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temporary_folder.h"

namespace korvelan::input {
namespace {

using Kind = Binding::Kind;
namespace fs = std::filesystem;

constexpr Binding keyQ{Kind::Key, 20};
constexpr Binding keyLeft{Kind::Key, 80};
constexpr Binding keyRight{Kind::Key, 79};
constexpr Binding keyUp{Kind::Key, 82};
constexpr Binding keyF2{Kind::Key, 59};
constexpr Binding keyF3{Kind::Key, 60};

// Rows of the page: 3 "Rotation on the left", 7 and 8 the fixed F2 and F3, 31 the letter Q.
constexpr int rowLeft = 3, rowRight = 4, rowF2 = 7, rowF3 = 8, rowQ = 31;

TEST(KeyMap, StartsWithEveryDefaultBinding) {
  const KeyMap map;
  for (const ActionRow& r : actionTable()) {
    EXPECT_EQ(map.binding(r.row), r.defaultBinding) << r.row;
    EXPECT_EQ(map.actionFor(r.defaultBinding), int(r.id)) << r.row;
  }
  EXPECT_EQ(map.actionFor(Binding{Kind::Key, 64}), 0);  // F7 is not bound
  EXPECT_EQ(map.actionFor(Binding{}), 0);
  EXPECT_EQ(map.binding(0), Binding{});
  EXPECT_EQ(map.binding(72), Binding{});
}

TEST(KeyMap, TheFixedRowsRefuseAndKeepTheirKeys) {
  KeyMap map;
  EXPECT_FALSE(map.rebind(rowF2, keyQ));
  EXPECT_FALSE(map.rebind(rowF3, Binding{}));
  // Nor can another row take F2 or F3 away from them.
  EXPECT_FALSE(map.rebind(rowLeft, keyF2));
  EXPECT_FALSE(map.rebind(rowQ, keyF3));
  EXPECT_EQ(map, KeyMap());
}

TEST(KeyMap, ABindingHeldByAnotherRowMovesAndLeavesItUnbound) {
  KeyMap map;
  ASSERT_TRUE(map.rebind(rowRight, keyLeft));
  EXPECT_EQ(map.binding(rowRight), keyLeft);
  EXPECT_EQ(map.binding(rowLeft), Binding{});
  EXPECT_EQ(map.actionFor(keyLeft), int(RotateRight));
  EXPECT_EQ(map.actionFor(Binding{Kind::Key, 79}), 0);  // Right is free now
  EXPECT_EQ(bindingName(map.binding(rowLeft)), "Unbound");

  map.resetDefaults();
  EXPECT_EQ(map, KeyMap());
}

TEST(KeyMap, RefusesWhatTheActionCannotTake) {
  KeyMap map;
  EXPECT_FALSE(map.rebind(1, keyQ));                               // an axis takes axes
  EXPECT_FALSE(map.rebind(10, Binding{Kind::ControllerAxis, 0}));  // the zoom takes the wheel
  EXPECT_FALSE(map.rebind(rowLeft, Binding{Kind::ControllerAxis, 2}));
  EXPECT_FALSE(map.rebind(rowLeft, Binding{Kind::Key, 0}));  // no such key
  EXPECT_FALSE(map.rebind(rowLeft, Binding{Kind::Key, 512}));
  EXPECT_FALSE(map.rebind(0, keyQ));
  EXPECT_FALSE(map.rebind(72, keyQ));
  EXPECT_EQ(map, KeyMap());
  EXPECT_TRUE(map.rebind(rowLeft, Binding{Kind::ControllerButton, 13}));
  EXPECT_TRUE(map.rebind(2, Binding{Kind::ControllerAxis, 3}));
  EXPECT_TRUE(map.rebind(rowQ, Binding{}));
  EXPECT_EQ(map.actionFor(keyQ), 0);
}

TEST(KeyMap, BindingNames) {
  const struct {
    Binding binding;
    const char* name;
  } cases[] = {
      {{Kind::Key, 80}, "Left"},
      {{Kind::Key, 59}, "F2"},
      {{Kind::Key, 69}, "F12"},
      {{Kind::Key, 4}, "A"},
      {{Kind::Key, 39}, "0"},
      {{Kind::Key, 92}, "Keypad 4"},
      {{Kind::Key, 98}, "Keypad 0"},
      {{Kind::Key, 86}, "Keypad -"},
      {{Kind::Key, 88}, "Keypad Enter"},
      {{Kind::Key, 40}, "Enter"},
      {{Kind::Key, 42}, "Backspace"},
      {{Kind::Key, 228}, "Right Ctrl"},
      {{Kind::Key, 300}, "Key 300"},
      {{Kind::MouseButton, 1}, "Mouse button 1"},
      {{Kind::MouseWheel, 0}, "Mouse wheel"},
      {{Kind::ControllerAxis, 0}, "Controller axis 0"},
      {{Kind::ControllerButton, 3}, "Controller button 3"},
      {{}, "Unbound"},
  };
  for (const auto& c : cases) EXPECT_EQ(bindingName(c.binding), c.name);
}

// ---- keys.ini

class KeysFile : public ::testing::Test {
 protected:
  void write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) {
    std::ifstream in(folder_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  TemporaryFolder temporary_{"keys"};
  fs::path folder_ = temporary_.path();
};

TEST_F(KeysFile, RoundTripKeepsEveryBinding) {
  KeyMap map;
  ASSERT_TRUE(map.rebind(rowRight, keyLeft));  // Left moves, row 3 unbound
  ASSERT_TRUE(map.rebind(1, Binding{Kind::ControllerAxis, 2}));
  ASSERT_TRUE(map.rebind(9, Binding{Kind::MouseButton, 3}));
  ASSERT_TRUE(map.rebind(rowQ, Binding{Kind::ControllerButton, 0}));
  ASSERT_TRUE(map.save(folder_ / "new"));

  KeyMap loaded;
  EXPECT_TRUE(loaded.load(folder_ / "new"));
  EXPECT_EQ(loaded, map);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "new"), fs::directory_iterator()), 1);
  // The file names the action map and its identifier.
  EXPECT_TRUE(
      read("new/keys.ini").starts_with("[Korvelan2 {EAF3B746-27AF-43CD-BD35-F346D30CAC74}]\n"));
}

TEST_F(KeysFile, MissingFileGivesTheDefaults) {
  KeyMap map;
  ASSERT_TRUE(map.rebind(rowRight, keyLeft));
  EXPECT_TRUE(map.load(folder_));
  EXPECT_EQ(map, KeyMap());
  EXPECT_FALSE(fs::exists(folder_ / "keys.ini"));
}

// A file changed by one line, as a damaged or foreign file would be.
std::string withLine(const std::string& text, const std::string& from, const std::string& to) {
  std::string out = text;
  const std::size_t at = out.find(from);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no line " << from;
    return out;
  }
  out.replace(at, from.size(), to);
  return out;
}

TEST_F(KeysFile, ForeignFilesGiveTheDefaultsAndLeaveTheSettingsAlone) {
  const std::string settings = "Reflexion=5000\nStatistiques=1\n";
  write("settings.ini", settings);
  KeyMap saved;
  ASSERT_TRUE(saved.rebind(rowRight, keyLeft));
  const std::string good = saved.text();

  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"another map's name", withLine(good, "[Korvelan2 ", "[Korvelan3 ")},
      {"another identifier", withLine(good, "EAF3B746-27AF", "EAF3B746-27AE")},
      {"no header", withLine(good, "[Korvelan2 {EAF3B746-27AF-43CD-BD35-F346D30CAC74}]\n", "")},
      {"a settings file", settings},
      {"empty", ""},
      {"binary junk", std::string("\x00\xff\x13[Korvelan2", 13)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write("keys.ini", c.text);
    KeyMap map;
    ASSERT_TRUE(map.rebind(rowQ, Binding{}));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(map.load(folder_));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("is not this game's key file"), std::string::npos) << said;
    EXPECT_EQ(map, KeyMap());
    // Nothing changed: the exit leaves the other program's file as it is.
    EXPECT_TRUE(map.saveChanges(folder_));
    EXPECT_EQ(read("keys.ini"), c.text);
    EXPECT_EQ(read("settings.ini"), settings);
  }

  // The good file itself loads, with comments and blank lines around it.
  write("keys.ini", "; bindings of the key page\n\n" + good + "\n");
  KeyMap map;
  EXPECT_TRUE(map.load(folder_));
  EXPECT_EQ(map, saved);
  ASSERT_TRUE(map.save(folder_));
  EXPECT_EQ(read("settings.ini"), settings);
}

// One bad line costs its own action alone: it keeps its default (unbound when a line has taken
// that), every other binding of the player's is read, and stderr names the line.
TEST_F(KeysFile, ABadLineIsSkippedAndEveryOtherBindingKept) {
  KeyMap saved;
  ASSERT_TRUE(saved.rebind(rowRight, keyLeft));  // row 3 unbound
  ASSERT_TRUE(saved.rebind(9, Binding{Kind::MouseButton, 3}));
  ASSERT_TRUE(saved.rebind(rowQ, Binding{Kind::ControllerButton, 0}));
  const std::string good = saved.text();
  // Line 1 is the header, then one line per row of the key page: row N on line N + 1.
  ASSERT_NE(good.find("\n4=key 80\n5=key 82\n"), std::string::npos) << good;

  const struct {
    const char* what;
    std::string text;
    int line;     // the line said to be skipped
    int row;      // the row that does not get the file's binding, 0 for none
    Binding now;  // what it has instead
  } cases[] = {
      // Row 4 goes back to its default, the Right arrow, which no other row holds.
      {"a line without '='", withLine(good, "\n4=key 80\n", "\n4 key 80\n"), 5, rowRight, keyRight},
      {"an unknown kind", withLine(good, "\n4=key 80\n", "\n4=pedal 80\n"), 5, rowRight, keyRight},
      {"a code that is not a number", withLine(good, "\n4=key 80\n", "\n4=key eighty\n"), 5,
       rowRight, keyRight},
      {"a key out of range", withLine(good, "\n4=key 80\n", "\n4=key 4000\n"), 5, rowRight,
       keyRight},
      {"a trailing word", withLine(good, "\n4=key 80\n", "\n4=key 80 81\n"), 5, rowRight, keyRight},
      {"an axis on a key action", withLine(good, "\n4=key 80\n", "\n4=axis 0\n"), 5, rowRight,
       keyRight},
      {"a stray word", withLine(good, "\n4=key 80\n", "\n4=key 80\nstray\n"), 6, 0, {}},
      {"an unknown action", withLine(good, "\n4=key 80\n", "\n4=key 80\n72=key 64\n"), 6, 0, {}},
      // The Left arrow stays with the earlier line; Up, row 5's default, is free again.
      {"an action given twice", withLine(good, "\n5=key 82\n", "\n4=key 81\n"), 6, 5, keyUp},
      {"a binding an earlier line holds", withLine(good, "\n5=key 82\n", "\n5=key 80\n"), 6, 5,
       keyUp},
      {"a fixed action rebound", withLine(good, "\n8=key 59\n", "\n8=key 64\n"), 8, rowF2, keyF2},
      {"a fixed action unbound", withLine(good, "\n7=key 60\n", "\n7=none\n"), 9, rowF3, keyF3},
      {"a fixed action's key on another", withLine(good, "\n5=key 82\n", "\n5=key 59\n"), 6, 5,
       keyUp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write("keys.ini", c.text);
    KeyMap map;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(map.load(folder_));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("keys.ini: line " + std::to_string(c.line) + " skipped"), std::string::npos)
        << said;
    for (const ActionRow& r : actionTable()) {
      EXPECT_EQ(map.binding(r.row), r.row == c.row ? c.now : saved.binding(r.row)) << r.row;
    }
  }
}

// An action with no line keeps its default, unless a line took that for another action.
TEST_F(KeysFile, AMissingActionKeepsItsDefault) {
  KeyMap saved;
  ASSERT_TRUE(saved.rebind(rowLeft, Binding{Kind::ControllerButton, 2}));
  ASSERT_TRUE(saved.rebind(15, keyQ));  // Q, row 31's default, drives row 15
  const std::string good = saved.text();
  write("keys.ini", withLine(withLine(good, "\n4=key 79\n", "\n"), "\n34=none\n", "\n"));
  ::testing::internal::CaptureStderr();
  KeyMap map;
  EXPECT_TRUE(map.load(folder_));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("action 34 is unbound: its default Q drives action 18"), std::string::npos)
      << said;
  EXPECT_NE(said.find("action 4 keeps its default, Right"), std::string::npos) << said;
  // Row 4 is on its default, Right; row 31 (action 34) has none, Q being row 15's.
  EXPECT_EQ(map, saved);
  EXPECT_EQ(map.binding(rowRight), keyRight);
}

// keys.ini is written when the player changes a binding, never at exit otherwise: a file with
// a bad line, or one this map does not know, stays as the player or another program left it.
TEST_F(KeysFile, TheExitWritesKeysIniOnlyForAChangeNotYetInIt) {
  KeyMap saved;
  ASSERT_TRUE(saved.rebind(rowRight, keyLeft));
  const std::string withBadLine = withLine(saved.text(), "\n4=key 80\n", "\n4=key 80\nstray\n");
  write("keys.ini", withBadLine);
  ::testing::internal::CaptureStderr();
  KeyMap map;
  ASSERT_TRUE(map.load(folder_));
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(map.saveChanges(folder_));
  EXPECT_EQ(read("keys.ini"), withBadLine);

  // A change, saved by the key page: the exit has nothing more to write.
  ASSERT_TRUE(map.rebind(rowQ, Binding{}));
  ASSERT_TRUE(map.save(folder_));
  write("keys.ini", withBadLine);
  EXPECT_TRUE(map.saveChanges(folder_));
  EXPECT_EQ(read("keys.ini"), withBadLine);

  // A change the key page could not save is written at exit.
  ASSERT_TRUE(map.rebind(rowQ, keyQ));
  EXPECT_TRUE(map.saveChanges(folder_));
  EXPECT_EQ(read("keys.ini"), map.text());

  // With no file, none is made for the defaults.
  fs::remove(folder_ / "keys.ini");
  KeyMap fresh;
  ASSERT_TRUE(fresh.load(folder_));
  EXPECT_TRUE(fresh.saveChanges(folder_));
  EXPECT_FALSE(fs::exists(folder_ / "keys.ini"));
}

// A change the exit cannot write, and a start with no folder to read from, are said on stderr.
TEST_F(KeysFile, WhatTheStartAndTheExitCannotDoIsSaid) {
  write("file", "");
  const struct {
    const char* what;
    fs::path folder;
    bool loaded;
    std::string said;
  } cases[] = {
      {"a folder below a file", folder_ / "file" / "config", true,
       "Korvelan2: the keys could not be written to " +
           (folder_ / "file" / "config" / "keys.ini").string() + "\n"},
      {"no folder known", fs::path(), false,
       "Korvelan2: no configuration folder is known: the default keys are used\n"
       "Korvelan2: the keys are not written: no configuration folder is known\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KeyMap map;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(map.load(c.folder), c.loaded);
    ASSERT_TRUE(map.rebind(rowRight, keyLeft));
    EXPECT_FALSE(map.saveChanges(c.folder));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);
  }
}

TEST_F(KeysFile, AnOversizedFileIsNotRead) {
  write("keys.ini", KeyMap().text() + std::string(20000, '\n'));
  KeyMap map;
  EXPECT_FALSE(map.load(folder_));
  EXPECT_EQ(map, KeyMap());
}

// No file of this process grows past `bytes` while it lives: a write beyond fails as it would
// on a full disk, for root too.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldSignal_);
  }

 private:
  rlimit old_{};
  void (*oldSignal_)(int) = SIG_DFL;
};

TEST_F(KeysFile, AFailedSaveLeavesTheOldFileWhole) {
  KeyMap map;
  ASSERT_TRUE(map.save(folder_));
  const std::string before = read("keys.ini");
  ASSERT_TRUE(map.rebind(rowRight, keyLeft));
  {
    const FileSizeLimit full(before.size() / 2);
    EXPECT_FALSE(map.save(folder_));
    // Still to be written: the exit tries again.
    EXPECT_FALSE(map.saveChanges(folder_));
  }
  EXPECT_EQ(read("keys.ini"), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
  EXPECT_TRUE(map.saveChanges(folder_));
  EXPECT_EQ(read("keys.ini"), map.text());
}

}  // namespace
}  // namespace korvelan::input
