"""A player's whole session, with nothing but X input events: the thinking time set low on the
title menu's configuration page, "New game", four moves of each side played by clicking squares,
one taken back with Backspace, the game saved under a typed name, a new game, the saved game
loaded again by clicking it in the browser (board and move list as they were, the file replayed
by korvelan2-pgn), then the second piece set, F12's statistics, and "Exit" from the menu with
the settings written."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from player import (Player, legal_moves, occupied_squares, read_saved_game,  # noqa: E402
                    square_corners, square_pixel)

# White's moves, best liked first; the first legal one is played.
WISHES = ['e2e4', 'g1f3', 'b1c3', 'f1c4', 'd2d3', 'e1g1', 'c1e3', 'h2h3', 'a2a3', 'd2d4']
# How long one computer turn may take here: a second of thought, the moves' flights, and a slow
# machine's frames.
TURN = 30


class Session:
    def __init__(self, player, uci):
        self.p = player
        self.uci = uci
        self.shots = os.path.join(player.root, 'shots')
        os.makedirs(self.shots, exist_ok=True)

    def fail_shot(self, name):
        path = os.path.join(self.shots, name + '.png')
        self.p.shot(path)
        return path

    # ---- menus: a row exists when hovering it draws it in the hot colour
    def hover_game_row(self, i, timeout=10):
        p = self.p
        p.move(*p.game_row(i))
        return p.wait_for(lambda: p.shot().hot(*p.game_row_band(i)) > 15, timeout,
                          f'menu row {i} drawn hovered')

    def game_row_exists(self, i):
        """Whether the page shown has a row i: hover row 1, then row i, and look once a frame has
        shown that row 1 is no longer hovered."""
        p = self.p
        self.hover_game_row(1)
        p.move(*p.game_row(i))
        p.wait_for(lambda: p.shot().hot(*p.game_row_band(1)) == 0, 10, 'row 1 left')
        return p.shot().hot(*p.game_row_band(i)) > 15

    def click_game_row(self, i):
        self.hover_game_row(i)
        self.p.click(*self.p.game_row(i))

    def hover_demo_row(self, i, timeout=10):
        p = self.p
        p.move(*p.demo_row(i))
        return p.wait_for(lambda: p.shot().hot(*p.demo_row_band(i)) > 30, timeout,
                          f'title menu row {i} drawn hovered')

    def click_demo_row(self, i):
        self.hover_demo_row(i)
        self.p.click(*self.p.demo_row(i))

    # ---- the entries
    def entry_title(self, shot):
        """Hot pixels of "LOAD A GAME" / "SAVE A GAME" above the entry line."""
        h, w = self.p.height, self.p.width
        return shot.hot(w // 2 - 160, h // 2 - 145, w // 2 + 160, h // 2 - 110)

    def save_as(self, name, expect_plies=None):
        """"Save a game" (row 2 of the load/save page), the typed name, Enter. Opening the entry is
        refused while a move flies or the computer thinks: the row is clicked again until the
        entry opens. Returns the saved file's header and moves."""
        p = self.p
        path = os.path.join(p.saves(), name + '.ech')
        before = os.stat(path).st_mtime_ns if os.path.exists(path) else None
        end = time.monotonic() + TURN
        while True:
            self.click_game_row(2)
            try:
                p.wait_for(lambda: self.entry_title(p.shot()) > 100, 1.5, 'the save entry')
                break
            except AssertionError:
                if time.monotonic() > end:
                    raise AssertionError(f'the save entry never opened: {self.fail_shot("save")}')
        # Letters typed during play stand at the start of the entry: remove them first.
        p.key(*['BackSpace'] * 15)
        p.type(name)
        end = time.monotonic() + TURN
        while True:
            p.key('Return')
            try:
                p.wait_for(lambda: self.entry_title(p.shot()) == 0, 2, 'the save entry to close')
                break
            except AssertionError:
                # Refused while the computer searches: the entry stays open for a later Enter.
                if time.monotonic() > end:
                    raise AssertionError(f'the save entry stayed open: {self.fail_shot("enter")}')
        p.wait_for(lambda: os.path.exists(path) and os.stat(path).st_mtime_ns != before, 10,
                   f'{path} written')
        return read_saved_game(path)

    # ---- the board
    def click_square(self, square):
        """A click acts on what the last drawn frame found under the pointer: coming from the
        menu, wait until a frame shows no menu row hovered any more."""
        p = self.p
        x, y = square_pixel(p.width, p.height, square)
        p.move(x, y)
        p.wait_for(lambda: p.shot().hot(0, 0, 200, 220) == 0, 10, 'the menu left')
        p.click(x, y)

    def pick(self, square):
        """The first click of a move: wait for the square's corners to change (its highlight)."""
        p = self.p
        corners = square_corners(p.width, p.height, square)
        before = p.shot()

        def lit():
            s = p.shot()
            # Pieces on the squares in front may hide a corner or two.
            return sum(max(abs(a - b) for a, b in zip(s.pixel(*c), before.pixel(*c))) > 15
                       for c in corners) >= 2
        self.click_square(square)
        try:
            p.wait_for(lit, 10, f'{square} highlighted')
        except AssertionError as e:
            raise AssertionError(f'{e}: {self.fail_shot("pick")}') from None

    def settled(self):
        """A picture of the screen once two pictures in a row agree outside the clock line."""
        p = self.p
        last = p.shot()

        def same():
            nonlocal last
            s = p.shot()
            agree = s.crop(0, 40, p.width, p.height) == last.crop(0, 40, p.width, p.height)
            last = s
            return s if agree else None
        return p.wait_for(same, 20, 'a still picture')


