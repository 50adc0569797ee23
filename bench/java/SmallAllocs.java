// Small objects and short arrays of constant size allocated in a hot loop and dropped at once:
// the cost of the in-line allocation path (run with LUMORA_COMPILEOPT="NALL;NINLINENEW{none}{none}"
// to have the compiled code take the collector's thread-local cache; NALL alone calls the run
// time's helper for every object).
public class SmallAllocs {
    static final class Cell {
        int key;
        Cell next;

        Cell(int key, Cell next) {
            this.key = key;
            this.next = next;
        }
    }

    // One round: n cells in a ring of four and an array of three ints each.
    static int round(int n, int seed) {
        Cell keep = null;
        int sum = 0;
        for (int i = 0; i < n; i++) {
            Cell c = new Cell(seed + i, (i & 3) == 0 ? null : keep);
            int[] t = new int[3];
            t[i % 3] = c.key;
            keep = c;
            sum += t[0] - t[1] + t[2] + (c.next != null ? c.next.key & 7 : 1);
        }
        return sum;
    }

    public static void main(String[] args) {
        int n = args.length > 0 ? Integer.parseInt(args[0]) : 20000;
        int rounds = args.length > 1 ? Integer.parseInt(args[1]) : 20;
        long total = 0;
        for (int r = 0; r < rounds; r++)
            total += round(n, r * 31);
        System.out.println("total " + total);
    }
}
