"""Moves typed through the real window with X key events: "New game", then e2-e4 typed (the file
letter opens the move line, the dash comes as the window's text) and Return, and after the
computer's answer Nf3 typed with Shift (a capital N opens the line; the plain n would have
started a new game); the saved game holds both moves where they were typed.

Usage: test_typed_moves.py KORVELAN2"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from player import TURN_SECONDS, Player, Ui, reporting  # noqa: E402


def saved_after(s, plies):
    """The game saved as "typed" until the file holds `plies` plies: the computer's answer
    comes after our move has flown and it has thought."""
    end = time.monotonic() + TURN_SECONDS
    saved = s.save_as('typed')
    while saved[0] < plies and time.monotonic() < end:
        saved = s.save_as('typed')
    return saved


def main(program):
    p = Player(program, keep=os.environ.get('KORVELAN_KEEP'))
    s = Ui(p)
    with reporting(p, s):
        p.write_settings(Reflexion=1000)
        p.start_full_screen()
        s.click_demo_row(1)  # "New game"
        s.show_game_menu()
        s.go_to_game_page(3)  # "Load/save a game", for the saves below

        p.type('e2-e4')
        p.key('Return')
        plies, black, moves = saved_after(s, 2)
        assert (plies, black, moves[0]) == (2, False, 'e2e4'), (plies, black, moves)

        p.type('Nf3')
        p.key('Return')
        plies, black, moves = saved_after(s, 4)
        assert plies == 4 and moves[:3:2] == ['e2e4', 'g1f3'], (plies, moves)
        print('saved:', ' '.join(moves))
        p.quit()


if __name__ == '__main__':
    main(sys.argv[1])
