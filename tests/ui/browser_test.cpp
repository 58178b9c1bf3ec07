// The saved-game browser: its geometry, its pages, low and narrow back buffers, file names that
// cannot be drawn as they are, and when the folder is read.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <set>

#include "ui/file_browser.h"
#include "ui_test_support.h"

namespace korvelan::ui::testing {
namespace {

// How often a folder itself has been opened, as the kernel tells it: every listing of the folder
// opens it, while a file opened in it does not count. The open and close notices alternate, so
// none is merged into the one before it.
class FolderOpens {
 public:
  explicit FolderOpens(const std::filesystem::path& folder)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0 || inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_CLOSE_NOWRITE) < 0) {
      ADD_FAILURE() << "cannot watch " << folder;
    }
  }
  ~FolderOpens() {
    if (fd_ >= 0) close(fd_);
  }
  FolderOpens(const FolderOpens&) = delete;
  FolderOpens& operator=(const FolderOpens&) = delete;

  // The opens since the last call.
  int take() {
    alignas(inotify_event) char buffer[4096];
    int opens = 0;
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (const char* p = buffer; p < buffer + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        if (e->mask & IN_Q_OVERFLOW) ADD_FAILURE() << "too many notices to count";
        if ((e->mask & IN_OPEN) && (e->mask & IN_ISDIR) && e->len == 0) ++opens;
        p += sizeof(inotify_event) + e->len;
      }
    }
    return opens;
  }

 private:
  int fd_;
};

class BrowserTest : public UiTest {
 protected:
  // `count` copies of one saved game of 1. e4, named game00.ech, game01.ech, ...
  void fillSaves(int count) {
    writeSavedGame("game00.ech", {"e2e4"});
    for (int i = 1; i < count; ++i) {
      const std::string name =
          std::string("game") + char('0' + i / 10) + char('0' + i % 10) + ".ech";
      std::filesystem::copy_file(saves / "game00.ech", saves / name);
    }
  }
  void openLoadEntry() {
    startPlay();
    ui.menuPage = 3;
    clickGameRow(1);
    ASSERT_TRUE(ui.entry == Entry::Load);
  }
  std::vector<Drawn> fileDraws() const {
    std::vector<Drawn> files;
    for (const Drawn& d : sink.drawn) {
      const bool file = d.text.ends_with(".ech") || d.text.ends_with("...");
      if (file && d.argb != scene::ShadowColour) files.push_back(d);
    }
    return files;
  }
};

TEST(BrowserLayout, KnownSizes) {
  const struct {
    int width, height;
    int columns, rows, firstY, lastY;
    float nextPageY, nextTop, lastPageY;
  } cases[] = {
      {500, 480, 2, 3, 340, 400, 440, 430, 310},
      {640, 480, 3, 3, 340, 400, 440, 430, 310},
      {1280, 480, 7, 3, 340, 400, 440, 430, 310},
      {1280, 800, 7, 8, 500, 710, 760, 740, 470},
      {640, 340, 3, 1, 270, 270, 300, 300, 240},
      // Lower: one row 70 pixels above the bottom, between the page buttons.
      {640, 339, 3, 1, 269, 269, 299, 299, 239},
      {640, 338, 3, 1, 268, 268, 298, 298, 238},
      {640, 200, 3, 1, 130, 130, 160, 160, 100},
      // Narrow: one column.
      {200, 480, 1, 3, 340, 400, 440, 430, 310},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const BrowserLayout layout = browserLayout(c.width, c.height);
    EXPECT_EQ(layout.columns, c.columns);
    EXPECT_EQ(layout.rows, c.rows);
    EXPECT_EQ(layout.firstY, c.firstY);
    EXPECT_EQ(layout.lastY, c.lastY);
    EXPECT_FLOAT_EQ(layout.nextPageY, c.nextPageY);
    EXPECT_FLOAT_EQ(layout.nextTop, c.nextTop);
    EXPECT_FLOAT_EQ(layout.lastPageY, c.lastPageY);
  }
}

