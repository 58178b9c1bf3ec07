"""Without any audio device the game still starts, shows its title demo and quits cleanly: the
move sound is simply silent."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from player import Player  # noqa: E402


def main(program):
    p = Player(program, env={'SDL_AUDIODRIVER': 'no-such-driver'})
    try:
        p.start()
        p.wait_for(p.title_demo_drawn, 60, 'the title demo without an audio device')
        p.quit()
        print('no audio device: title demo drawn, exit 0: ok')
    finally:
        p.close()


if __name__ == '__main__':
    main(sys.argv[1])
