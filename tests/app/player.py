"""Runs the game as a player does: under an X server of its own (Xvfb, software OpenGL), with a
fresh working folder and fresh configuration and data folders, driven by real X input events
(XTest through xdotool) and looked at through screenshots of the screen.

Everything waits for what it checks with a deadline; nothing relies on a bare sleep."""
import contextlib
import os
import shutil
import subprocess
import sys
import tempfile
import time


class Shot:
    """A screenshot: width, height and RGB bytes, rows from the top."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])

    def region_difference(self, other, x0, y0, x1, y1, threshold=40):
        """Pixels of the rectangle whose colour moved by more than `threshold` in some channel."""
        changed = 0
        for y in range(y0, y1):
            for x in range(x0, x1, 2):
                a, b = self.pixel(x, y), other.pixel(x, y)
                if max(abs(a[k] - b[k]) for k in range(3)) > threshold:
                    changed += 1
        return changed

    def count(self, x0, y0, x1, y1, test):
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(self.pixel(x, y)))

    def crop(self, x0, y0, x1, y1):
        """The rectangle's RGB bytes, for comparing two pictures of the same place."""
        return b''.join(self.rgb[3 * (y * self.width + x0):3 * (y * self.width + x1)]
                        for y in range(y0, y1))

    def hot(self, x0, y0, x1, y1):
        """Pixels of the rectangle drawn in the overlay's hot colour (0xFFAAAA): the row, file or
        button under the pointer, and the browser's titles."""
        return self.count(x0, y0, x1, y1, is_hot)

    def near(self, x0, y0, x1, y1, colour, tolerance=6):
        return self.count(x0, y0, x1, y1,
                          lambda c: max(abs(c[k] - colour[k]) for k in range(3)) <= tolerance)


def is_hot(c):
    return c[0] >= 235 and 150 <= c[1] <= 190 and 150 <= c[2] <= 190 and abs(c[1] - c[2]) <= 12


def read_ppm(data):
    # P6 <w> <h> <max>\n<bytes>
    parts, pos = [], 0
    if not data.startswith(b'P6'):
        raise AssertionError('no picture of the screen')
    while len(parts) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        parts.append(data[start:pos])
    pos += 1
    width, height, maxval = int(parts[1]), int(parts[2]), int(parts[3])
    if maxval > 255:
        # Two bytes a sample, most significant first: keep the high byte.
        return Shot(width, height, data[pos:pos + 6 * width * height:2])
    return Shot(width, height, data[pos:pos + 3 * width * height])


