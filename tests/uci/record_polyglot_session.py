#!/usr/bin/env python3
"""Records the lines polyglot sends to korvelan2-uci in a pondering game, for the replay test.

    tests/uci/record_polyglot_session.py BUILD_DIR OUTPUT [ENGINE_MOVES]

Polyglot is driven as xboard drives it, with pondering on ("hard") and a short clock; the user's
moves alternate between the engine's own hint (so that polyglot sends ponderhit) and Stockfish's
choice (so that it mostly sends stop). The lines polyglot wrote to the engine are taken from its
log and written to OUTPUT, one a line.
"""
import os
import shutil
import subprocess
import sys
import tempfile


def stockfish_move(moves):
    sf = subprocess.Popen([shutil.which("stockfish") or "/usr/games/stockfish"],
                          stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    position = "position startpos" + (" moves " + " ".join(moves) if moves else "")
    sf.stdin.write(f"{position}\ngo depth 6\n")
    sf.stdin.flush()
    for line in sf.stdout:
        if line.startswith("bestmove"):
            sf.stdin.write("quit\n")
            sf.stdin.flush()
            sf.wait()
            return line.split()[1]
    return None


def last_ponder_move(log):
    """The ponder move of the engine's last bestmove, as polyglot logged it."""
    ponder = None
    with open(log) as f:
        for line in f:
            words = line.split()
            if "Engine->Adapter:" in words and "bestmove" in words and "ponder" in words:
                ponder = words[words.index("ponder") + 1]
    return ponder


def main():
    build, output = sys.argv[1], sys.argv[2]
    engine_moves = int(sys.argv[3]) if len(sys.argv) > 3 else 14
    work = tempfile.mkdtemp()
    log = os.path.join(work, "polyglot.log")
    ini = os.path.join(work, "engine.ini")
    with open(ini, "w") as f:
        f.write("[PolyGlot]\nEngineDir = %s\nEngineCommand = ./korvelan2-uci\n"
                "Log = true\nLogFile = %s\nBook = false\n" % (os.path.abspath(build), log))
    pg = subprocess.Popen([shutil.which("polyglot") or "/usr/games/polyglot", ini],
                          stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1,
                          cwd=work)

    def send(line):
        pg.stdin.write(line + "\n")
        pg.stdin.flush()

    def read_until(prefix):
        for line in pg.stdout:
            if line.startswith(prefix):
                return line.strip()
        raise SystemExit("polyglot ended early")

    send("xboard")
    send("protover 2")
    read_until("feature done=1")
    send("accepted usermove")
    send("new")
    send("hard")
    send("post")
    send("level 40 0:20 0")
    moves = []
    hint = None
    centis = 2000
    for turn in range(engine_moves):
        # The user plays White; the engine answers for Black.
        user = (hint if moves and turn % 2 == 0 else None) or stockfish_move(moves)
        send("time %d" % centis)
        send("otim %d" % centis)
        send("usermove " + user)
        moves.append(user)
        reply = read_until("move ").split()[1]
        moves.append(reply)
        hint = last_ponder_move(log)
        centis -= 60
    send("quit")
    pg.wait(timeout=10)
    with open(log) as f, open(output, "w") as out:
        for line in f:
            marker = " Adapter->Engine: "
            if marker in line:
                out.write(line.split(marker, 1)[1].rstrip("\n") + "\n")
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
