"""How much of the game's text an OCR engine reads on a screen of a given size (1280 x 800 unless
told; Text size stays Auto, so the overlays scale with the screen's height): the title menu, the
display (F2) and key (F3) pages over the title demo, the game menu, the browser with a full page,
the move list after twenty moves, the thinking line and the pop-up menu, each a screenshot of the
real window driven through X input events (tests/app/player.py).

Every row shown is cut out of its screenshot where the layout draws it, magnified three times and
read by tesseract as one line; a row is read exactly when the text read, spaces aside, is the
row's text. The screenshots and a table of rows read / rows shown go to the folder given.

    python3 tools/ocr_screens.py [--size 3840x2160] <korvelan2> <korvelan2-uci> <folder>
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'app'))
from player import Player, Ui, first_legal, read_ppm, reporting  # noqa: E402

TITLE_MENU = ['New game', 'Load a game', 'Configuration', 'About Korvelan', 'Exit']
GAME_MENU = ['New game', 'Play with Blacks', 'Cancel move', 'Replay the last move',
             'Previous move', 'Next move', 'Load/save a game', 'Configuration', 'Help', 'Exit',
             'Hint']
DISPLAY_PAGE = ['DISPLAY', '(Press ESC for cancel)', 'Display 1 : screen', '{w} x {h} (current)']
KEY_PAGE = ['Keyboard configuration',
            'Choose an action, then press its new key (Press ESC for cancel)',
            'Rotation left/right - Controller axis 0', 'Rotation up/down - Controller axis 1',
            'Rotation on the left - Left', 'Rotation on the right - Right', 'Rotation up - Up',
            'Rotation down - Down', 'Screen configuration - F2 (fixed)',
            'Keyboard configuration - F3 (fixed)', 'Selection - Mouse button 1',
            'Zoom - Mouse wheel', 'Stats - F12', 'Show/hide menu - Left Ctrl',
            'Show/hide menu - Right Ctrl', 'Escape - Escape', 'Letter a - A', 'Letter b - B',
            'Load a game... - C', 'Letter d - D', 'Letter e - E', 'Letter f - F', 'Letter g - G',
            'Hint - H', 'Letter i - I', 'Letter j - J', 'Letter k - K', 'Show moves - L',
            'Letter m - M', 'Letter n - N', 'Letter o - O']
POPUP = ["Configuration de l'affichage... F2", 'Configuration des touches... F3', 'Quitter']
ORDER_NOTE = 'Newest first'
WISHES = ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1c4', 'g8f6', 'd2d3', 'f8c5', 'c2c3', 'd7d6',
          'b1d2', 'a7a6', 'a2a4', 'h7h6', 'h2h3', 'c8e6', 'e1g1', 'e8g8']


def squeeze(text):
    return re.sub(r'\s+', '', text)


TEXT_COLOURS = ((0xF0, 0xF0, 0xF0), (0xFF, 0xAA, 0xAA), (0xD2, 0xD2, 0xD2))


def _all_channels(shot, tables):
    """A byte a pixel: the bits that the three channels' tables (256 bytes each) give in common,
    worked out on the whole picture at once."""
    common = -1
    for channel, table in enumerate(tables):
        common &= int.from_bytes(shot.rgb[channel::3].translate(table), 'little')
    return common.to_bytes(shot.width * shot.height, 'little')


class Masks:
    """Where a screenshot has the overlay's text colours (within 8 in each channel), and where it
    is dark (each channel below 110), as a byte a pixel, 1 or 0."""

    def __init__(self, shot):
        self.width = shot.width
        self.height = shot.height
        near = [bytes(sum(1 << k for k, t in enumerate(TEXT_COLOURS) if abs(v - t[c]) <= 8)
                      for v in range(256)) for c in range(3)]
        one = bytes([0] + [1] * 255)
        self.text = _all_channels(shot, near).translate(one)
        self.dark = _all_channels(shot, [bytes(int(v < 110) for v in range(256))] * 3)

    def row(self, mask, y, x0, x1):
        return mask[y * self.width + x0:y * self.width + x1]


def panel_runs(masks, box):
    """The runs of columns of box that lie on a panel, each (x0, x1): a translucent panel
    darkens what is behind it, so most of a column of it is dark, glyphs aside, where the scene
    beside the panel may be bright."""
    x0, y0, x1, y1 = box
    dark = [0] * (x1 - x0)
    for y in range(y0, y1):
        dark = [a + b for a, b in zip(dark, masks.row(masks.dark, y, x0, x1))]
    runs, start = [], None
    for x, n in enumerate(dark + [0], x0):
        on_panel = n >= 0.35 * (y1 - y0)
        if on_panel and start is None:
            start = x
        elif not on_panel and start is not None:
            runs.append((start, x))
            start = None
    return runs


def text_box(masks, box, pad=2, gap=None):
    """The pixels in the overlay's text colours within box, with pad pixels around them (one more
    to the right and below, where the shadow falls); the box itself when none is found. Where
    the text stands on a panel, only the pixels on the panel count: the scene beside it can hold
    pixels of the text's colours (the title, white pieces). With a gap, the text is centred in box:
    its pixels make groups of columns apart by more than gap, and only the group at the middle of
    box counts, as the scene on either side can show through a panel (the title behind the
    pages)."""
    x0, y0, x1, y1 = box
    clipped = max(x0, 0), max(y0, 0), min(x1, masks.width), min(y1, masks.height)
    if clipped[0] >= clipped[2] or clipped[1] >= clipped[3]:
        return box

    def extent(left, right):
        """The text pixels' bounds between columns left and right, or None."""
        xs, ys, count = [], [], 0
        for y in range(clipped[1], clipped[3]):
            row = masks.row(masks.text, y, left, right)
            first = row.find(1)
            if first >= 0:
                xs += [left + first, left + row.rfind(1)]
                ys.append(y)
                count += row.count(1)
        return (min(xs), min(ys), max(xs), max(ys), count) if xs else None

    found = extent(clipped[0], clipped[2])
    if not found:
        return box
    runs = [extent(a, b) for a, b in panel_runs(masks, clipped)]
    runs = [r for r in runs if r]
    if runs:
        found = max(runs, key=lambda r: r[4])
    left, top, right, bottom, _ = found
    if gap is not None:
        columns = [x for x in range(left, right + 1)
                   if any(masks.row(masks.text, y, x, x + 1)[0] for y in range(top, bottom + 1))]
        groups = [[columns[0]]]
        for x in columns[1:]:
            if x - groups[-1][-1] - 1 > gap:
                groups.append([])
            groups[-1].append(x)
        middle = (x0 + x1) // 2
        text = min(groups, key=lambda g: max(g[0] - middle, middle - g[-1], 0))
        found = extent(text[0], text[-1] + 1)
        left, top, right, bottom, _ = found
    return left - pad, top - pad, right + pad + 1, bottom + pad + 1