TEST(BrowserLayout, CellUnderThePointer) {
  const BrowserLayout layout = browserLayout(640, 480);
  const struct {
    int x, y;
    BrowserCell cell;
  } cases[] = {
      {100, 340, {0, 0}},    {249, 369, {0, 0}},   {250, 370, {1, 1}},
      {549, 400, {2, 2}},    {550, 400, {-1, -1}},  // beyond the third column
      {-60, 340, {-1, -1}},                         // left of the window
      {20, 340, {0, 0}},                            // truncated towards zero
      {110, 339, {0, -120}},                        // above the list: the low byte of a large row
  };
  for (const auto& c : cases) {
    const BrowserCell cell = browserCellAt(layout, c.x, c.y);
    EXPECT_EQ(int(cell.column), int(c.cell.column)) << c.x << "," << c.y;
    EXPECT_EQ(int(cell.row), int(c.cell.row)) << c.x << "," << c.y;
  }
}

TEST_F(BrowserTest, FilesFillTheColumnsAndRowsOfThePage) {
  fillSaves(25);
  openLoadEntry();
  const struct {
    int width;
    std::set<float> xs;
  } cases[] = {
      {500, {100, 250}}, {640, {100, 250, 400}}, {1280, {100, 250, 400, 550, 700, 850, 1000}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    frame(0, 0, c.width, 480);
    std::set<float> xs, ys;
    for (const Drawn& d : fileDraws()) {
      xs.insert(d.x);
      ys.insert(d.y);
      EXPECT_EQ(d.font, FontId::Body);
      EXPECT_EQ(d.argb, scene::TextColour);
    }
    EXPECT_EQ(xs, c.xs);
    EXPECT_EQ(ys, (std::set<float>{340, 370, 400}));
    EXPECT_EQ(fileDraws().size(), c.xs.size() * 3);
    EXPECT_TRUE(ui.browserPages.more);
    const Drawn next = sink.front("Next page");
    EXPECT_EQ(next.x, 100);
    EXPECT_EQ(next.y, 440);
    EXPECT_FALSE(sink.has("Last page"));
  }
}

TEST_F(BrowserTest, APageFilledExactlyOffersAnEmptyNextPage) {
  fillSaves(9);
  openLoadEntry();
  frame(0, 0);
  EXPECT_EQ(fileDraws().size(), 9u);
  EXPECT_TRUE(sink.has("Next page"));
  clickAt(150, H - 35);
  ASSERT_EQ(ui.browserPages.shown, 1);
  frame(150, H / 2 + 80);
  EXPECT_TRUE(fileDraws().empty());
  EXPECT_FALSE(sink.has("Next page"));
  const Drawn last = sink.front("Last page");
  EXPECT_EQ(last.x, 100);
  EXPECT_EQ(last.y, H / 2 + 70);
  EXPECT_EQ(last.argb, scene::HotColour);
}

TEST_F(BrowserTest, TheHoveredFileIsDrawnHotAndLoadsOnAClick) {
  writeSavedGame("short.ech", {"e2e4", "e7e5", "d2d4", "d7d5"});
  openLoadEntry();
  frame(120, 345);
  EXPECT_EQ(sink.front("short.ech").argb, scene::HotColour);
  EXPECT_EQ(ui.hoveredFile, "saves/short.ech");
  click(host, ui);
  EXPECT_EQ(game->view().resultLine, "short.ech has been loaded !");
  EXPECT_EQ(game->view().plyCount, 4);
  EXPECT_EQ(ui.entry, Entry::None);
  EXPECT_EQ(host.typed().typedLength, 0);
}

// The entry's prompt stays while the entry is open, whatever the clicks do meanwhile: the pages
// turn, the board is clicked; it goes when a listed file ends the entry.
TEST_F(BrowserTest, ThePromptStaysWhileTheEntryIsOpen) {
  fillSaves(12);
  openLoadEntry();
  ASSERT_EQ(game->view().statusLine, korvelan::messages::EnterName);
  game->showResult("Please wait for the computer's move !");
  clickAt(150, H - 35);  // "Next page"
  ASSERT_EQ(ui.browserPages.shown, 1);
  EXPECT_EQ(game->view().statusLine, korvelan::messages::EnterName);
  EXPECT_EQ(game->view().resultLine, "");
  clickAt(150, H / 2 + 80);  // "Last page"
  ASSERT_EQ(ui.browserPages.shown, 0);
  clickAt(400, 50);  // the board
  EXPECT_EQ(game->view().statusLine, korvelan::messages::EnterName);
  frame(0, 0);
  EXPECT_TRUE(sink.has(korvelan::messages::EnterName));

  clickAt(120, 345);
  EXPECT_EQ(ui.entry, Entry::None);
  EXPECT_NE(game->view().statusLine, korvelan::messages::EnterName);
}

// A game loaded from the title screen by a click in the list: the demo's "New game" does not
// stay in the status line, and neither does the prompt.
TEST_F(BrowserTest, ALoadFromTheTitleScreenLeavesNoNewGameInTheStatusLine) {
  writeSavedGame("short.ech", {"e2e4", "e7e5", "d2d4", "d7d5"});
  GameTestSeam::setDemoMode(*game, true);
  ui.menuVisible = true;
  clickDemoRow(2);  // "Load a game"
  ASSERT_EQ(ui.entry, Entry::Load);
  clickAt(120, 345);
  EXPECT_FALSE(game->view().demoMode);
  EXPECT_EQ(game->view().plyCount, 4);
  EXPECT_EQ(game->view().resultLine, "short.ech has been loaded !");
  EXPECT_EQ(game->view().statusLine, "");
}

// The newest game comes first; games written at the same time come by name. The page says so.
TEST_F(BrowserTest, SavedGamesAreListedNewestFirst) {
  writeSavedGame("b.ech", {"e2e4"});
  const auto now = std::filesystem::file_time_type::clock::now();
  const struct {
    const char* name;
    int minutesAgo;
  } files[] = {{"old.ech", 600}, {"b.ech", 5}, {"newest.ech", 1}, {"a.ech", 5}, {"c.ech", 5}};
  for (const auto& f : files) {
    if (!std::filesystem::exists(saves / f.name)) {
      std::filesystem::copy_file(saves / "b.ech", saves / f.name);
    }
    std::filesystem::last_write_time(saves / f.name, now - std::chrono::minutes(f.minutesAgo));
  }
  EXPECT_EQ(listSavedGames(saves),
            (std::vector<std::string>{"newest.ech", "a.ech", "b.ech", "c.ech", "old.ech"}));

  openLoadEntry();
  frame(0, 0);
  std::vector<std::string> shown;
  for (const Drawn& d : fileDraws()) shown.push_back(d.text);
  EXPECT_EQ(shown, (std::vector<std::string>{"newest.ech", "a.ech", "b.ech", "c.ech", "old.ech"}));
  EXPECT_EQ(sink.front(BrowserOrderNote).argb, scene::HintColour);

  // A new save onto the oldest file brings it to the front at the next opening.
  escape(host, ui);
  clickGameRow(2);
  ASSERT_EQ(ui.entry, Entry::Save);
  typeText("old");
  enter(host, ui);
  EXPECT_EQ(listSavedGames(saves).front(), "old.ech");
}

TEST_F(BrowserTest, SavingOntoAListedFileOverwritesIt) {
  writeSavedGame("old.ech", {"e2e4"});
  startPlay();
  playMoves({"d2d4", "d7d5"});
  ui.menuPage = 3;
  clickGameRow(2);
  ASSERT_TRUE(ui.entry == Entry::Save);
  clickAt(120, 345);
  EXPECT_EQ(game->view().resultLine, "old.ech has been saved !");
  EXPECT_EQ(std::filesystem::file_size(saves / "old.ech"), 36u);
  EXPECT_EQ(ui.entry, Entry::None);
}

// The folder is read when an entry opens, not at every frame: drawing the pages, hovering every
// file and paging through them leave the disk alone, and the pages hold the files in the order
// listSavedGames gives them. A file that arrives meanwhile shows from the next opening on, and so
// does a game saved from the entry.
TEST_F(BrowserTest, TheFolderIsReadWhenAnEntryOpensNotAtEveryFrame) {
  fillSaves(25);  // nine a page: three pages
  FolderOpens opens(saves);
  // Page by page from the first, each drawn with the pointer over each of its cells in turn:
  // the names shown.
  const auto walkThePages = [&] {
    std::vector<std::string> shown;
    ui.browserPages.shown = 0;
    for (int page = 1; page <= 4; ++page) {
      for (int cell = 0; cell < 9; ++cell) frame(105 + 150 * (cell % 3), 345 + 30 * (cell / 3));
      for (const Drawn& d : fileDraws()) shown.push_back(d.text);
      if (!ui.browserPages.more) break;
      clickAt(150, H - 35);  // "Next page"
    }
    return shown;
  };

  openLoadEntry();
  EXPECT_EQ(opens.take(), 1);
  const std::vector<std::string> listed = listSavedGames(saves);
  opens.take();
  ASSERT_EQ(listed.size(), 25u);
  EXPECT_EQ(walkThePages(), listed);
  EXPECT_EQ(walkThePages(), listed);
  EXPECT_EQ(opens.take(), 0);

  std::filesystem::copy_file(saves / "game00.ech", saves / "late.ech");
  opens.take();
  EXPECT_EQ(walkThePages(), listed);
  EXPECT_EQ(opens.take(), 0);
  escape(host, ui);
  clickGameRow(1);
  ASSERT_TRUE(ui.entry == Entry::Load);
  EXPECT_EQ(opens.take(), 1);
  std::vector<std::string> shown = walkThePages();
  EXPECT_EQ(opens.take(), 0);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "late.ech"), 1);
  EXPECT_EQ(shown, listSavedGames(saves));
  opens.take();

  escape(host, ui);
  clickGameRow(2);
  ASSERT_TRUE(ui.entry == Entry::Save);
  EXPECT_EQ(opens.take(), 1);
  typeText("saved");
  enter(host, ui);
  ASSERT_EQ(game->view().resultLine, "saved has been saved !");
  ui.menuVisible = true;
  clickGameRow(1);
  ASSERT_TRUE(ui.entry == Entry::Load);
  shown = walkThePages();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "saved.ech"), 1);
  EXPECT_EQ(shown.size(), 27u);
  opens.take();
  walkThePages();
  EXPECT_EQ(opens.take(), 0);
}