class Player:
    """The game under its own X server. Help opens through a stand-in "xdg-open" on the PATH that
    only notes the address it was given (`opened()`), so no browser is ever started."""

    def __init__(self, program, width=1280, height=800, env=None, keep=None):
        self.program = os.path.abspath(program)
        self.width, self.height = width, height
        self.root = keep or tempfile.mkdtemp(prefix='korvelan-player-')
        self.keep = bool(keep)
        self.cwd = os.path.join(self.root, 'work')
        self.config = os.path.join(self.root, 'config')
        self.data = os.path.join(self.root, 'data')
        for d in (self.cwd, self.config, self.data):
            os.makedirs(d, exist_ok=True)
        # The server picks a free display number itself and tells it: tests started side by
        # side never share one. It never resets: by default an X server starts afresh each
        # time its last client leaves (here each short xdotool call before the game connects),
        # and a connection made during that restart fails.
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ['Xvfb', '-displayfd', str(write_end), '-screen', '0', f'{width}x{height}x24',
             '-nolisten', 'tcp', '-noreset'],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(write_end,))
        os.close(write_end)
        number = b''
        end = time.monotonic() + 30
        while not number.endswith(b'\n') and time.monotonic() < end:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            raise AssertionError('the X server did not start')
        # Written once the server takes connections.
        self.display = ':' + number.decode().strip()
        self.bin = os.path.join(self.root, 'bin')
        os.makedirs(self.bin, exist_ok=True)
        opener = os.path.join(self.bin, 'xdg-open')
        with open(opener, 'w') as f:
            f.write('#!/bin/sh\nprintf "%s\\n" "$1" >> "$(dirname "$0")/opened.txt"\n')
        os.chmod(opener, 0o755)
        self.env = dict(os.environ)
        self.env['PATH'] = self.bin + os.pathsep + self.env.get('PATH', '')
        self.env.update({'DISPLAY': self.display, 'LIBGL_ALWAYS_SOFTWARE': '1',
                         'SDL_AUDIODRIVER': 'dummy', 'XDG_CONFIG_HOME': self.config,
                         'XDG_DATA_HOME': self.data, 'HOME': self.root})
        self.env.update(env or {})
        self.process = None
        self.log = None

    # ---- the program
    def start(self, args=()):
        self.log = open(os.path.join(self.root, 'program.log'), 'w')
        self.process = subprocess.Popen([self.program, *args], cwd=self.cwd, env=self.env,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        return self

    def start_full_screen(self, args=()):
        """The program started and its window seen to cover the screen; returns the window."""
        self.start(args)
        wid = self.wait_for(self.game_window, 120, 'the game window')
        self.wait_for(lambda: self.geometry(wid) == (self.width, self.height), 30, 'full screen')
        return wid

    def running(self):
        return self.process is not None and self.process.poll() is None

    def wait_exit(self, timeout):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def expect_exit(self, timeout=30):
        """The program seen to end, with exit status 0."""
        code = self.wait_exit(timeout)
        assert code == 0, f'exit status {code}\n{self.output()}'

    def quit(self):
        """Alt+X, and the program seen to end with exit status 0."""
        self.key('alt+x')
        self.expect_exit()

    def output(self):
        self.log.flush()
        with open(os.path.join(self.root, 'program.log')) as f:
            return f.read()

    def close(self):
        failing = sys.exc_info()[0] is not None
        if failing:
            self.record_failure()
        if self.running():
            self.process.kill()
            self.process.wait()
        # Terminated, not killed, so that the server removes its lock and socket.
        self.xvfb.terminate()
        try:
            self.xvfb.wait(10)
        except subprocess.TimeoutExpired:
            self.xvfb.kill()
            self.xvfb.wait()
        if self.log:
            self.log.close()
        # The folder goes unless it was asked for or a failure is on its way out: then it holds
        # the program's output and the screenshots for the reader.
        if failing and not self.keep:
            print('kept for the failure:', self.root)
        elif not self.keep:
            shutil.rmtree(self.root, ignore_errors=True)

    def record_failure(self):
        """Beside the kept folder: where every thread of a game still running stands, with the
        flags SDL keeps for its first two windows (the splash and the game's), and what the X
        server holds: every window, whether it is mapped, and its properties."""
        if self.running() and shutil.which('gdb'):
            flags = ('print/x ((unsigned (*)(void *))SDL_GetWindowFlags)'
                     '(((void *(*)(unsigned))SDL_GetWindowFromID)({}))')
            stacks = subprocess.run(['gdb', '-p', str(self.process.pid), '-batch',
                                     '-ex', flags.format(1), '-ex', flags.format(2),
                                     '-ex', 'thread apply all bt 30'],
                                    capture_output=True, text=True, timeout=120).stdout
            with open(os.path.join(self.root, 'stacks.txt'), 'w') as f:
                f.write(stacks)
            print('its threads:', os.path.join(self.root, 'stacks.txt'))
        tree = subprocess.run(['xwininfo', '-root', '-tree'], env=self.env,
                              capture_output=True, text=True).stdout
        with open(os.path.join(self.root, 'windows.txt'), 'w') as f:
            f.write(tree)
            for line in tree.splitlines():
                if 'Korvelan2' in line and line.strip().startswith('0x'):
                    wid = line.split()[0]
                    for tool in (['xwininfo', '-id', wid], ['xprop', '-id', wid]):
                        f.write(subprocess.run(tool, env=self.env, capture_output=True,
                                               text=True).stdout)

    def opened(self):
        """The addresses help asked the desktop to open, in order."""
        try:
            with open(os.path.join(self.bin, 'opened.txt')) as f:
                return f.read().split()
        except FileNotFoundError:
            return []

    # ---- the player's folders
    def settings_file(self):
        return os.path.join(self.config, 'Korvelan2', 'settings.ini')

    def write_settings(self, **values):
        """settings.ini before the start, with the given values (name=number)."""
        os.makedirs(os.path.dirname(self.settings_file()), exist_ok=True)
        with open(self.settings_file(), 'w') as f:
            for name, value in values.items():
                f.write(f'{name}={value}\n')

    def settings(self):
        values = {}
        with open(self.settings_file()) as f:
            for line in f:
                if '=' in line:
                    k, v = line.strip().split('=', 1)
                    values[k] = v
        return values

    def saves(self):
        return os.path.join(self.data, 'Korvelan2', 'saves')

    def saved_games(self):
        """The saved games' file names as the browser lists them: newest first, then by name."""
        folder = self.saves()
        if not os.path.isdir(folder):
            return []
        names = [n for n in os.listdir(folder)
                 if n.endswith('.ech') and os.path.isfile(os.path.join(folder, n))]
        written = {n: os.stat(os.path.join(folder, n)).st_mtime_ns for n in names}
        return sorted(names, key=lambda n: (-written[n], n.encode()))

    # ---- where things are on the screen (the overlays at Text size Auto: their layout at
    # 800 pixels high, times the scale the game takes from the screen's height)
    @property
    def scale(self):
        return 1 if self.height <= 800 else (self.height * 20 // 800) / 20

    def px(self, n):
        """n pixels of the layout at 800 pixels high, on this screen."""
        return int(n * self.scale + 0.5)

    def demo_row(self, i):
        """A point on row i of the title menu (rows 40 pixels apart from the middle up)."""
        return self.width // 2, self.height // 2 + self.px(40) * (i - 3) + self.px(16)

    def demo_row_band(self, i):
        y = self.height // 2 + self.px(40) * (i - 3)
        return self.width // 2 - self.px(260), y, self.width // 2 + self.px(260), y + self.px(36)

    def game_row(self, i):
        """A point on row i of the menu in the top-left corner (rows 20 pixels high)."""
        return self.px(40), self.px(20) * i + self.px(10)

    def game_row_band(self, i):
        return 0, self.px(20) * i, self.px(150), self.px(20) * (i + 1)

    def browser_cell(self, column, row):
        """A point on the name in the browser's cell (column, row)."""
        return (self.px(100) + self.px(150) * column + self.px(25),
                self.height // 2 + self.px(100) + self.px(30) * row + self.px(12))

    def browser_columns(self):
        return (self.width - self.px(100)) // self.px(150)

    def browser_rows(self):
        return (self.height - self.height // 2 - self.px(170)) // self.px(30) + 1

    # ---- what the screen shows
    def title_demo_drawn(self):
        """The screen when the title demo's scene fills its middle (neither the blue the frame
        is cleared with nor black), else None."""
        s = self.shot()
        busy = s.count(300, 200, 980, 700, lambda c: c != (0, 0, 255) and sum(c) > 30)
        return s if busy > 0.8 * 680 * 500 else None

    # ---- waiting
    @staticmethod
    def wait_for(condition, timeout, what):
        end = time.monotonic() + timeout
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() > end:
                raise AssertionError(f'timed out after {timeout} s waiting for {what}')
            time.sleep(0.02)

    # ---- the X side
    def x(self, *args, check=True):
        r = subprocess.run(['xdotool', *args], env=self.env, capture_output=True, text=True)
        if check and r.returncode != 0:
            raise AssertionError(f'xdotool {" ".join(args)}: {r.stderr.strip()}')
        return r.stdout.strip()

    def windows(self):
        """(id, x, y, width, height) of every viewable top-level window."""
        r = subprocess.run(['xwininfo', '-root', '-children'], env=self.env, capture_output=True,
                           text=True)
        found = []
        for line in r.stdout.splitlines():
            line = line.strip()
            if not line.startswith('0x'):
                continue
            wid = line.split()[0]
            info = subprocess.run(['xwininfo', '-id', wid], env=self.env, capture_output=True,
                                  text=True).stdout
            fields = {}
            for l in info.splitlines():
                if ':' in l:
                    k, v = l.split(':', 1)
                    fields[k.strip()] = v.strip()
            if fields.get('Map State') == 'IsViewable':
                found.append((wid, int(fields['Absolute upper-left X']),
                              int(fields['Absolute upper-left Y']), int(fields['Width']),
                              int(fields['Height'])))
        return found

    def game_window(self):
        out = self.x('search', '--onlyvisible', '--name', '^Korvelan2$', check=False)
        return out.splitlines()[0] if out else None

    def geometry(self, wid):
        out = self.x('getwindowgeometry', '--shell', wid)
        values = dict(line.split('=', 1) for line in out.splitlines())
        return int(values['WIDTH']), int(values['HEIGHT'])

    def shot(self, path=None):
        data = subprocess.run(['import', '-display', self.display, '-window', 'root', '-depth', '8',
                               'ppm:-'],
                              env=self.env, capture_output=True).stdout
        if path:
            subprocess.run(['convert', 'ppm:-', path], input=data, env=self.env)
        return read_ppm(data)

    def move(self, x, y):
        self.x('mousemove', str(int(x)), str(int(y)))

    def click(self, x, y, button=1):
        self.x('mousemove', str(int(x)), str(int(y)))
        time.sleep(0.05)  # the game reads the pointer from its motion event before the press
        self.x('click', str(button))

    def key(self, *keys):
        self.x('key', '--delay', '40', *keys)

    def type(self, text):
        self.x('type', '--delay', '60', text)

    def wheel(self, x, y, up=True):
        self.x('mousemove', str(int(x)), str(int(y)))
        self.x('click', '4' if up else '5')


def square_pixel(width, height, square, distance=23.5, yaw=0.0, pitch=0.0):
    """Screen pixel of a square's centre ("e2") as the game's camera shows it: the board turned
    by twice the yaw and tilted by the pitch, the eye at (0, d, -d) looking at (0, 1.5, -1.5)
    with a vertical field of view of a quarter turn's half."""
    f, r = ord(square[0]) - ord('a') + 1, int(square[1])
    return board_pixel(width, height, f, r, distance, yaw, pitch)


def square_corners(width, height, square, inset=0.3, **camera):
    """Four pixels inside a square near its corners, where a piece standing on the square
    hides least of it."""
    f, r = ord(square[0]) - ord('a') + 1, int(square[1])
    d = 0.5 - inset / 3
    return [board_pixel(width, height, f + dx, r + dy, **camera)
            for dx in (-d, d) for dy in (-d, d)]


def board_pixel(width, height, f, r, distance=23.5, yaw=0.0, pitch=0.0):
    """Screen pixel of the board point at file f and rank r (1 ... 8 at the squares' centres,
    fractions between them)."""
    import math
    x, y, z = 3 * f - 13.5, 0.0, 3 * r - 13.5
    a = 2 * yaw
    x, z = x * math.cos(a) - z * math.sin(a), x * math.sin(a) + z * math.cos(a)
    y, z = y * math.cos(pitch) - z * math.sin(pitch), y * math.sin(pitch) + z * math.cos(pitch)
    eye, at = (0.0, distance, -distance), (0.0, 1.5, -1.5)
    forward = [at[i] - eye[i] for i in range(3)]
    n = math.sqrt(sum(c * c for c in forward))
    forward = [c / n for c in forward]
    up = (0.0, 1.0, 0.0)
    right = [up[1] * forward[2] - up[2] * forward[1], up[2] * forward[0] - up[0] * forward[2],
             up[0] * forward[1] - up[1] * forward[0]]
    n = math.sqrt(sum(c * c for c in right))
    right = [c / n for c in right]
    upv = [forward[1] * right[2] - forward[2] * right[1], forward[2] * right[0] - forward[0] * right[2],
           forward[0] * right[1] - forward[1] * right[0]]
    rel = (x - eye[0], y - eye[1], z - eye[2])
    vx = sum(rel[i] * right[i] for i in range(3))
    vy = sum(rel[i] * upv[i] for i in range(3))
    vz = sum(rel[i] * forward[i] for i in range(3))
    ys = 1 / math.tan(math.pi / 8)
    xs = ys / (width / height)
    return round((vx * xs / vz + 1) / 2 * width), round((1 - vy * ys / vz) / 2 * height)


# How long one computer turn may take on a slow machine: its thought, the two moves' flights
# and the pause between them, at a few frames a second.
TURN_SECONDS = 30


class Ui:
    """What a player does through the menus, the entries and the board, each step waiting for
    the screen to show that it took. A click acts on what the last drawn frame found under the
    pointer, so the pointer is always seen to arrive (a hovered row lit, or left) before it
    clicks."""

    def __init__(self, player):
        self.p = player
        self.shots = os.path.join(player.root, 'shots')
        os.makedirs(self.shots, exist_ok=True)

    def fail_shot(self, name):
        path = os.path.join(self.shots, name + '.png')
        self.p.shot(path)
        return path

    # ---- the game's menu in the corner: a row exists when hovering it lights it
    def row_lit(self, i, shot=None):
        return (shot or self.p.shot()).hot(*self.p.game_row_band(i)) > 15

    def hover_game_row(self, i, timeout=10):
        p = self.p
        p.move(*p.game_row(i))
        return p.wait_for(lambda: self.row_lit(i), timeout, f'menu row {i} drawn hovered')

    def game_row_exists(self, i):
        """Whether the page shown has a row i: hover row 1, then row i, and look once a frame has
        shown that row 1 is no longer hovered."""
        p = self.p
        self.hover_game_row(1)
        p.move(*p.game_row(i))
        p.wait_for(lambda: not self.row_lit(1), 10, 'row 1 left')
        return self.row_lit(i)

    def click_game_row(self, i):
        self.hover_game_row(i)
        self.p.click(*self.p.game_row(i))

    def game_page(self):
        """The page of the game's menu shown, told by its number of rows (11, 10, 6 or 3)."""
        for rows, page in ((11, 1), (9, 2), (4, 3)):
            if self.game_row_exists(rows):
                return page
        return 4

    def hint_shown(self, shot):
        """"Press CTRL for menu" in the corner: the menu is hidden (or a name is being typed)."""
        box = (0, self.p.px(8), self.p.px(110), self.p.px(21))
        return shot.near(*box, (0x50, 0x50, 0x50), 10) > 10 and \
            shot.near(*box, (0xF0, 0xF0, 0xF0), 10) > 30

    def show_game_menu(self, timeout=TURN_SECONDS):
        """The game's menu shown: Ctrl while "Press CTRL for menu" stands in its place, each
        press seen to take before the next."""
        p = self.p
        p.move(*p.game_row(1))
        end = time.monotonic() + timeout
        while True:
            s = p.shot()
            if self.row_lit(1, s):
                return
            if time.monotonic() > end:
                raise AssertionError(f'no menu after Ctrl: {self.fail_shot("menu")}')
            if self.hint_shown(s):
                p.key('ctrl')
                p.wait_for(lambda: not self.hint_shown(p.shot()), 10, 'Ctrl to show the menu')
            time.sleep(0.05)

    def go_to_game_page(self, page, timeout=TURN_SECONDS):
        """From any page of the game's menu to `page`, by the rows that lead there; a click the
        game refused (the computer thinking) is made again."""
        # Which row of each page leads one step nearer to each page.
        step = {1: {2: 8, 3: 7, 4: 8}, 2: {1: 10, 3: 10, 4: 6}, 3: {1: 6, 2: 6, 4: 6},
                4: {1: 3, 2: 3, 3: 3}}
        end = time.monotonic() + timeout
        while True:
            shown = self.game_page()
            if shown == page:
                return
            if time.monotonic() > end:
                raise AssertionError(f'menu page {shown}, not {page}: {self.fail_shot("page")}')
            self.click_game_row(step[shown][page])

    # ---- the in-view pages
    def page_title(self, shot):
        """The in-view page shown, told by the width of its hot title at the top: "keys",
        "display" or None."""
        w, px = self.p.width, self.p.px
        xs = [x for y in range(px(32), px(58), 2)
              for x in range(w // 2 - px(250), w // 2 + px(250), 2) if shot.hot(x, y, x + 1, y + 1)]
        if len(xs) < 20:
            return None
        return 'keys' if max(xs) - min(xs) > px(180) else 'display'

    # ---- the title menu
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
        h, w, px = self.p.height, self.p.width, self.p.px
        return shot.hot(w // 2 - px(160), h // 2 - px(145), w // 2 + px(160), h // 2 - px(110))

    def open_entry(self, row, timeout=TURN_SECONDS):
        """Row 1 or 2 of the load/save page until its entry opens: the game refuses it while a
        move flies or the computer thinks."""
        p = self.p
        end = time.monotonic() + timeout
        while True:
            self.click_game_row(row)
            try:
                return p.wait_for(lambda: self.entry_title(p.shot()) > 100, 1.5, 'the entry')
            except AssertionError:
                if time.monotonic() > end:
                    raise AssertionError(f'the entry never opened: {self.fail_shot("entry")}')

    def save_as(self, name):
        """"Save a game" on the load/save page, the typed name, Enter. Returns the saved file's
        header and moves."""
        p = self.p
        path = os.path.join(p.saves(), name + '.ech')
        before = os.stat(path).st_mtime_ns if os.path.exists(path) else None
        self.open_entry(2)
        # Letters typed during play stand at the start of the entry: remove them first.
        p.key(*['BackSpace'] * 15)
        p.type(name)
        end = time.monotonic() + TURN_SECONDS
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

    # ---- the board (the menu shown, as the session keeps it)
    def point_at(self, x, y):
        """The pointer to (x, y), seen to arrive: from a lit menu row 1, until a frame shows
        row 1 unlit."""
        p = self.p
        self.hover_game_row(1)
        p.move(x, y)
        p.wait_for(lambda: not self.row_lit(1), 10, 'the pointer to leave the menu')

    def click_square(self, square):
        p = self.p
        x, y = square_pixel(p.width, p.height, square)
        self.point_at(x, y)
        p.click(x, y)

    def corners_changed(self, square, before, shot):
        # Pieces on the squares in front may hide a corner or two.
        corners = square_corners(self.p.width, self.p.height, square)
        return sum(max(abs(a - b) for a, b in zip(shot.pixel(*c), before.pixel(*c))) > 15
                   for c in corners) >= 2

    def play(self, move):
        """A move by two clicks: the piece's square lights, then the destination's click takes
        the light away from it."""
        p = self.p
        a, b = move[:2], move[2:4]
        before = p.shot()
        self.click_square(a)
        try:
            lit = p.wait_for(lambda: (lambda s: s if self.corners_changed(a, before, s) else None)(
                p.shot()), 10, f'{a} highlighted')
        except AssertionError as e:
            raise AssertionError(f'{e}: {self.fail_shot("pick")}') from None
        self.click_square(b)
        try:
            p.wait_for(lambda: self.corners_changed(a, lit, p.shot()), 10, f'{move} submitted')
        except AssertionError as e:
            raise AssertionError(f'{e}: {self.fail_shot("submit")}') from None

    def play_answered(self, uci, moves, wishes):
        """After the coordinate moves `moves`, the first of `wishes` that is legal (else the
        first legal move) played by clicks, then the computer's answer awaited: the game is
        saved as "probe" until the file holds both, for a save can land between the flight of
        our move and the computer's search. Returns the moves of the file, checked to be
        `moves`, our move and a legal answer, and whether the player has Black."""
        ours = first_legal(uci, moves, wishes)
        self.play(ours)
        moves = moves + [ours]
        end = time.monotonic() + TURN_SECONDS
        plies, black, saved = self.save_as('probe')
        while plies < len(moves) + 1 and time.monotonic() < end:
            plies, black, saved = self.save_as('probe')
        assert plies == len(moves) + 1, f'{plies} plies after {moves}: {self.fail_shot("reply")}'
        assert saved[:len(moves)] == moves, (saved, moves)
        assert saved[-1] in legal_moves(uci, saved[:-1]), saved
        return saved, black

    def click_clearing(self, square):
        """A click on an empty square, which takes away the message and the highlight on the
        screen: the still picture once it has."""
        p = self.p
        before = p.shot()
        self.click_square(square)
        p.wait_for(lambda: p.shot().region_difference(before, 0, 40, p.width, p.height) > 50, 10,
                   'the message to go')
        return self.settled()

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


def report_failure(player, ui):
    """What a failed test leaves for the reader: the screen, if the game still runs, and its
    output."""
    if player.running():
        print('the screen when it failed:', ui.fail_shot('failure'))
    print(player.output())


@contextlib.contextmanager
def reporting(player, ui, note=None):
    """The body of a test, after which the player is closed; a failure first prints `note()`,
    when given, and leaves the screen and the program's output for the reader."""
    try:
        yield
    except BaseException:
        if note:
            print(note())
        report_failure(player, ui)
        raise
    finally:
        player.close()


def read_saved_game(path):
    """(plyCount, humanPlaysBlack, [move texts]) of a saved game: a 24-byte header, then one
    6-byte record per ply holding the move's coordinate text padded with zeros."""
    import struct
    with open(path, 'rb') as f:
        data = f.read()
    plies, black = struct.unpack_from('<iB', data, 0)
    moves = []
    for k in range(max(plies, 0)):
        record = data[24 + 6 * k:30 + 6 * k]
        moves.append(record.split(b'\0', 1)[0].decode('ascii', 'replace'))
    return plies, bool(black), moves


def first_legal(uci_program, moves, wishes):
    """The first of `wishes` that is legal after `moves`, else the first legal move."""
    legal = legal_moves(uci_program, moves)
    return next(m for m in wishes + legal if m in legal)


def legal_moves(uci_program, moves):
    """The legal moves after `moves` from the starting position, in coordinates, as the
    project's UCI front end counts them one ply deep."""
    commands = f'position startpos moves {" ".join(moves)}\ngo perft 1\n'
    out = subprocess.run([uci_program], input=commands, capture_output=True, text=True,
                         timeout=30).stdout
    return [line.split(':')[0] for line in out.splitlines()
            if ':' in line and len(line.split(':')[0]) in (4, 5) and not line.startswith('info')]


def occupied_squares(moves):
    """The squares holding a piece after the coordinate moves from the starting position (the
    rook's part of castling and the pawn taken en passant included)."""
    board = {}
    for f, piece in zip('abcdefgh', 'rnbqkbnr'):
        board[f + '1'], board[f + '2'], board[f + '7'], board[f + '8'] = piece, 'p', 'p', piece
    for m in moves:
        a, b = m[:2], m[2:4]
        piece = board.pop(a, None)
        if piece == 'p' and a[0] != b[0] and b not in board:
            board.pop(b[0] + a[1], None)  # en passant
        if piece == 'k' and abs(ord(b[0]) - ord(a[0])) == 2:
            rook = ('h', 'f') if b[0] == 'g' else ('a', 'd')
            board[rook[1] + a[1]] = board.pop(rook[0] + a[1], 'r')
        board[b] = piece
    return set(board)


class Keys:
    """The menus, the entries and the browser by the keyboard alone: X key events only, never a
    pointer event. A row is reached by counting from the menu's known order (ui/menu_table.cpp):
    Ctrl shows the menu with no row lit, Up lights a page's last row (which tells the page by its
    number of rows), and each Down the next row, round from the last to the first; every row
    lit is seen lit on the screen before Enter chooses it. Whatever the game refuses while the
    computer thinks (the keys light nothing then) is tried again until TURN_SECONDS pass."""

    # The title menu's rows, and each page of the game's menu with the rows that lead on.
    DEMO_ROWS = {'new game': 1, 'load': 2, 'configuration': 3, 'about': 4, 'exit': 5}
    GAME_PAGE_ROWS = {1: 11, 2: 10, 3: 6, 4: 3}  # rows of each page, told apart by the count
    MAIN = {'new game': 1, 'play with the other side': 2, 'cancel move': 3, 'replay': 4,
            'previous move': 5, 'next move': 6, 'load/save': 7, 'configuration': 8, 'help': 9,
            'exit': 10, 'hint': 11}
    CONFIGURATION = {'display': 1, 'thinking time': 2, 'show thinking': 3, 'show stats': 4,
                     'display moves': 5, 'pieces model': 6, 'text size': 7, 'level': 8,
                     'speak moves': 9, 'previous menu': 10}
    LOAD_SAVE = {'load': 1, 'save': 2, 'print': 3, 'paste': 4, 'copy': 5, 'previous menu': 6}
    # Which row of each page leads one step nearer to each page.
    TOWARDS = {1: {2: 8, 3: 7, 4: 8}, 2: {1: 10, 3: 10, 4: 6}, 3: {1: 6, 2: 6, 4: 6},
               4: {1: 3, 2: 3, 3: 3}}

    def __init__(self, player, ui):
        self.p, self.ui = player, ui

    # ---- what the screen shows
    def demo_lit(self, shot):
        """The title menu's rows drawn hot: the one the keys lit (the pointer, resting over
        the middle, may light the third while the keys light none)."""
        return [i for i in range(1, 6) if shot.hot(*self.p.demo_row_band(i)) > 30]

    def menu_hidden(self, shot=None):
        """"Press CTRL for menu" in the corner: the game's menu is hidden (or an entry is open)."""
        return self.ui.hint_shown(shot or self.p.shot())

    def game_lit(self, shot):
        return [i for i in range(1, 12) if self.ui.row_lit(i, shot)]

    # ---- the title menu
    def demo_choose(self, name, timeout=60):
        """A row of the title menu's first page: Ctrl (which shows it with none lit), Down to the
        row, seen lit, then Enter."""
        p, row = self.p, self.DEMO_ROWS[name]
        end = time.monotonic() + timeout
        while True:
            p.key('ctrl')
            p.key(*['Down'] * row)
            try:
                p.wait_for(lambda: self.demo_lit(p.shot()) == [row], 3, f'title row {row} lit')
                break
            except AssertionError:
                if time.monotonic() > end:
                    raise AssertionError(f'title row {row} never lit: '
                                         f'{self.ui.fail_shot("demo-row")}') from None
        p.key('Return')

    def new_game_from_title(self):
        """The title demo left for a new game by its menu's "New game"; the game is seen with
        its menu hidden."""
        self.demo_choose('new game')
        self.p.wait_for(self.menu_hidden, 30, 'the game after the title menu')

    # ---- the game's menu
    def fresh_menu(self):
        """The game's menu shown with no row lit: Ctrl until it shows, or Ctrl twice when it was
        shown already (hiding it forgets the lit row)."""
        p = self.p
        if not self.menu_hidden():
            p.key('ctrl')
            p.wait_for(self.menu_hidden, 10, 'Ctrl to hide the menu')
        p.key('ctrl')
        p.wait_for(lambda: not self.menu_hidden(), 10, 'Ctrl to show the menu')

    def page(self, timeout=TURN_SECONDS):
        """The page of the game's menu shown, told by the row Up lights from none: its last."""
        p = self.p
        end = time.monotonic() + timeout
        while True:
            self.fresh_menu()
            p.key('Up')
            try:
                lit = p.wait_for(lambda: self.game_lit(p.shot()), 3, 'a row lit by Up')
                if len(lit) == 1 and lit[0] in self.GAME_PAGE_ROWS.values():
                    return next(k for k, v in self.GAME_PAGE_ROWS.items() if v == lit[0])
            except AssertionError:
                pass
            if time.monotonic() > end:
                raise AssertionError(f'no page told by Up: {self.ui.fail_shot("page-up")}')

    def choose(self, row, timeout=TURN_SECONDS):
        """Row `row` of the page shown: a fresh menu, Down `row` times, the row seen lit and no
        other, then Enter. Tried again while the game refuses the keys."""
        p = self.p
        end = time.monotonic() + timeout
        while True:
            self.fresh_menu()
            p.key(*['Down'] * row)
            try:
                p.wait_for(lambda: self.game_lit(p.shot()) == [row], 3, f'menu row {row} lit')
                break
            except AssertionError:
                if time.monotonic() > end:
                    raise AssertionError(f'menu row {row} never lit: '
                                         f'{self.ui.fail_shot("menu-row")}') from None
        p.key('Return')

    def go_to_page(self, page, timeout=TURN_SECONDS):
        end = time.monotonic() + timeout
        while True:
            shown = self.page()
            if shown == page:
                return
            if time.monotonic() > end:
                raise AssertionError(f'menu page {shown}, not {page}')
            self.choose(self.TOWARDS[shown][page])

    def new_game(self):
        """"New game" of the game's main page."""
        self.go_to_page(1)
        self.choose(self.MAIN['new game'])

    def configure(self, name):
        """A row of the configuration page, by its name in CONFIGURATION."""
        self.go_to_page(2)
        self.choose(self.CONFIGURATION[name])

    # ---- the entries
    def open_entry(self, which, timeout=TURN_SECONDS):
        """"Load a game" or "Save a game" of the load/save page until its entry is seen open."""
        p = self.p
        end = time.monotonic() + timeout
        while True:
            self.go_to_page(3)
            self.choose(self.LOAD_SAVE[which])
            try:
                return p.wait_for(lambda: self.ui.entry_title(p.shot()) > 100, 3, 'the entry')
            except AssertionError:
                if time.monotonic() > end:
                    raise AssertionError(f'the {which} entry never opened: '
                                         f'{self.ui.fail_shot("entry")}') from None

    def type_name(self, name):
        """The entry's line emptied (letters typed in play stand at its start), then `name`
        key by key."""
        self.p.key(*['BackSpace'] * 15)
        self.p.key(*[c if c.isalnum() else {'_': 'underscore', '-': 'minus'}[c] for c in name])

    def finish_entry(self, timeout=TURN_SECONDS):
        """Enter until the entry is seen to close (refused while the computer searches)."""
        p = self.p
        end = time.monotonic() + timeout
        while True:
            p.key('Return')
            try:
                p.wait_for(lambda: self.ui.entry_title(p.shot()) == 0, 3, 'the entry to close')
                return
            except AssertionError:
                if time.monotonic() > end:
                    raise AssertionError(f'the entry stayed open: '
                                         f'{self.ui.fail_shot("entry-open")}') from None

    def save_as(self, name):
        """The game saved under a typed name; returns the saved file's (plies, black, moves)
        once the file is seen written."""
        p = self.p
        path = os.path.join(p.saves(), name + '.ech')
        before = os.stat(path).st_mtime_ns if os.path.exists(path) else None
        self.open_entry('save')
        self.type_name(name)
        self.finish_entry()
        p.wait_for(lambda: os.path.exists(path) and os.stat(path).st_mtime_ns != before, 10,
                   f'{path} written')
        return read_saved_game(path)

    def load(self, name):
        """The saved game NAME loaded by its typed name."""
        self.open_entry('load')
        self.type_name(name)
        self.finish_entry()

    def load_listed(self, index, entry_open=False):
        """The browser's game `index` (from 0, newest first) loaded: Down index + 1 times, Enter.
        With entry_open the load entry is open already (the title menu's "Load a game")."""
        if not entry_open:
            self.open_entry('load')
        self.p.key(*['Down'] * (index + 1))
        self.finish_entry()