def ocr(shot, masks, box, crop, pad=2, gap=None):
    """The text tesseract reads around the text in box (x0, y0, x1, y1) of the picture, magnified
    3 times; the magnified crop is kept in the file crop."""
    x0, y0, x1, y1 = text_box(masks, box, pad, gap)
    x0, y0, x1, y1 = max(x0, 0), max(y0, 0), min(x1, shot.width), min(y1, shot.height)
    # Cut here rather than by convert, which would read the whole picture again for each row.
    picture = f'P6 {x1 - x0} {y1 - y0} 255\n'.encode() + shot.crop(x0, y0, x1, y1)
    subprocess.run(['convert', 'ppm:-', '-resize', '300%', crop], input=picture, check=True)
    # One thread each: the rows are read side by side, and tesseract's own threads only wait on
    # one another on a busy machine.
    out = subprocess.run(['tesseract', crop, '-', '--psm', '7'], capture_output=True, text=True,
                         env=dict(os.environ, OMP_THREAD_LIMIT='1'))
    return out.stdout.strip()


class Counter:
    def __init__(self, folder, pad):
        self.folder = folder
        self.pad = pad
        self.work = os.path.join(folder, 'ocr')
        os.makedirs(self.work, exist_ok=True)
        self.table = []
        self.log = open(os.path.join(folder, 'ocr.txt'), 'w')

    def rows(self, name, shot_path, boxes_and_checks):
        """boxes_and_checks: (box, expected text or a function of the text read); a box is
        (x0, y0, x1, y1), or (x0, y0, x1, y1, gap) around a centred text (text_box)."""
        read = 0
        shot = read_png(shot_path)
        masks = Masks(shot)
        stem = re.sub(r'[^a-z0-9]+', '-', name.lower()).strip('-')
        with concurrent.futures.ThreadPoolExecutor(min(8, os.cpu_count() or 1)) as pool:
            texts = list(pool.map(
                lambda n: ocr(shot, masks, boxes_and_checks[n][0][:4],
                              os.path.join(self.work, f'{stem}-{n + 1:02d}.png'), self.pad,
                              (boxes_and_checks[n][0][4:] or [None])[0]),
                range(len(boxes_and_checks))))
        for n, ((box, want), got) in enumerate(zip(boxes_and_checks, texts), 1):
            ok = want(got) if callable(want) else squeeze(got) == squeeze(want)
            read += ok
            print(f'{name} {n}: {"ok " if ok else "BAD"} {got!r}' +
                  ('' if callable(want) else f' (shown {want!r})'), file=self.log, flush=True)
        self.table.append((name, read, len(boxes_and_checks)))
        print(f'{name}: {read} / {len(boxes_and_checks)} rows read exactly', flush=True)


