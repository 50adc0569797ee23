package stackops;

// Expressions whose bytecode shuffles the operand stack: dup, dup_x1, dup_x2, dup2, dup2_x1, dup2_x2, pop, pop2,
// mostly with long and double values that take two slots.
public class Main {
    long lf; double df; int f; static long slf; static double sdf;
    long[] la = new long[4]; double[] da = new double[4]; int[] ia = new int[4]; Object[] oa = new Object[2];

    static long lret() { return 0x1234567890L; }
    static double dret() { return 2.5; }

    public static void main(String[] args) {
        Main m = new Main();
        long a = m.lf = 7L;                      // dup2_x1
        double b = m.df = 1.25;                  // dup2_x1
        long c = m.la[1] = 0x100000000L;         // dup2_x2
        double d = m.da[2] = -3.5;               // dup2_x2
        int e = m.ia[3] = 42;                    // dup_x2
        int f = m.f = -9;                        // dup_x1
        Object g = m.oa[0] = "obj";              // dup_x2
        long h = slf = 99L;                      // dup2
        double i = sdf = 0.75;                   // dup2
        System.out.println(a + " " + b + " " + c + " " + d + " " + e + " " + f + " " + g + " " + h + " " + i);
        long x = m.lf++;                         // getfield, dup2_x1, ladd, putfield
        long y = ++m.lf;
        double z = m.df--;
        long w = m.la[1]++;                      // dup2, laload, dup2_x2
        double v = --m.da[2];
        int u = m.ia[3]++;
        long t = slf++ + ++slf;
        System.out.println(x + " " + y + " " + z + " " + w + " " + v + " " + u + " " + t + " | " + m.lf + " " + m.df + " " + m.la[1] + " " + m.da[2] + " " + m.ia[3] + " " + slf);
        m.la[0] += m.la[1] += m.la[2] += 5;       // chained compound assignments
        m.da[0] *= m.da[2] -= 1;
        m.lf <<= m.ia[3] >>>= 1;
        System.out.println(java.util.Arrays.toString(m.la) + " " + java.util.Arrays.toString(m.da) + " " + m.lf + " " + m.ia[3]);
        lret();                                  // pop2
        dret();                                  // pop2
        m.hashCode();                            // pop
        long sum = 0;
        for (int k = 0; k < 10; k++) sum += m.la[k & 3] ^= (long) k << 33;
        System.out.println("sum " + sum + " " + java.util.Arrays.toString(m.la));
        String s = "s";
        s += s += "t";                           // String compound assignment chain
        char[] cs = {'a', 'b'};
        cs[0] += 2; cs[1]++;
        byte[] bs = {127}; bs[0]++;
        short[] ss = {-32768}; ss[0]--;
        System.out.println(s + " " + new String(cs) + " " + bs[0] + " " + ss[0]);
        int[] idx = {0};
        int[] arr = new int[3];
        arr[idx[0]++] = idx[0]++;                // evaluation order: left index first
        arr[idx[0]] = idx[0] = 0;
        System.out.println(java.util.Arrays.toString(arr) + " " + idx[0]);
        long lz = 1;
        lz += lz++ + ++lz;
        double dz = 2;
        dz *= dz++ - --dz;
        System.out.println(lz + " " + dz);
    }
}
