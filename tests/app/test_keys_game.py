"""A whole game by the keyboard alone, through X key events and never a mouse event: the title
menu by the arrow keys and Enter (the computer's level set to the lowest, the thinking time to
one second), a new game as White, and White's moves, chosen by Stockfish, typed on the move line
and played with Enter: a castling typed as O-O or O-O-O, an underpromotion typed with the piece
it makes, and every other move in coordinates. The game is read back after every move by Ctrl+C
(its PGN on the clipboard) and korvelan2-pgn (the position after every ply), and each typed move
is checked to be the move played. On the way: one move pair taken back with Backspace; once the
castling and the underpromotion are in, the game saved under a typed name from the menu, a new
game begun from the menu, and the saved game loaded again from the browser of the menu's "Load
a game", found as it was saved; then the game played on to its end, mate, saved again, and both
saved files read by korvelan2-pgn (and pgn-extract where it is installed), their moves the
game's. The pointer never moves from where the X server put it.

Usage: test_keys_game.py KORVELAN2 KORVELAN2-PGN STOCKFISH [PGN-EXTRACT]"""
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from player import TURN_SECONDS, Player, Ui, reporting  # noqa: E402
from white_player import Stockfish, WhitePlayer  # noqa: E402

# White wins against the lowest level within this many moves or the test fails (a game of
# this length takes about three minutes).
MOST_MOVES = 60
# The xdotool commands a keys-only session may send: keys, and questions that send no event.
KEYS_ONLY = {'key', 'keydown', 'keyup', 'type', 'search', 'getwindowgeometry', 'getmouselocation'}


class KeysOnlyPlayer(Player):
    """The game under its own X server, driven by key events only: any other xdotool command
    fails the test before it reaches the server."""

    def x(self, *args, check=True):
        assert args[0] in KEYS_ONLY, f'a mouse event in a keyboard session: xdotool {args}'
        return super().x(*args, check=check)

    def pointer(self):
        return self.x('getmouselocation')


