"""The game's texts read by an OCR engine (tesseract) on a screen of 1280 x 800 or 3840 x 2160,
Text size Auto, through tools/ocr_screens.py: the title menu, the display and key pages over the
title demo, the game menu, the browser with a full page, the move list after twenty moves, the
thinking line and the pop-up menu. Each screen keeps at least the rows that tesseract read
exactly in every run measured at that size, so a change that makes a text harder to read (its
panel, shadow, colour, size or place) fails here.

    python3 tests/app/test_ocr.py <korvelan2> <korvelan2-uci> <folder> WIDTHxHEIGHT
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, '..', '..', 'tools'))
import ocr_screens  # noqa: E402

# Rows read exactly, at least, per screen: the fewest of the runs measured. The rows tesseract
# still misses are its own confusions (1 for l or i, I for |, 5 and 6 for S and b in the move
# list's small digits, a slash dropped) and the shadow read as a stroke beside a thin letter.
FLOORS = {
    (1280, 800): {'title menu': 5, 'display page (F2)': 4, 'key page (F3)': 25, 'game menu': 11,
                  'browser': 46, 'move list': 2, 'thinking line': 1, 'pop-up menu': 3},
    (3840, 2160): {'title menu': 4, 'display page (F2)': 4, 'key page (F3)': 27, 'game menu': 11,
                   'browser': 56, 'move list': 1, 'thinking line': 1, 'pop-up menu': 2},
}


def main(program, uci, folder, size):
    width, height = (int(n) for n in size.split('x'))
    floors = FLOORS[(width, height)]
    table = ocr_screens.main(program, uci, folder, width, height)
    shown = {name: (read, rows) for name, read, rows in table}
    assert set(shown) == set(floors), f'screens read {sorted(shown)}, not {sorted(floors)}'
    low = [f'{name}: {shown[name][0]} / {shown[name][1]} rows read exactly, below {floor}'
           for name, floor in floors.items() if shown[name][0] < floor]
    assert not low, '\n'.join(low) + f'\nwhat was read: {os.path.join(folder, "ocr.txt")}'


if __name__ == '__main__':
    main(*sys.argv[1:5])
