// A free gap of more than 1 GiB between two live objects takes a 900 MB array: for each count of
// 100 MB arrays given, the arrays are made between two small objects, dropped and collected. The
// arrays are held by a field, so that dropping them does not depend on how a frame keeps its locals.
public class BigGap {
    static byte[][] gap;

    static void fill(int n) {
        gap = new byte[n][];
        for (int i = 0; i < n; i++) {
            gap[i] = new byte[100 << 20];
        }
    }

    public static void main(String[] args) {
        for (String a : args) {
            int n = Integer.parseInt(a);
            Object first = new int[4];
            fill(n);
            Object last = new int[4];
            gap = null;
            System.gc();
            byte[] big = new byte[900 << 20];
            System.out.println("gap of " + n + "00M: allocated " + (big.length >> 20) + "M, "
                    + (first != last ? "both ends kept" : ""));
            big = null;
            System.gc();
        }
    }
}
