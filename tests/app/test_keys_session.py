"""A session by the keyboard alone, through X key events and never a pointer event: the title
menu left for a new game, "Play with Blacks" chosen so that the computer opens, a game of four
plies loaded from the browser, a move of each side taken back with Backspace, the game saved
under a typed name and the file checked, a new game, the saved one loaded back by its typed
name and saved again to the same moves, and a configuration row toggled and seen in
settings.ini at the exit.

Usage: test_keys_session.py KORVELAN2"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from player import TURN_SECONDS, Keys, Player, Ui, reporting  # noqa: E402

FOUR_PLIES = '[Event "Four"]\n\n1. e4 e5 2. Nf3 Nc6 *\n'


def main(program):
    p = Player(program, keep=os.environ.get('KORVELAN_KEEP'))
    ui = Ui(p)
    k = Keys(p, ui)
    with reporting(p, ui):
        p.write_settings(Reflexion=500, Statistiques=0, AfficherMouv=1, Details=0, Modele=1)
        os.makedirs(p.saves(), exist_ok=True)
        with open(os.path.join(p.saves(), 'four.pgn'), 'w') as f:
            f.write(FOUR_PLIES)
        # Older than what the session saves, so that it is listed after those.
        os.utime(os.path.join(p.saves(), 'four.pgn'), (time.time() - 3600,) * 2)
        p.start_full_screen()
        p.wait_for(p.title_demo_drawn, 120, 'the title demo')

        # ---- the title menu's "New game", then "Play with Blacks": the computer opens
        k.new_game_from_title()
        k.choose(Keys.MAIN['play with the other side'])
        end = time.monotonic() + TURN_SECONDS
        plies, black, moves = k.save_as('opening')
        while plies < 1 and time.monotonic() < end:
            plies, black, moves = k.save_as('opening')
        assert (plies, black) == (1, True), (plies, black, moves)

        # ---- the game of four plies from the browser: listed after "opening"
        k.load_listed(1)
        plies, black, moves = k.save_as('loaded')
        assert (plies, black, moves) == (4, False, ['e2e4', 'e7e5', 'g1f3', 'b8c6']), moves

        # ---- Backspace takes back a move of each side; the game saved under a typed name
        p.key('BackSpace')
        end = time.monotonic() + TURN_SECONDS
        plies, black, moves = k.save_as('bykeys')
        while plies != 2 and time.monotonic() < end:
            p.key('BackSpace')
            plies, black, moves = k.save_as('bykeys')
        assert (plies, black, moves) == (2, False, ['e2e4', 'e7e5']), moves

        # ---- a new game, then the saved game loaded back by its typed name
        k.new_game()
        plies, _, _ = k.save_as('empty')
        assert plies == 0, plies
        k.load('bykeys')
        plies, black, moves = k.save_as('again')
        assert (plies, black, moves) == (2, False, ['e2e4', 'e7e5']), moves

        # ---- a configuration row: "Show stats" on, written at the exit
        k.configure('show stats')
        k.go_to_page(1)
        k.choose(Keys.MAIN['exit'])
        p.expect_exit()
        assert p.settings().get('Statistiques') == '1', p.settings()
    print('ok')


if __name__ == '__main__':
    main(*sys.argv[1:])
