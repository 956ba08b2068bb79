# Plays every game from the empty board once, keeping each position met (a position fixes whose
# turn it is, so it is expanded once), and answers each board by a look-up in that set.
# Python is fast enough: the games meet 5478 positions, and each board costs one look-up.
import sys

LINES = ((0, 1, 2), (3, 4, 5), (6, 7, 8), (0, 3, 6), (1, 4, 7), (2, 5, 8), (0, 4, 8), (2, 4, 6))


def main():
    seen = set()
    board = bytearray(b'.........')

    def play(mark, other):
        key = bytes(board)
        if key in seen:
            return
        seen.add(key)
        for a, b, c in LINES:
            if board[a] != 46 and board[a] == board[b] == board[c]:
                return  # somebody has a line: the game is over
        for i in range(9):
            if board[i] == 46:
                board[i] = mark
                play(other, mark)
                board[i] = 46

    play(88, 79)  # X (88) moves first, then O (79); 46 is '.'

    head = sys.stdin.buffer.read().split(None, 1)
    if not head:
        return
    count = int(head[0])
    cells = head[1].translate(None, b' \t\r\n\v\f') if len(head) > 1 else b''
    out = ['yes' if cells[9 * i:9 * i + 9] in seen else 'no' for i in range(count)]
    sys.stdout.write('\n'.join(out) + '\n' if out else '')


main()
