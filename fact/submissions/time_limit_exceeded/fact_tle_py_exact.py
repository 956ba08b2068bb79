# Tests n! <= 2^w - 1 exactly with Python's big integers: builds 2!, 3!, 4!, ... once, up to the
# widest word asked, and notes for each width the last factorial whose bit length fits in it.
# The answers are right, but the widest words need a quarter of a million products of numbers of
# up to four million bits: far beyond the time limit in Python, where adding logarithms is instant.
import sys


def main():
    years = []
    for tok in sys.stdin.buffer.read().split():
        y = int(tok)
        if y == 0:
            break
        years.append(y)
    top = max([y // 10 - 194 for y in years], default=1)
    most = [0] * (top + 1)  # most[e]: the answer for a word of 2^e bits
    f, n = 1, 1  # f = n!
    for e in range(2, top + 1):
        width = 1 << e
        while True:
            g = f * (n + 1)
            if g.bit_length() > width:
                break
            f, n = g, n + 1
        most[e] = n
    sys.stdout.write(''.join('%d\n' % most[y // 10 - 194] for y in years))


main()
