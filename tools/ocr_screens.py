"""How much of the game's text an OCR engine reads at 1280 x 800: the title menu, the display (F2)
and key (F3) pages over the title demo, the game menu, the browser with a full page, the move list
after twenty moves, the thinking line and the pop-up menu, each a screenshot of the real window
driven through X input events (tests/app/player.py).

Every row shown is cut out of its screenshot where the layout draws it, magnified three times and
read by tesseract as one line; a row is read exactly when the text read, spaces aside, is the
row's text. The screenshots and a table of rows read / rows shown go to the folder given.

    python3 tools/ocr_screens.py <korvelan2> <korvelan2-uci> <folder>
"""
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
             'Previous move', 'Next move', 'Load/save a game', 'Configuration', 'Help', 'Exit']
DISPLAY_PAGE = ['DISPLAY', '(Press ESC for cancel)', 'Display 1 : screen', '1280 x 800 (current)']
KEY_PAGE = ['Keyboard configuration',
            'Choose an action, then press its new key (Press ESC for cancel)',
            'Rotation left/right - Controller axis 0', 'Rotation up/down - Controller axis 1',
            'Rotation on the left - Left', 'Rotation on the right - Right', 'Rotation up - Up',
            'Rotation down - Down', 'Screen configuration - F2 (fixed)',
            'Keyboard configuration - F3 (fixed)', 'Selection - Mouse button 1',
            'Zoom - Mouse wheel', 'Stats - F12', 'Show/hide menu - Left Ctrl',
            'Show/hide menu - Right Ctrl', 'Escape - Escape', 'Letter a - A', 'Letter b - B',
            'Load a game... - C', 'Letter d - D', 'Letter e - E', 'Letter f - F', 'Letter g - G',
            'Letter h - H', 'Letter i - I', 'Letter j - J', 'Letter k - K', 'Show moves - L',
            'Letter m - M', 'Letter n - N', 'Letter o - O']
POPUP = ["Configuration de l'affichage... F2", 'Configuration des touches... F3', 'Quitter']
WISHES = ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1c4', 'g8f6', 'd2d3', 'f8c5', 'c2c3', 'd7d6',
          'b1d2', 'a7a6', 'a2a4', 'h7h6', 'h2h3', 'c8e6', 'e1g1', 'e8g8']


def squeeze(text):
    return re.sub(r'\s+', '', text)


TEXT_COLOURS = ((0xF0, 0xF0, 0xF0), (0xFF, 0xAA, 0xAA), (0xD2, 0xD2, 0xD2))


def text_box(shot, box):
    """The pixels in the overlay's text colours within box, with 2 pixels around them; the box
    itself when none is found."""
    x0, y0, x1, y1 = box
    xs, ys = [], []
    for y in range(max(y0, 0), min(y1, shot.height)):
        for x in range(max(x0, 0), min(x1, shot.width)):
            c = shot.pixel(x, y)
            if any(max(abs(c[k] - t[k]) for k in range(3)) <= 8 for t in TEXT_COLOURS):
                xs.append(x)
                ys.append(y)
    if not xs:
        return box
    return min(xs) - 2, min(ys) - 2, max(xs) + 3, max(ys) + 3


def ocr(shot_path, shot, box, work):
    """The text tesseract reads around the text in box (x0, y0, x1, y1) of the picture, magnified
    3 times."""
    x0, y0, x1, y1 = text_box(shot, box)
    crop = os.path.join(work, 'crop.png')
    subprocess.run(['convert', shot_path, '-crop', f'{x1 - x0}x{y1 - y0}+{x0}+{y0}', '+repage',
                    '-resize', '300%', crop], check=True)
    out = subprocess.run(['tesseract', crop, '-', '--psm', '7'], capture_output=True, text=True)
    return out.stdout.strip()