class Keys:
    """What a player does with the keys, each step waiting for the screen or the clipboard to
    show that it took."""

    def __init__(self, player, pgn):
        self.p = player
        self.ui = Ui(player)
        self.pgn = pgn
        self.last_pgn = ''
        self.slow_reads = 0  # clipboard reads the game left unanswered

    # ---- the clipboard
    def clipboard(self):
        """The clipboard's text; empty when the game does not hand it over within a few
        seconds (the caller asks again until its own deadline)."""
        try:
            r = subprocess.run(['xclip', '-o', '-selection', 'clipboard'], env=self.p.env,
                               capture_output=True, text=True, timeout=5)
        except subprocess.TimeoutExpired:
            self.slow_reads += 1
            return ''
        return r.stdout if r.returncode == 0 else ''

    def copied(self, wanted, what, timeout=TURN_SECONDS):
        """Ctrl+C (the game's PGN on the clipboard) until the PGN read satisfies `wanted`;
        returns it parsed. A press of Ctrl shows or hides the menu as well."""
        p = self.p
        end = time.monotonic() + timeout
        while True:
            p.key('ctrl+c')
            inner = time.monotonic() + 0.3
            while True:
                text = self.clipboard()
                game = parse_pgn(text) if text.startswith('[') else None
                if game and wanted(game):
                    self.last_pgn = text
                    return game
                if text != self.last_pgn or time.monotonic() > inner:
                    break
                time.sleep(0.02)
            self.last_pgn = text
            if time.monotonic() > end:
                raise AssertionError(f'timed out after {timeout} s waiting for {what}; the '
                                     f'clipboard holds:\n{text}\n{self.ui.fail_shot("clipboard")}')

    def positions(self, text):
        """The FEN after every ply of a PGN text, as korvelan2-pgn reads it (ply 0 first)."""
        path = os.path.join(self.p.root, 'read.pgn')
        with open(path, 'w') as f:
            f.write(text)
        return positions_of(self.pgn, path)

    # ---- the menus: a lit row is drawn in the hot colour, as a hovered one
    def title_row_lit(self, i, shot=None):
        return (shot or self.p.shot()).hot(*self.p.demo_row_band(i)) > 30

    def game_row_lit(self, i, shot=None):
        return self.ui.row_lit(i, shot)

    def lit_rows(self, lit, count):
        """The rows lit, once three pictures in a row agree on them: keys already sent have
        been taken by then."""
        p = self.p
        seen = []

        def steady():
            shot = p.shot()
            seen.append([i for i in range(1, count + 1) if lit(i, shot)])
            return (seen[-1],) if len(seen) >= 3 and seen[-1] == seen[-2] == seen[-3] else None
        return p.wait_for(steady, 10, 'the menu to stand still')[0]

    def keys_to(self, lit, keys, row, count):
        """`keys` sent in one go (the game takes them in order, each step of the lit row known
        from where it stood), then row `row` of a menu of `count` rows seen to be the one lit."""
        p = self.p
        if keys:
            p.key(*keys)
        end = time.monotonic() + 10
        while True:
            rows = self.lit_rows(lit, count)
            if rows == [row]:
                return
            if time.monotonic() > end:
                raise AssertionError(f'{keys}: rows {rows} lit, not {row}: '
                                     f'{self.ui.fail_shot("row")}')

    def title_row(self, keys, row, count):
        """The keys to light row `row` of a title menu page of `count` rows, then Enter."""
        self.keys_to(self.title_row_lit, keys, row, count)
        self.p.key('Return')

    def fresh_game_menu(self):
        """The game's menu shown afresh, no row lit: Ctrl twice while it shows, once while the
        corner says "Press CTRL for menu"."""
        p = self.p
        if not self.ui.hint_shown(p.shot()):
            p.key('ctrl')
            p.wait_for(lambda: self.ui.hint_shown(p.shot()), 10, 'Ctrl to hide the menu')
        p.key('ctrl')
        p.wait_for(lambda: not self.ui.hint_shown(p.shot()), 10, 'Ctrl to show the menu')

    def game_menu(self, page_rows, row):
        """Row `row` of the page of the game's menu that has `page_rows` rows (11: main, 10:
        configuration, 6: load and save), by the rows that lead there, then Enter. The page
        shown is told by its number of rows: Down lights the first, Up then the last."""
        lit = self.game_row_lit
        self.fresh_game_menu()
        self.p.key('Down', 'Up')
        rows = self.lit_rows(lit, 11)
        assert rows in ([11], [10], [6], [3]), f'rows {rows} lit: {self.ui.fail_shot("page")}'
        shown = rows[0]
        # From the last row lit, or none, Down n times lights row n.
        if shown != page_rows:
            if shown != 11:
                self.p.key('Return')  # Previous menu: the main page, no row lit
            if page_rows != 11:
                step = {6: 7, 10: 8}[page_rows]  # Load/save a game, Configuration
                self.keys_to(lit, ['Down'] * step, step, 11)
                self.p.key('Return')
        self.keys_to(lit, ['Down'] * row, row, 11)
        self.p.key('Return')

    def entry_open(self):
        return self.ui.entry_title(self.p.shot()) > 100

    def open_entry(self, row):
        """"Load a game" (1) or "Save a game" (2) of the load/save page until its entry opens."""
        end = time.monotonic() + TURN_SECONDS
        while True:
            self.game_menu(6, row)
            try:
                return self.p.wait_for(self.entry_open, 3, 'the entry')
            except AssertionError:
                if time.monotonic() > end:
                    raise AssertionError(f'the entry never opened: {self.ui.fail_shot("entry")}')

    def close_entry_with(self, key):
        """`key` (Return) until the entry closes: refused while the computer searches."""
        p = self.p
        end = time.monotonic() + TURN_SECONDS
        while True:
            p.key(key)
            try:
                return p.wait_for(lambda: not self.entry_open(), 3, 'the entry to close')
            except AssertionError:
                if time.monotonic() > end:
                    raise AssertionError(f'the entry stayed open: {self.ui.fail_shot("enter")}')

    def once_still(self, key, wanted, what):
        """`key` once the screen is still (a key that is refused while a piece flies), and
        again while the game on the clipboard does not show that it took."""
        end = time.monotonic() + TURN_SECONDS
        while True:
            self.ui.settled()
            self.p.key(key)
            try:
                return self.copied(wanted, what, 5)
            except AssertionError:
                if time.monotonic() > end:
                    raise

    # ---- the move line
    def type_move(self, text, enter=True):
        """Tab opens the move line, the text is typed, Enter plays it."""
        self.p.key('Tab')
        self.p.type(text)
        if enter:
            self.p.key('Return')


