"""Pictures of the game's screens at 1280 x 800, written to the folder given on the command line
(the build's screenshots/), each checked by a few of its pixels: the title menu, the About
screen, the game's menu on each of its four pages, the load entry over a full page of saved
games, the key page (F3), the display page (F2), and a game in progress with its move list and
the computer's thinking line."""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from player import Player, Ui, first_legal, reporting  # noqa: E402

WISHES = ['e2e4', 'g1f3', 'b1c3', 'f1c4', 'd2d3', 'h2h3', 'a2a3', 'd2d4']
SHADOW = (0x50, 0x50, 0x50)


def main(program, uci, folder):
    os.makedirs(folder, exist_ok=True)
    p = Player(program, keep=os.environ.get('KORVELAN_KEEP'))
    ui = Ui(p)
    w, h = p.width, p.height

    def keep(name, shot_check, what):
        """Wait for the screen to pass the check, then write it as NAME.png."""
        shot = p.wait_for(lambda: (lambda s: s if shot_check(s) else None)(p.shot()), 20, what)
        path = os.path.join(folder, name + '.png')
        p.shot(path)
        print('wrote', path, flush=True)
        return shot

    with reporting(p, ui):
        p.write_settings(Reflexion=1000)
        p.start_full_screen()

        # ---- the title menu, "New game" lit under the pointer; the About screen
        ui.hover_demo_row(1, 60)
        keep('demo-menu', lambda s: s.hot(*p.demo_row_band(1)) > 30 and
             s.near(w // 2 - 200, h - 52, w // 2 + 200, h - 30, SHADOW, 10) > 30,
             'the menu and the caption')
        ui.click_demo_row(4)  # "About Korvelan"
        y0 = h // 2 - 120
        keep('about', lambda s: s.hot(0, 0, w, h) == 0 and
             all(s.near(w // 2 - 150, y0 + dy, w // 2 + 150, y0 + dy + 30, SHADOW, 10) > 30
                 for dy in (40, 80, 140, 180, 240)),
             'the five lines of the About screen, nothing lit')
        p.key('Escape')
        ui.hover_demo_row(1)

        # ---- the game's menu, page by page, its first row lit
        ui.click_demo_row(1)  # "New game"
        ui.show_game_menu()
        for page in (1, 2, 3, 4):
            ui.go_to_game_page(page)
            ui.hover_game_row(1)
            keep(f'game-menu-{page}', lambda s: ui.row_lit(1, s), f'page {page}, row 1 lit')

        # ---- the load entry with a full page of saved games: the game's own save, copied
        ui.go_to_game_page(3)
        ui.save_as('start')
        page_size = p.browser_columns() * p.browser_rows()
        for n in range(page_size + 4):
            shutil.copy(os.path.join(p.saves(), 'start.ech'),
                        os.path.join(p.saves(), f'game{n:02d}.ech'))
        ui.open_entry(1)
        cell = p.browser_cell(2, 3)
        p.move(*cell)
        next_y = h - 40
        keep('load-entry', lambda s: ui.entry_title(s) > 100 and
             s.hot(cell[0] - 25, cell[1] - 12, cell[0] + 120, cell[1] + 18) > 10 and
             s.near(100, next_y, 200, next_y + 20, (0xF0, 0xF0, 0xF0), 12) > 20,
             'the title, a lit name and "Next page"')
        p.key('Escape')
        p.wait_for(lambda: ui.entry_title(p.shot()) == 0, 10, 'the entry to close')

        # ---- the key page and the display page
        p.key('F3')
        keep('key-page', lambda s: ui.page_title(s) == 'keys', 'the key page')
        p.key('Escape')
        p.wait_for(lambda: ui.page_title(p.shot()) is None, 10, 'the key page to close')
        p.key('F2')
        keep('display-page', lambda s: ui.page_title(s) == 'display', 'the display page')
        p.key('Escape')
        p.wait_for(lambda: ui.page_title(p.shot()) is None, 10, 'the display page to close')

        # ---- a game in progress: two quick moves, then the thinking shown and ten seconds
        moves = []
        for _ in range(2):
            moves, _ = ui.play_answered(uci, moves, WISHES)
        ui.go_to_game_page(2)
        ui.click_game_row(3)  # "Show the thinking process (NO)" becomes YES
        ui.click_game_row(2)  # the time entry
        p.wait_for(lambda: ui.hint_shown(p.shot()), 10, 'the time entry')
        p.key(*['BackSpace'] * 15, '1', '0', 'Return')
        ui.hover_game_row(2)
        ui.play(first_legal(uci, moves, WISHES))

        def thinking(s):
            # The two-line status text stands 15 pixels higher than a one-line text: its first
            # line fills a band that a one-line text leaves empty.
            return s.near(4, h - 47, 400, h - 36, SHADOW, 12) > 40 and \
                s.near(w - 95, h - 150, w - 5, h - 50, (0xF0, 0xF0, 0xF0), 12) > 40
        keep('game-thinking', thinking, 'the thinking line and the move list')
        p.quit()


if __name__ == '__main__':
    main(*sys.argv[1:4])
