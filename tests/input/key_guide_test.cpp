// The players' key table: the README and the help page hold it as the program writes it from its
// own bindings, and what it says of the zoom keys is what they do.
#include "input/key_guide.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "board/camera.h"
#include "input/key_map.h"

namespace korvelan::input {
namespace {

std::string sourceFile(const char* path) {
  std::ifstream in(std::string(KORVELAN_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A document that disagrees with the key table fails here; `build/korvelan2-keys README.md
// resources/Korvelan.html` in the source folder writes the table into both again.
TEST(KeyGuide, TheReadmeAndTheHelpPageHoldTheProgramsKeyTable) {
  const struct {
    const char* file;
    std::string table;
  } documents[] = {{"README.md", keyGuideMarkdown()}, {"resources/Korvelan.html", keyGuideHtml()}};
  for (const auto& d : documents) {
    SCOPED_TRACE(d.file);
    const std::optional<std::string> held = keyTableOf(sourceFile(d.file));
    ASSERT_TRUE(held.has_value()) << "no key table's marker lines";
    EXPECT_EQ(*held, d.table) << "run korvelan2-keys README.md resources/Korvelan.html";
  }
}

// Every input the table names is what the key page calls the action's default binding, and every
// key page action that does something of its own (not a letter or digit that is only typed) is in
// the table.
TEST(KeyGuide, EveryActionOfItsOwnIsNamedAsTheKeyPageNamesIt) {
  std::vector<ActionId> described;
  for (const KeyGuideRow& row : keyGuide()) {
    for (const auto* list : {&row.actions, &row.also}) {
      for (const ActionId id : *list) {
        if (id == NoAction) continue;
        described.push_back(id);
        const std::string name = bindingName(rowOfAction(id)->defaultBinding);
        const std::string text = keyGuideMarkdown();
        EXPECT_NE(text.find(name), std::string::npos) << name;
      }
    }
  }
  for (const ActionRow& row : actionTable()) {
    const bool typedOnly = (row.id >= LetterA && row.id <= LetterZ && row.id != LetterH &&
                            row.id != LetterL && row.id != LetterN && row.id != LetterR) ||
                           (row.id >= Digit0 && row.id <= Keypad9 && row.id != Digit0 + 4 &&
                            row.id != Digit0 + 6 && row.id != Keypad0 + 4 && row.id != Keypad0 + 6);
    if (typedOnly) continue;
    EXPECT_NE(std::find(described.begin(), described.end(), row.id), described.end())
        << "row " << row.row << " (" << row.name << ") is in no row of the key table";
  }
  // The window's own keys.
  const std::string text = keyGuideMarkdown();
  for (const char* accelerator :
       {"Alt+Enter", "Alt+Keypad Enter", "Shift+Escape", "Alt+X", "Ctrl+V", "Ctrl+C"}) {
    EXPECT_NE(text.find(accelerator), std::string::npos) << accelerator;
  }
}

// "Zoom +" (keypad +) takes the camera farther, "Zoom -" nearer, and the table says so of its
// first and second input.
TEST(KeyGuide, TheZoomKeysDoWhatTheTableSays) {
  const KeyGuideRow* zoom = nullptr;
  for (const KeyGuideRow& row : keyGuide()) {
    if (row.actions[0] == ZoomPlus) zoom = &row;
  }
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->actions[1], ZoomMinus);
  EXPECT_EQ(keyGuideInputs(*zoom), (std::vector<std::string>{"Keypad +", "Keypad -"}));
  EXPECT_EQ(std::string(zoom->text).rfind("the camera moves farther / nearer", 0), 0u);
  board::Camera farther, nearer;
  farther.zoomPlusHeld = true;
  nearer.zoomMinusHeld = true;
  board::zoomStep(farther);
  board::zoomStep(nearer);
  EXPECT_GT(farther.cameraDistance, board::Camera{}.cameraDistance);
  EXPECT_LT(nearer.cameraDistance, board::Camera{}.cameraDistance);
}

TEST(KeyGuide, TheTableGoesBetweenTheMarkerLinesOnly) {
  const std::string document =
      "before\n" + std::string(KeyTableBegin) + "\nold\n" + std::string(KeyTableEnd) + "\nafter\n";
  EXPECT_EQ(keyTableOf(document), "old\n");
  EXPECT_EQ(withKeyTable(document, "new\n"), "before\n" + std::string(KeyTableBegin) + "\nnew\n" +
                                                 std::string(KeyTableEnd) + "\nafter\n");
  EXPECT_EQ(keyTableOf("no markers\n"), std::nullopt);
  EXPECT_EQ(withKeyTable(std::string(KeyTableEnd) + "\n" + std::string(KeyTableBegin), "x"),
            std::nullopt);
}

}  // namespace
}  // namespace korvelan::input
