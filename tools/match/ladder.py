#!/usr/bin/env python3
"""The levels' ladder: korvelan2-match games between the reference players, the levels and
Stockfish at fixed UCI_Elo, then ratings fitted to every result with the Stockfish players held at
their UCI_Elo. A benchmark, not a test: it prints the table of games, scores and ratings.

  tools/match/ladder.py [--match build/korvelan2-match] [--stockfish stockfish] [-j 6]
                        [--games 200] [--anchor-games 60] [--movetime 100]
"""
import argparse
import math
import re
import shutil
import subprocess
import sys
import time

ANCHORS = [1350, 1600, 1900, 2200]


def play(args, one, two, games, options2=()):
    command = [args.match, "--engine1", one, "--engine2", two, "--referee", args.stockfish,
               "--games", str(games), "--movetime", str(args.movetime), "-j", str(args.jobs),
               "--seed", str(args.seed)]
    for option in options2:
        command += ["--option2", option]
    started = time.time()
    out = subprocess.run(command, capture_output=True, text=True).stdout
    found = re.search(r": (\d+) won, (\d+) drawn, (\d+) lost against", out)
    if not found or "match stopped" in out:
        sys.exit("the match " + " ".join(command) + " failed:\n" + out[-2000:])
    wins, draws, losses = map(int, found.groups())
    elo = re.search(r"games?: (.*) over", out) or re.search(r": ([+-].*Elo.*) over", out)
    return wins, draws, losses, time.time() - started, elo.group(1) if elo else ""


def fit(results, fixed):
    """Ratings of maximum likelihood for the scores, one virtual draw added to every pairing so
    that a clean sweep still gives a finite gap."""
    players = sorted({p for r in results for p in r[:2]})
    rating = {p: fixed.get(p, 1500.0) for p in players}
    k = math.log(10) / 400
    for _ in range(20000):
        grad = {p: 0.0 for p in players}
        for a, b, w, d, l in results:
            n = w + d + l + 1
            s = w + 0.5 * d + 0.5
            e = 1 / (1 + 10 ** ((rating[b] - rating[a]) / 400))
            grad[a] += s - n * e
            grad[b] -= s - n * e
        step = 0.0
        for p in players:
            if p in fixed:
                continue
            change = 40 * grad[p] / max(1.0, sum(r[2] + r[3] + r[4] + 1 for r in results
                                                   if p in r[:2])) / k / 100
            rating[p] += change
            step = max(step, abs(change))
        if step < 0.01:
            break
    return rating


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--match", default="build/korvelan2-match")
    parser.add_argument("--stockfish", default=shutil.which("stockfish") or "/usr/games/stockfish")
    parser.add_argument("-j", "--jobs", type=int, default=6)
    parser.add_argument("--games", type=int, default=200)
    parser.add_argument("--anchor-games", type=int, default=60)
    parser.add_argument("--movetime", type=int, default=100)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()

    pairings = [("level:1", "random", args.games // 2, ()), ("level:1", "capture", args.games // 2, ())]
    pairings += [("level:%d" % (n + 1), "level:%d" % n, args.games, ()) for n in range(1, 8)]
    for elo, levels in zip(ANCHORS, ((5, 6, 8), (6, 7, 8), (7, 8), (8,))):
        for level in levels:
            pairings.append(("level:%d" % level, "sf%d" % elo, args.anchor_games,
                             ("UCI_LimitStrength=true", "UCI_Elo=%d" % elo)))

    print("| player 1 | player 2 | games | won | drawn | lost | score | Elo difference | wall s |")
    print("|---|---|---|---|---|---|---|---|---|")
    results = []
    for one, two, games, options in pairings:
        engine2 = args.stockfish if two.startswith("sf") else two
        w, d, l, seconds, elo = play(args, one, engine2, games, options)
        results.append((one, two, w, d, l))
        print("| %s | %s | %d | %d | %d | %d | %.1f %% | %s | %.0f |"
              % (one, two, w + d + l, w, d, l, 100 * (w + 0.5 * d) / (w + d + l),
                 re.sub(r" \(score.*", "", elo), seconds), flush=True)

    fixed = {"sf%d" % elo: float(elo) for elo in ANCHORS}
    rating = fit(results, fixed)
    print()
    print("| player | fitted rating |")
    print("|---|---|")
    for p in sorted(rating, key=lambda p: rating[p]):
        print("| %s | %.0f%s |" % (p, rating[p], " (held)" if p in fixed else ""))


if __name__ == "__main__":
    main()
