"""The overlays at 3840 x 2160 with Text size Auto: the title menu and the game's menu are laid
out at 2.7 times their size at 800 pixels high, a row lights where it is drawn, and a click on a
row carries out that row."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from player import Player, Ui, reporting  # noqa: E402


def main(program):
    p = Player(program, 3840, 2160)
    ui = Ui(p)
    assert p.scale == 2.7, p.scale
    with reporting(p, ui):
        p.start_full_screen()

        # ---- the title menu: "Configuration" opens the ten rows of its page, "Previous
        # menu" (the tenth) goes back to the five rows of the main page
        ui.hover_demo_row(3, 60)
        ui.click_demo_row(3)
        ui.hover_demo_row(10)
        ui.click_demo_row(10)
        ui.hover_demo_row(5)

        # ---- the game's menu: row 1 lit in its band 54 pixels high, where the band of a
        # 20-pixel row would be (rows 1 and 2 unscaled) nothing is lit
        ui.click_demo_row(1)  # "New game"
        ui.show_game_menu()
        shot = p.shot()
        assert ui.row_lit(1, shot)
        assert shot.hot(0, 20, 150, 40) == 0, 'row 1 lit at its unscaled place'
        # "Configuration" (row 8) and "Previous menu" (row 10 of the configuration page)
        ui.click_game_row(8)
        assert ui.game_page() == 2
        ui.click_game_row(10)
        assert ui.game_page() == 1
        p.quit()


if __name__ == '__main__':
    main(*sys.argv[1:2])
