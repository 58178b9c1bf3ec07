// korvelan2-match: plays games between two players (UCI engines, or the built-in level:N, random
// and capture), every move checked by a referee engine.
//
//   korvelan2-match --engine1 CMD --engine2 CMD [--referee CMD] [--games N] [--movetime MS]
//                   [--nodes N] [--ponder] [--timeout MS] [--max-plies N] [-j N]
//                   [--option1 NAME=VALUE]... [--option2 NAME=VALUE]... [--seed N] [--pgn FILE]
//
// Prints one line per game, the score and the Elo difference of engine 1 with its 95 % margin;
// exits 1 when an engine played an illegal move, crashed, missed its time or broke the protocol,
// 2 on a bad command line.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "match.h"

namespace {

std::optional<int> positiveNumber(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value > 0 ? std::optional<int>(value) : std::nullopt;
}

int usage(const std::string& problem) {
  std::cerr << "korvelan2-match: " << problem << "\n"
            << "usage: korvelan2-match --engine1 CMD --engine2 CMD [--referee CMD] [--games N]\n"
            << "                       [--movetime MS] [--nodes N] [--ponder] [--timeout MS]\n"
            << "                       [--max-plies N] [-j|--concurrency N]\n"
            << "                       [--option1 NAME=VALUE]... [--option2 NAME=VALUE]...\n"
            << "                       [--seed N] [--pgn FILE]\n"
            << "  CMD: a UCI engine's command, or level:1 .. level:8, random, capture\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  korvelan::match::MatchConfig config;
  config.log = &std::cout;
  std::string pgnPath;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--ponder") {
      config.ponder = true;
      continue;
    }
    if (i + 1 >= argc) return usage(std::string(option) + " needs a value");
    const std::string value = argv[++i];
    if (option == "--engine1") {
      config.engineCommand[0] = value;
    } else if (option == "--engine2") {
      config.engineCommand[1] = value;
    } else if (option == "--referee") {
      config.refereeCommand = value;
    } else if (option == "--option1" || option == "--option2") {
      config.engineOptions[option == "--option1" ? 0 : 1].push_back(value);
    } else if (option == "--pgn") {
      pgnPath = value;
    } else {
      const std::optional<int> number = positiveNumber(value);
      if (!number) return usage(std::string(option) + " needs a positive whole number");
      if (option == "--games") {
        config.games = *number;
      } else if (option == "--movetime") {
        config.moveTimeMs = *number;
      } else if (option == "--nodes") {
        config.nodes = *number;
      } else if (option == "--timeout") {
        config.moveTimeoutMs = *number;
      } else if (option == "--max-plies") {
        config.maxPlies = *number;
      } else if (option == "-j" || option == "--concurrency") {
        config.concurrency = *number;
      } else if (option == "--seed") {
        config.seed = uint64_t(*number);
      } else {
        return usage("unknown option " + std::string(option));
      }
    }
  }
  if (config.engineCommand[0].empty() || config.engineCommand[1].empty())
    return usage("both --engine1 and --engine2 are needed");

  const korvelan::match::MatchResult result = korvelan::match::runMatch(config);
  if (!result.engineName[1].empty()) {
    std::cout << result.engineName[0] << ": " << result.wins[0] << " won, " << result.draws
              << " drawn, " << result.wins[1] << " lost against " << result.engineName[1] << "; "
              << result.movesChecked << " moves checked legal";
    if (config.ponder) {
      std::cout << "; pondering: " << result.ponderHits << " ponderhit, " << result.ponderMisses
                << " stop";
    }
    std::cout << "\n";
    std::cout << result.engineName[0] << " against " << result.engineName[1] << ": "
              << korvelan::match::eloText(
                     korvelan::match::eloEstimate(result.wins[0], result.draws, result.wins[1]))
              << " over " << result.wins[0] + result.draws + result.wins[1] << " games\n";
  }
  if (!pgnPath.empty()) {
    std::ofstream out(pgnPath, std::ios::binary);
    out << korvelan::match::matchPgn(result);
    if (!out.flush()) {
      std::cerr << "korvelan2-match: cannot write " << pgnPath << "\n";
      return 1;
    }
  }
  if (!result.ok()) {
    std::cout << "match stopped: " << result.fault << "\n";
    return 1;
  }
  return 0;
}
