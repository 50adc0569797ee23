import java.util.ArrayList;
import java.util.List;
import java.util.function.IntSupplier;

// Methods with every kind of instruction the interpreter rewrites into a quick form (fields and
// statics of one and two words, every call kind, allocations, casts, constants, branches and
// switches), whose frame maps are compared before and after their first run.
public class Frames {
    interface Counter {
        int next(int step);
    }

    static class Base implements Counter {
        int count;
        long total;
        double scale = 1.5;

        public int next(int step) {
            count += step;
            total += (long) step << 33;
            return count;
        }

        int twice(int v) {
            return 2 * v;
        }
    }

    static class Derived extends Base {
        @Override
        int twice(int v) {
            return super.twice(v) + 1;
        }

        private int own(int v) {
            return v - 1;
        }

        final int sealed(long w) {
            return (int) (w >>> 33);
        }

        int all(int v) {
            return own(twice(v)) + sealed(total);
        }
    }

    static int sInt;
    static long sLong;
    static Object sRef;

    static int fields(Base b, int k) {
        b.count = k;
        b.total = (long) k * 3;
        sInt = b.count;
        sLong = b.total + sInt;
        b.scale = b.scale * 2;
        return (int) (sLong + b.count + (long) b.scale);
    }

    static int calls(int k) {
        Derived d = new Derived();
        Counter c = d;
        int r = c.next(k) + d.all(k) + d.twice(k);
        Object o = d;
        r += o.hashCode() == d.hashCode() ? 1 : 0;
        r += o.equals(d) ? 1 : 0;
        List<Integer> list = new ArrayList<>();
        list.add(r);
        IntSupplier s = () -> list.size() + k;
        return r + list.get(0) + s.getAsInt();
    }

    static int arrays(int n) {
        int[][] grid = new int[n][n + 1];
        String[] names = new String[n];
        Object o = names;
        int r = grid.length + grid[0].length;
        if (o instanceof String[]) {
            String[] back = (String[]) o;
            r += back.length;
        }
        long big = 1L << 40;
        double d = 2.5;
        float f = 1.25f;
        r += (int) (big >>> 38) + (int) d + (int) f;
        sRef = "constant";
        return r + ((String) sRef).length();
    }

    static int branches(int k, Object o) {
        int r = 0;
        for (int i = 0; i < k; i++) {
            if (i % 3 == 0) {
                r += i;
            } else if (o == null) {
                r -= 1;
            } else if (o != sRef) {
                r ^= i;
            }
        }
        switch (k) {
        case 1: r += 10; break;
        case 2: r += 20; break;
        case 3: r += 30; break;
        default: r += 1;
        }
        switch (k * 1000) {
        case 1000: r += 7; break;
        case 500000: r += 8; break;
        default: r += 9;
        }
        return r;
    }

    static int guarded(int k) {
        int[] keep = new int[k];
        try {
            return keep[k];
        } catch (ArrayIndexOutOfBoundsException e) {
            return keep.length;
        } finally {
            sInt = k;
        }
    }

    public static int run() {
        int r = 0;
        for (int round = 0; round < 3; round++) {
            r += fields(new Base(), round + 1);
            r += calls(round + 2);
            r += arrays(round + 3);
            r += branches(round + 1, round == 0 ? null : sRef);
            r += guarded(round + 1);
        }
        return r;
    }
}
