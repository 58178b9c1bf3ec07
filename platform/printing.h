// Where a printed game goes: the printers of the desktop's print system, or a PDF file in the
// user's documents folder.
//
// PrinterChoice is the model of the in-view printer choice. "Print a game" opens it with the
// page of the game read at that click; the printers are listed, the chosen one receives the
// page, and the outcome comes back through poll(), which the frame calls once per frame. Listing
// and sending run on a thread of their own, so a slow print server never holds up a frame.
#pragma once

#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/print_document.h"

namespace korvelan {

// The last row of the choice.
inline constexpr const char* PdfFileChoice = "PDF file\u2026";

// A printer of the print system.
struct PrintDestination {
  std::string name;   // the queue's name, as the print system knows it
  std::string label;  // what the choice shows: the printer's description, else its name
  bool isDefault = false;
};

// The printers, the default one first; empty when there is no print system to ask.
std::vector<PrintDestination> listPrintDestinations();

// The paper a printer uses unless told otherwise, with its printable area; A4 when the printer
// does not say.
PaperSize defaultPaperOf(const std::string& destination);

// The outcome of sending a PostScript document to a printer: accepted (with the job's number)
// or refused with the print system's reason.
struct PrintSubmission {
  bool accepted = false;
  int jobId = 0;
  std::string reason;
};
PrintSubmission submitPrintJob(const std::string& destination, const std::string& title,
                               const std::string& document);

// The user's documents folder (`xdg-user-dir DOCUMENTS`), else the home folder.
std::filesystem::path documentsFolder();

// "Korvelan2-2026-12-18-221530.pdf" for a page printed at that local time.
std::string pdfFileName(std::time_t when);

// What a finished print job asks the caller to show: a message box text and/or a result line.
// Both empty: nothing to add to "Printing in progress...".
struct PrintOutcome {
  std::string messageBox;
  std::string resultLine;
  int jobId = 0;  // the print system's number of an accepted job
};

// The result line texts.
std::string pdfWrittenText(const std::filesystem::path& file);  // "Printed to <file>"
std::string printRefusedText(const std::string& reason);        // "Printing refused: <reason>"
std::string printFailedText(const std::string& reason);         // "Printing failed: <reason>"

class PrinterChoice {
 public:
  PrinterChoice();
  // Waits for a page still being written or sent, but not for a print server that does not
  // answer; a listing still under way is left to end by itself.
  ~PrinterChoice();
  PrinterChoice(const PrinterChoice&) = delete;
  PrinterChoice& operator=(const PrinterChoice&) = delete;

  // "Print a game": keeps the page to print and lists the printers again. Ignored while a job
  // is still being sent.
  void open(PageContent page);
  bool isOpen() const;
  // True until the printers are known; the rows grow when they are.
  bool listing() const;
  // The rows: the printers, the default first, then "PDF file…". Only "PDF file…" while listing.
  std::vector<std::string> labels() const;
  // A row of labels() was chosen: closes the choice and sends the page off the frame's thread.
  // Refused for a row that does not exist (printer rows while listing) and while a job is sent.
  bool choose(std::size_t row);
  // Escape: closes the choice; nothing is printed.
  void cancel();

  // A job is being drawn or sent.
  bool busy() const;
  // Once per frame: the outcome of a job that has ended since the last call.
  std::optional<PrintOutcome> poll();

  // Where "PDF file…" writes; the documents folder unless set (tests).
  void setPdfFolder(std::filesystem::path folder);

 private:
  struct State;
  std::shared_ptr<State> state_;  // shared with the threads while they run
};

}  // namespace korvelan
