"""A hangup (the terminal closed, the session ended) ends the game as SIGTERM does: the window
closes, the program ends with status 0 and the settings are written to a configuration folder
that had none."""
import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from player import Player  # noqa: E402


def main(program):
    p = Player(program)
    try:
        assert not os.path.exists(p.settings_file())
        p.start()
        p.wait_for(p.game_window, 60, 'the game window')
        p.wait_for(p.title_demo_drawn, 60, 'the title demo')
        p.process.send_signal(signal.SIGHUP)
        p.expect_exit()
        assert os.path.isfile(p.settings_file()), f'no settings written\n{p.output()}'
        settings = p.settings()
        assert settings.get('Width') == '1280' and settings.get('Height') == '800', settings
        print('SIGHUP: exit 0, settings written: ok')
    finally:
        p.close()


if __name__ == '__main__':
    main(sys.argv[1])
