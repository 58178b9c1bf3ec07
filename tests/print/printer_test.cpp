// Printing through the printer choice: the printers of a print server of the tests' own
// (tests/print/cupsd.sh, started by ctest before these tests and stopped after them), and the
// PDF file in the documents folder.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "app/printed_page.h"
#include "platform/printing.h"
#include "tests/print/print_server.h"
#include "tests/print/print_support.h"
#include "tests/print/silent_server.h"

namespace korvelan::testing {
namespace {

using namespace std::chrono_literals;

template <typename Done>
bool waitUntil(Done done, std::chrono::milliseconds limit = 60s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Runs `child` in a child process (a fresh run of this program, whose working folder,
// environment and threads are its own) and expects it to exit with status 0 within 15 s, when
// an alarm ends it, having written `output` on stderr.
void expectChildEndsWell(int (*child)(), const char* output = "") {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        alarm(15);
        std::exit(child());
      },
      ::testing::ExitedWithCode(0), output);
}

// The state of a job of the server, or 0 when the server does not know it.
int jobState(int jobId) {
  cups_job_t* jobs = nullptr;
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
  int state = 0;
  for (int i = 0; i < count; ++i)
    if (jobs[i].id == jobId) state = jobs[i].state;
  cupsFreeJobs(count, jobs);
  return state;
}

std::optional<std::filesystem::path> jobOutput(int jobId) {
  const std::string suffix = "-job_" + std::to_string(jobId) + ".pdf";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(printServerFolder() / "out", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > suffix.size() && name.ends_with(suffix)) return entry.path();
  }
  return std::nullopt;
}

class PrinterChoiceTest : public OnTestPrintServer<PrintedGame> {
 protected:
  // The rows once the printers are known.
  std::vector<std::string> openChoice() {
    choice.open(app::printedPage(capturePrintableGame(*game)));
    EXPECT_TRUE(waitUntil([&] { return !choice.listing(); })) << "the printers were never listed";
    return choice.labels();
  }

  std::size_t rowOf(const std::string& label) {
    const std::vector<std::string> rows = openChoice();
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i] == label) return i;
    ADD_FAILURE() << "no row " << label;
    return rows.size();
  }

  PrintOutcome printOn(const std::string& label) {
    EXPECT_TRUE(choice.choose(rowOf(label)));
    EXPECT_FALSE(choice.isOpen());
    std::optional<PrintOutcome> outcome;
    EXPECT_TRUE(waitUntil([&] { return (outcome = choice.poll()).has_value(); })) << "no outcome";
    EXPECT_FALSE(choice.busy());
    return outcome.value_or(PrintOutcome{"no outcome", "", 0});
  }

  // Prints on the test printer and reads the page that came out of it.
  std::vector<std::string> printedPage() {
    const PrintOutcome outcome = printOn("Korvelan test printer");
    EXPECT_EQ(outcome.messageBox, "");
    EXPECT_EQ(outcome.resultLine, "");
    EXPECT_GT(outcome.jobId, 0);
    int state = 0;
    EXPECT_TRUE(waitUntil([&] { return (state = jobState(outcome.jobId)) >= IPP_JSTATE_CANCELED; }))
        << "job " << outcome.jobId << " never ended";
    EXPECT_EQ(state, IPP_JSTATE_COMPLETED);
    const std::optional<std::filesystem::path> output = jobOutput(outcome.jobId);
    if (!output) {
      ADD_FAILURE() << "job " << outcome.jobId << " left no file in "
                    << printServerFolder() / "out";
      return {};
    }
    return pdfTextLines(*output);
  }

  PrinterChoice choice;
};

TEST_F(PrinterChoiceTest, TheDefaultPrinterComesFirstAndThePdfFileLast) {
  EXPECT_EQ(openChoice(),
            (std::vector<std::string>{"Korvelan test printer", "Refusing printer", "PDF file…"}));
  EXPECT_TRUE(choice.isOpen());
  EXPECT_FALSE(choice.choose(3));
  choice.cancel();
  EXPECT_FALSE(choice.isOpen());
  EXPECT_FALSE(choice.choose(0));
  EXPECT_FALSE(choice.busy());
  EXPECT_FALSE(choice.poll().has_value());
}

