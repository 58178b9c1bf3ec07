// "Print a game" through the in-view printer choice onto the tests' own print server (started by
// the print_server fixture): the page that comes out reads the title and the game's moves.
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

#include "app_support.h"
#include "game/saved_game.h"
#include "game/saved_game_file.h"
#include "tests/print/print_server.h"
#include "tests/print/silent_server.h"

namespace korvelan::app::testing {
namespace {

std::string pdfText(const fs::path& pdf) {
  std::string text;
  if (FILE* p = popen(("pdftotext -layout '" + pdf.string() + "' -").c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
    pclose(p);
  }
  return text;
}

using AppPrint = korvelan::testing::OnTestPrintServer<AppTest>;

TEST_F(AppPrint, PrintsTheGameOnThePrinterChosenInTheView) {
  start();
  Game& game = app_->game();
  leaveDemo();
  ASSERT_TRUE(runUntil([&] { return quiet(); }));
  SavedGameFile file;
  file.moves = {"e2e4", "e7e5", "g1f3", "b8c6"};
  const std::vector<uint8_t> bytes = encodeSavedGame(file);
  fs::create_directories(root_ / "saves");
  std::ofstream(root_ / "saves" / "known.ech", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  loadTypedName(game, "known", root_ / "saves");
  ASSERT_EQ(game.view().plyCount, 4);

  // The server's printer writes every page it prints into out/; other tests print there too,
  // so the page of this game is the new file that holds exactly its two lines.
  const fs::path out = korvelan::testing::printServerFolder() / "out";
  const auto pdfs = [&] {
    std::set<fs::path> found;
    std::error_code ec;
    for (auto it = fs::directory_iterator(out, ec); !ec && it != fs::directory_iterator(); ++it) {
      if (it->path().extension() == ".pdf") found.insert(it->path());
    }
    return found;
  };
  const std::set<fs::path> before = pdfs();
  const std::regex first(R"(1 +- +e2e4 +e7e5)"), second(R"(2 +- +g1f3 +b8c6)");

  constexpr int LeftCtrl = 224;
  key(LeftCtrl);
  clickMenuRow(7);  // "Load/save a game"
  clickMenuRow(3);  // "Print a game"
  ASSERT_NE(app_->uiState().page, nullptr);
  int row = -1;
  ASSERT_TRUE(runUntil([&] { return (row = pageRow("Korvelan test printer")) >= 0; }, 30));
  clickPageRow(row);
  EXPECT_EQ(app_->uiState().page, nullptr);
  EXPECT_EQ(game.view().resultLine, "Printing in progress...");

  // The job leaves the frame's thread; the printer writes its page as a PDF file.
  std::string text;
  ASSERT_TRUE(runUntil(
      [&] {
        for (const fs::path& pdf : pdfs()) {
          if (before.count(pdf)) continue;
          const std::string page = pdfText(pdf);
          // Four plies: the two lines and no third (another test prints a longer game that
          // opens the same way).
          if (std::regex_search(page, first) && std::regex_search(page, second) &&
              page.find("3 -") == std::string::npos) {
            text = page;
          }
        }
        return !text.empty();
      },
      60));
  EXPECT_NE(text.find("Korvelan 2"), std::string::npos) << text;
  EXPECT_EQ(game.view().plyCount, 4);  // the game is as it was
}

// A print server that takes the connection and never answers: closing the window while the
// printer choice still waits for its printers ends the program at once.
TEST_F(AppTest, ClosingWhileAPrintServerNeverAnswersEndsAtOnce) {
  korvelan::testing::SilentServer server;
  ASSERT_FALSE(server.address().empty());
  setenv("CUPS_SERVER", server.address().c_str(), 1);
  start();
  leaveDemo();
  ASSERT_TRUE(runUntil([&] { return quiet(); }));
  constexpr int LeftCtrl = 224;
  key(LeftCtrl);
  clickMenuRow(7);  // "Load/save a game"
  clickMenuRow(3);  // "Print a game"
  ASSERT_NE(app_->uiState().page, nullptr);
  ASSERT_TRUE(server.takeRequest(std::chrono::seconds(10))) << "the printers were never asked for";
  app_->run(2);
  EXPECT_GE(pageRow("PDF file"), 0);

  const auto closing = std::chrono::steady_clock::now();
  send(platform::EventKind::Close);
  app_->run();  // returns once the window has closed
  app_.reset();
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - closing).count();
  std::printf("closed while the printers were listed in %.1f ms\n", ms);
  EXPECT_LT(ms, 5000.0);  // a deadline for a hang (the print system alone waits two minutes)
}

}  // namespace
}  // namespace korvelan::app::testing
