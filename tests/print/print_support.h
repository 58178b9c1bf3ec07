// Games to print and ways to read a printed page back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/print.h"
#include "tests/game/record_harness.h"

namespace korvelan::testing {

// 1.e4 e5 2.Nf3 Nc6 3.Bc4 Nf6 4.O-O d6 5.d3 Bg4 6.Nc3 Qd7 7.Be3 O-O-O
inline const std::vector<const char*> CastlingGame = {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4",
                                                      "g8f6", "e1g1", "d7d6", "d2d3", "c8g4",
                                                      "b1c3", "d8d7", "c1e3", "e8c8"};

// A pawn runs from h2 to h8 and becomes a queen there.
inline const std::vector<const char*> PromotionGame = {"h2h4", "g7g5", "h4g5", "f7f6", "g5g6",
                                                       "f6f5", "g6g7", "f5f4", "g7h8q"};

// `plies` legal moves chosen by a fixed pseudo-random sequence, as move texts ("e7e8q").
inline std::vector<std::string> playoutMoves(int plies, uint32_t seed) {
  Engine engine;
  engine.resetPosition();
  std::vector<std::string> moves;
  uint32_t state = seed;
  while (int(moves.size()) < plies) {
    engine.searchPly = 0;
    engine.generateMoves();
    const int begin = engine.listBegin(), count = engine.listEnd() - begin;
    bool made = false;
    state = state * 1664525u + 1013904223u;
    for (int k = 0; k < count && !made; ++k) {
      const Move move = engine.moveStack[begin + (int(state >> 8) + k) % count].move;
      if (engine.playMove(move)) {
        moves.push_back(moveToText(move));
        made = true;
      }
    }
    if (!made) break;  // mate or stalemate: the caller asks again with another seed
  }
  return moves;
}

// A fresh folder under the system's temporary folder, removed with the object.
struct ScratchFolder {
  std::filesystem::path path;
  ScratchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "korvelan-print-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

inline std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// The output of a command (run without a shell's help for its arguments: they are ours).
inline std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// The page's text as `pdftotext -layout` reads it, one string per line, each run of blanks
// read as one blank (the reader places words by their position, not by the blanks typed).
inline std::vector<std::string> pdfTextLines(const std::filesystem::path& pdf) {
  const std::string text = commandOutput("pdftotext -layout '" + pdf.string() + "' - 2>&1");
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string word, collapsed;
    while (words >> word) collapsed += (collapsed.empty() ? "" : " ") + word;
    lines.push_back(collapsed);
  }
  return lines;
}

// The page's lines for a failure message.
inline std::string pageText(const std::vector<std::string>& lines) {
  std::string text = "\n--- page ---\n";
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The first line holding `text`, or -1.
inline int lineWith(const std::vector<std::string>& lines, const std::string& text) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos) return int(i);
  return -1;
}

// The first line that begins with `text`, or -1.
inline int lineStarting(const std::vector<std::string>& lines, const std::string& text) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(text, 0) == 0) return int(i);
  return -1;
}

// A game played move by move through the game's own validation.
class PrintedGame : public GameHarness {
 protected:
  void play(const std::vector<const char*>& moves) { script(moves); }
  void playTexts(const std::vector<std::string>& moves) {
    std::vector<const char*> texts;
    for (const std::string& m : moves) texts.push_back(m.c_str());
    script(texts);
  }
};

}  // namespace korvelan::testing
