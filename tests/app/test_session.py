"""A player's whole session, with nothing but X input events: the thinking time set low on the
title menu's configuration page, "New game", four moves of each side played by clicking squares,
one taken back with Backspace, the game saved under a typed name, a new game, the saved game
loaded again by clicking it in the browser (board and move list as they were, the file replayed
by korvelan2-pgn), then the second piece set, F12's statistics, and "Exit" from the menu with
the settings written."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from player import Player, Ui, occupied_squares, reporting  # noqa: E402

# White's moves, best liked first; the first legal one is played.
WISHES = ['e2e4', 'g1f3', 'b1c3', 'f1c4', 'd2d3', 'e1g1', 'c1e3', 'h2h3', 'a2a3', 'd2d4']

def main(program, uci, pgn):
    p = Player(program, keep=os.environ.get('KORVELAN_KEEP'))
    s = Ui(p)
    with reporting(p, s):
        p.start_full_screen()

        s.hover_demo_row(3, 60)
        # ---- the title menu: Configuration, the time entry with 1 second, Previous menu
        s.click_demo_row(3)
        s.hover_demo_row(10)  # the configuration page has ten rows
        s.click_demo_row(2)
        # The entry replaces the menu: the hovered row goes.
        p.wait_for(lambda: p.shot().hot(*p.demo_row_band(2)) == 0, 10, 'the time entry')
        p.key('BackSpace', 'BackSpace', 'BackSpace', '1', 'Return')
        s.hover_demo_row(2)  # the menu is back
        s.click_demo_row(10)
        s.hover_demo_row(5)  # the main page: "Exit" is there
        p.move(*p.demo_row(1))
        s.click_demo_row(1)  # "New game"

        # ---- the game: the menu comes with Ctrl, then "Load/save a game"
        s.show_game_menu()
        assert s.game_page() == 1
        s.go_to_game_page(3)

        # ---- four moves each side
        moves = []
        for turn in range(4):
            moves, black = s.play_answered(uci, moves, WISHES)
            print('after move', turn + 1, ':', ' '.join(moves))
        assert len(moves) == 8 and not black

        # ---- one move of each side taken back, the game saved under a typed name
        p.key('BackSpace')
        plies, black, saved = s.save_as('session')
        assert (plies, saved) == (6, moves[:6]), (plies, saved, moves)
        moves = saved

        # The board and the move list with nothing highlighted and no message: a click on an
        # empty square clears all of them.
        empty = next(sq for sq in ('e5', 'd5', 'c5', 'f5', 'e4', 'd4', 'h5', 'a5')
                     if sq not in occupied_squares(moves))
        saved_view = s.click_clearing(empty)
        saved_view_path = s.fail_shot('saved-game')

        # ---- a new game, then the saved one loaded with a click in the browser
        s.go_to_game_page(1)
        s.click_game_row(1)  # "New game"
        p.wait_for(lambda: p.shot().region_difference(saved_view, 150, 100, 1130, 740) > 2000, 20,
                   'the starting position')
        s.go_to_game_page(3)
        s.open_entry(1)  # "Load a game"
        names = p.saved_games()
        assert sorted(names) == ['probe.ech', 'session.ech'], names
        k = names.index('session.ech')
        cell = p.browser_cell(k % p.browser_columns(), k // p.browser_columns())
        p.move(*cell)
        p.wait_for(lambda: p.shot().hot(cell[0] - 25, cell[1] - 12, cell[0] + 120, cell[1] + 18) > 10,
                   10, 'session.ech hovered in the browser')
        p.click(*cell)
        p.wait_for(lambda: s.entry_title(p.shot()) == 0, 10, 'the entry to close')
        loaded_view = s.click_clearing(empty)
        loaded_view_path = s.fail_shot('loaded-game')
        # Everything below the clock line as it was when the game was saved: board, pieces, move
        # list, menu.
        for name, box in (('move list', (p.width - 130, p.height - 160, p.width, p.height - 30)),
                          ('board', (150, 40, p.width - 140, p.height - 40))):
            differing = loaded_view.region_difference(saved_view, *box, threshold=8)
            assert differing == 0, f'{name}: {differing} pixels differ between {saved_view_path} ' \
                                   f'and {loaded_view_path}'
        text = subprocess.run([pgn, os.path.join(p.saves(), 'session.ech')], capture_output=True,
                              text=True)
        assert text.returncode == 0, text.stderr
        movetext = ' '.join(line for line in text.stdout.splitlines() if not line.startswith('['))
        assert movetext.split()[:8:3] == ['1.', '2.', '3.'] and '4.' not in movetext, text.stdout
        assert '[White "Player"]' in text.stdout, text.stdout
        print(text.stdout)

        # ---- the second piece set: Configuration, "Pieces model (1)", "Model 2"
        s.go_to_game_page(2)
        s.click_game_row(6)  # "Pieces model (1)"
        assert s.game_page() == 4
        s.click_game_row(2)  # "Model 2"
        p.wait_for(lambda: p.shot().region_difference(loaded_view, 150, 40, 1140, 740) > 3000, 30,
                   'the pieces of set 2')
        assert s.game_page() == 2  # back on the configuration page
        model2 = s.settled()

        # ---- the statistics in the top right-hand corner: the first click after the switch is
        # taken by the row under the pointer ("Show stats"), then F12 hides and shows them
        def stats_shown():
            return p.shot().region_difference(model2, p.width - 215, 8, p.width, 48,
                                              threshold=30) > 40
        s.click_game_row(4)  # "Show stats (NO)"
        p.wait_for(stats_shown, 10, 'the statistics after the first click')
        p.key('F12')
        p.wait_for(lambda: not stats_shown(), 10, 'the statistics hidden by F12')
        p.key('F12')
        p.wait_for(stats_shown, 10, 'the statistics')
        s.fail_shot('statistics')

        # ---- Exit from the menu
        s.go_to_game_page(1)
        s.click_game_row(10)
        p.expect_exit()
        settings = p.settings()
        assert (settings['Reflexion'], settings['Modele'], settings['Statistiques']) == \
            ('1000', '2', '1'), settings
        print('session: time entry, 4 moves each side, take-back, save, new game, load by click, '
              'model 2, F12, Exit: ok')


if __name__ == '__main__':
    main(*sys.argv[1:4])