// The test printer is set to Letter; a printer that says nothing of its paper gets A4.
TEST_F(PrinterChoiceTest, ThePrintersDefaultPaper) {
  const PaperSize unknown = defaultPaperOf("No_Such_Printer");
  EXPECT_NEAR(unknown.widthMm, 210, 0.01);
  EXPECT_NEAR(unknown.heightMm, 297, 0.01);
  if (readFile(printServerFolder() / "driver") != "cups-pdf\n")
    GTEST_SKIP() << "the raw test queue has no paper of its own (cups-pdf needs root)";
  const PaperSize paper = defaultPaperOf("Korvelan_Test");
  EXPECT_NEAR(paper.widthMm, 215.9, 0.01);
  EXPECT_NEAR(paper.heightMm, 279.4, 0.01);
  EXPECT_GE(paper.topMm, 0);
  EXPECT_LT(paper.topMm + paper.bottomMm, 30);
}

TEST_F(PrinterChoiceTest, TheExamplePrintsOnThePrinter) {
  play({"e2e4", "e7e5", "g1f3"});
  const std::vector<std::string> lines = printedPage();
  const int title = lineWith(lines, "Korvelan 2");
  const int first = lineStarting(lines, "1 - e2e4");
  ASSERT_GE(title, 0);
  ASSERT_GT(first, title) << pageText(lines);
  EXPECT_NE(lines[first].find("e7e5"), std::string::npos);
  ASSERT_EQ(lineStarting(lines, "2 - g1f3"), first + 1);
  EXPECT_NE(lines[first + 1].find("------"), std::string::npos);
}

TEST_F(PrinterChoiceTest, TheCastlingGamePrintsOnThePrinter) {
  play(CastlingGame);
  const std::vector<std::string> lines = printedPage();
  const int castles = lineStarting(lines, "4 - o-o");
  ASSERT_GE(castles, 0) << pageText(lines);
  EXPECT_NE(lines[castles].find("d7d6"), std::string::npos);
  ASSERT_EQ(lineStarting(lines, "7 - c1e3"), castles + 3);
  EXPECT_NE(lines[castles + 3].find("o-o-o"), std::string::npos);
}

TEST_F(PrinterChoiceTest, ALongGamePrintsTwoColumnsOnThePrinter) {
  playTexts(playoutMoves(120, 7));
  const std::vector<std::string> lines = printedPage();
  const int first = lineStarting(lines, "1 - ");
  ASSERT_GE(first, 0) << pageText(lines);
  // The second column starts beside the first line; how many lines the first column holds
  // depends on the printer's paper and margins.
  std::istringstream words(lines[first]);
  std::string number, hyphen, white, black, secondNumber, secondHyphen;
  words >> number >> hyphen >> white >> black >> secondNumber >> secondHyphen;
  EXPECT_EQ(secondHyphen, "-") << pageText(lines);
  const int top = std::atoi(secondNumber.c_str());
  EXPECT_GT(top, 30);
  EXPECT_LT(top, 60);
  EXPECT_EQ(lineStarting(lines, std::to_string(top - 1) + " - "), first + top - 2);
  EXPECT_EQ(lineWith(lines, "60 - "), lineStarting(lines, std::to_string(61 - top) + " - "));
  EXPECT_EQ(lineWith(lines, "61 -"), -1);
}

TEST_F(PrinterChoiceTest, ARefusingPrinterGivesItsReasonAndLeavesTheGameAlone) {
  play(CastlingGame);
  const std::string fen = engine.toFen();
  const BoardImage board = game->view().board;
  game->showResult("Printing in progress...");

  const PrintOutcome outcome = printOn("Refusing printer");
  EXPECT_EQ(outcome.messageBox, "");
  EXPECT_EQ(outcome.jobId, 0);
  EXPECT_EQ(outcome.resultLine.rfind("Printing refused: ", 0), 0u) << outcome.resultLine;
  EXPECT_NE(outcome.resultLine.find("not accepting jobs"), std::string::npos) << outcome.resultLine;

  EXPECT_EQ(engine.toFen(), fen);
  EXPECT_EQ(game->view().plyCount, int(CastlingGame.size()));
  EXPECT_TRUE(sameBoard(game->view().board, board));
  EXPECT_EQ(game->view().resultLine, "Printing in progress...");
  EXPECT_TRUE(game->view().inputAllowed);
}

// The game is read at the click: what happens to it afterwards is not printed.
TEST_F(PrinterChoiceTest, ThePdfFileHoldsTheGameAsItWasAtTheClick) {
  ScratchFolder documents;
  choice.setPdfFolder(documents.path);
  play({"e2e4", "e7e5", "g1f3"});
  const std::size_t row = rowOf(PdfFileChoice);
  play({"b8c6"});
  EXPECT_TRUE(choice.choose(row));
  std::optional<PrintOutcome> outcome;
  ASSERT_TRUE(waitUntil([&] { return (outcome = choice.poll()).has_value(); }));
  EXPECT_EQ(outcome->messageBox, "");

  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(documents.path))
    files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  const std::string name = files[0].filename().string();
  EXPECT_TRUE(name.starts_with("Korvelan2-") && name.ends_with(".pdf")) << name;
  EXPECT_EQ(outcome->resultLine, "Printed to " + files[0].string());

  const std::vector<std::string> lines = pdfTextLines(files[0]);
  const int second = lineStarting(lines, "2 - g1f3");
  ASSERT_GE(second, 0);
  EXPECT_NE(lines[second].find("------"), std::string::npos);
}

