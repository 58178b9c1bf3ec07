"""The keys that play moves with the board's keyboard cursor (F4 shows it, the arrows move it,
Space or Enter picks and places), with the board as a game shows it from the player's side at its
start: from White's side Up goes towards rank 8 and Right towards the h-file; from Black's side,
the board being half a turn round, the other way."""


def arrows(start, target, black=False):
    """The arrow keys (xdotool names) that take the cursor from square `start` to `target`
    ("e2", "e4"): the ranks first, then the files."""
    files = ord(target[0]) - ord(start[0])
    ranks = int(target[1]) - int(start[1])
    if black:
        files, ranks = -files, -ranks
    return (['Up'] * ranks + ['Down'] * -ranks +
            ['Right'] * files + ['Left'] * -files)


def move_keys(cursor, move, black=False, place='Return'):
    """The keys of a coordinate move ("e2e4") with the cursor on square `cursor`: to the piece,
    Space, to its square, `place` (Return or space). The cursor ends on the move's square."""
    return arrows(cursor, move[:2], black) + ['space'] + arrows(move[:2], move[2:4], black) + [place]


def edge_pixels(board_pixel, width, height, square, **camera):
    """Four pixels on the middles of a square's sides, where the cursor's frame is drawn, given
    the player's board_pixel."""
    f, r = ord(square[0]) - ord('a') + 1, int(square[1])
    return [board_pixel(width, height, f + df, r + dr, **camera)
            for df, dr in ((-0.45, 0), (0.45, 0), (0, -0.45), (0, 0.45))]


def is_cursor_colour(pixel):
    """The cursor's magenta: red and blue high, green well below both."""
    r, g, b = pixel[:3]
    return r > 150 and b > 120 and g + 70 < min(r, b)
