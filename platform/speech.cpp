#include "platform/speech.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace korvelan::platform {

namespace {

// The executable file `name` in the first folder of `path` that holds one; empty when none
// does. Empty entries of `path` (the working folder) are not searched.
std::filesystem::path findOnPath(const std::string& path, const char* name) {
  size_t begin = 0;
  while (begin <= path.size()) {
    size_t end = path.find(':', begin);
    if (end == std::string::npos) end = path.size();
    if (end > begin) {
      const std::filesystem::path file =
          std::filesystem::path(path.substr(begin, end - begin)) / name;
      struct stat status {};
      if (::stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
          ::access(file.c_str(), X_OK) == 0)
        return file;
    }
    begin = end + 1;
  }
  return {};
}

// Whether speech-dispatcher's socket in `runtimeDir` takes a connection. The socket does not
// block: a service too busy to accept at once counts as answering.
bool serviceAnswers(const std::filesystem::path& runtimeDir) {
  if (runtimeDir.empty()) return false;
  const std::string socketPath = (runtimeDir / "speech-dispatcher" / "speechd.sock").string();
  sockaddr_un address{};
  if (socketPath.size() >= sizeof(address.sun_path)) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  const bool answers = result == 0 || errno == EAGAIN || errno == EINPROGRESS;
  ::close(fd);
  return answers;
}

}  // namespace

SpeechPlaces speechPlacesFromEnvironment() {
  SpeechPlaces places;
  if (const char* path = std::getenv("PATH")) places.path = path;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
    places.runtimeDir = runtime;
  return places;
}

FoundSpeechProgram findSpeechProgram(const SpeechPlaces& places) {
  const std::filesystem::path spdSay = findOnPath(places.path, "spd-say");
  const std::filesystem::path espeak = findOnPath(places.path, "espeak-ng");
  if (!spdSay.empty() && serviceAnswers(places.runtimeDir)) return {SpeechProgram::SpdSay, spdSay};
  if (!espeak.empty()) return {SpeechProgram::EspeakNg, espeak};
  if (!spdSay.empty()) return {SpeechProgram::SpdSay, spdSay};
  return {};
}

Speaker::Speaker(SpeechPlaces places)
    : lookup_(std::async(std::launch::async,
                         [places = std::move(places)] { return findSpeechProgram(places); })) {}

Speaker::~Speaker() {
  for (const pid_t child : children_) ::kill(child, SIGTERM);
  for (const pid_t child : children_) ::waitpid(child, nullptr, 0);
  if (lookup_.valid()) lookup_.wait();
}

SpeechProgram Speaker::program() {
  if (!found_ && lookup_.valid() &&
      lookup_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    found_ = lookup_.get();
  return found_ ? found_->program : SpeechProgram::Looking;
}

SpeechProgram Speaker::waitForProgram() {
  if (!found_ && lookup_.valid()) found_ = lookup_.get();
  return program();
}

bool Speaker::say(const std::string& text) {
  reap();
  switch (program()) {
    case SpeechProgram::Looking:
      kept_ = text;
      return true;
    case SpeechProgram::None:
      return false;
    default:
      return start(text);
  }
}

bool Speaker::start(const std::string& text) {
  const bool spdSay = found_->program == SpeechProgram::SpdSay;
  // espeak-ng has no queue of its own: the last text's child stops.
  if (!spdSay && speaking_ > 0) ::kill(speaking_, SIGTERM);
  speaking_ = -1;

  const std::string file = found_->file.string();
  std::vector<std::string> arguments = {spdSay ? "spd-say" : "espeak-ng"};
  if (spdSay) arguments.push_back("-C");  // cancel the earlier messages
  arguments.push_back("--");
  arguments.push_back(text);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  // The child's input and output are /dev/null: its messages (an audio device it cannot open)
  // are not the game's.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (const int fd : {0, 1, 2})
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  // No signal blocked in the child, whatever this thread blocks: the next text's SIGTERM stops
  // it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t child = -1;
  const int failed = posix_spawn(&child, file.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return false;
  children_.push_back(child);
  if (!spdSay) speaking_ = child;
  return true;
}

void Speaker::reap() {
  std::erase_if(children_, [this](pid_t child) {
    const pid_t ended = ::waitpid(child, nullptr, WNOHANG);
    if (ended == 0) return false;  // still running
    if (child == speaking_) speaking_ = -1;
    return true;  // ended, or not ours to wait for any more
  });
  if (kept_ && program() != SpeechProgram::Looking) {
    const std::string text = std::move(*kept_);
    kept_.reset();
    if (program() != SpeechProgram::None) start(text);
  }
}

}  // namespace korvelan::platform