def _try(step):
    try:
        return step()
    except AssertionError:
        return None


def read_png(path):
    data = subprocess.run(['convert', path, '-depth', '8', 'ppm:-'], capture_output=True).stdout
    return read_ppm(data)


def write_saved_game(path, moves):
    data = struct.pack('<iB3xdd', len(moves), 0, 0.0, 0.0)
    for m in moves:
        data += m.encode('ascii').ljust(6, b'\0')[:6]
    with open(path, 'wb') as f:
        f.write(data)


def main(program, uci, folder, width=1280, height=800):
    os.makedirs(folder, exist_ok=True)
    p = Player(program, width, height)
    # Two pixels around the text at 800 pixels high, as many more as the text is larger.
    c = Counter(folder, p.px(2))
    ui = Ui(p)
    w, h, px = p.width, p.height, p.px

    def keep(name, ready, what):
        p.wait_for(lambda: ready(p.shot()), 30, what)
        path = os.path.join(folder, name + '.png')
        p.shot(path)
        return path

    def centred_box(text, char_width, top, height):
        """Around a centred text, as wide as its characters at about char_width pixels each; the
        text's own gaps are narrower than 13 pixels at 800 pixels high."""
        half = len(text) * px(char_width) // 2 + px(16)
        return w // 2 - half, top, w // 2 + half, top + height, px(13)

    def page_boxes(rows):
        """The title, the hint and the rows of the page's first screenful."""
        first, step = px(100), px(22)
        shown = max(1, (max(first, h - px(40)) - px(10) - first) // step)
        boxes = [(centred_box(rows[0], 14, px(28), px(30)), rows[0]),
                 (centred_box(rows[1], 8, px(58), px(22)), rows[1])]
        for s, text in enumerate(rows[2:2 + shown]):
            boxes.append((centred_box(text, 8, first + step * s - px(2), step), text))
        return boxes

    # Twenty moves each, the first of WISHES legal at each turn.
    moves = []
    while len(moves) < 40:
        moves.append(first_legal(uci, moves, WISHES))

    with reporting(p, ui):
        p.write_settings(Reflexion=10000, Details=1, AfficherMouv=1, Width=w, Height=h, Modele=1)
        # In a window of the screen's size: a right click opens the pop-up menu there.
        p.start()
        wid = p.wait_for(p.game_window, 120, 'the game window')
        p.wait_for(lambda: p.geometry(wid) == (w, h), 30, 'the window')
        p.wait_for(p.title_demo_drawn, 60, 'the title demo')

        ui.hover_demo_row(1, 60)
        path = keep('title-menu', lambda s: True, 'the title menu')
        c.rows('title menu', path,
               [(centred_box(text, 12, h // 2 + px(40) * (i - 3) - px(2), px(36)), text)
                for i, text in enumerate(TITLE_MENU, 1)])

        p.key('F2')
        path = keep('display-page', lambda s: ui.page_title(s) == 'display', 'the display page')
        c.rows('display page (F2)', path,
               page_boxes([text.format(w=w, h=h) for text in DISPLAY_PAGE]))
        p.key('Escape')
        p.wait_for(lambda: ui.page_title(p.shot()) is None, 10, 'the display page to close')
        p.key('F3')
        path = keep('key-page', lambda s: ui.page_title(s) == 'keys', 'the key page')
        c.rows('key page (F3)', path, page_boxes(KEY_PAGE))
        p.key('Escape')
        p.wait_for(lambda: ui.page_title(p.shot()) is None, 10, 'the key page to close')

        ui.click_demo_row(1)  # "New game"
        ui.show_game_menu()
        ui.hover_game_row(1)
        path = keep('game-menu', lambda s: ui.row_lit(1, s), 'the game menu')
        c.rows('game menu', path,
               [((0, px(20) * i - px(1), px(16) + px(8) * len(text), px(20) * i + px(18)), text)
                for i, text in enumerate(GAME_MENU, 1)])

        # A full page of saved games: the game's own save, copied.
        ui.go_to_game_page(3)
        ui.save_as('start')
        page_size = p.browser_columns() * p.browser_rows()
        names = {'start.ech', 'twenty.ech'}
        for n in range(page_size + 4):
            shutil.copy(os.path.join(p.saves(), 'start.ech'),
                        os.path.join(p.saves(), f'game{n:02d}.ech'))
            names.add(f'game{n:02d}.ech')
        write_saved_game(os.path.join(p.saves(), 'twenty.ech'), moves)
        ui.open_entry(1)
        p.move(w - 5, 5)
        path = keep('browser', lambda s: ui.entry_title(s) > 100, 'the load entry')
        first = h // 2 + px(100)
        c.rows('browser', path,
               [(centred_box(ORDER_NOTE, 8, h // 2 + px(20) - px(2), px(22)), ORDER_NOTE)] +
               [((px(100) + px(150) * col - px(4), first + px(30) * r - px(4),
                  px(100) + px(150) * col + px(100), first + px(30) * r + px(20)),
                 lambda got: got.strip() in names)
                for r in range(p.browser_rows()) for col in range(p.browser_columns())])

        # The twenty moves loaded: the list shows the last of them.
        p.type('twenty')
        p.key('Return')
        p.wait_for(lambda: ui.entry_title(p.shot()) == 0, 10, 'the entry to close')
        ui.settled()
        path = os.path.join(folder, 'move-list.png')
        p.shot(path)
        # The list shows a move's squares only, a promotion's piece left out.
        shown = [m[:4] for m in moves] + ['------'] * 20
        rows = {squeeze(f'{n + 1}-{shown[2 * n]}{shown[2 * n + 1]}')
                for n in range(30)}
        c.rows('move list', path,
               [((w - px(124), h - px(150) + px(20) * r - px(3), w - px(6),
                  h - px(150) + px(20) * r + px(15)),
                 lambda got: squeeze(got) in rows) for r in range(5)])

        # The computer thinking over its answer to one more move.
        ui.play(first_legal(uci, moves, ['d3d4', 'c3c4', 'a4a5']))

        def thinking(s):
            return s.near(px(4), h - px(47), px(400), h - px(36), (0x50, 0x50, 0x50), 12) > px(40)
        path = keep('thinking', thinking, 'the thinking line')
        line1 = re.compile(r'Thinking in progress\.\.\. deep: \d+ n: \d+ mark: -?\d+\.\d\d')
        line2 = re.compile(r'([a-h][1-8][a-h][1-8][qrbn]? ?)+')
        c.rows('thinking line', path,
               [((0, h - px(49), px(640), h - px(29)),
                 lambda got: line1.fullmatch(re.sub(r'\s+', ' ', got.strip())) is not None),
                ((0, h - px(31), px(640), h - px(11)),
                 lambda got: line2.fullmatch(re.sub(r'\s+', ' ', got.strip())) is not None)])

        # The pop-up menu at (400, 300), which opens in a window: Alt+Return leaves full screen.
        p.key('alt+Return')

        def popup_open():
            p.click(400, 300, button=3)
            return p.wait_for(lambda: p.shot().near(404, 300, 400 + px(300), 300 + px(72),
                                                    (0xF0, 0xF0, 0xF0), 12) > px(150),
                              2, 'the pop-up menu')
        p.wait_for(lambda: _try(popup_open), 30, 'the pop-up menu')
        p.move(200, 500)
        path = keep('popup-menu', lambda s: True, 'the pop-up menu')
        c.rows('pop-up menu', path,
               [((400 + px(4), 300 + px(18) * r - px(2), 400 + px(296), 300 + px(18) * r + px(17)),
                 text) for r, text in zip((0, 1, 3), POPUP)])
        p.key('Escape')
        p.quit()

    total = sum(r for _, r, _ in c.table), sum(n for _, _, n in c.table)
    print(f'all: {total[0]} / {total[1]} rows read exactly')
    with open(os.path.join(folder, 'table.txt'), 'w') as f:
        for name, read, n in c.table:
            f.write(f'{name}: {read} / {n}\n')
        f.write(f'all: {total[0]} / {total[1]}\n')
    return c.table


if __name__ == '__main__':
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--size', default='1280x800', help='the screen, WIDTHxHEIGHT')
    parser.add_argument('program')
    parser.add_argument('uci')
    parser.add_argument('folder')
    args = parser.parse_args()
    size = re.fullmatch(r'(\d+)x(\d+)', args.size)
    if not size:
        parser.error('--size is WIDTHxHEIGHT')
    main(args.program, args.uci, args.folder, int(size[1]), int(size[2]))
