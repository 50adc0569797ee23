package vj;

// Many short-lived locals of each kind in loops: ints, longs and doubles whose lives never
// overlap, values kept across a handler, and a loop long enough to be entered from the
// interpreter part-way.
public class QSlots {
    static int spread(int n) {
        int total = 0;
        for (int i = 0; i < n; i++) {
            int a = i * 3;
            int b = a + 1;
            total += b;
            int c = i ^ 5;
            int d = c * 7;
            total += d;
            int e = i + 11;
            int f = e * e;
            total += f;
            int g = total >> 2;
            int h = g + i;
            total ^= h;
            int k = h - a;
            int l = k | c;
            total += l & 0xFF;
        }
        return total;
    }

    static long wide(int n) {
        long sum = 0;
        for (int i = 0; i < n; i++) {
            long x = (long) i * 1000003L;
            long y = x ^ (x >>> 7);
            sum += y;
            long z = sum * 31 + i;
            long w = z >> 3;
            sum ^= w;
            int m = (int) (w & 0x7F);
            long v = m * 17L;
            sum += v;
        }
        return sum;
    }

    static double floats(int n) {
        double acc = 0.5;
        for (int i = 1; i <= n; i++) {
            double p = i * 0.25;
            double q = p * p;
            acc += q;
            float r = (float) (acc / i);
            float s = r * 2.0f;
            acc -= s;
            double t = acc * 0.125;
            double u = t + p;
            acc += u / 1024.0;
        }
        return acc;
    }

    static int guarded(int[] data, int n) {
        int hits = 0;
        for (int i = 0; i < n; i++) {
            int a = i * 5;
            int b = a + 2;
            try {
                int c = data[b % 11];
                int d = c * 3;
                hits += d;
            } catch (ArrayIndexOutOfBoundsException ex) {
                int e = b - a;
                hits -= e;
            }
            int f = hits >> 1;
            int g = f + i;
            hits += g & 3;
        }
        return hits;
    }

    public static void main(String[] args) {
        int[] data = new int[9];
        for (int i = 0; i < data.length; i++)
            data[i] = i * i - 3;
        for (int round = 0; round < 3; round++) {
            System.out.println("spread " + spread(2000 + round));
            System.out.println("wide " + wide(1500 + round));
            System.out.println("floats " + floats(1200 + round));
            System.out.println("guarded " + guarded(data, 700 + round));
        }
    }
}