// Below 340 pixels the rows of the browser would go negative: it keeps one row inside the
// window, and what it draws is what a click finds.
TEST_F(BrowserTest, LowOrNarrowBackBuffersShowOneRowInsideTheWindow) {
  fillSaves(5);
  openLoadEntry();
  const struct {
    int width, height;
  } sizes[] = {{640, 338}, {640, 300}, {640, 200}, {640, 100}, {200, 480}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
    const BrowserLayout layout = browserLayout(s.width, s.height);
    ui.browserPages.shown = 0;
    frame(BrowserLeft + 5, layout.firstY + 5, s.width, s.height);
    const std::vector<Drawn> files = fileDraws();
    ASSERT_GE(files.size(), 1u);
    std::vector<Drawn> browser = files;
    for (const char* button : {"Next page", "Last page"}) {
      for (const Drawn& d : sink.all(button)) browser.push_back(d);
    }
    for (const Drawn& d : browser) {
      EXPECT_GE(d.y, 0) << d.text;
      EXPECT_LE(d.y + 20, s.height) << d.text;
      EXPECT_GE(d.x, 0) << d.text;
      EXPECT_LE(d.x + sink.textWidth(d.font, d.text), s.width) << d.text;
    }
    // The first file is the hovered one and loads.
    EXPECT_EQ(files[0].argb, scene::HotColour);
    ASSERT_FALSE(ui.hoveredFile.empty());
    // Its page buttons work too.
    if (ui.browserPages.more) {
      frame(150, int(layout.nextPageY) + 5, s.width, s.height);
      click(host, ui);
      EXPECT_EQ(ui.browserPages.shown, 1);
      frame(150, int(layout.lastPageY) + 5, s.width, s.height);
      EXPECT_TRUE(sink.has("Last page"));
      click(host, ui);
      EXPECT_EQ(ui.browserPages.shown, 0);
    }
  }
  frame(BrowserLeft + 5, browserLayout(640, 200).firstY + 5, 640, 200);
  const std::string hovered = ui.hoveredFile;
  click(host, ui);
  EXPECT_EQ(game->view().resultLine, hovered.substr(6) + " has been loaded !");
}

