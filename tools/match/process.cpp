/*
 * Starts a program with pipes in place of its standard input and output, then exchanges lines with
 * it under time limits. Bytes read from the child pile up in buffer_, from which readLine cuts one
 * line per call, so whatever follows a line end waits there for the next call. The exit status is
 * collected by reap, which endDescription and the destructor share; the flag it leaves lets the
 * destructor run after endDescription without waiting on the same pid twice.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

extern char** environ;

namespace korvelan::match {

namespace {

using Clock = std::chrono::steady_clock;

// An engine that never ends its line must not fill the memory.
constexpr std::size_t MaxLineLength = 1 << 20;

// Never negative, because poll takes a negative timeout as waiting for ever. A deadline already
// passed gives 0, which still lets poll notice output that is ready.
int millisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? int(left.count()) : 0;
}

}  // namespace

std::vector<std::string> splitCommand(std::string_view command) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (char c : command) {
    if (quote) {
      if (c == quote) {
        quote = 0;
      } else {
        word += c;
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
      // A quote opens a word even when nothing stands inside it, so an empty pair of quotes yields
      // an empty argument. Quoted and bare text that touch form one word: a "b c"d gives a and b
      // cd.
      inWord = true;
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  // An unclosed quote runs to the end of the command, and its text is kept as the last word.
  if (inWord) words.push_back(word);
  return words;
}

std::unique_ptr<ChildProcess> ChildProcess::start(const std::vector<std::string>& argv,
                                                  std::string& error) {
  if (argv.empty()) {
    error = "empty command";
    return nullptr;
  }
  // A child that has gone away makes writes fail rather than end the runner.
  std::signal(SIGPIPE, SIG_IGN);

  int toChild[2], fromChild[2];
  // Close-on-exec keeps these ends out of other children: one holding a copy of the write end
  // would stop this child from seeing end of input once input_ is closed.
  if (pipe2(toChild, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return nullptr;
  }
  if (pipe2(fromChild, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    close(toChild[0]);
    close(toChild[1]);
    return nullptr;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);

  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // Failure comes back as the return value, not in errno, hence strerror(spawned) below. The
  // pointers in args borrow from argv, which outlives the call.
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The child has its own copies by now. If the runner kept fromChild[1] open, read would never
  // report end of file after the child's death.
  close(toChild[0]);
  close(fromChild[1]);
  if (spawned != 0) {
    error = "cannot start " + argv[0] + ": " + std::strerror(spawned);
    close(toChild[1]);
    close(fromChild[0]);
    return nullptr;
  }
  return std::unique_ptr<ChildProcess>(new ChildProcess(pid, toChild[1], fromChild[0]));
}

ChildProcess::~ChildProcess() {
  close(input_);
  if (!reap(1000)) {
    kill(pid_, SIGKILL);
    reap(-1);
  }
  close(output_);
}

bool ChildProcess::writeLine(std::string_view line) {
  std::string text(line);
  text += '\n';
  std::size_t done = 0;
  while (done < text.size()) {
    // A pipe may take only part of the text, so the loop goes on from the first unwritten byte.
    const ssize_t n = write(input_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += std::size_t(n);
  }
  return true;
}

ChildProcess::ReadStatus ChildProcess::readLine(std::string& line, int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const std::size_t end = buffer_.find('\n');
    // Buffered text is served before any waiting. At MaxLineLength without a line end, end is
    // npos, so substr and erase both take the whole buffer and the rest of that line arrives as
    // later lines.
    if (end != std::string::npos || buffer_.size() >= MaxLineLength) {
      line = buffer_.substr(0, end);
      buffer_.erase(0, end == std::string::npos ? end : end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return ReadStatus::Line;
    }
    pollfd p{output_, POLLIN, 0};
    const int ready = poll(&p, 1, millisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    // An unfinished line stays in buffer_, and the next call carries on with it.
    if (ready == 0) return ReadStatus::Timeout;
    char chunk[4096];
    const ssize_t n = read(output_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (buffer_.empty()) return ReadStatus::Closed;
      // The last line had no line end.
      line.swap(buffer_);
      buffer_.clear();
      return ReadStatus::Line;
    }
    buffer_.append(chunk, std::size_t(n));
  }
}

bool ChildProcess::reap(int waitMs) {
  if (reaped_) return true;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    // A negative waitMs blocks until the child ends; otherwise waitpid returns 0 while it runs,
    // and the loop asks again every 5 ms until the deadline.
    const pid_t r = waitpid(pid_, &status_, waitMs < 0 ? 0 : WNOHANG);
    if (r == pid_) {
      reaped_ = true;
      return true;
    }
    if (r < 0 && errno != EINTR) return false;
    if (waitMs >= 0 && Clock::now() >= deadline) return false;
    if (waitMs >= 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::string ChildProcess::endDescription() {
  if (!reap(2000)) return "closed its output but is still running";
  if (WIFEXITED(status_)) return "exited with status " + std::to_string(WEXITSTATUS(status_));
  if (WIFSIGNALED(status_)) {
    const int sig = WTERMSIG(status_);
    const char* name = strsignal(sig);
    return "killed by signal " + std::to_string(sig) + (name ? std::string(" (") + name + ")" : "");
  }
  return "ended";
}

}  // namespace korvelan::match
