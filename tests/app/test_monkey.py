"""Random clicks, wheel turns and key presses over the real window, from a fixed seed.

Checked on the way: the program stays up; it answers F3 (its key page appears) within the
thinking time and two seconds whenever the monkey presses it; at each checkpoint the game is
brought to its load/save page and saved, and the saved file must replay move by move through
korvelan2-pgn (the engine's own legality); at the end Alt+X exits with status 0 and every saved
game left in the folder loads.

The monkey never presses Alt or Shift (Alt+X, Alt+F4 and Shift+Escape quit), never clicks the
menus' "Exit" rows, and keeps off the thinking-time rows, so that the computer's turns stay as
short as the settings make them. Its arrows may light any row of a menu or page, so it moves the
pointer before each Enter: the moved pointer puts out what the keys lit, and Enter then chooses
nothing. The key page is opened (F3) and closed (Escape) without a row being chosen: a
rebinding would take the mouse or the keys the checks need.

Usage: test_monkey.py KORVELAN2 KORVELAN2-PGN [EVENTS]. The seed comes from
KORVELAN_MONKEY_SEED (default below) and is printed when a check fails."""
import os
import random
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from player import TURN_SECONDS, Player, Ui, read_saved_game, reporting, square_pixel  # noqa: E402

DEFAULT_SEED = 20021114
THINKING_MS = 1000
# The answer to F3 may wait for a frame that a computer turn slows down.
ANSWER_SECONDS = THINKING_MS / 1000 + 2
BATCH = 40
CHECKPOINTS = 5

LETTERS = list('abcdefghijklmopqrstuvwxyz')
DIGITS = list('0123456789')
KEYPAD = [f'KP_{d}' for d in range(10)] + ['KP_Add', 'KP_Subtract', 'KP_Enter']
COMMANDS = ['F1', 'F2', 'F12', 'Escape', 'Return', 'Control_L', 'Control_R']
ARROWS = ['Left', 'Right', 'Up', 'Down']
# N and Backspace (a take-back) among the rarer keys, or few games would get past their first
# moves.
OTHERS = ['n', 'BackSpace', 'space', 'Tab', 'minus', 'period', 'comma', 'slash', 'Home', 'End',
          'Prior', 'Next', 'Insert', 'Delete', 'F5', 'F6', 'F9', 'KP_Multiply', 'KP_Divide', 'KP_Decimal']


