package vj;

import java.util.function.IntSupplier;

// Small methods with a dynamic call site (a lambda) on a branch that is taken rarely or never
// stay interpreted; the methods that call them, directly or through a method put in line,
// compile and call them.
public class DynamicCallees {
    // Set only for the last round of viaTwice.
    static boolean neverSet;
    static int rareRuns;

    static int twice(int a) {
        if (neverSet) {
            Runnable r = () -> rareRuns++;
            r.run();
        }
        return a + a;
    }

    static int viaTwice(int a, int b) {
        return twice(a ^ b) + 1;
    }

    // A lambda makes the message, for a negative argument only.
    static int checked(int x) {
        if (x < 0) {
            IntSupplier by = () -> -x;
            throw new IllegalArgumentException("negative by " + by.getAsInt());
        }
        return x * 3;
    }

    static int viaChecked(int x) {
        return checked(x) - 1;
    }

    // Every 64th value makes a lambda and calls it.
    static int scaled(int x) {
        if ((x & 63) == 63) {
            IntSupplier s = () -> x * 7;
            return s.getAsInt();
        }
        return x + 5;
    }

    static int middle(int x) {
        return scaled(x) ^ 3;
    }

    static int viaMiddle(int n) {
        int s = 0;
        for (int i = 0; i < n; i++)
            s += middle(i);
        return s;
    }

    final int base;

    DynamicCallees(int base) {
        this.base = base;
    }

    int shifted(int x) {
        if (x == Integer.MIN_VALUE) {
            IntSupplier s = () -> base;
            return s.getAsInt();
        }
        return x + base;
    }

    int viaShifted(int x) {
        return shifted(x) * 2;
    }

    public static void main(String[] args) {
        int s = 0;
        for (int i = 0; i < 300; i++)
            s = viaTwice(s, i);
        neverSet = true;
        for (int i = 0; i < 3; i++)
            s = viaTwice(s, i);
        System.out.println("viaTwice " + s + ", rare runs " + rareRuns);

        int c = 0;
        for (int i = 0; i < 300; i++)
            c += viaChecked(i);
        System.out.println("viaChecked " + c);
        try {
            viaChecked(-17);
        } catch (IllegalArgumentException e) {
            System.out.println("viaChecked: " + e.getMessage());
        }

        for (int n = 0; n < 400; n += 97)
            System.out.println("viaMiddle " + n + ": " + viaMiddle(n));

        DynamicCallees d = new DynamicCallees(11);
        long t = 0;
        for (int i = -150; i < 150; i++)
            t += d.viaShifted(i);
        System.out.println("viaShifted " + t + " " + d.viaShifted(Integer.MIN_VALUE));
    }
}
