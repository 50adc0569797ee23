package arrays;

import java.util.Arrays;

// Arrays of every element type: defaults, loads and stores, length, clone and copying.
public class Main {
    public static void main(String[] args) {
        boolean[] z = new boolean[3];
        byte[] b = new byte[4];
        char[] c = new char[5];
        short[] s = new short[3];
        int[] i = new int[6];
        long[] l = new long[3];
        float[] f = new float[3];
        double[] d = new double[3];
        String[] str = new String[2];
        Object[] o = new Object[2];
        System.out.println(z.length + " " + b.length + " " + c.length + " " + s.length + " " + i.length + " " + l.length
                           + " " + f.length + " " + d.length + " " + str.length + " " + o.length);
        System.out.println(z[0] + " " + b[0] + " " + (int) c[0] + " " + s[0] + " " + i[0] + " " + l[0] + " " + f[0] + " " + d[0]
                           + " " + str[0] + " " + o[1]);
        z[1] = true;
        b[0] = (byte) 200; b[1] = -1; b[2] = 127; b[3] = (byte) (b[2] + 1);
        c[0] = 'h'; c[1] = 'e'; c[2] = 'l'; c[3] = 'l'; c[4] = (char) 0xffff;
        s[0] = (short) 40000; s[1] = -1; s[2] = Short.MIN_VALUE;
        for (int k = 0; k < i.length; k++) i[k] = k * k - 10;
        l[0] = Long.MIN_VALUE; l[1] = 0x123456789L; l[2] = -1;
        f[0] = 1.5f; f[1] = Float.NaN; f[2] = -0.0f;
        d[0] = Math.PI; d[1] = Double.NEGATIVE_INFINITY; d[2] = 1e-310;
        str[0] = "zero"; o[0] = str; o[1] = i;
        System.out.println(Arrays.toString(z) + Arrays.toString(b) + Arrays.toString(s) + Arrays.toString(i));
        System.out.println(Arrays.toString(l) + Arrays.toString(f) + Arrays.toString(d) + Arrays.toString(str));
        System.out.println(new String(c, 0, 4) + " " + (int) c[4] + " " + (c[4] + 1) + " " + (b[0] & 0xff) + " " + (s[0] & 0xffff));
        // Arrays are objects: clone is shallow, identity differs.
        int[] ic = i.clone();
        ic[0] = 99;
        System.out.println(i[0] + " " + ic[0] + " " + (ic != i) + " " + Arrays.equals(i, i.clone()) + " " + (o[1] == i));
        String[][] nested = {{"a"}, {"b", "c"}};
        String[][] nc = nested.clone();
        nc[1][0] = "B";
        System.out.println(nested[1][0] + " " + (nc[1] == nested[1]));
        // System.arraycopy, including overlapping ranges.
        int[] a = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        System.arraycopy(a, 0, a, 3, 5);
        System.out.println(Arrays.toString(a));
        int[] a2 = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        System.arraycopy(a2, 4, a2, 1, 6);
        System.out.println(Arrays.toString(a2));
        long[] lc = new long[5];
        System.arraycopy(l, 0, lc, 2, 3);
        System.out.println(Arrays.toString(lc));
        Object[] objs = new Object[3];
        System.arraycopy(str, 0, objs, 1, 2);
        System.out.println(Arrays.toString(objs));
        try {
            System.arraycopy(a, 8, a2, 0, 5);
        } catch (ArrayIndexOutOfBoundsException e) {
            System.out.println("caught " + e.getClass().getName());
        }
        try {
            System.arraycopy(a, 0, lc, 0, 1);
        } catch (ArrayStoreException e) {
            System.out.println("caught " + e.getClass().getName());
        }
        // Arrays helpers.
        int[] filled = new int[7];
        Arrays.fill(filled, 42);
        Arrays.fill(filled, 2, 4, -1);
        System.out.println(Arrays.toString(filled) + " " + Arrays.hashCode(filled));
        char[] grow = Arrays.copyOf(c, 8);
        System.out.println((int) grow[7] + " " + grow.length + " " + Arrays.toString(Arrays.copyOfRange(i, 2, 5)));
        double[] dd = {3, 1, 2};
        Arrays.sort(dd);
        System.out.println(Arrays.toString(dd) + " " + Arrays.binarySearch(dd, 2.0));
        // Array type names.
        System.out.println(z.getClass().getName() + " " + b.getClass().getName() + " " + c.getClass().getName() + " "
                           + s.getClass().getName() + " " + i.getClass().getName() + " " + l.getClass().getName() + " "
                           + f.getClass().getName() + " " + d.getClass().getName() + " " + str.getClass().getName() + " "
                           + nested.getClass().getName() + " " + new int[1][1][1].getClass().getName());
        // Zero-length and large arrays.
        int[] empty = new int[0];
        System.out.println(empty.length + " " + Arrays.toString(empty));
        byte[] big = new byte[1 << 20];
        for (int k = 0; k < big.length; k += 4096) big[k] = (byte) k;
        int sum = 0;
        for (byte v : big) sum += v;
        System.out.println("big sum " + sum);
        // Sum every element type in loops.
        long total = 0;
        for (boolean v : z) total += v ? 1 : 0;
        for (byte v : b) total += v;
        for (char v : c) total += v;
        for (short v : s) total += v;
        for (int v : i) total += v;
        for (long v : l) total += v;
        System.out.println("total " + total);
    }
}
