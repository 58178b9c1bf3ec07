// Speaking a text through the desktop's speech service: speech-dispatcher's `spd-say` when the
// service answers, else `espeak-ng` directly. Each text is spoken by a child process started
// without a shell, the text handed over as one argument, never read as a command. Nothing here
// waits for the speech: `say` returns once the child is started, and children that ended are
// reaped without waiting (`reap`, every frame).
//
// Which program speaks is looked up once, on a thread of its own started with the speaker: the
// programs on the PATH, and whether speech-dispatcher's socket takes a connection. Until the
// lookup is done a text to speak waits (the latest only) and `reap` speaks it once it is.
//
// The choice: spd-say when the service answers; else espeak-ng when it is installed; else
// spd-say when it is installed (it starts the service itself); else none, and speech is not
// available.
//
// Interface thread only, apart from the lookup's own thread.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace korvelan::platform {

enum class SpeechProgram { Looking, SpdSay, EspeakNg, None };

// Where the programs and the service are looked for.
struct SpeechPlaces {
  std::string path;                  // as PATH holds it: folders separated by ':'
  std::filesystem::path runtimeDir;  // as XDG_RUNTIME_DIR holds it; empty: no service is asked
};

// PATH and XDG_RUNTIME_DIR of this process.
SpeechPlaces speechPlacesFromEnvironment();

// The lookup itself, as the speaker's thread runs it: the program chosen and its path.
struct FoundSpeechProgram {
  SpeechProgram program = SpeechProgram::None;
  std::filesystem::path file;
};
FoundSpeechProgram findSpeechProgram(const SpeechPlaces& places);

class Speaker {
 public:
  explicit Speaker(SpeechPlaces places = speechPlacesFromEnvironment());
  ~Speaker();  // stops what still speaks and reaps every child
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // The program that speaks; Looking until the lookup is done. Never waits.
  SpeechProgram program();
  // The same, waiting for the lookup to finish (for a caller that may wait).
  SpeechProgram waitForProgram();
  // No program was found: nothing can be spoken.
  bool unavailable() { return program() == SpeechProgram::None; }

  // Speaks `text` in place of what is being spoken: spd-say is told to cancel the earlier
  // messages, an espeak-ng still speaking is stopped. Returns at once; false when nothing can
  // be spoken or the program could not be started. While the lookup runs, the text is kept and
  // spoken by `reap` once it is done (true).
  bool say(const std::string& text);

  // Reaps the children that have ended, without waiting, and speaks a text kept during the
  // lookup once the lookup is done.
  void reap();

  // Children started and not reaped yet.
  int running() const { return int(children_.size()); }

 private:
  bool start(const std::string& text);

  std::future<FoundSpeechProgram> lookup_;
  std::optional<FoundSpeechProgram> found_;
  std::optional<std::string> kept_;
  std::vector<pid_t> children_;
  pid_t speaking_ = -1;  // the espeak-ng child of the last text, while it runs
};

}  // namespace korvelan::platform
