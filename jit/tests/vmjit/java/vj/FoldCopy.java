package vj;

// Constants that reach their operations only through locals (javac folds none of them, so the
// compiler's copy propagation and folding do), dead stores and what they must keep: a copy before
// a throwing write in a try region, a long division by a constant 0, MIN / -1, a dead allocation
// of a class whose initialiser prints, dead String calls on a null receiver on a rare path.
// Every method runs several times, so that its later calls run compiled.
public class FoldCopy {
    static int sink;

    static class Noisy {
        static { System.out.println("Noisy initialised"); }
    }

    static class Loud {
        static int value = 5;
        static { System.out.println("Loud initialised"); }
    }

    static int ints(int n) {
        int a = 6, b = 7, m = Integer.MIN_VALUE, k = -1, big = 70000, s = 33, zero = 0;
        int c = a * b;
        int d = c - 2;
        int e = d << s;
        int f = -e >>> 1;
        int g = m / k;
        int h = m % k;
        int i = big * big;
        int j = n % 1 + n / 1 + n * zero + (n - 5) + (3 + n);
        return c ^ d ^ e ^ f ^ g ^ h ^ i ^ j;
    }

    static long longs(long n) {
        long a = 1, b = 40, m = Long.MIN_VALUE, k = -1;
        long c = a << b;
        long d = c * 1000003L - 7;
        long e = m / k + m % k;
        long f = d >> 3;
        long g = -d >>> 60;
        int lo = (int) d;
        return c + d + e + f + g + lo + n;
    }

    static String floats(float x) {
        float a = 0.1f, b = 0.2f, four = 4.0f, three = 3.0f, two = 2.0f, big = 3e38f, ten = 10.0f;
        float s = a + b;
        float q = x / four + x / three + two * x;
        float over = big * ten;
        double dz = 0.0, m1 = -1.0, d10 = 1e10, d39 = 3.9, dn = -3.9, tiny = 1e-310;
        double negzero = dz * m1;
        int i1 = (int) d10, i2 = (int) d39, i3 = (int) dn, i4 = (int) (float) d10;
        double nan = dz / dz;
        int i5 = (int) nan;
        double root = Math.sqrt(d10) + Math.floor(dn) + Math.ceil(d39);
        return s + " " + q + " " + over + " " + negzero + " " + i1 + " " + i2 + " " + i3 + " " + i4 + " " + i5 + " "
            + root + " " + (tiny * d10) + " " + (float) d10 + " " + (1.0 / negzero);
    }

    static String branches(int n) {
        int five = 5, seven = 7, eleven = 11;
        long one = 1, big = 1L << 32;
        StringBuilder sb = new StringBuilder();
        if (five > 3)
            sb.append("gt ");
        if (one < big)
            sb.append("lt ");
        if (n == n)
            sb.append("same ");
        switch (seven) {
        case 5: sb.append("five "); break;
        case 7: sb.append("seven "); break;
        default: sb.append("other "); break;
        }
        switch (eleven) {
        case 5: case 6: case 7: case 8: case 9: case 10: sb.append("in "); break;
        default: sb.append("out "); break;
        }
        switch (five) {
        case 1: sb.append("one "); break;
        case 5: sb.append("five "); break;
        case 9: sb.append("nine "); break;
        default: sb.append("none "); break;
        }
        double nan = 0.0 / n * 0.0;
        if (nan < 1.0)
            sb.append("nan-less ");
        return sb.toString();
    }

    // x = y; x = a / b in a try region: the handler sees x == y when b is 0.
    static int copyThenThrow(int y, int a, int b) {
        int x = 0;
        try {
            x = y;
            x = a / b;
        } catch (ArithmeticException e) {
            return x;
        }
        return x;
    }

    static long longDivByZero(long a) {
        long z = 0;
        try {
            return a / z;
        } catch (ArithmeticException e) {
            return -7;
        }
    }

    static int minByMinusOne(int m, int k) {
        return m / k + m % k;
    }

    static void deadNew(boolean doit) {
        if (doit) {
            Noisy n = new Noisy();
        }
    }

    static void deadStatic(boolean doit) {
        if (doit) {
            int v = Loud.value;
        }
    }

    static int deadStrings(String s, String t, int k) {
        if (k == 3) {
            s.toString();
        }
        if (k == 4) {
            "abc".indexOf(t);
        }
        return k;
    }

    static void say(String what, Object v) {
        System.out.println(what + " " + v);
    }

    public static void main(String[] args) {
        for (int r = 0; r < 5; r++) {
            say("ints", ints(r - 2));
            say("longs", longs(r * 1000000007L));
            say("floats", floats(r * 1.5f));
            say("branches", branches(r));
            say("copyThenThrow", copyThenThrow(41 + r, 8, r == 4 ? 0 : 2));
            say("longDivByZero", longDivByZero(r));
            say("minByMinusOne", minByMinusOne(r == 4 ? Integer.MIN_VALUE : 17, -1));
        }
        for (int r = 0; r < 5; r++) {
            deadNew(false);
            deadStatic(false);
        }
        deadNew(true);
        deadStatic(true);
        say("after", "dead allocation");
        for (int r = 0; r < 5; r++)
            say("deadStrings", deadStrings("s", "t", r));
        try {
            deadStrings(null, "t", 3);
            say("deadStrings", "no exception");
        } catch (NullPointerException e) {
            say("deadStrings", "NullPointerException");
        }
        try {
            deadStrings("s", null, 4);
            say("deadStrings", "no exception");
        } catch (NullPointerException e) {
            say("deadStrings", "NullPointerException");
        }
    }
}
