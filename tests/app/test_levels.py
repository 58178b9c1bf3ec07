"""The levels and the hint through X input events: level 1 chosen on the title menu's
configuration page (its row says the level and its rating), a new game with two moves of each
side against it, a hint with H (two squares marked in the hint's colour, the status line
written), H again to take it away, the hint again from the game menu's "Hint" row, then "Exit",
with the level found in settings.ini."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from player import Player, Ui, occupied_squares, reporting, square_corners  # noqa: E402

WISHES = ['e2e4', 'd2d4', 'g1f3', 'b1c3', 'f1c4', 'c2c3', 'h2h3', 'a2a3']
SQUARES = [f + r for f in 'abcdefgh' for r in '12345678']


def blueness(pixel):
    r, g, b = pixel[:3]
    return b - r


def hinted_squares(p, before, shot):
    """The squares drawn in the hint's blue that were not blue in `before`: at least two of their
    four corners much bluer than red, and bluer than they were."""
    found = []
    for sq in SQUARES:
        corners = square_corners(p.width, p.height, sq)
        blue = sum(blueness(shot.pixel(*c)) > 40 and
                   blueness(shot.pixel(*c)) - blueness(before.pixel(*c)) > 30 for c in corners)
        if blue >= 2:
            found.append(sq)
    return found


def status_extent(p, shot):
    """The rightmost column of bright text in the status line's band at the bottom left; 0 for
    none."""
    xs = [x for y in range(p.height - 34, p.height - 10, 2) for x in range(0, 700, 2)
          if min(shot.pixel(x, y)[:3]) > 200]
    return max(xs) if xs else 0


def main(program, uci):
    p = Player(program, keep=os.environ.get('KORVELAN_KEEP'))
    s = Ui(p)
    with reporting(p, s):
        p.start_full_screen()

        # ---- the title menu: Configuration, "Level 8 (about ...)" clicked once: level 1
        s.hover_demo_row(3, 60)
        s.click_demo_row(3)
        s.hover_demo_row(8)  # the configuration page's eighth row is the level
        band = p.demo_row_band(8)
        full = p.shot()
        s.click_demo_row(8)
        p.wait_for(lambda: p.shot().region_difference(full, *band) > 20, 10, 'the level row to change')
        s.fail_shot('level-1-row')
        s.click_demo_row(10)  # Previous menu
        s.hover_demo_row(5)
        s.click_demo_row(1)  # New game

        # ---- two moves each side against level 1
        s.show_game_menu()
        s.go_to_game_page(3)
        moves = []
        for _ in range(2):
            moves, black = s.play_answered(uci, moves, WISHES)
        assert len(moves) == 4 and not black, moves
        print('moves:', ' '.join(moves))
        empty = next(sq for sq in ('e5', 'd5', 'c5', 'f5', 'h5', 'a5', 'b5', 'g5')
                     if sq not in occupied_squares(moves))
        before = s.click_clearing(empty)
        assert status_extent(p, before) == 0, s.fail_shot('status-not-clear')

        # ---- H: two squares marked, one of them holding a piece of ours, and the status line
        p.key('h')
        shot = p.wait_for(lambda: (lambda sh: sh if len(hinted_squares(p, before, sh)) == 2
                                   else None)(p.shot()), 20, 'the hint\'s two squares')
        hinted = hinted_squares(p, before, shot)
        path = s.fail_shot('hint-by-key')
        print('hint by H:', hinted, path)
        ours = occupied_squares(moves)
        assert any(sq in ours for sq in hinted), (hinted, path)
        extent = status_extent(p, shot)
        # "Hint : e2e4" is eleven characters: shorter than "Computer's answer : e2e4".
        assert 40 < extent < 200, (extent, path)

        # ---- H again takes it away
        p.key('h')
        p.wait_for(lambda: not hinted_squares(p, before, p.shot()) and
                   status_extent(p, p.shot()) == 0, 10, 'the hint to go')

        # ---- the game menu's "Hint" row
        s.go_to_game_page(1)
        s.click_game_row(11)
        again = p.wait_for(lambda: (lambda sh: sh if len(hinted_squares(p, before, sh)) == 2
                                    else None)(p.shot()), 20, 'the hint from the menu')
        path = s.fail_shot('hint-by-menu')
        assert sorted(hinted_squares(p, before, again)) == sorted(hinted), (hinted, path)
        assert 40 < status_extent(p, again) < 200, path
        print('hint by the menu:', hinted_squares(p, before, again), path)

        # ---- Exit: the level is kept
        s.click_game_row(10)
        p.expect_exit()
        settings = p.settings()
        assert settings.get('Level') == '1', settings
        print('levels: level 1 from the menu, two moves, hint by H and by the menu, Exit: ok')


if __name__ == '__main__':
    main(*sys.argv[1:3])
