"""The game started as a player starts it: the splash while it loads, then the title demo in
full screen with its pieces moving, Alt+Enter to a window and back, Alt+X to quit with the
settings written."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from player import Player  # noqa: E402

SPLASH = (400, 277)


def main(program):
    p = Player(program)
    try:
        p.start()
        # The splash: a borderless window of the splash picture's size, centred, while loading.
        splash = p.wait_for(lambda: [w for w in p.windows() if (w[3], w[4]) == SPLASH], 30,
                            'the splash window')
        _, sx, sy, _, _ = splash[0]
        assert abs(sx - (p.width - SPLASH[0]) // 2) <= 1 and abs(sy - (p.height - SPLASH[1]) // 2) <= 1, splash

        # Full screen: the game's window covers the screen, and the splash has gone.
        wid = p.wait_for(p.game_window, 120, 'the game window')
        p.wait_for(lambda: p.geometry(wid) == (p.width, p.height), 30, 'full screen')
        p.wait_for(lambda: not [w for w in p.windows() if (w[3], w[4]) == SPLASH], 30,
                   'the splash to close')

        # The title demo: a drawn scene (not the blue clear colour, not black) that moves.
        first = p.wait_for(p.title_demo_drawn, 30, 'the first title-demo frame')
        p.shot(os.path.join(p.root, 'demo-1.png'))

        def moved():
            s = p.shot()
            return s if s.region_difference(first, 240, 160, 1040, 760) > 2000 else None
        p.wait_for(moved, 30, 'the demo to move')

        # Alt+Enter: a window of the creation size; again: full screen.
        p.key('alt+Return')
        p.wait_for(lambda: p.geometry(wid) == (500, 375), 30, 'the window after Alt+Enter')
        p.key('alt+Return')
        p.wait_for(lambda: p.geometry(wid) == (p.width, p.height), 30, 'full screen again')
        assert p.running(), p.output()

        # Alt+X ends the game; the settings are written on the way out.
        p.quit()
        settings = os.path.join(p.config, 'Korvelan2', 'settings.ini')
        text = open(settings).read()
        assert f'Width={p.width}' in text and f'Height={p.height}' in text, text
        print('title demo: splash, full screen, moving demo, Alt+Enter twice, Alt+X: ok')
    finally:
        p.close()


if __name__ == '__main__':
    main(sys.argv[1])
