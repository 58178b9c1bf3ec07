"""A message box over the full-screen game, on an X server with no window manager, takes the
player's key and click: "PDF file…" into a documents folder no file can be made in shows its
error box; Enter on it closes it, and so does a click on its button, and the game draws and
answers again after each."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from player import Player, Ui, reporting  # noqa: E402

# The colour SDL fills a message box's button with.
BUTTON = (105, 102, 99)


def main(program):
    # /proc takes no new file, not even from the superuser. No print server answers, so the
    # printer choice lists "PDF file…" alone.
    p = Player(program, env={'CUPS_SERVER': '/nonexistent/cups.sock'})
    with open(os.path.join(p.config, 'user-dirs.dirs'), 'w') as f:
        f.write('XDG_DOCUMENTS_DIR="/proc"\n')
    ui = Ui(p)

    def wait_for(condition, timeout, what, shot):
        """p.wait_for, with a screenshot named `shot` on a failure."""
        try:
            return p.wait_for(condition, timeout, what)
        except AssertionError as e:
            raise AssertionError(f'{e}: {ui.fail_shot(shot)}') from None

    with reporting(p, ui):
        p.start()
        p.wait_for(p.game_window, 60, 'the game window')
        ui.click_demo_row(1)  # "New game"
        ui.show_game_menu()
        game = p.game_window()

        def open_error_box():
            ui.go_to_game_page(3)
            before = {w[0] for w in p.windows()}
            ui.click_game_row(3)  # "Print a game"
            # The page's title, "PRINT A GAME", in the hot colour across the top middle.
            wait_for(lambda: p.shot().hot(p.width // 2 - 120, 28, p.width // 2 + 120, 58) > 100,
                     10, 'the printer choice', 'choice')
            # Its first row, "PDF file…", lit under the pointer, then clicked.
            row = (p.width // 2, 111)
            p.move(*row)
            p.wait_for(lambda: p.shot().hot(p.width // 2 - 100, 100, p.width // 2 + 100, 122) > 30,
                       10, '"PDF file…" lit')
            p.click(*row)

            def box():
                new = [w for w in p.windows() if w[0] not in before and w[3] < p.width]
                return new[0] if new else None
            return wait_for(box, 30, 'the error box', 'no-box')

        def box_gone(box):
            return lambda: box[0] not in {w[0] for w in p.windows()}

        def game_answers(when):
            ui.hover_game_row(2)
            ui.hover_game_row(4)
            print(f'{when}: the game draws and answers')

        # Enter, the pointer over the box.
        box = open_error_box()
        wid, x, y, w, h = box
        p.shot(os.path.join(ui.shots, 'box.png'))
        p.move(x + w // 2, y + h // 3)
        p.key('Return')
        wait_for(box_gone(box), 10, 'Enter to close the box', 'enter')
        game_answers('after Enter')

        # A click on its button.
        box = open_error_box()
        wid, x, y, w, h = box
        shot = p.shot()
        button = [(bx, by) for by in range(y, y + h) for bx in range(x, x + w)
                  if shot.pixel(bx, by) == BUTTON]
        assert button, f'no button in the box: {ui.fail_shot("button")}'
        bx = (min(b[0] for b in button) + max(b[0] for b in button)) // 2
        by = (min(b[1] for b in button) + max(b[1] for b in button)) // 2
        p.click(bx, by)
        wait_for(box_gone(box), 10, 'a click to close the box', 'click')
        game_answers('after a click')
        p.shot(os.path.join(ui.shots, 'after.png'))
        assert p.game_window() == game

        p.quit()
        print('message box over the full-screen game: closed by Enter and by a click: ok')


if __name__ == '__main__':
    main(sys.argv[1])
