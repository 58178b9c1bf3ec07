"""Runs the game as a player does: under an X server of its own (Xvfb, software OpenGL), with a
fresh working folder and fresh configuration and data folders, driven by real X input events
(XTest through xdotool) and looked at through screenshots of the screen.

Everything waits for what it checks with a deadline; nothing relies on a bare sleep."""
import os
import shutil
import subprocess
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


def free_display():
    for n in range(140, 240):
        if not os.path.exists(f'/tmp/.X{n}-lock') and not os.path.exists(f'/tmp/.X11-unix/X{n}'):
            return f':{n}'
    raise RuntimeError('no free X display')


class Player:
    """The game under its own X server. Help opens through a stand-in "xdg-open" on the PATH that
    only notes the address it was given (`opened()`), so no browser is ever started."""

    def __init__(self, program, width=1280, height=800, env=None, keep=None):
        self.program = os.path.abspath(program)
        self.width, self.height = width, height
        self.root = keep or tempfile.mkdtemp(prefix='korvelan-player-')
        self.cwd = os.path.join(self.root, 'work')
        self.config = os.path.join(self.root, 'config')
        self.data = os.path.join(self.root, 'data')
        for d in (self.cwd, self.config, self.data):
            os.makedirs(d, exist_ok=True)
        self.display = free_display()
        self.xvfb = subprocess.Popen(
            ['Xvfb', self.display, '-screen', '0', f'{width}x{height}x24', '-nolisten', 'tcp'],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        socket = f'/tmp/.X11-unix/X{self.display[1:]}'
        self.wait_for(lambda: os.path.exists(socket), 10, 'the X server')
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

    def running(self):
        return self.process is not None and self.process.poll() is None

    def wait_exit(self, timeout):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def output(self):
        self.log.flush()
        with open(os.path.join(self.root, 'program.log')) as f:
            return f.read()

    def close(self):
        if self.running():
            self.process.kill()
            self.process.wait()
        self.xvfb.kill()
        self.xvfb.wait()
        if self.log:
            self.log.close()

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
        """The saved games' file names in the order the folder lists them, as the browser does."""
        folder = self.saves()
        if not os.path.isdir(folder):
            return []
        return [n for n in os.listdir(folder)
                if n.endswith('.ech') and os.path.isfile(os.path.join(folder, n))]

    # ---- where things are on the screen
    def demo_row(self, i):
        """A point on row i of the title menu (rows 40 pixels apart from the middle up)."""
        return self.width // 2, self.height // 2 - 120 + 40 * i + 16

    def demo_row_band(self, i):
        y = self.height // 2 - 120 + 40 * i
        return self.width // 2 - 260, y, self.width // 2 + 260, y + 36

    @staticmethod
    def game_row(i):
        """A point on row i of the menu in the top-left corner (rows 20 pixels high)."""
        return 40, 20 * i + 10

    @staticmethod
    def game_row_band(i):
        return 0, 20 * i, 150, 20 * i + 20

    def browser_cell(self, column, row):
        """A point on the name in the browser's cell (column, row)."""
        return 100 + 150 * column + 25, self.height // 2 + 100 + 30 * row + 12

    def browser_columns(self):
        return (self.width - 100) // 150

    def browser_rows(self):
        return (self.height - self.height // 2 - 170) // 30 + 1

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
