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

        def drawn():
            s = p.shot()
            return s.count(300, 200, 980, 700, lambda c: c != (0, 0, 255) and sum(c) > 30) > 0.8 * 680 * 500
        p.wait_for(drawn, 60, 'the title demo without an audio device')
        p.key('alt+x')
        code = p.wait_exit(30)
        assert code == 0, f'exit status {code}\n{p.output()}'
        print('no audio device: title demo drawn, exit 0: ok')
    finally:
        p.close()


if __name__ == '__main__':
    main(sys.argv[1])
