"""White's moves for a whole game against the computer at a low level, chosen by Stockfish: the
first legal castling, then, once White is clearly winning, the play steered to a pawn's
promotion to a knight, bishop or rook (one that keeps the win), no mate before both are done,
then Stockfish's best moves to the mate.

The chess is Stockfish's: this file only reads the board's letters from a FEN to tell which
moves are pawn moves and which pawns may promote."""
import subprocess

# A score (centipawns, White's view) from which White counts as clearly winning, and how far
# below the best move a pawn's advance may be and still be preferred once it is (down to
# BIG_LEAD at most, when the best move mates).
WINNING = 250
# An underpromotion is made when White's score after it is at least this.
STILL_WINNING = 150
MARGIN = 100
# Searches: the usual depth, and how many of the best moves are looked at.
DEPTH = 10
LINES = 40
WIDE_DEPTH = 7
BIG_LEAD = 800
MATE = 100000


def board_of(fen):
    """{square: letter} of the FEN's pieces ("e1": "K")."""
    board = {}
    for i, row in enumerate(fen.split()[0].split('/')):
        f = 0
        for c in row:
            if c.isdigit():
                f += int(c)
            else:
                board['abcdefgh'[f] + str(8 - i)] = c
                f += 1
    return board


def underpromotions(fen):
    """Every underpromotion White's pawns on the seventh rank might make, straight on and
    taking, in coordinates; Stockfish tells which are legal."""
    board = board_of(fen)
    moves = []
    for square, piece in board.items():
        if piece != 'P' or square[1] != '7':
            continue
        f = 'abcdefgh'.index(square[0])
        for df in (-1, 0, 1):
            if not 0 <= f + df < 8:
                continue
            target = 'abcdefgh'[f + df] + '8'
            there = board.get(target)
            if (df == 0 and there is None) or (df != 0 and there is not None and there.islower()):
                moves += [square + target + p for p in 'nbr']
    return moves