// Two pages within the same second never overwrite each other.
TEST_F(PrinterChoiceTest, ASecondPdfFileOfTheSameSecondGetsANameOfItsOwn) {
  ScratchFolder documents;
  choice.setPdfFolder(documents.path);
  const std::time_t start = std::time(nullptr);
  const std::string taken = pdfFileName(start);
  writeFile(documents.path / taken, "kept");
  const PrintOutcome outcome = printOn(PdfFileChoice);
  if (std::time(nullptr) != start) GTEST_SKIP() << "the clock passed a second while printing";
  EXPECT_EQ(readFile(documents.path / taken), "kept");
  const std::filesystem::path second =
      documents.path / (taken.substr(0, taken.size() - 4) + "-2.pdf");
  EXPECT_EQ(outcome.resultLine, "Printed to " + second.string());
  EXPECT_TRUE(std::filesystem::exists(second));
}

TEST_F(PrinterChoiceTest, AnUnwritableFolderShowsTheStartPageMessage) {
  choice.setPdfFolder("/proc/korvelan-no-such-folder");
  const PrintOutcome outcome = printOn(PdfFileChoice);
  EXPECT_EQ(outcome.messageBox, "Erreur StartPage");
  EXPECT_EQ(outcome.resultLine, "");
}

// The server answers the listing and then falls silent: the job being sent when the choice goes
// (as at the program's end) is given up within seconds; the print system alone waits two
// minutes for each request. In a child process, whose exit status says how far it got; an alarm
// ends a child that waits.
int sendWhenTheServerFallsSilent() {
  SilentServer silent;
  PrinterChoice choice;
  choice.open(app::printedPage(PrintableGame{{"e2e4"}}));
  if (!waitUntil([&] { return !choice.listing(); })) return 2;
  const std::vector<std::string> rows = choice.labels();
  const auto printer = std::find(rows.begin(), rows.end(), "Korvelan test printer");
  if (printer == rows.end()) return 3;
  // The job's thread reads the server afresh.
  setenv("CUPS_SERVER", silent.address().c_str(), 1);
  if (!choice.choose(std::size_t(printer - rows.begin()))) return 4;
  if (!silent.takeRequest(10s)) return 5;
  return 0;  // the choice goes first, while the server still keeps silent
}

TEST_F(PrinterChoiceTest, AJobToAServerFallenSilentIsGivenUpAtTheEnd) {
  expectChildEndsWell(sendWhenTheServerFallsSilent);
}

// The print system keeps its server and connection per thread: a call on a thread of its own
// reads CUPS_SERVER afresh, whatever ran before in this process.
template <typename Call>
auto onNewThread(Call call) {
  decltype(call()) result;
  std::thread([&] { result = call(); }).join();
  return result;
}

// A desktop without a print system still prints into a PDF file, and a printer that cannot be
// reached says so in the result line.
TEST(NoPrintServer, OnlyThePdfFileIsOfferedAndAJobGivesTheReason) {
  ScratchFolder folder;
  setenv("CUPS_SERVER", (folder.path / "no-server.sock").c_str(), 1);
  EXPECT_TRUE(onNewThread(listPrintDestinations).empty());

  PrinterChoice choice;
  choice.setPdfFolder(folder.path);
  choice.open(app::printedPage(PrintableGame{{"e2e4"}}));
  ASSERT_TRUE(waitUntil([&] { return !choice.listing(); }));
  EXPECT_EQ(choice.labels(), std::vector<std::string>{PdfFileChoice});
  ASSERT_TRUE(choice.choose(0));
  std::optional<PrintOutcome> outcome;
  ASSERT_TRUE(waitUntil([&] { return (outcome = choice.poll()).has_value(); }));
  EXPECT_EQ(outcome->messageBox, "");
  EXPECT_EQ(outcome->resultLine.rfind("Printed to " + folder.path.string() + "/Korvelan2-", 0), 0u)
      << outcome->resultLine;

  const PrintSubmission sent =
      onNewThread([] { return submitPrintJob("Korvelan_Test", "Korvelan 2", "%!PS\n"); });
  EXPECT_FALSE(sent.accepted);
  EXPECT_FALSE(sent.reason.empty());
}

