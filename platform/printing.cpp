#include "platform/printing.h"

#include <cups/cups.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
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

bool refused(ipp_status_t status) {
  return status > IPP_STATUS_OK_CONFLICTING;
}

// A connection of its own to the print server for one listing or one job. On the print
// system's shared connection a server that takes the connection and never answers keeps a
// request waiting two minutes; on this one a request waits at most RequestLimit for an answer,
// and about a second once `stop` is set (the choice is being put away). A request left
// unanswered is the connection's last.
class ServerConnection {
 public:
  static constexpr auto RequestLimit = std::chrono::seconds(30);
  static constexpr int ConnectLimitMs = 30000;

  // `stop`, when given, is read while connecting and while a request waits; it is only ever
  // set from 0 to 1, through std::atomic_ref.
  explicit ServerConnection(int* stop = nullptr) : stop_(stop) {
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                         ConnectLimitMs, stop);
    // The print system asks keepWaiting() each time the server has been silent this long.
    if (http_) httpSetTimeout(http_, 0.25, keepWaiting, this);
  }
  ~ServerConnection() {
    if (http_) httpClose(http_);
  }
  ServerConnection(const ServerConnection&) = delete;
  ServerConnection& operator=(const ServerConnection&) = delete;

  http_t* http() const { return http_; }
  // Before each request: false when the server cannot be asked (it could not be reached, or
  // left a request unanswered); else the request may wait RequestLimit from now.
  bool startRequest() {
    if (!http_ || gaveUp_) return false;
    deadline_ = std::chrono::steady_clock::now() + RequestLimit;
    return true;
  }
  // Why the last request failed or could not be made.
  std::string error() const {
    return gaveUp_ ? std::string("the print server did not answer") : lastCupsError();
  }

 private:
  static int keepWaiting(http_t*, void* self) {
    ServerConnection& c = *static_cast<ServerConnection*>(self);
    const bool stopped = c.stop_ && std::atomic_ref<int>(*c.stop_).load() != 0;
    if (stopped || std::chrono::steady_clock::now() > c.deadline_) c.gaveUp_ = true;
    return c.gaveUp_ ? 0 : 1;
  }

  int* stop_;
  http_t* http_ = nullptr;
  std::chrono::steady_clock::time_point deadline_;
  bool gaveUp_ = false;
};

std::vector<PrintDestination> listPrintDestinations(ServerConnection& server) {
  if (!server.startRequest()) return {};
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(server.http(), &dests);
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

PaperSize defaultPaperOf(ServerConnection& server, const std::string& destination) {
  PaperSize paper = a4Paper();
  http_t* http = server.http();
  // The printer as the listing found it. (A printer looked up by name alone that the server
  // does not answer for is looked for again on the print system's shared connection.)
  cups_dest_t* dests = nullptr;
  const int count = server.startRequest() ? cupsGetDests2(http, &dests) : 0;
  cups_dest_t* dest = cupsGetDest(destination.c_str(), nullptr, count, dests);
  cups_dinfo_t* info = dest && server.startRequest() ? cupsCopyDestInfo(http, dest) : nullptr;
  if (info) {
    cups_size_t size{};
    if (server.startRequest() && cupsGetDestMediaDefault(http, dest, info, 0, &size) &&
        size.width > 0 && size.length > 0 && size.top + size.bottom < size.length) {
      // The print system measures in hundredths of a millimetre.
      paper = {size.width / 100.0, size.length / 100.0, size.left / 100.0,
               size.top / 100.0,   size.right / 100.0,  size.bottom / 100.0};
    }
    cupsFreeDestInfo(info);
  }
  cupsFreeDests(count, dests);
  return paper;
}

PrintSubmission submitPrintJob(ServerConnection& server, const std::string& destination,
                               const std::string& title, const std::string& document) {
  PrintSubmission result;
  http_t* http = server.http();
  const int job = server.startRequest()
                      ? cupsCreateJob(http, destination.c_str(), title.c_str(), 0, nullptr)
                      : 0;
  if (job == 0) {
    result.reason = server.error();
    return result;
  }
  if (!server.startRequest() ||
      cupsStartDocument(http, destination.c_str(), job, title.c_str(), CUPS_FORMAT_POSTSCRIPT, 1) !=
          HTTP_STATUS_CONTINUE) {
    result.reason = server.error();
    if (server.startRequest()) cupsCancelJob2(http, destination.c_str(), job, 0);
    return result;
  }
  constexpr std::size_t Chunk = 64 * 1024;
  for (std::size_t at = 0; at < document.size(); at += Chunk) {
    const std::size_t n = std::min(Chunk, document.size() - at);
    if (!server.startRequest() ||
        cupsWriteRequestData(http, document.data() + at, n) != HTTP_STATUS_CONTINUE)
      break;
  }
  if (!server.startRequest() || refused(cupsFinishDocument(http, destination.c_str()))) {
    result.reason = server.error();
    return result;
  }
  result.accepted = true;
  result.jobId = job;
  return result;
}

}  // namespace

// ---- The print system ---------------------------------------------------------------------

std::vector<PrintDestination> listPrintDestinations() {
  ServerConnection server;
  return listPrintDestinations(server);
}

PaperSize defaultPaperOf(const std::string& destination) {
  ServerConnection server;
  return defaultPaperOf(server, destination);
}

