#include "platform/printing.h"

#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <system_error>
#include <thread>

namespace korvelan {

namespace {

constexpr const char* JobTitle = "Korvelan 2";

// The print system's description of its last failure on this thread.
std::string lastCupsError() {
  const char* text = cupsLastErrorString();
  return text && *text ? text : ippErrorString(cupsLastError());
}

bool refused(ipp_status_t status) { return status > IPP_STATUS_OK_CONFLICTING; }

}  // namespace

// ---- The print system ---------------------------------------------------------------------

std::vector<PrintDestination> listPrintDestinations() {
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::vector<PrintDestination> printers;
  for (int i = 0; i < count; ++i) {
    const cups_dest_t& dest = dests[i];
    if (dest.instance) continue;  // saved option sets of a printer, not printers of their own
    const char* info = cupsGetOption("printer-info", dest.num_options, dest.options);
    printers.push_back({dest.name, info && *info ? info : dest.name, dest.is_default != 0});
  }
  cupsFreeDests(count, dests);
  std::stable_partition(printers.begin(), printers.end(),
                        [](const PrintDestination& p) { return p.isDefault; });
  return printers;
}

PaperSize defaultPaperOf(const std::string& destination) {
  PaperSize paper = a4Paper();
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, destination.c_str(), nullptr);
  if (!dest) return paper;
  if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
    cups_size_t size{};
    if (cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &size) && size.width > 0 &&
        size.length > 0 && size.top + size.bottom < size.length) {
      // The print system measures in hundredths of a millimetre.
      paper = {size.width / 100.0, size.length / 100.0, size.left / 100.0,
               size.top / 100.0,   size.right / 100.0,  size.bottom / 100.0};
    }
    cupsFreeDestInfo(info);
  }
  cupsFreeDests(1, dest);
  return paper;
}

PrintSubmission submitPrintJob(const std::string& destination, const std::string& title,
                               const std::string& document) {
  PrintSubmission result;
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, destination.c_str(), title.c_str(), 0, nullptr);
  if (job == 0) {
    result.reason = lastCupsError();
    return result;
  }
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, destination.c_str(), job, title.c_str(),
                        CUPS_FORMAT_POSTSCRIPT, 1) != HTTP_STATUS_CONTINUE) {
    result.reason = lastCupsError();
    cupsCancelJob2(CUPS_HTTP_DEFAULT, destination.c_str(), job, 0);
    return result;
  }
  constexpr std::size_t Chunk = 64 * 1024;
  for (std::size_t at = 0; at < document.size(); at += Chunk) {
    const std::size_t n = std::min(Chunk, document.size() - at);
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, document.data() + at, n) != HTTP_STATUS_CONTINUE) break;
  }
  if (refused(cupsFinishDocument(CUPS_HTTP_DEFAULT, destination.c_str()))) {
    result.reason = lastCupsError();
    return result;
  }
  result.accepted = true;
  result.jobId = job;
  return result;
}

// ---- The PDF file ---------------------------------------------------------------------------

namespace {

std::filesystem::path homeFolder() {
  const char* home = std::getenv("HOME");
  return home && *home ? std::filesystem::path(home) : std::filesystem::current_path();
}

bool isFolder(const std::filesystem::path& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_directory(path, ec);
}

}  // namespace

std::filesystem::path documentsFolder() {
  std::string answer;
  if (FILE* pipe = popen("xdg-user-dir DOCUMENTS 2>/dev/null", "r")) {
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) answer += buffer;
    pclose(pipe);
  }
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
  const std::filesystem::path folder(answer);
  return folder.is_absolute() && isFolder(folder) ? folder : homeFolder();
}

std::string pdfFileName(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char name[64];
  std::strftime(name, sizeof name, "Korvelan2-%Y-%m-%d-%H%M%S.pdf", &local);
  return name;
}

std::string pdfWrittenText(const std::filesystem::path& file) { return "Printed to " + file.string(); }

std::string printRefusedText(const std::string& reason) { return "Printing refused: " + reason; }