class Counter:
    def __init__(self, folder):
        self.folder = folder
        self.work = os.path.join(folder, 'ocr')
        os.makedirs(self.work, exist_ok=True)
        self.table = []
        self.log = open(os.path.join(folder, 'ocr.txt'), 'w')

    def rows(self, name, shot_path, boxes_and_checks):
        """boxes_and_checks: (box, expected text or a function of the text read)."""
        read = 0
        shot = read_png(shot_path)
        for box, want in boxes_and_checks:
            got = ocr(shot_path, shot, box, self.work)
            ok = want(got) if callable(want) else squeeze(got) == squeeze(want)
            read += ok
            print(f'{name}: {"ok " if ok else "BAD"} {got!r}' +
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


def main(program, uci, folder):
    os.makedirs(folder, exist_ok=True)
    c = Counter(folder)
    p = Player(program)
    ui = Ui(p)
    w, h = p.width, p.height

    def keep(name, ready, what):
        p.wait_for(lambda: ready(p.shot()), 30, what)
        path = os.path.join(folder, name + '.png')
        p.shot(path)
        return path

    def centred_box(text, char_width, top, height):
        """Around a centred text, as wide as its characters at about char_width pixels each."""
        half = len(text) * char_width // 2 + 16
        return w // 2 - half, top, w // 2 + half, top + height

    def page_boxes(rows):
        boxes = [(centred_box(rows[0], 14, 28, 30), rows[0]),
                 (centred_box(rows[1], 8, 58, 22), rows[1])]
        for s, text in enumerate(rows[2:]):
            boxes.append((centred_box(text, 8, 100 + 22 * s - 2, 22), text))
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
               [(centred_box(text, 12, h // 2 - 120 + 40 * i - 2, 36), text)
                for i, text in enumerate(TITLE_MENU, 1)])

        p.key('F2')
        path = keep('display-page', lambda s: ui.page_title(s) == 'display', 'the display page')
        c.rows('display page (F2)', path, page_boxes(DISPLAY_PAGE))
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
        c.rows('game menu', path, [((0, 20 * i - 1, 16 + 8 * len(text), 20 * i + 18), text)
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
        first = h // 2 + 100
        c.rows('browser', path,
               [((100 + 150 * col - 4, first + 30 * r - 4, 100 + 150 * col + 100, first + 30 * r + 20),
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
               [((w - 124, h - 150 + 20 * r - 3, w - 6, h - 150 + 20 * r + 15),
                 lambda got: squeeze(got) in rows) for r in range(5)])

        # The computer thinking over its answer to one more move.
        ui.play(first_legal(uci, moves, ['d3d4', 'c3c4', 'a4a5']))

        def thinking(s):
            return s.near(4, h - 47, 400, h - 36, (0x50, 0x50, 0x50), 12) > 40
        path = keep('thinking', thinking, 'the thinking line')
        line1 = re.compile(r'Thinking in progress\.\.\. deep: \d+ n: \d+ mark: -?\d+\.\d\d')
        line2 = re.compile(r'([a-h][1-8][a-h][1-8][qrbn]? ?)+')
        c.rows('thinking line', path,
               [((0, h - 49, 640, h - 29),
                 lambda got: line1.fullmatch(re.sub(r'\s+', ' ', got.strip())) is not None),
                ((0, h - 31, 640, h - 11),
                 lambda got: line2.fullmatch(re.sub(r'\s+', ' ', got.strip())) is not None)])

        # The pop-up menu at (400, 300), which opens in a window: Alt+Return leaves full screen.
        p.key('alt+Return')

        def popup_open():
            p.click(400, 300, button=3)
            return p.wait_for(lambda: p.shot().near(404, 300, 700, 372, (0xF0, 0xF0, 0xF0), 12) > 150,
                              2, 'the pop-up menu')
        p.wait_for(lambda: _try(popup_open), 30, 'the pop-up menu')
        p.move(200, 500)
        path = keep('popup-menu', lambda s: True, 'the pop-up menu')
        c.rows('pop-up menu', path, [((404, 300 + 18 * r - 2, 696, 300 + 18 * r + 17), text)
                                     for r, text in zip((0, 1, 3), POPUP)])
        p.key('Escape')
        p.quit()

    total = sum(r for _, r, _ in c.table), sum(n for _, _, n in c.table)
    print(f'all: {total[0]} / {total[1]} rows read exactly')
    with open(os.path.join(folder, 'table.txt'), 'w') as f:
        for name, read, n in c.table:
            f.write(f'{name}: {read} / {n}\n')
        f.write(f'all: {total[0]} / {total[1]}\n')


if __name__ == '__main__':
    main(*sys.argv[1:4])
