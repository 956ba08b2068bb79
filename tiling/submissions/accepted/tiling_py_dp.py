# Counts the tilings column by column over the sets of cells that dominoes from the column
# before already cover, once for every width up to 30; each query is then one lookup.
# Python is fast enough: the table is built in a few hundred steps and the queries cost a lookup each.
import sys


def successors(filled):
    """The sets of next-column cells that can stick out once a column with `filled` taken is covered."""
    out = []

    def place(r, nxt):
        if r == 3:
            out.append(nxt)
        elif filled >> r & 1:
            place(r + 1, nxt)
        else:
            place(r + 1, nxt | 1 << r)  # lying, into the next column
            if r < 2 and not filled >> (r + 1) & 1:
                place(r + 2, nxt)  # standing, over rows r and r + 1

    place(0, 0)
    return out


def main():
    step = [successors(s) for s in range(8)]
    ways = [[0] * 8 for _ in range(31)]  # ways[i][s]: columns before i covered, s taken in column i
    ways[0][0] = 1
    for i in range(30):
        for s in range(8):
            if ways[i][s]:
                for t in step[s]:
                    ways[i + 1][t] += ways[i][s]
    answer = [str(row[0]) for row in ways]
    out = [answer[int(tok)] for tok in sys.stdin.buffer.read().split()]
    sys.stdout.write('\n'.join(out) + '\n' if out else '')


main()