TEST_F(BrowserTest, NamesThatAreNotUtf8OrTooLongKeepTheLayoutAndStillLoad) {
  const std::string badName = "bad\xff\xfe\n.ech";
  const std::string longName = "a_very_long_saved_game_name_indeed.ech";
  writeSavedGame(badName, {"e2e4", "e7e5"});
  writeSavedGame(longName, {"e2e4", "e7e5"});
  openLoadEntry();
  frame(0, 0);
  const std::vector<Drawn> files = fileDraws();
  ASSERT_EQ(files.size(), 2u);
  for (const Drawn& d : files) {
    EXPECT_LE(sink.textWidth(d.font, d.text), BrowserNameWidth) << d.text;
    EXPECT_EQ(d.y, 340);
  }
  const Drawn bad = sink.front("bad???.ech");
  const Drawn cut = sink.front("a_very_long_saved...");  // 17 characters and the dots: 140 px

  frame(int(bad.x) + 5, int(bad.y) + 5);
  EXPECT_EQ(ui.hoveredFile, "saves/" + badName);
  click(host, ui);
  EXPECT_EQ(game->view().resultLine, badName + " has been loaded !");
  EXPECT_EQ(game->view().plyCount, 2);

  ui.menuVisible = true;
  clickGameRow(1);
  clickAt(int(cut.x) + 5, int(cut.y) + 5);
  EXPECT_EQ(game->view().resultLine, longName + " has been loaded !");
  EXPECT_EQ(game->view().plyCount, 2);
}