def parse_pgn(text):
    """{'tags': {...}, 'sans': [...], 'result': ...} of a one-game PGN text."""
    tags = dict(re.findall(r'^\[(\w+) "([^"]*)"\]$', text, re.M))
    body = '\n'.join(line for line in text.splitlines() if not line.startswith('['))
    body = re.sub(r'\{[^}]*\}', ' ', body)
    words = body.split()
    results = ('1-0', '0-1', '1/2-1/2', '*')
    sans = [w for w in words if not re.fullmatch(r'\d+\.+', w) and w not in results]
    sans = [re.sub(r'^\d+\.+', '', w) for w in sans]
    result = next((w for w in words if w in results), None)
    if result is None or 'Result' not in tags:
        return None
    return {'tags': tags, 'sans': sans, 'result': result, 'text': text}


def positions_of(pgn, path):
    r = subprocess.run([pgn, '--positions', path], capture_output=True, text=True, timeout=30)
    assert r.returncode == 0, f'korvelan2-pgn --positions {path}: {r.stderr}'
    return [' '.join(line.split()[2:]) for line in r.stdout.splitlines()]


def same_position(a, b):
    """Board, side to move and castling rights agree (the en passant square each writes its
    own way)."""
    return a.split()[:3] == b.split()[:3]


def typed_text(move, kind):
    """What the player types for a move in coordinates: O-O / O-O-O for a castling, the
    notation with "=" for a straight promotion ("e8=N"), the coordinates otherwise."""
    if kind == 'castling':
        return 'O-O' if move[2] == 'g' else 'O-O-O'
    if kind == 'underpromotion' and move[0] == move[2]:
        return f'{move[2:4]}={move[4].upper()}'
    return move


def play_typed(k, text, plies, expected, shot=None):
    """A move typed and seen in the game as `expected` (the FEN after it); then the computer's
    answer awaited, unless the move ended the game. The text is typed while the answer may
    still fly, Enter pressed once the screen is still: the move line refuses a move while a
    piece travels, and keeps the text. Enter is pressed again until the move is played (once it
    is, the line is closed and Enter does nothing)."""
    end = time.monotonic() + TURN_SECONDS
    k.type_move(text, enter=False)
    k.ui.settled()
    if shot:
        k.ui.fail_shot(shot)  # the move line, for the reader
    k.p.key('Return')
    while True:
        try:
            game = k.copied(lambda g: len(g['sans']) > plies, f'{text} played', 2)
            break
        except AssertionError:
            if time.monotonic() > end:
                raise
            k.p.key('Return')
    assert len(game['sans']) in (plies + 1, plies + 2), game['sans']
    played = k.positions(game['text'])[plies + 1]
    assert same_position(played, expected), f'{text} played as {game["sans"][plies]}: ' \
                                            f'{played}, not {expected}'
    return k.copied(lambda g: len(g['sans']) == plies + 2 or g['result'] != '*',
                    f'the answer to {text}')


def save_as(k, name):
    """"Save a game" from the menu, the name typed, Enter; the file seen written."""
    p = k.p
    path = os.path.join(p.saves(), name + '.ech')
    before = os.stat(path).st_mtime_ns if os.path.exists(path) else None
    k.open_entry(2)
    p.type(name)
    k.close_entry_with('Return')
    p.wait_for(lambda: os.path.exists(path) and os.stat(path).st_mtime_ns != before, 10,
               f'{path} written')
    return path