class Stockfish:
    """Stockfish over its UCI pipes. Each question sends the whole state it needs (the options,
    the position), so that a Stockfish that ended, which Debian's build now and then does, is
    started again and asked again once; `restarts` counts those."""

    def __init__(self, program='/usr/games/stockfish'):
        self.program = program
        self.replies = {}
        self.restarts = 0
        self.start()

    def start(self):
        self.process = subprocess.Popen([self.program], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, bufsize=1)
        self.exchange(['uci'], 'uciok')
        self.exchange(['setoption name Threads value 1', 'setoption name Hash value 16',
                       'isready'], 'readyok')

    def exchange(self, commands, word):
        """The lines Stockfish answers to `commands`, up to the one starting with `word`."""
        for line in commands:
            self.process.stdin.write(line + '\n')
        self.process.stdin.flush()
        lines = []
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise BrokenPipeError(f'stockfish ended before "{word}"')
            lines.append(line.strip())
            if line.split() and line.split()[0] == word:
                return lines

    def ask(self, commands, word):
        try:
            return self.exchange(commands, word)
        except BrokenPipeError:
            self.process.kill()
            self.process.wait()
            self.restarts += 1
            self.start()
            return self.exchange(commands, word)

    def fen_after(self, fen, move):
        """The FEN after `move` from `fen`, as Stockfish plays it."""
        for line in self.ask([f'position fen {fen} moves {move}', 'd'], 'Checkers:'):
            if line.startswith('Fen:'):
                return line[4:].strip()
        raise AssertionError('no FEN from stockfish')

    def search(self, fen, go, lines_wanted=1):
        """{multipv: (score, first move)} of the deepest lines, and the best move; `replies`
        keeps the answer each line expects to its first move. A score is the side to move's,
        in centipawns, a mate as MATE less its number of moves."""
        self.replies = {}
        lines = {}
        for line in self.ask([f'setoption name MultiPV value {lines_wanted}',
                              f'position fen {fen}', go], 'bestmove'):
            words = line.split()
            if words[0] == 'bestmove':
                best = words[1]
            elif words[0] == 'info' and 'score' in words and ' pv ' in line:
                k = int(words[words.index('multipv') + 1]) if 'multipv' in words else 1
                kind, value = words[words.index('score') + 1:words.index('score') + 3]
                value = int(value)
                score = value if kind == 'cp' else (MATE - abs(value)) * (1 if value > 0 else -1)
                pv = words[words.index('pv') + 1:]
                lines[k] = (score, pv[0])
                self.replies[pv[0]] = pv[1] if len(pv) > 1 else None
        return lines, best

    def mated(self, fen):
        """Whether the side to move in `fen` is checkmated."""
        return 'score mate 0' in ' '.join(self.ask([f'position fen {fen}', 'go depth 1'],
                                                   'bestmove'))

    def close(self):
        try:
            self.process.stdin.write('quit\n')
            self.process.stdin.flush()
            self.process.wait(10)
        except (BrokenPipeError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()


class WhitePlayer:
    """Chooses White's move in a position. `castled` and `underpromoted` say what White's moves
    so far did; the caller keeps them (a take-back takes them back too). No move of White's
    leads to a position that one of its moves led to before: the game never goes round in
    circles to a draw by repetition."""

    def __init__(self, stockfish):
        self.sf = stockfish
        self.reached = set()

    def after(self, fen, move):
        """The board and side to move after `move`."""
        return ' '.join(self.sf.fen_after(fen, move).split()[:2])

    def first_new(self, fen, moves):
        """The first of `moves` that leads to a position none of White's moves reached yet
        (the first of all when each does)."""
        for move in moves:
            if self.after(fen, move) not in self.reached:
                return move
        return moves[0]

    def castling(self, fen):
        """A legal castling of White's in the position (e1g1 or e1c1), else None: Stockfish
        searching one move gives that move back only when it is legal."""
        rights = fen.split()[2]
        for move, right in (('e1g1', 'K'), ('e1c1', 'Q')):
            if right in rights:
                _, best = self.sf.search(fen, f'go depth 1 searchmoves {move}')
                if best == move:
                    return move
        return None

    def underpromotion(self, fen):
        """The best legal underpromotion when it keeps White winning, else None."""
        candidates = underpromotions(fen)
        if not candidates:
            return None
        lines, best = self.sf.search(fen, f'go depth {DEPTH} searchmoves {" ".join(candidates)}')
        if best in candidates and lines and lines[1][0] >= STILL_WINNING:
            return best
        return None

    def choose(self, fen, castled, underpromoted):
        """(move in coordinates, what it is: "castling", "underpromotion" or "move")."""
        move, kind = self.wanted(fen, castled, underpromoted)
        if isinstance(move, list):
            move = self.first_new(fen, move)
        self.reached.add(self.after(fen, move))
        return move, kind

    def wanted(self, fen, castled, underpromoted):
        """The move, or the moves best liked first."""
        if not castled:
            move = self.castling(fen)
            if move:
                return move, 'castling'
        if not underpromoted:
            move = self.underpromotion(fen)
            if move:
                return move, 'underpromotion'
        lines = self.best_lines(fen)
        board = board_of(fen)
        ranked = sorted(lines.values(), reverse=True)
        if underpromoted and castled:
            return [move for _, move in ranked], 'move'
        # No mate yet: the game goes on until both are done.
        ranked = [line for line in ranked if line[0] != MATE - 1] or ranked
        best = ranked[0][0]
        if not castled:
            # The king and the rooks stay at home; the king side's knight and bishop come out
            # first, and the pawns in front of them, then the queen side's.
            near = [move for score, move in ranked if score >= best - MARGIN and
                    move[:2] not in ('e1', 'h1', 'a1') and not self.loses_pawn(board, move)]
            order = ('g1', 'e2', 'g2', 'f1', 'b1', 'd2', 'c1', 'd1')
            early = sorted((m for m in near if m[:2] in order), key=lambda m: order.index(m[:2]))
            return (early + near + [m for _, m in ranked]), 'move'
        # Clearly winning and a pawn still to become another piece: no queen, no quick mate, no
        # pawn given away, the most advanced pawn's step among the moves that keep a big lead,
        # then a Black pawn taken, as one may stand in the way of White's.
        floor = max(WINNING, min(best - MARGIN, BIG_LEAD))
        keeps = [(score, move) for score, move in ranked
                 if not move.endswith('q') and not self.loses_pawn(board, move)]
        pawns, takes = [], []
        if best >= WINNING:
            pawns = [move for _, _, move in sorted(
                ((int(move[3]), score, move) for score, move in keeps
                 if board.get(move[:2]) == 'P' and score >= floor), reverse=True)]
            takes = [move for score, move in keeps if board.get(move[2:4]) == 'p' and
                     score >= floor]
        return pawns + takes + [m for _, m in keeps] + [m for _, m in ranked], 'move'

    def loses_pawn(self, board, move):
        """Whether the answer Stockfish expects to `move` takes one of White's pawns."""
        reply = self.sf.replies.get(move)
        if not reply:
            return False
        pawns = {sq for sq, piece in board.items() if piece == 'P'} - {move[:2]}
        if board.get(move[:2]) == 'P':
            pawns.add(move[2:4])
        return reply[2:4] in pawns

    def best_lines(self, fen):
        """{k: (score, move)} of every move (up to LINES), best first."""
        return self.sf.search(fen, f'go depth {WIDE_DEPTH}', LINES)[0]