def main(program, uci, pgn):
    p = Player(program, keep=os.environ.get('KORVELAN_KEEP'))
    s = Session(p, uci)
    try:
        p.start()
        wid = p.wait_for(p.game_window, 30, 'the game window')
        p.wait_for(lambda: p.geometry(wid) == (p.width, p.height), 30, 'full screen')

        p.move(*p.demo_row(3))
        p.wait_for(lambda: p.shot().hot(*p.demo_row_band(3)) > 30, 60, 'the title menu')
        # ---- the title menu: Configuration, the time entry with 1 second, Previous menu
        s.click_demo_row(3)
        s.hover_demo_row(7)  # the configuration page has seven rows
        s.click_demo_row(2)
        # The entry replaces the menu: the hovered row goes.
        p.wait_for(lambda: p.shot().hot(*p.demo_row_band(2)) == 0, 10, 'the time entry')
        p.key('BackSpace', 'BackSpace', 'BackSpace', '1', 'Return')
        s.hover_demo_row(2)  # the menu is back
        s.click_demo_row(7)
        s.hover_demo_row(5)  # the main page: "Exit" is there
        p.move(*p.demo_row(1))
        s.click_demo_row(1)  # "New game"

        # ---- the game: the menu comes with Ctrl, then "Load/save a game"
        def clock_line(shot):
            return shot.near(p.width // 2 - 150, 8, p.width // 2 + 150, 32, (0x50, 0x50, 0x50), 10)
        p.wait_for(lambda: clock_line(p.shot()) > 50, 20, 'the clock line of a game')
        p.key('ctrl')
        s.hover_game_row(10)  # page 1 ends with "Exit"
        s.click_game_row(7)
        assert s.game_row_exists(4) and not s.game_row_exists(5), 'the load/save page has 4 rows'

        # ---- four moves each side
        moves = []
        for turn in range(4):
            legal = legal_moves(uci, moves)
            wish = next(m for m in WISHES + legal if m in legal)
            s.pick(wish[:2])
            s.click_square(wish[2:4])
            moves.append(wish)
            plies, black, saved = s.save_as('probe')
            # Saved between the flight of our move and the computer's search: save again later.
            end = time.monotonic() + TURN
            while plies < len(moves) + 1 and time.monotonic() < end:
                plies, black, saved = s.save_as('probe')
            assert plies == len(moves) + 1, f'{plies} plies after {moves}: {s.fail_shot("reply")}'
            assert saved[:len(moves)] == moves, (saved, moves)
            assert saved[-1] in legal_moves(uci, saved[:-1]), saved
            moves = saved
            print('after move', turn + 1, ':', ' '.join(moves))
        assert len(moves) == 8 and not black

        # ---- one move of each side taken back, the game saved under a typed name
        p.move(640, 400)
        p.key('BackSpace')
        plies, black, saved = s.save_as('session')
        assert (plies, saved) == (6, moves[:6]), (plies, saved, moves)
        moves = saved

        # The board and the move list with nothing highlighted and no message: a click on an
        # empty square clears all of them.
        empty = next(sq for sq in ('e5', 'd5', 'c5', 'f5', 'e4', 'd4', 'h5', 'a5')
                     if sq not in occupied_squares(moves))
        s.click_square(empty)
        saved_view = s.settled()
        saved_view_path = s.fail_shot('saved-game')

        # ---- a new game, then the saved one loaded with a click in the browser
        s.click_game_row(4)  # "Previous menu"
        s.hover_game_row(10)
        s.click_game_row(1)  # "New game"
        p.wait_for(lambda: p.shot().region_difference(saved_view, 150, 100, 1130, 740) > 2000, 20,
                   'the starting position')
        s.click_game_row(7)
        s.click_game_row(1)  # "Load a game"
        p.wait_for(lambda: s.entry_title(p.shot()) > 100, 10, 'the load entry')
        names = p.saved_games()
        assert sorted(names) == ['probe.ech', 'session.ech'], names
        k = names.index('session.ech')
        cell = p.browser_cell(k % p.browser_columns(), k // p.browser_columns())
        p.move(*cell)
        p.wait_for(lambda: p.shot().hot(cell[0] - 25, cell[1] - 12, cell[0] + 120, cell[1] + 18) > 10,
                   10, 'session.ech hovered in the browser')
        p.click(*cell)
        p.wait_for(lambda: s.entry_title(p.shot()) == 0, 10, 'the entry to close')
        s.click_square(empty)
        loaded_view = s.settled()
        loaded_view_path = s.fail_shot('loaded-game')
        # Everything below the clock line as it was when the game was saved: board, pieces, move
        # list, menu.
        for name, box in (('move list', (p.width - 130, p.height - 160, p.width, p.height - 30)),
                          ('board', (150, 40, p.width - 140, p.height - 40))):
            differing = loaded_view.region_difference(saved_view, *box, threshold=8)
            assert differing == 0, f'{name}: {differing} pixels differ between {saved_view_path} ' \
                                   f'and {loaded_view_path}'
        text = subprocess.run([pgn, os.path.join(p.saves(), 'session.ech')], capture_output=True,
                              text=True)
        assert text.returncode == 0, text.stderr
        movetext = ' '.join(line for line in text.stdout.splitlines() if not line.startswith('['))
        assert movetext.split()[:8:3] == ['1.', '2.', '3.'] and '4.' not in movetext, text.stdout
        assert '[White "Player"]' in text.stdout, text.stdout
        print(text.stdout)

        # ---- the second piece set: Configuration, "Pieces model (1)", "Model 2"
        s.click_game_row(4)  # "Previous menu"
        s.click_game_row(8)  # "Configuration"
        s.click_game_row(6)  # "Pieces model (1)"
        assert s.game_row_exists(3) and not s.game_row_exists(4), 'the piece models page'
        s.click_game_row(2)  # "Model 2"
        p.wait_for(lambda: p.shot().region_difference(loaded_view, 150, 40, 1140, 740) > 3000, 30,
                   'the pieces of set 2')
        s.hover_game_row(7)  # back on the configuration page
        # After a switch the next click forgets the row under the pointer: spend it on the board.
        s.click_square(empty)
        model2 = s.settled()

        # ---- F12: the statistics in the top right-hand corner
        p.key('F12')
        p.wait_for(lambda: p.shot().region_difference(model2, p.width - 215, 8, p.width, 48,
                                                      threshold=30) > 40, 10, 'the statistics')
        s.fail_shot('statistics')

        # ---- Exit from the menu
        s.click_game_row(7)  # "Previous menu"
        s.hover_game_row(10)
        p.click(*p.game_row(10))
        code = p.wait_exit(30)
        assert code == 0, f'exit status {code}\n{p.output()}'
        settings = p.settings()
        assert (settings['Reflexion'], settings['Modele'], settings['Statistiques']) == \
            ('1000', '2', '1'), settings
        print('session: time entry, 4 moves each side, take-back, save, new game, load by click, '
              'model 2, F12, Exit: ok')
    except BaseException:
        if p.running():
            print('the screen when it failed:', s.fail_shot('failure'))
        print(p.output())
        raise
    finally:
        p.close()


if __name__ == '__main__':
    main(*sys.argv[1:4])
