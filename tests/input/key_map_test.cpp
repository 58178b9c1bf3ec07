// The key map: rebinding on the key page, and keys.ini beside the settings.
#include "input/key_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace korvelan::input {
namespace {

using Kind = Binding::Kind;
namespace fs = std::filesystem;

constexpr Binding keyQ{Kind::Key, 20};
constexpr Binding keyLeft{Kind::Key, 80};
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
  EXPECT_EQ(map.actionFor(Binding{Kind::Key, 44}), 0);  // Space is not bound
  EXPECT_EQ(map.actionFor(Binding{}), 0);
  EXPECT_EQ(map.binding(0), Binding{});
  EXPECT_EQ(map.binding(67), Binding{});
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
  EXPECT_FALSE(map.rebind(67, keyQ));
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
  void SetUp() override {
    folder_ = fs::path(::testing::TempDir()) /
              ("korvelan-keys-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  void write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) {
    std::ifstream in(folder_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path folder_;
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
  EXPECT_FALSE(fs::exists(folder_ / "new" / "keys.ini.tmp"));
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

TEST_F(KeysFile, DamagedOrForeignFilesGiveTheDefaultsAndLeaveTheSettingsAlone) {
  const std::string settings = "Reflexion=5000\nStatistiques=1\n";
  write("settings.ini", settings);
  KeyMap saved;
  ASSERT_TRUE(saved.rebind(rowRight, keyLeft));
  const std::string good = saved.text();
  ASSERT_NE(good.find("\n4=key 80\n"), std::string::npos) << good;

  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"another map's name", withLine(good, "[Korvelan2 ", "[Korvelan3 ")},
      {"another identifier", withLine(good, "EAF3B746-27AF", "EAF3B746-27AE")},
      {"no header", withLine(good, "[Korvelan2 {EAF3B746-27AF-43CD-BD35-F346D30CAC74}]\n", "")},
      {"a settings file", settings},
      {"empty", ""},
      {"a line without '='", withLine(good, "\n4=key 80\n", "\n4 key 80\n")},
      {"an unknown kind", withLine(good, "\n4=key 80\n", "\n4=pedal 80\n")},
      {"a code that is not a number", withLine(good, "\n4=key 80\n", "\n4=key eighty\n")},
      {"a key out of range", withLine(good, "\n4=key 80\n", "\n4=key 4000\n")},
      {"an action out of range", withLine(good, "\n4=key 80\n", "\n67=key 80\n")},
      {"an action twice", withLine(good, "\n4=key 80\n", "\n5=key 80\n")},
      {"an action missing", withLine(good, "\n4=key 80\n", "\n")},
      {"a fixed action rebound", withLine(good, "\n8=key 59\n", "\n8=key 44\n")},
      {"a fixed action unbound", withLine(good, "\n7=key 60\n", "\n7=none\n")},
      {"one binding on two actions", withLine(good, "\n18=key 4\n", "\n18=key 20\n")},
      {"an axis on a key action", withLine(good, "\n4=key 80\n", "\n4=axis 0\n")},
      {"a trailing word", withLine(good, "\n4=key 80\n", "\n4=key 80 81\n")},
      {"binary junk", std::string("\x00\xff\x13[Korvelan2", 13)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write("keys.ini", c.text);
    KeyMap map;
    ASSERT_TRUE(map.rebind(rowQ, Binding{}));
    EXPECT_FALSE(map.load(folder_));
    EXPECT_EQ(map, KeyMap());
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

TEST_F(KeysFile, AnOversizedFileIsNotRead) {
  write("keys.ini", KeyMap().text() + std::string(20000, '\n'));
  KeyMap map;
  EXPECT_FALSE(map.load(folder_));
  EXPECT_EQ(map, KeyMap());
}

TEST_F(KeysFile, AFailedSaveLeavesTheOldFileWhole) {
  KeyMap map;
  ASSERT_TRUE(map.save(folder_));
  const std::string before = read("keys.ini");
  // A folder where the temporary file should go makes the write fail.
  fs::create_directories(folder_ / "keys.ini.tmp" / "x");
  ASSERT_TRUE(map.rebind(rowRight, keyLeft));
  EXPECT_FALSE(map.save(folder_));
  EXPECT_EQ(read("keys.ini"), before);
}

}  // namespace
}  // namespace korvelan::input