PrintSubmission submitPrintJob(const std::string& destination, const std::string& title,
                               const std::string& document) {
  ServerConnection server;
  return submitPrintJob(server, destination, title, document);
}

// ---- The PDF file ---------------------------------------------------------------------------

namespace {

// HOME, else the working folder; empty when there is neither (no HOME, and the working folder
// has been removed).
std::filesystem::path homeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  std::error_code ec;
  std::filesystem::path working = std::filesystem::current_path(ec);
  return ec ? std::filesystem::path() : working;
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

std::string pdfWrittenText(const std::filesystem::path& file) {
  return "Printed to " + file.string();
}

std::string printRefusedText(const std::string& reason) {
  return "Printing refused: " + reason;
}

std::string printFailedText(const std::string& reason) {
  return "Printing failed: " + reason;
}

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

PrintOutcome printToPdfFile(const PageContent& page, const std::filesystem::path& folder) {
  if (folder.empty()) return {{}, printFailedText("no documents or home folder to write into")};
  std::filesystem::path file;
  // A documents folder named by the desktop but not made yet is made now.
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  FILE* out = createPdfFile(folder, file);
  if (!out) return {printErrorText(PrintError::StartPage), {}};
  PrintError error = drawPage(page, a4Paper(), [out](const unsigned char* data, std::size_t size) {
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

PrintOutcome printToPrinter(const PageContent& page, const std::string& destination, int* stop) {
  ServerConnection server(stop);
  std::string document;
  const PrintError error = drawPage(
      page, defaultPaperOf(server, destination),
      [&document](const unsigned char* data, std::size_t size) {
        document.append(reinterpret_cast<const char*>(data), size);
        return true;
      },
      PageFormat::PostScript);
  if (error != PrintError::None) return {printErrorText(error), {}};
  const PrintSubmission sent = submitPrintJob(server, destination, JobTitle, document);
  if (!sent.accepted) return {{}, printRefusedText(sent.reason)};
  return {{}, {}, sent.jobId};
}

}  // namespace

// ---- The printer choice ---------------------------------------------------------------------

// The state is shared with the threads, which hold it for as long as they run: a listing still
// waiting for its server when the choice goes ends on its own, later, and writes into a state
// that is still there.
struct PrinterChoice::State {
  mutable std::mutex mutex;
  bool open = false;
  bool listing = false;
  bool busy = false;
  std::vector<PrintDestination> printers;
  PageContent page;
  std::optional<PrintOutcome> outcome;
  std::filesystem::path pdfFolder;
  std::thread lister;  // asks the print system for its printers
  std::thread sender;  // draws the page and sends it off
  // Set once, when the choice goes: the print server's requests stop waiting for it.
  alignas(std::atomic_ref<int>::required_alignment) int stopping = 0;
};

namespace {

// What a failure on a thread of the choice says in the result line; no failure there ends the
// program.
template <typename Job>
PrintOutcome outcomeOf(Job job) noexcept {
  try {
    return job();
  } catch (const std::exception& e) {
    return {{}, printFailedText(e.what())};
  } catch (...) {
    return {{}, printFailedText("unknown error")};
  }
}

}  // namespace

PrinterChoice::PrinterChoice() : state_(std::make_shared<State>()) {
  // The listing and the page (its date stamp, the file's name) read the local time zone on
  // their own threads; reading it here first leaves them only the check that it is unchanged.
  tzset();
}

PrinterChoice::~PrinterChoice() {
  State& s = *state_;
  std::atomic_ref<int>(s.stopping).store(1);
  // The printers are of no use any more, and a silent server is not waited for: the listing
  // ends by itself.
  if (s.lister.joinable()) s.lister.detach();
  // A page being written ends at once. One being sent ends when the server has answered, or,
  // from a server that keeps silent, after about a second for each request the print system
  // still makes.
  if (s.sender.joinable()) s.sender.join();
}

void PrinterChoice::open(PageContent page) {
  State& s = *state_;
  std::thread finished;
  {
    std::lock_guard lock(s.mutex);
    if (s.busy) return;
    s.open = true;
    s.page = std::move(page);
    if (s.listing) return;           // a listing started before is still under way
    finished = std::move(s.lister);  // it has set its flags and is ending
    s.listing = true;
    s.printers.clear();
    try {
      s.lister = std::thread([state = state_] {
        std::vector<PrintDestination> printers;
        try {
          ServerConnection server(&state->stopping);
          printers = listPrintDestinations(server);
        } catch (...) {
          printers.clear();  // no printers to offer: "PDF file…" remains
        }
        std::lock_guard lock(state->mutex);
        state->printers = std::move(printers);
        state->listing = false;
      });
    } catch (const std::system_error&) {
      s.listing = false;  // no thread to be had: "PDF file…" only
    }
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
    try {
      s.sender = std::thread([state = state_, toFile, destination = std::move(destination),
                              folder = std::move(folder), page = std::move(s.page)] {
        PrintOutcome outcome = outcomeOf([&] {
          return toFile ? printToPdfFile(page, folder.empty() ? documentsFolder() : folder)
                        : printToPrinter(page, destination, &state->stopping);
        });
        std::lock_guard lock(state->mutex);
        state->outcome = std::move(outcome);
        state->busy = false;
      });
    } catch (const std::system_error& e) {
      s.outcome = PrintOutcome{{}, printFailedText(e.what())};
      s.busy = false;
    }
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
