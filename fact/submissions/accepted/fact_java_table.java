// Adds the base-2 logarithms of 2, 3, 4, ... once, noting for each word width the last n whose sum
// stays below it, and answers every year from that table. From 3! on no factorial is a power of two,
// so a sum below the width means n! fits; the sums stay far from every width, so doubles suffice.
// Java is fast enough: a quarter of a million logarithms, once, then one lookup per year.
import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.StreamTokenizer;

public class fact_java_table {
    public static void main(String[] args) throws IOException {
        int[] most = new int[23]; // most[e]: the answer for a word of 2^e bits
        final double ln2 = Math.log(2.0);
        int n = 1;
        double s = 0.0; // log2(n!)
        for (int e = 2; e <= 22; e++) {
            double width = 1 << e;
            for (;;) {
                double t = s + Math.log(n + 1) / ln2;
                if (t >= width) break;
                n++;
                s = t;
            }
            most[e] = n;
        }
        StreamTokenizer in = new StreamTokenizer(new BufferedReader(new InputStreamReader(System.in)));
        StringBuilder out = new StringBuilder();
        while (in.nextToken() == StreamTokenizer.TT_NUMBER) {
            int y = (int) in.nval;
            if (y == 0) break;
            out.append(most[y / 10 - 194]).append('\n');
        }
        System.out.print(out);
    }
}
