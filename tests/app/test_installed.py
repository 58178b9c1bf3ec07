"""The game installed with `cmake --install` into a fresh prefix, started from another working
folder as a desktop would start it: it finds its media and its demo game and shows the title
demo; Alt+X ends it with exit status 0."""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from player import Player  # noqa: E402


def main(build):
    prefix = tempfile.mkdtemp(prefix='korvelan-installed-')
    try:
        subprocess.run(['cmake', '--install', build, '--prefix', prefix], check=True,
                       stdout=subprocess.DEVNULL)
        program = os.path.join(prefix, 'bin', 'korvelan2')
        assert os.access(program, os.X_OK), program
        p = Player(program)
        try:
            p.start()
            assert p.cwd != os.path.dirname(program)
            first = p.wait_for(p.title_demo_drawn, 60, 'the title demo of the installed game')
            p.wait_for(lambda: p.shot().region_difference(first, 240, 160, 1040, 760) > 2000, 60,
                       'the demo to move')
            p.quit()
            # Nothing was written beside the player's working folder's own files.
            assert os.listdir(p.cwd) == [], os.listdir(p.cwd)
            print('installed game: media and demo found from another folder, exit 0: ok')
        finally:
            p.close()
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


if __name__ == '__main__':
    main(sys.argv[1])