TEST_F(BrowserTest, AMissingFolderListsNothingAndOnlyTheWayBackShows) {
  openLoadEntry();
  frame(0, 0);
  EXPECT_TRUE(fileDraws().empty());
  EXPECT_FALSE(sink.has("Next page") || sink.has("Last page"));
  ui.browserPages.shown = 2;
  frame(0, 0);
  EXPECT_TRUE(sink.has("Last page"));
  EXPECT_FALSE(sink.has("Next page"));
}

TEST_F(BrowserTest, OnlyRegularEchFilesAreListed) {
  writeSavedGame("kept.ech", {"e2e4"});
  std::filesystem::create_directory(saves / "folder.ech");
  std::filesystem::copy_file(saves / "kept.ech", saves / "other.dat");
  std::filesystem::copy_file(saves / "kept.ech", saves / "upper.ECH");
  EXPECT_EQ(listSavedGames(saves), std::vector<std::string>{"kept.ech"});
}

TEST(BrowserNames, PrintableName) {
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {
      {"plain.ech", "plain.ech"},
      {"\xc3\xa9t\xc3\xa9.ech", "\xc3\xa9t\xc3\xa9.ech"},  // two-byte letters stay
      {"\xf0\x9f\x98\x80.ech", "\xf0\x9f\x98\x80.ech"},    // four bytes
      {"\xc3\x28.ech", "?(.ech"},                          // a lead without its follower
      {"\xc0\xaf.ech", "??.ech"},                          // overlong '/'
      {"\xed\xa0\x80.ech", "???.ech"},                     // a surrogate
      {"\xf4\x90\x80\x80.ech", "????.ech"},                // past U+10FFFF
      {"end\xe2\x82", "end??"},                            // cut short
      {"tab\tnew\nline\x7f", "tab?new?line?"},             // control characters
  };
  for (const auto& c : cases) EXPECT_EQ(printableName(c.name), c.shown) << c.name;
}

TEST(BrowserNames, FitTextCutsWholeCharacters) {
  RecordingSink sink;  // 7 pixels a byte
  EXPECT_EQ(fitText(sink, FontId::Body, "abcdefghij", 70), "abcdefghij");
  EXPECT_EQ(fitText(sink, FontId::Body, "abcdefghijk", 70), "abcdefg...");
  // "é" is two bytes (14 px): a cut never splits one.
  EXPECT_EQ(fitText(sink, FontId::Body, "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 42), "\xc3\xa9...");
  EXPECT_EQ(fitText(sink, FontId::Body, "abcdef", 14), "");
}

}  // namespace
}  // namespace korvelan::ui::testing
