"""With no display to show it on, the game says so and ends instead of running unseen: SDL's
fallback to a driver that draws in memory only is not taken for a screen."""
import os
import shutil
import subprocess
import sys
import tempfile


def free_display():
    """A display number that no X server answers on."""
    for n in range(900, 1000):
        if os.path.exists(f'/tmp/.X{n}-lock') or os.path.exists(f'/tmp/.X11-unix/X{n}'):
            continue
        probe = subprocess.run(['xdpyinfo', '-display', f':{n}'], capture_output=True)
        if probe.returncode != 0:
            return f':{n}'
    raise AssertionError('no free display number in 900-999')


def main(program):
    root = tempfile.mkdtemp(prefix='korvelan-nodisplay-')
    try:
        env = {k: v for k, v in os.environ.items()
               if k not in ('SDL_VIDEODRIVER', 'WAYLAND_DISPLAY')}
        env.update({'DISPLAY': free_display(), 'SDL_AUDIODRIVER': 'dummy',
                    'XDG_CONFIG_HOME': os.path.join(root, 'config'),
                    'XDG_DATA_HOME': os.path.join(root, 'data'), 'HOME': root})
        try:
            r = subprocess.run([os.path.abspath(program)], cwd=root, env=env,
                               capture_output=True, text=True, timeout=60)
        except subprocess.TimeoutExpired:
            raise AssertionError('the game kept running with no display to show it on')
        out = r.stdout + r.stderr
        assert r.returncode != 0, f'exit status {r.returncode}\n{out}'
        assert 'no display to show the game on' in out, out
        assert 'a display is available.' in out and 'Korvelan 2 will now exit.' in out, out
        print(f'no display: exit status {r.returncode} with the message: ok')
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == '__main__':
    main(sys.argv[1])