// A print server that takes the connection and never answers: the printers stay unknown, and
// "PDF file…" can be chosen all the same.
TEST(NoPrintServer, APdfFileWhileThePrintersAreStillBeingListed) {
  SilentServer server;
  ASSERT_FALSE(server.address().empty());
  setenv("CUPS_SERVER", server.address().c_str(), 1);

  ScratchFolder folder;
  PrinterChoice choice;
  choice.setPdfFolder(folder.path);
  choice.open(app::printedPage(PrintableGame{{"e2e4", "e7e5"}}));
  EXPECT_TRUE(choice.listing());
  EXPECT_EQ(choice.labels(), std::vector<std::string>{PdfFileChoice});
  EXPECT_FALSE(choice.choose(1));
  ASSERT_TRUE(choice.choose(0));
  std::optional<PrintOutcome> outcome;
  ASSERT_TRUE(waitUntil([&] { return (outcome = choice.poll()).has_value(); }));
  EXPECT_EQ(outcome->resultLine.rfind("Printed to ", 0), 0u) << outcome->resultLine;
  EXPECT_TRUE(choice.listing()) << "the server was expected to keep the listing waiting";
}

// The choice put away while the printers are listed from a server that never answers, then the
// program's end: neither waits for the server (the print system alone waits two minutes). The
// child process's exit status says how far it got; an alarm ends a child that waits.
int putAwayWhileListing() {
  SilentServer server;
  if (server.address().empty()) return 2;
  setenv("CUPS_SERVER", server.address().c_str(), 1);
  {
    PrinterChoice choice;
    choice.open(app::printedPage(PrintableGame{{"e2e4"}}));
    if (!server.takeRequest(10s)) return 3;
    if (!choice.listing()) return 4;
  }
  return 0;
}

TEST(NoPrintServer, NeitherTheChoiceNorTheProgramWaitsForAServerThatNeverAnswers) {
  expectChildEndsWell(putAwayWhileListing);
}

// ---- Failures on the choice's threads ---------------------------------------------------------

// "PDF file…" with no home folder and the working folder gone: there is no folder for the file,
// and the result line says so. In a child process, whose working folder and environment are its
// own; it writes the outcome on stderr, and its exit status says whether it got one.
int printWithoutFolders() {
  ScratchFolder config;  // no folder settings of the user's: no documents folder
  setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);
  unsetenv("HOME");
  setenv("CUPS_SERVER", (config.path / "no-server.sock").c_str(), 1);
  ScratchFolder gone;
  if (chdir(gone.path.c_str()) != 0 || rmdir(gone.path.c_str()) != 0) return 2;

  PrinterChoice choice;
  choice.open(app::printedPage(PrintableGame{{"e2e4"}}));
  if (!waitUntil([&] { return !choice.listing(); }) || !choice.choose(0)) return 3;
  std::optional<PrintOutcome> outcome;
  if (!waitUntil([&] { return (outcome = choice.poll()).has_value(); })) return 4;
  std::fprintf(stderr, "message box [%s] result line [%s]\n", outcome->messageBox.c_str(),
               outcome->resultLine.c_str());
  return 0;
}

TEST(PdfFile, NoHomeAndNoWorkingFolderIsAMessageInTheResultLine) {
  expectChildEndsWell(
      printWithoutFolders,
      "message box \\[\\] result line \\[Printing failed: no documents or home folder");
}

// ---- Names and folders ------------------------------------------------------------------------

TEST(PdfFile, NamedAfterTheLocalDateAndTime) {
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(pdfFileName(std::time_t(1797628530)), "Korvelan2-2026-12-18-211530.pdf");
}

// The documents folder comes from the user's folder settings, as xdg-user-dir reads them; a
// folder that is not there, or no setting, means the home folder.
TEST(PdfFile, TheDocumentsFolderElseHome) {
  ScratchFolder home;
  const std::filesystem::path config = home.path / "config";
  std::filesystem::create_directories(config);
  setenv("HOME", home.path.c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);

  writeFile(config / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Mes documents\"\n");
  EXPECT_EQ(documentsFolder(), home.path) << "the folder is not there yet";
  std::filesystem::create_directories(home.path / "Mes documents");
  EXPECT_EQ(documentsFolder(), home.path / "Mes documents");

  std::filesystem::remove(config / "user-dirs.dirs");
  EXPECT_EQ(documentsFolder(), home.path);
}

}  // namespace
}  // namespace korvelan::testing
