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
    width, height = int(parts[1]), int(parts[2])
    return Shot(width, height, data[pos:pos + 3 * width * height])


def free_display():
    for n in range(300, 400):
        if not os.path.exists(f'/tmp/.X{n}-lock') and not os.path.exists(f'/tmp/.X11-unix/X{n}'):
            return f':{n}'
    raise RuntimeError('no free X display')


class Player:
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
        self.env = dict(os.environ)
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
        # Terminated, not killed, so that the server removes its lock and socket.
        self.xvfb.terminate()
        try:
            self.xvfb.wait(10)
        except subprocess.TimeoutExpired:
            self.xvfb.kill()
            self.xvfb.wait()
        if self.log:
            self.log.close()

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
        data = subprocess.run(['import', '-display', self.display, '-window', 'root', 'ppm:-'],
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
    import math
    f, r = ord(square[0]) - ord('a') + 1, int(square[1])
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