namespace {

// Opens a new file for the page: the name of this second, or with "-2", "-3", ... added when a
// file of that name is already there, which is never overwritten.
FILE* createPdfFile(const std::filesystem::path& folder, std::filesystem::path& file) {
  const std::string name = pdfFileName(std::time(nullptr));
  const std::string stem = name.substr(0, name.size() - 4);
  for (int n = 1; n < 100; ++n) {
    file = folder / (n == 1 ? name : stem + "-" + std::to_string(n) + ".pdf");
    if (FILE* out = std::fopen(file.c_str(), "wbx")) return out;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

PrintOutcome printToPdfFile(const PrintableGame& game, const std::filesystem::path& folder) {
  std::filesystem::path file;
  // A documents folder named by the desktop but not made yet is made now.
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  FILE* out = createPdfFile(folder, file);
  if (!out) return {printErrorText(PrintError::StartPage), {}};
  PrintError error = printGame(game, a4Paper(), [out](const unsigned char* data, std::size_t size) {
    return std::fwrite(data, 1, size, out) == size;
  });
  if (std::fclose(out) != 0 && error == PrintError::None) error = PrintError::EndDoc;
  if (error != PrintError::None) {
    std::error_code ec;
    std::filesystem::remove(file, ec);  // no half-written page is left behind
    return {printErrorText(error), {}};
  }
  return {{}, pdfWrittenText(file)};
}

PrintOutcome printToPrinter(const PrintableGame& game, const std::string& destination) {
  std::string document;
  const PrintError error =
      printGame(game, defaultPaperOf(destination), [&document](const unsigned char* data, std::size_t size) {
        document.append(reinterpret_cast<const char*>(data), size);
        return true;
      }, PageFormat::PostScript);
  if (error != PrintError::None) return {printErrorText(error), {}};
  const PrintSubmission sent = submitPrintJob(destination, JobTitle, document);
  if (!sent.accepted) return {{}, printRefusedText(sent.reason)};
  return {{}, {}, sent.jobId};
}

}  // namespace

// ---- The printer choice ---------------------------------------------------------------------

struct PrinterChoice::State {
  mutable std::mutex mutex;
  bool open = false;
  bool listing = false;
  bool busy = false;
  std::vector<PrintDestination> printers;
  PrintableGame game;
  std::optional<PrintOutcome> outcome;
  std::filesystem::path pdfFolder;
  std::thread lister;  // asks the print system for its printers
  std::thread sender;  // draws the page and sends it off
};

PrinterChoice::PrinterChoice() : state_(std::make_unique<State>()) {
  // The listing and the page (its date stamp, the file's name) read the local time zone on
  // their own threads; reading it here first leaves them only the check that it is unchanged.
  tzset();
}

PrinterChoice::~PrinterChoice() {
  if (state_->lister.joinable()) state_->lister.join();
  if (state_->sender.joinable()) state_->sender.join();
}

void PrinterChoice::open(PrintableGame game) {
  State& s = *state_;
  std::thread finished;
  {
    std::lock_guard lock(s.mutex);
    if (s.busy) return;
    s.open = true;
    s.game = std::move(game);
    if (s.listing) return;  // a listing started before is still under way
    finished = std::move(s.lister);  // it has set its flags and is ending
    s.listing = true;
    s.printers.clear();
    s.lister = std::thread([&s] {
      std::vector<PrintDestination> printers = listPrintDestinations();
      std::lock_guard lock(s.mutex);
      s.printers = std::move(printers);
      s.listing = false;
    });
  }
  if (finished.joinable()) finished.join();
}

bool PrinterChoice::isOpen() const {
  std::lock_guard lock(state_->mutex);
  return state_->open;
}

bool PrinterChoice::listing() const {
  std::lock_guard lock(state_->mutex);
  return state_->listing;
}

std::vector<std::string> PrinterChoice::labels() const {
  std::lock_guard lock(state_->mutex);
  std::vector<std::string> rows;
  if (!state_->listing)
    for (const PrintDestination& p : state_->printers) rows.push_back(p.label);
  rows.push_back(PdfFileChoice);
  return rows;
}

bool PrinterChoice::choose(std::size_t row) {
  State& s = *state_;
  std::thread finished;
  {
    std::lock_guard lock(s.mutex);
    // While the printers are being listed only "PDF file…" is shown.
    const std::size_t printers = s.listing ? 0 : s.printers.size();
    if (!s.open || s.busy || row > printers) return false;
    finished = std::move(s.sender);
    s.open = false;
    s.busy = true;
    const bool toFile = row == printers;
    std::string destination = toFile ? std::string() : s.printers[row].name;
    std::filesystem::path folder = s.pdfFolder;
    s.sender = std::thread([&s, toFile, destination = std::move(destination), folder = std::move(folder),
                            game = std::move(s.game)] {
      PrintOutcome outcome = toFile ? printToPdfFile(game, folder.empty() ? documentsFolder() : folder)
                                    : printToPrinter(game, destination);
      std::lock_guard lock(s.mutex);
      s.outcome = std::move(outcome);
      s.busy = false;
    });
  }
  if (finished.joinable()) finished.join();
  return true;
}

void PrinterChoice::cancel() {
  std::lock_guard lock(state_->mutex);
  state_->open = false;
}

bool PrinterChoice::busy() const {
  std::lock_guard lock(state_->mutex);
  return state_->busy;
}

std::optional<PrintOutcome> PrinterChoice::poll() {
  std::lock_guard lock(state_->mutex);
  std::optional<PrintOutcome> outcome = std::move(state_->outcome);
  state_->outcome.reset();
  return outcome;
}

void PrinterChoice::setPdfFolder(std::filesystem::path folder) {
  std::lock_guard lock(state_->mutex);
  state_->pdfFolder = std::move(folder);
}

}  // namespace korvelan
