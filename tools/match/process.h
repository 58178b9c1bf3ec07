// A child program spoken to line by line through pipes on its standard input and output, with a
// time limit on every read. Its standard error is the runner's.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvelan::match {

// Splits a command into its words at white space; single or double quotes keep a word together.
// No shell is involved: the first word is the program, found on PATH.
std::vector<std::string> splitCommand(std::string_view command);

class ChildProcess {
 public:
  enum class ReadStatus { Line, Timeout, Closed };

  // Starts the program; none, with `error` saying why, when it cannot be started.
  static std::unique_ptr<ChildProcess> start(const std::vector<std::string>& argv,
                                             std::string& error);
  // Closes the child's input, gives it a moment to end, then kills it.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // False when the child no longer reads its input.
  bool writeLine(std::string_view line);
  // The next output line without its line end, waiting at most timeoutMs.
  ReadStatus readLine(std::string& line, int timeoutMs);
  // After Closed: how the child ended ("exited with status 1", "killed by signal 6 (Aborted)"),
  // waiting a little for it.
  std::string endDescription();

 private:
  ChildProcess(pid_t pid, int input, int output) : pid_(pid), input_(input), output_(output) {}
  bool reap(int waitMs);

  pid_t pid_;
  int input_;   // the child's standard input, written here
  int output_;  // the child's standard output, read here
  std::string buffer_;
  bool reaped_ = false;
  int status_ = 0;
};

}  // namespace korvelan::match
