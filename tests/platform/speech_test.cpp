#include "platform/speech.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "game/spoken.h"

extern char** environ;

namespace korvelan::platform {
namespace {

namespace fs = std::filesystem;

// Waits for `done` to hold, looking again every few milliseconds, for at most 30 seconds.
bool waitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A folder of its own for each test, with stand-ins for the speech programs: each records its
// arguments as one line ("[arg][arg]...") in `calls`, then waits, as itself, until the test
// opens and closes the fifo `release`.
class SpeechFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "korvelan-speech-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    bin = dir / "bin";
    fs::create_directory(bin);
    calls = dir / "calls";
    release = dir / "release";
    ASSERT_EQ(::mkfifo(release.c_str(), 0600), 0);
  }
  void TearDown() override { fs::remove_all(dir); }

  void addProgram(const char* name) {
    const fs::path file = bin / name;
    // The line is written whole in one write, so that two stand-ins running at once cannot mix
    // their lines.
    std::ofstream(file) << "#!/bin/sh\n"
                        << "line=$(printf '[%s]' \"$@\")\n"
                        << "printf '%s\\n' \"$line\" >> '" << calls.string() << "'\n"
                        << "exec cat '" << release.string() << "' > /dev/null\n";
    fs::permissions(file, fs::perms::owner_all);
  }

