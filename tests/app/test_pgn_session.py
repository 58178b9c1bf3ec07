"""PGN and FEN through the real window with nothing but X input: a .pgn file of three games placed
in the saves folder is listed as three entries, the second is opened from the browser of the
title menu's "Load a game", and the board is checked square by square after stepping back to its
start and on again to its end; then a FEN put on the X clipboard is pasted with Ctrl+V, a move
is played from it and answered, the game is saved under a typed name, and the file found as a
.pgn that pgn-extract reads without an error and korvelan2-pgn reads back to the same position.

Usage: test_pgn_session.py KORVELAN2 KORVELAN2-PGN [PGN-EXTRACT]"""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from player import TURN_SECONDS, Player, Ui, reporting, square_pixel  # noqa: E402

THREE_GAMES = """[Event "One"]
[White "Ann"]
[Black "Bob"]
[Result "1-0"]

1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0

[Event "Two"]
[White "Cy"]
[Black "Di"]
[Result "*"]

1. e4 {the king's pawn} e5 2. Nf3 (2. f4 exf4) Nc6 3. Bb5 $1 a6 4. Bxc6 dxc6 *

[Event "Three"]

1. d4 d5 *
"""

# After the second game: what changed from the starting position, and squares it left alone
# (seen at their centres; e2's is hidden behind the king on e1).
CHANGED = ['e4', 'g1', 'f3', 'f1', 'd7', 'c6', 'b8', 'a7', 'a6', 'e7', 'e5']
KEPT = ['a1', 'c1', 'd1', 'e1', 'h1', 'a2', 'b2', 'c2', 'd2', 'h2', 'b1']

FEN = '4k3/8/8/8/8/8/4P3/4K3 w - - 0 30'

# Holds the X clipboard (the CLIPBOARD selection) with the text given, until it is ended.
CLIPBOARD_OWNER = """
import sys, tkinter
root = tkinter.Tk()
root.withdraw()
root.clipboard_clear()
root.clipboard_append(sys.argv[1])
root.update()
print('owned', flush=True)
root.mainloop()
"""


def centre_colour(shot, width, height, square):
    x, y = square_pixel(width, height, square)
    return shot.pixel(int(x), int(y))


def differs(a, b, threshold):
    return max(abs(a[k] - b[k]) for k in range(3)) > threshold


def main(program, pgn, extract=None):
    extract = extract or shutil.which('pgn-extract') or '/usr/games/pgn-extract'
    p = Player(program, keep=os.environ.get('KORVELAN_KEEP'))
    s = Ui(p)
    owner = None
    with reporting(p, s, lambda: owner and owner.kill()):
        p.write_settings(Reflexion=500, Statistiques=0, AfficherMouv=1, Details=0, Modele=1)
        os.makedirs(p.saves(), exist_ok=True)
        with open(os.path.join(p.saves(), 'three.pgn'), 'w') as f:
            f.write(THREE_GAMES)
        p.start_full_screen()
        w, h = p.width, p.height

        # ---- the title menu's "Load a game": three entries, the second clicked
        s.hover_demo_row(2, 60)
        s.click_demo_row(2)
        p.wait_for(lambda: s.entry_title(p.shot()) > 100, 20, 'the load entry')
        cell = p.browser_cell(1, 0)
        p.move(*cell)
        p.wait_for(lambda: p.shot().hot(cell[0] - 25, cell[1] - 12, cell[0] + 120,
                                        cell[1] + 18) > 10, 10, 'the second game hovered')
        p.click(*cell)
        p.wait_for(lambda: s.entry_title(p.shot()) == 0, 10, 'the entry to close')
        s.show_game_menu()
        # A click on an empty square takes the message ("... has been loaded !") off the board.
        end = s.click_clearing('d4')
        s.fail_shot('second-game-end')

        # ---- stepped back to the start (4) and on to the end (6): a step is refused while the
        # one before still flies, so the key is pressed until the board shows where it leads.
        def at_start(shot):
            kept = all(not differs(centre_colour(shot, w, h, sq), centre_colour(end, w, h, sq), 8)
                       for sq in KEPT)
            changed = all(differs(centre_colour(shot, w, h, sq), centre_colour(end, w, h, sq), 20)
                          for sq in CHANGED)
            return kept and changed

        def press_until(key, done, what):
            deadline = time.monotonic() + 60
            while True:
                p.key(key)
                shot = s.settled()
                if done(shot):
                    return shot
                assert time.monotonic() < deadline, f'{what}: {s.fail_shot(what)}'

        start = press_until('4', at_start, 'the starting position')
        s.fail_shot('second-game-start')
        press_until('6', lambda shot: shot.region_difference(end, 150, 40, w - 140, h - 40,
                                                             threshold=8) == 0, 'the end again')

        # ---- a FEN on the X clipboard, pasted with Ctrl+V
        owner = subprocess.Popen([sys.executable, '-c', CLIPBOARD_OWNER, FEN], env=p.env,
                                 stdout=subprocess.PIPE, text=True)
        assert owner.stdout.readline().strip() == 'owned', 'the clipboard was not taken'
        before = p.shot()
        p.key('ctrl+v')
        p.wait_for(lambda: p.shot().region_difference(before, 150, 100, w - 140, h - 100) > 2000,
                   20, 'the pasted position on the board')
        s.show_game_menu()
        pasted = s.settled()
        s.fail_shot('pasted')
        # Only the two kings and White's pawn: the squares of the game before are empty now.
        for sq in ('e4', 'e5', 'f3', 'c6', 'a6'):
            assert differs(centre_colour(pasted, w, h, sq), centre_colour(end, w, h, sq), 30), sq

        # ---- a move from it, answered, and the game saved under a typed name
        s.play('e2e4')
        path = os.path.join(p.saves(), 'fromfen.pgn')
        deadline = time.monotonic() + TURN_SECONDS
        text = ''
        while '[PlyCount "2"]' not in text:
            assert time.monotonic() < deadline, f'no answer saved: {text}'
            s.go_to_game_page(3)
            s.open_entry(2)
            p.key(*['BackSpace'] * 15)
            p.type('fromfen')
            p.key('Return')
            p.wait_for(lambda: s.entry_title(p.shot()) == 0, 10, 'the save entry to close')
            p.wait_for(lambda: os.path.exists(path), 10, f'{path} written')
            with open(path) as f:
                text = f.read()
        assert not os.path.exists(os.path.join(p.saves(), 'fromfen.ech'))
        assert f'[SetUp "1"]\n[FEN "{FEN}"]\n' in text, text
        assert '30. e4 K' in text, text
        print(text)

        # pgn-extract reads it without an error; korvelan2-pgn reads it to the same position.
        r = subprocess.run([extract, '-s', '-Wepd', path], capture_output=True, text=True)
        assert r.returncode == 0 and r.stderr.strip() in ('', 'Games: 1'), r.stderr
        theirs = [line.split()[:4] for line in r.stdout.splitlines() if line.strip()]
        r = subprocess.run([pgn, '--positions', path], capture_output=True, text=True)
        assert r.returncode == 0, r.stderr
        ours = [line.split()[2:6] for line in r.stdout.splitlines()]
        assert len(ours) == 3 and ours == theirs, (ours, theirs)

        p.quit()
        owner.kill()
        owner.wait()
        print('pgn session: three games listed, the second opened and stepped through, a FEN '
              'pasted, played from, saved as .pgn and read by pgn-extract: ok')


if __name__ == '__main__':
    main(*sys.argv[1:4])
