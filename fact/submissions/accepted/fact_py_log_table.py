# Adds the base-2 logarithms of 2, 3, 4, ... once, noting for each word width the last n whose
# sum stays below it; each year is then a lookup. n! is never an exact power of two from 3! on,
# so a sum below the width means n! fits, and the sums stay far from the widths for doubles.
# Python is fast enough: a quarter of a million logarithms for the widest word, once.
import sys
from math import log2


def main():
    most = [0] * 23  # most[e]: the answer for a word of 2^e bits
    n, s = 1, 0.0  # s = log2(n!)
    for e in range(2, 23):
        width = 1 << e
        while True:
            t = s + log2(n + 1)
            if t >= width:
                break
            n, s = n + 1, t
        most[e] = n
    out = []
    for tok in sys.stdin.buffer.read().split():
        y = int(tok)
        if y == 0:
            break
        out.append(str(most[y // 10 - 194]))
    sys.stdout.write('\n'.join(out) + '\n' if out else '')


main()