class Monkey:
    def __init__(self, player, ui, seed):
        self.p, self.ui = player, ui
        self.rng = random.Random(seed)
        self.demo_possible = True  # until a checkpoint has seen the game's own menu
        self.events = 0
        self.f3_answers = 0
        self.pointer = None  # where the last mousemove left the pointer
        # The moves before Enter draw from a generator of their own: the seed gives the same
        # clicks, keys and wheel turns with them as without them.
        self.mover = random.Random(seed + 1)

    # ---- where a click may land
    def forbidden(self, x, y):
        h = self.p.height
        if x < 150 and (40 <= y < 60 or 200 <= y < 220):
            return True  # the game's row 2 (time entry, save, model 2) and row 10 ("Exit")
        if self.demo_possible:
            top = h // 2 - 120
            if top + 80 <= y < top + 120 or top + 200 <= y < top + 240:
                return True  # the title menu's row 2 (time entry) and row 5 ("Exit")
        return False

    def point(self):
        p, r = self.p, self.rng
        while True:
            kind = r.random()
            if kind < 0.12:
                x, y = r.randrange(0, 150), r.randrange(0, 230)  # the game's menu
            elif kind < 0.25:
                x, y = r.randrange(90, 600), r.randrange(p.height // 2 + 60, p.height)  # browser
            elif kind < 0.3:
                x, y = r.randrange(p.width - 100, p.width - 30), r.randrange(p.height - 60,
                                                                              p.height - 30)
            else:
                x, y = r.randrange(0, p.width), r.randrange(0, p.height)
            if not self.forbidden(x, y):
                return x, y

    def moved_pointer(self, words):
        """A mousemove to a point other than the pointer's last one in `words` (or before them),
        which takes away whatever row the arrows lit."""
        moves = [i for i, w in enumerate(words) if w == 'mousemove']
        if moves:
            i = moves[-1]
            self.pointer = (int(words[i + 1]), int(words[i + 2]))
        while True:
            x, y = self.mover.randrange(0, self.p.width), self.mover.randrange(0, self.p.height)
            if (x, y) != self.pointer:
                self.pointer = (x, y)
                return ['mousemove', str(x), str(y)]

    # ---- one batch: a single xdotool call
    def batch(self, n):
        r = self.rng
        words, held, f3 = [], [], False
        for _ in range(n):
            kind = r.random()
            if kind < 0.37:
                x, y = self.point()
                button = r.choices(['1', '3', '2'], [0.9, 0.07, 0.03])[0]
                words += ['mousemove', str(x), str(y), 'click', '--delay', '1', button]
            elif kind < 0.45:
                # A move tried on the board, often one that an opening allows.
                f = r.choice('abcdefgh')
                a, b = r.choice([(f + '2', f + r.choice('34')), (f + '7', f + r.choice('65')),
                                 (r.choice('bg') + '1', r.choice('acfh') + '3'),
                                 (f + r.choice('1278'), r.choice('abcdefgh') + r.choice('3456'))])
                for square in (a, b):
                    x, y = square_pixel(self.p.width, self.p.height, square)
                    if not self.forbidden(x, y):
                        words += ['mousemove', str(x), str(y), 'sleep', '0.02', 'click',
                                  '--delay', '1', '1']
                self.events += 1
            elif kind < 0.5:
                x, y = self.point()
                words += ['mousemove', str(x), str(y), 'click', '--delay', '1', r.choice(['4', '5'])]
            elif kind < 0.555:
                key = r.choice(ARROWS)
                if key in held:
                    words += ['keyup', key]
                    held.remove(key)
                else:
                    words += ['keydown', key]
                    held.append(key)
            elif kind < 0.556:
                f3 = True
                break
            else:
                pool = r.choices([LETTERS, DIGITS, KEYPAD, COMMANDS, OTHERS],
                                 [0.35, 0.15, 0.15, 0.25, 0.1])[0]
                key = r.choice(pool)
                if key in ('Return', 'KP_Enter'):
                    words += self.moved_pointer(words)
                words += ['key', '--delay', '0', key]
            self.events += 1
        for key in held:
            words += ['keyup', key]
        self.p.x(*words)
        moves = [i for i, w in enumerate(words) if w == 'mousemove']
        if moves:
            self.pointer = (int(words[moves[-1] + 1]), int(words[moves[-1] + 2]))
        if f3:
            self.press_f3()
            self.events += 1
        return f3

    def press_f3(self):
        # The game keeps 128 events a device, as its input layer does: after a burst the F3
        # could find the buffer full. A moment without input lets the frames empty it.
        time.sleep(0.5)
        self.p.key('F3')

    # ---- the checks
    def alive(self):
        if not self.p.running():
            raise AssertionError(f'the game ended after {self.events} events, status '
                                 f'{self.p.process.returncode}\n{self.p.output()}')

    def answer_f3(self):
        """F3 was just pressed: the key page must appear in time, then Escape closes it
        (refused while the computer thinks: pressed again until it goes)."""
        p = self.p
        self.alive()
        try:
            p.wait_for(lambda: self.ui.page_title(p.shot()) == 'keys', ANSWER_SECONDS,
                       'the key page after F3')
        except AssertionError as e:
            raise AssertionError(f'{e} (a hang?): {self.ui.fail_shot("f3")}') from None
        self.f3_answers += 1
        end = time.monotonic() + TURN_SECONDS
        while self.ui.page_title(p.shot()) is not None:
            if time.monotonic() > end:
                raise AssertionError(f'the page stays open: {self.ui.fail_shot("escape")}')
            p.key('Escape')
            time.sleep(0.3)

    def in_demo(self):
        """The title demo shows its caption at the foot of the screen and no clock line."""
        s = self.p.shot()
        w = self.p.width
        return s.near(w // 2 - 150, 6, w // 2 + 150, 30, (0x50, 0x50, 0x50), 10) < 30

    def checkpoint(self, k):
        """Into a known state and a save, whose file must replay legally."""
        p, ui = self.p, self.ui
        self.alive()
        # No page, no entry, no About screen.
        self.press_f3()
        self.answer_f3()
        end = time.monotonic() + TURN_SECONDS
        p.key('Escape')
        while ui.entry_title(p.shot()) > 0:  # Escape waits for the computer's move
            if time.monotonic() > end:
                raise AssertionError(f'the entry stays open: {ui.fail_shot("entry")}')
            time.sleep(0.3)
            p.key('Escape')
        if self.in_demo():
            p.key('ctrl')
            end = time.monotonic() + TURN_SECONDS
            while self.in_demo():
                if time.monotonic() > end:
                    raise AssertionError(f'still in the demo: {ui.fail_shot("demo")}')
                # From any page of the title menu to "New game": page 3's row 3 and page 2's
                # row 7 lead back, page 1's row 1 starts the game.
                for row in (3, 7, 1):
                    ui.hover_demo_row(1) if row == 1 else p.move(*p.demo_row(row))
                    time.sleep(0.3)
                    p.click(*p.demo_row(row))
                    time.sleep(0.5)
                    if not self.in_demo():
                        break
        self.demo_possible = False
        ui.show_game_menu()
        ui.go_to_game_page(3)
        name = f'monkey{k}'
        plies, black, moves = ui.save_as(name)
        path = os.path.join(p.saves(), name + '.ech')
        printed = subprocess.run([self.pgn, path], capture_output=True, text=True)
        assert printed.returncode == 0, f'{path}: {printed.stderr}'
        print(f'checkpoint {k} after {self.events} events: {plies} plies, '
              f'{"Black" if black else "White"} for the player, {" ".join(moves[-6:])}',
              flush=True)


def main(program, pgn, events=10000):
    events = int(events)
    seed = int(os.environ.get('KORVELAN_MONKEY_SEED', DEFAULT_SEED))
    p = Player(program, keep=os.environ.get('KORVELAN_KEEP'))
    ui = Ui(p)
    m = Monkey(p, ui, seed)
    m.pgn = pgn
    started = time.monotonic()

    def failed():
        return (f'monkey failed with seed {seed} after {m.events} events '
                f'(KORVELAN_MONKEY_SEED={seed} repeats it)')
    with reporting(p, ui, failed):
        # Model 2 first, so that the monkey's "Model 1" row switches the set.
        p.write_settings(Reflexion=THINKING_MS, Modele=2)
        p.start_full_screen()
        ui.hover_demo_row(1, 60)

        every = max(1, events // CHECKPOINTS)
        next_check = every
        while m.events < events:
            if m.batch(min(BATCH, events - m.events)):
                m.answer_f3()
            m.alive()
            if m.events >= next_check:
                m.checkpoint(next_check // every)
                next_check += every
        print(f'{m.events} events, {m.f3_answers} answers to F3, '
              f'{time.monotonic() - started:.0f} s', flush=True)

        p.quit()
        names = p.saved_games()
        assert len(names) >= CHECKPOINTS, names
        for name in names:
            path = os.path.join(p.saves(), name)
            printed = subprocess.run([pgn, path], capture_output=True, text=True)
            assert printed.returncode == 0, f'{name} does not load: {printed.stderr}'
            print(f'{name}: {read_saved_game(path)[0]} plies')
        assert p.settings()['Reflexion'] == str(THINKING_MS), p.settings()
        print(f'monkey: seed {seed}, {m.events} events, {len(names)} saved games all load: ok')


if __name__ == '__main__':
    main(*sys.argv[1:4])
