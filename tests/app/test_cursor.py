"""The board's keyboard cursor through X input events: a new game, F4 shows the cursor on e2,
Space picks the pawn up, Up twice takes the cursor to e4 and Enter plays e2e4; the computer
answers; the cursor's keys play Nf3 with Space, and the saved game holds both moves; then F4
hides the cursor and a held Left arrow turns the board again."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cursor_keys import arrows, edge_pixels, is_cursor_colour, move_keys  # noqa: E402
from player import (TURN_SECONDS, Player, Ui, board_pixel, reporting,  # noqa: E402
                    square_corners, square_pixel)


def main(program, uci):
    p = Player(program, keep=os.environ.get('KORVELAN_KEEP'))
    s = Ui(p)
    with reporting(p, s):
        p.start_full_screen()
        s.hover_demo_row(1, 60)
        s.click_demo_row(1)  # New game
        p.wait_for(lambda: s.hint_shown(p.shot()), 30, 'the game to start')
        # The load/save page of the game's menu, for the save at the end that shows the moves.
        s.show_game_menu()
        s.go_to_game_page(3)
        # The pointer away from the board and the menus: only keys until the save. The menu is
        # hidden, as a shown menu takes Up and Down for its rows.
        p.move(p.width - 5, 5)
        p.key('ctrl')
        p.wait_for(lambda: s.hint_shown(p.shot()), 10, 'Ctrl to hide the menu')

        def framed(square, shot=None):
            shot = shot or p.shot()
            return sum(is_cursor_colour(shot.pixel(*xy))
                       for xy in edge_pixels(board_pixel, p.width, p.height, square))

        def piece_came(square, before):
            # A piece's body over the square's centre, where the square's marble was.
            x, y = square_pixel(p.width, p.height, square)
            shot = p.shot()
            return sum(max(abs(a - b) for a, b in zip(shot.pixel(x, y - dy)[:3],
                                                       before.pixel(x, y - dy)[:3])) > 40
                       for dy in (0, 6, 12)) >= 2

        def pick(square):
            # Space until the square shows the pick's mark inside the cursor's frame: a press
            # while the computer's piece still lands is refused, as a click then is.
            end = time.monotonic() + TURN_SECONDS
            while True:
                before = p.shot()
                p.key('space')
                try:
                    return p.wait_for(lambda: corners_changed(square, before), 3, f'{square} picked')
                except AssertionError:
                    if time.monotonic() > end:
                        raise AssertionError(f'{square} never picked: {s.fail_shot("pick")}')

        def corners_changed(square, before):
            shot = p.shot()
            corners = square_corners(p.width, p.height, square, inset=0.5)
            return sum(max(abs(a - b) for a, b in zip(shot.pixel(*c)[:3], before.pixel(*c)[:3]))
                       > 15 for c in corners) >= 2

        def wait_framed(square, what):
            try:
                p.wait_for(lambda: framed(square) >= 2, 10, what)
            except AssertionError as e:
                raise AssertionError(f'{e}: {s.fail_shot("cursor")}') from None

        p.key('F4')
        wait_framed('e2', 'the cursor on e2')
        assert framed('e4') == 0, s.fail_shot('cursor-twice')

        # e2e4: Space on e2, Up twice, Enter.
        keys = move_keys('e2', 'e2e4')
        assert keys == ['space', 'Up', 'Up', 'Return'], keys
        pick('e2')
        p.key(*keys[1:3])
        wait_framed('e4', 'the cursor on e4')
        before = p.shot()
        p.key(keys[3])
        p.wait_for(lambda: piece_came('e4', before), 10, 'the pawn to land on e4')

        # The computer's answer: a black piece moves in the far half of the board, then the
        # picture is still.
        landed = s.settled()
        x0, y0 = board_pixel(p.width, p.height, 0.5, 8.5)
        x1, y1 = board_pixel(p.width, p.height, 8.5, 4.5)
        p.wait_for(lambda: p.shot().region_difference(landed, x0, y0, x1, y1) > 200, TURN_SECONDS,
                   'the computer\'s answer')
        answered = s.settled()

        # g1f3 with Space as the placing key: the cursor travels from e4 to g1, then to f3.
        keys = move_keys('e4', 'g1f3', place='space')
        assert keys == ['Down', 'Down', 'Down', 'Right', 'Right', 'space', 'Up', 'Up', 'Left',
                        'space'], keys
        p.key(*keys[:5])
        wait_framed('g1', 'the cursor on g1')
        pick('g1')
        p.key(*keys[6:])
        p.wait_for(lambda: piece_came('f3', answered), 10, 'the knight on f3')
        wait_framed('f3', 'the cursor on f3')
        # The game as saved: both moves of ours were played as the keys said.
        p.key('ctrl')
        p.wait_for(lambda: not s.hint_shown(p.shot()), 10, 'Ctrl to show the menu')
        _, black, saved = s.save_as('cursor')
        assert not black and saved[0] == 'e2e4' and saved[2:3] == ['g1f3'], saved
        p.move(p.width - 5, 5)

        # Hidden, the arrows turn the board: a held Left changes the whole picture.
        p.key('F4')
        p.wait_for(lambda: framed('f3') == 0, 10, 'the cursor to hide')
        still = p.shot()
        p.x('keydown', 'Left')
        try:
            p.wait_for(lambda: p.shot().region_difference(still, 200, 150, p.width - 200,
                                                          p.height - 100) > 5000,
                       10, 'the board to turn')
        finally:
            p.x('keyup', 'Left')
        assert arrows('e7', 'e5', black=True) == ['Up', 'Up']
        print('cursor: e2e4 by Space and Enter, Nf3 by Space, the board turned once hidden: ok')


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
