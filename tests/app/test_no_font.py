"""Without a usable font the game does not start with menus that have no words on them: it says
"Could not load required media." in its message box, names the font on its standard error, and
ends once the box is closed. Two ways to have no font: fontconfig finds none at all, and the face
it lists turns out damaged when the game opens it."""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from player import Player  # noqa: E402


def config(root, name, fonts=None):
    """A fontconfig configuration of the test's own: the given font folder, or none at all."""
    path = os.path.join(root, name)
    with open(path, 'w') as f:
        f.write('<?xml version="1.0"?>\n<fontconfig>')
        if fonts:
            f.write(f'<dir>{fonts}</dir>')
        f.write(f'<cachedir>{os.path.join(root, "cache")}</cachedir></fontconfig>\n')
    return path


def refused(program, env, named):
    p = Player(program, env=env)
    try:
        p.start()
        Player.wait_for(lambda: named in p.output(), 60, f'"{named}" on the standard error')

        def box():
            for wid, x, y, w, h in p.windows():
                kind = subprocess.run(['xprop', '-id', wid, '_NET_WM_WINDOW_TYPE'], env=p.env,
                                      capture_output=True, text=True).stdout
                if 'DIALOG' in kind:
                    return x, y, w, h
            return None
        x, y, w, h = Player.wait_for(box, 60, 'the message box')
        p.click(x + w // 2, y + h - 40)  # its OK button
        code = p.wait_exit(30)
        assert code not in (None, 0), f'exit status {code}\n{p.output()}'
        assert 'could not load the bold font "Arial" at 12 points' in p.output(), p.output()
        return p.output()
    finally:
        p.close()


def main(program):
    root = tempfile.mkdtemp(prefix='korvelan-no-font-')
    try:
        os.makedirs(os.path.join(root, 'cache'))
        none = config(root, 'none.conf')
        out = refused(program, {'FONTCONFIG_FILE': none}, 'fontconfig finds no face')
        print('no font at all: media error, font named:', out.strip().splitlines()[-1])

        # The face the game finds, copied; listed by fontconfig while whole, then damaged in
        # place (the folder unchanged, so the list still names it).
        face = subprocess.run(['fc-match', '-f', '%{file}', 'Arial:bold'], capture_output=True,
                              text=True, check=True).stdout
        fonts = os.path.join(root, 'fonts')
        os.makedirs(fonts)
        copy = os.path.join(fonts, os.path.basename(face))
        shutil.copyfile(face, copy)
        damaged = config(root, 'damaged.conf', fonts)
        subprocess.run(['fc-cache', fonts], env=dict(os.environ, FONTCONFIG_FILE=damaged),
                       check=True, capture_output=True)
        with open(copy, 'r+b') as f:
            f.write(b'not a font' * 100)
        out = refused(program, {'FONTCONFIG_FILE': damaged}, f'{copy} is not a font')
        print('a damaged face: media error, file named:', out.strip().splitlines()[-1])
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == '__main__':
    main(sys.argv[1])