  // The complete lines of `calls`.
  std::vector<std::string> recordedCalls() const {
    std::ifstream in(calls);
    std::stringstream whole;
    whole << in.rdbuf();
    std::vector<std::string> lines;
    const std::string text = whole.str();
    size_t begin = 0;
    for (size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
      lines.push_back(text.substr(begin, end - begin));
    return lines;
  }
  bool callsReach(size_t count) const { return recordedCalls().size() >= count; }

  // Lets the stand-ins waiting on the fifo now end; never waits itself.
  void releasePrograms() {
    const int fd = ::open(release.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  // Releases the stand-ins until the speaker has reaped all its children.
  bool allEnd(Speaker& speaker) {
    return waitFor([&] {
      releasePrograms();
      speaker.reap();
      return speaker.running() == 0;
    });
  }

  SpeechPlaces places() const { return {bin.string(), dir / "run"}; }

  // A speech-dispatcher socket that takes connections, in places().runtimeDir.
  int listenAsService() {
    fs::create_directories(dir / "run" / "speech-dispatcher");
    const std::string path = (dir / "run" / "speech-dispatcher" / "speechd.sock").string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    EXPECT_EQ(::listen(fd, 4), 0);
    return fd;
  }

  fs::path dir, bin, calls, release;
};

TEST_F(SpeechFolder, ChoosesTheProgramThatCanSpeak) {
  struct Case {
    const char* what;
    bool spdSay, espeak, service;
    SpeechProgram expected;
  } cases[] = {
      {"neither", false, false, false, SpeechProgram::None},
      {"a service but no spd-say", false, false, true, SpeechProgram::None},
      {"espeak-ng alone", false, true, false, SpeechProgram::EspeakNg},
      {"spd-say alone starts the service", true, false, false, SpeechProgram::SpdSay},
      {"both, no service", true, true, false, SpeechProgram::EspeakNg},
      {"both, the service answers", true, true, true, SpeechProgram::SpdSay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(bin);
    fs::remove_all(dir / "run");
    fs::create_directory(bin);
    if (c.spdSay) addProgram("spd-say");
    if (c.espeak) addProgram("espeak-ng");
    const int service = c.service ? listenAsService() : -1;
    const FoundSpeechProgram found = findSpeechProgram(places());
    EXPECT_EQ(found.program, c.expected);
    const char* name = c.expected == SpeechProgram::SpdSay     ? "spd-say"
                       : c.expected == SpeechProgram::EspeakNg ? "espeak-ng"
                                                               : nullptr;
    EXPECT_EQ(found.file, name ? bin / name : fs::path());
    if (service >= 0) ::close(service);
  }
  // A file by the name that cannot be run, and folders of a PATH that hold nothing.
  fs::remove_all(bin);
  fs::create_directory(bin);
  std::ofstream(bin / "espeak-ng") << "not a program\n";
  EXPECT_EQ(findSpeechProgram({"::" + (dir / "none").string() + ":" + bin.string(), {}}).program,
            SpeechProgram::None);
  addProgram("espeak-ng");
  EXPECT_EQ(findSpeechProgram({"::" + (dir / "none").string() + ":" + bin.string(), {}}).program,
            SpeechProgram::EspeakNg);
}

TEST_F(SpeechFolder, NothingToSpeakWithOnAnEmptyPath) {
  Speaker speaker({"", {}});
  EXPECT_EQ(speaker.waitForProgram(), SpeechProgram::None);
  EXPECT_TRUE(speaker.unavailable());
  EXPECT_FALSE(speaker.say("e4"));
  EXPECT_EQ(speaker.running(), 0);
}

// The text reaches espeak-ng whole, as one argument no shell reads; `say` returns while the
// child still speaks (it waits on the fifo), and the next text stops it.
TEST_F(SpeechFolder, EspeakSpeaksWithoutWaitingAndIsCutByTheNextText) {
  addProgram("espeak-ng");
  Speaker speaker(places());
  ASSERT_EQ(speaker.waitForProgram(), SpeechProgram::EspeakNg);
  const std::string text = "Knight takes f6, check; $(touch x) `y` 'z' \"w\" * & | >v";
  ASSERT_TRUE(speaker.say(text));
  ASSERT_TRUE(waitFor([&] { return callsReach(1); }));
  EXPECT_EQ(recordedCalls()[0], "[--][" + text + "]");
  speaker.reap();
  EXPECT_EQ(speaker.running(), 1);  // still speaking: nothing waited for it

  // The next text: the first child is stopped and reaped, the second speaks.
  ASSERT_TRUE(speaker.say("Black castles king side"));
  ASSERT_TRUE(waitFor([&] { return callsReach(2); }));
  EXPECT_EQ(recordedCalls()[1], "[--][Black castles king side]");
  EXPECT_TRUE(waitFor([&] {
    speaker.reap();
    return speaker.running() == 1;
  }));

  EXPECT_TRUE(allEnd(speaker));
  EXPECT_FALSE(fs::exists(fs::current_path() / "x"));
}

// spd-say is told to cancel the earlier messages; its children are left to end on their own.
TEST_F(SpeechFolder, SpdSayCancelsTheEarlierMessages) {
  addProgram("spd-say");
  addProgram("espeak-ng");
  const int service = listenAsService();
  Speaker speaker(places());
  ASSERT_EQ(speaker.waitForProgram(), SpeechProgram::SpdSay);
  ASSERT_TRUE(speaker.say("e4"));
  ASSERT_TRUE(speaker.say("Pawn e4 takes d5"));
  ASSERT_TRUE(waitFor([&] { return callsReach(2); }));
  std::vector<std::string> lines = recordedCalls();
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"[-C][--][Pawn e4 takes d5]", "[-C][--][e4]"}));
  speaker.reap();
  EXPECT_EQ(speaker.running(), 2);
  EXPECT_TRUE(allEnd(speaker));
  ::close(service);
}

// ---- The sound of a whole game ----------------------------------------------------------------

// The length of a PCM WAV file in seconds; none when it is not one.
std::optional<double> wavSeconds(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(data[at + size_t(i)]);
    return v;
  };
  if (data.size() < 12 || data.compare(0, 4, "RIFF") != 0 || data.compare(8, 4, "WAVE") != 0)
    return std::nullopt;
  uint32_t byteRate = 0;
  for (size_t at = 12; at + 8 <= data.size();) {
    const std::string id = data.substr(at, 4);
    uint32_t size = u32(at + 4);
    if (id == "fmt " && at + 20 <= data.size()) byteRate = u32(at + 16);
    // espeak-ng writing to a file cannot go back to fill in the data's size: it is the rest.
    if (id == "data") {
      if (size == 0 || size > data.size() - at - 8) size = uint32_t(data.size() - at - 8);
      if (byteRate == 0) return std::nullopt;
      return double(size) / byteRate;
    }
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

TEST(SpokenAudio, OneGamesMovesLastAsLongAsTheyShould) {
  const char* path = std::getenv("PATH");
  const FoundSpeechProgram found = findSpeechProgram({path ? path : "", {}});
  const fs::path espeak = found.program == SpeechProgram::EspeakNg ? found.file : fs::path();
  if (espeak.empty()) GTEST_SKIP() << "espeak-ng is not installed";

  // A short game with captures, checks and a mate.
  GameView view;
  const auto engine = std::make_unique<Engine>();
  engine->resetPosition();
  engine->generateMoves();
  const char* moves[] = {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "c6d4", "f3e5",
                         "d8g5", "e5f7", "g5g2", "h1f1", "g2e4", "c4e2", "d4f3"};
  for (const char* text : moves) {
    const std::optional<int> index = engine->findMove(text);
    ASSERT_TRUE(index.has_value()) << text;
    const Move move = engine->moveStack[*index].move;
    view.moves.push_back({move, engine->boardPiece[move.from()]});
    ASSERT_TRUE(playGameMove(*engine, move)) << text;
  }
  view.plyCount = view.viewedPly = int(view.moves.size());
  std::string spoken;
  for (int ply = 0; ply < view.plyCount; ++ply) {
    const std::string words = spokenPly(view, ply);
    ASSERT_FALSE(words.empty()) << ply;
    spoken += words + ". ";
  }
  EXPECT_EQ(spokenPly(view, view.plyCount - 1), "Knight f3. Checkmate. Black wins");

  std::string folder = (fs::temp_directory_path() / "korvelan-spoken-XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const fs::path wav = fs::path(folder) / "game.wav";
  std::vector<std::string> arguments = {"espeak-ng", "-w", wav.string(), "--", spoken};
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  ASSERT_EQ(posix_spawn(&child, espeak.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  const std::optional<double> seconds = wavSeconds(wav);
  fs::remove_all(folder);
  ASSERT_TRUE(seconds.has_value());
  const double perMove = *seconds / double(view.plyCount);
  std::printf("%d moves spoken in %.1f s, %.2f s a move\n", view.plyCount, *seconds, perMove);
  EXPECT_GE(perMove, 0.3);
  EXPECT_LE(perMove, 3.0);
}

}  // namespace
}  // namespace korvelan::platform