def save_and_load(k, game):
    """The game saved under a typed name, a new game from the menu, then the saved game loaded
    again from the browser by the keys: the game on the clipboard is the saved one."""
    p = k.p
    save_as(k, 'keysgame')
    k.game_menu(11, 1)  # "New game"
    k.copied(lambda g: g['sans'] == [], 'the new game')
    assert p.saved_games() == ['keysgame.ech'], p.saved_games()
    k.open_entry(1)
    cell = p.browser_cell(0, 0)
    box = (cell[0] - 25, cell[1] - 12, cell[0] + 120, cell[1] + 18)
    p.key('Down')
    p.wait_for(lambda: p.shot().hot(*box) > 10, 10, 'keysgame.ech lit in the browser')
    k.close_entry_with('Return')
    loaded = k.copied(lambda g: g['sans'] == game['sans'], 'the saved game loaded')
    assert loaded['result'] == game['result'], (loaded['result'], game['result'])
    return loaded


def read_file(pgn, path):
    r = subprocess.run([pgn, path], capture_output=True, text=True, timeout=30)
    assert r.returncode == 0, f'korvelan2-pgn {path}: {r.stderr}'
    read = parse_pgn(r.stdout)
    assert read, r.stdout
    return read


def main(program, pgn, stockfish_program, extract=None):
    extract = extract or shutil.which('pgn-extract') or '/usr/games/pgn-extract'
    for tool in (stockfish_program, shutil.which('xclip')):
        assert tool and os.access(tool, os.X_OK), \
            f'{tool}: stockfish and xclip are needed (tools/deps.sh installs them)'
    p = KeysOnlyPlayer(program, keep=os.environ.get('KORVELAN_KEEP'))
    k = Keys(p, pgn)
    sf = Stockfish(stockfish_program)
    judge = Stockfish(stockfish_program)
    white = WhitePlayer(sf)
    history = []
    with reporting(p, k.ui, lambda: '\n'.join(history) + '\n' + k.last_pgn):
        started = time.monotonic()
        p.start_full_screen()
        pointer = p.pointer()
        p.wait_for(p.title_demo_drawn, 60, 'the title demo')

        # ---- the title menu by the keys: Configuration (3), Level (8) from the full level to
        # the lowest, the thinking time (2) typed as 1 second, Previous menu (the last row),
        # New game (1)
        p.key('ctrl')
        k.title_row(['Down'] * 3, 3, 5)  # Configuration
        # Up from no row lit lights the last, Previous menu: the page's number of rows.
        p.key('Up')
        rows = k.lit_rows(k.title_row_lit, 12)
        assert len(rows) == 1 and rows[0] >= 9, f'rows {rows}: {k.ui.fail_shot("configuration")}'
        last = rows[0]
        k.keys_to(k.title_row_lit, ['Down'] * 8, 8, last)
        k.ui.fail_shot('level-8')
        p.key('Return')  # Level: from the full level round to the lowest; the row stays lit
        k.keys_to(k.title_row_lit, [], 8, last)
        k.ui.fail_shot('level-1')
        k.title_row(['Up'] * 6, 2, last)  # the time entry
        p.wait_for(lambda: not any(k.title_row_lit(i) for i in range(1, last + 1)), 10,
                   'the time entry')
        p.key(*['BackSpace'] * 6, '1', 'Return')
        # The menu back: the row the keys lit (2) or, once they let it go, the one under the
        # pointer resting where it was at the start.
        rows = k.lit_rows(k.title_row_lit, last)
        k.title_row(['Up'] * (2 if rows == [2] else 1), last, last)  # Previous menu
        k.title_row(['Down'], 1, 5)  # New game
        game = k.copied(lambda g: g['sans'] == [] and g['tags'].get('White') == 'Player',
                        'a new game with White for the player')

        # ---- the game, White's moves typed
        castled = underpromoted = taken_back = saved = None
        while game['result'] == '*':
            plies = len(game['sans'])
            assert plies < 2 * MOST_MOVES, f'no end after {MOST_MOVES} moves: {game["text"]}'
            assert plies % 2 == 0, f'White to move after {game["sans"]}'

            # One move pair taken back, after the third.
            if plies == 6 and not taken_back:
                before = game['sans']
                game = k.once_still('BackSpace', lambda g: len(g['sans']) == 4,
                                    'the take-back of a move pair')
                assert game['sans'] == before[:4], (game['sans'], before)
                taken_back = True
                if castled is not None and castled >= 4:
                    castled = None
                history.append(f'{time.monotonic() - started:6.1f} s  taken back to: '
                               f'{" ".join(game["sans"])}')
                continue

            # Saved once the castling and the underpromotion are in, and loaded again.
            if castled is not None and underpromoted is not None and not saved:
                saved = game
                game = save_and_load(k, game)
                history.append(f'{time.monotonic() - started:6.1f} s  saved and loaded at move '
                               f'{plies // 2 + 1}')
                continue

            fen = k.positions(game['text'])[-1]
            assert underpromoted is not None or 'P' in fen.split()[0], \
                f'White has no pawn left to promote: {game["text"]}'
            move, kind = white.choose(fen, castled is not None, underpromoted is not None)
            text = typed_text(move, kind)
            history.append(f'{time.monotonic() - started:6.1f} s  {plies // 2 + 1}. {text} '
                           f'({kind})')
            game = play_typed(k, text, plies, judge.fen_after(fen, move),
                              kind if kind != 'move' else None)
            if kind == 'castling':
                castled = plies
            if kind == 'underpromotion':
                underpromoted = plies

        sans = game['sans']
        assert taken_back, f'no take-back: {game["text"]}'
        assert castled is not None, f'White never castled: {game["text"]}'
        assert underpromoted is not None, f'White never underpromoted: {game["text"]}'
        assert sans[castled].startswith('O-O'), sans
        assert re.fullmatch(r'[a-h]x?[a-h]?8=[NBR][+#]?', sans[underpromoted]), sans
        assert game['result'] == '1-0' and sans[-1].endswith('#'), game['text']
        assert judge.mated(k.positions(game['text'])[-1]), f'not a mate: {game["text"]}'
        k.ui.fail_shot('mate')
        if not saved:
            # The last move was the underpromotion: the ended game is saved and loaded.
            saved = game
            game = save_and_load(k, game)

        # ---- the end saved too, and both files read by korvelan2-pgn (and pgn-extract)
        save_as(k, 'keysend')
        for name, want in (('keysgame', saved), ('keysend', game)):
            read = read_file(pgn, os.path.join(p.saves(), name + '.ech'))
            assert (read['sans'], read['result']) == (want['sans'], want['result']), \
                f'{name}.ech: {read["text"]}\nnot\n{want["text"]}'
        print(read['text'])
        if os.path.exists(extract):
            path = os.path.join(p.root, 'final.pgn')
            with open(path, 'w') as f:
                f.write(read['text'])
            r = subprocess.run([extract, '-s', path], capture_output=True, text=True)
            assert r.returncode == 0 and r.stderr.strip() in ('', 'Games: 1'), r.stderr

        assert p.pointer() == pointer, f'the pointer moved: {pointer} to {p.pointer()}'
        p.quit()
        settings = p.settings()
        assert (settings.get('Level'), settings.get('Reflexion')) == ('1', '1000'), settings
        sf.close()
        judge.close()
        history.append(f'{time.monotonic() - started:6.1f} s  the end (Stockfish started again '
                       f'{sf.restarts + judge.restarts} times, {k.slow_reads} clipboard reads '
                       'unanswered)')
        print('\n'.join(history))
        print(f'keys game: {len(sans)} plies to {game["result"]}, castling, underpromotion, '
              'take-back, save, load and the files read, by keys alone: ok')


if __name__ == '__main__':
    main(*sys.argv[1:5])
