package vj;

import com.varden.jvm.ExtendedSystem;

// ExtendedSystem.resizeArray, the machine's own array service, called from methods hot enough to
// be compiled: arrays of each element size grown, shrunk and copied at the same size, a copied
// prefix with a zero or null tail, start and count as variables and as literals, an array made in
// the method, an array declared Object[] that holds Strings, a result nobody reads, a result
// stored back into the array's variable, a null array, a negative size, ranges that do not fit,
// and a call inside a try region whose handler reads the variable the result would have gone to.
// Each case runs five times (a method is compiled at its third call); a case prints one line when
// every run agrees, every run's result otherwise. The class library of the host's Java runtime
// lacks the class: the expected output is written by hand from the service's contract.
public class Resizes {
    static int[] ints(int[] a, int n, int start, int count) {
        return (int[]) ExtendedSystem.resizeArray(n, a, start, count);
    }

    static long[] longs(long[] a, int n, int start, int count) {
        return (long[]) ExtendedSystem.resizeArray(n, a, start, count);
    }

    static byte[] bytes(byte[] a, int n, int start, int count) {
        return (byte[]) ExtendedSystem.resizeArray(n, a, start, count);
    }

    static char[] chars(char[] a, int n, int start, int count) {
        return (char[]) ExtendedSystem.resizeArray(n, a, start, count);
    }

    static double[] doubles(double[] a, int n, int start, int count) {
        return (double[]) ExtendedSystem.resizeArray(n, a, start, count);
    }

    static String[] strings(String[] a, int n, int start, int count) {
        return (String[]) ExtendedSystem.resizeArray(n, a, start, count);
    }

    // The new array has the class of the array passed in, not of the declared type.
    static Object[] objects(Object[] a, int n, int start, int count) {
        return (Object[]) ExtendedSystem.resizeArray(n, a, start, count);
    }

    // Start and count as literals.
    static int[] head(int[] a) {
        return (int[]) ExtendedSystem.resizeArray(6, a, 1, 2);
    }

    // An array made here.
    static Object fresh(int n, int count) {
        int[] a = new int[4];
        a[0] = 7;
        a[1] = 8;
        a[2] = 9;
        a[3] = 10;
        return ExtendedSystem.resizeArray(n, a, 0, count);
    }

    // Nobody reads the result: the checks still happen.
    static int unused(int[] a, int n, int start, int count) {
        ExtendedSystem.resizeArray(n, a, start, count);
        return a.length;
    }

    // The result goes back into the array's variable.
    static Object again(Object a, int n, int count) {
        a = ExtendedSystem.resizeArray(n, a, 0, count);
        return a;
    }

    // Inside a try region: when the call throws, the variable keeps the array it held.
    static String inTry(int[] a, int n, int start, int count) {
        int[] r = a;
        try {
            r = (int[]) ExtendedSystem.resizeArray(n, a, start, count);
        } catch (ArrayIndexOutOfBoundsException e) {
            return "caught, old array kept " + (r == a);
        }
        return i_show(r) + (r != a ? " new" : " same");
    }

    static String i_show(Object o) {
        if (o == null)
            return "null";
        StringBuilder b = new StringBuilder();
        if (o instanceof int[]) {
            int[] a = (int[]) o;
            for (int k = 0; k < a.length; k++)
                b.append(k == 0 ? "" : ", ").append(a[k]);
        } else if (o instanceof long[]) {
            long[] a = (long[]) o;
            for (int k = 0; k < a.length; k++)
                b.append(k == 0 ? "" : ", ").append(a[k]);
        } else if (o instanceof byte[]) {
            byte[] a = (byte[]) o;
            for (int k = 0; k < a.length; k++)
                b.append(k == 0 ? "" : ", ").append(a[k]);
        } else if (o instanceof char[]) {
            char[] a = (char[]) o;
            for (int k = 0; k < a.length; k++)
                b.append(k == 0 ? "" : ", ").append((int) a[k]);
        } else if (o instanceof double[]) {
            double[] a = (double[]) o;
            for (int k = 0; k < a.length; k++)
                b.append(k == 0 ? "" : ", ").append(a[k]);
        } else if (o instanceof Object[]) {
            Object[] a = (Object[]) o;
            for (int k = 0; k < a.length; k++)
                b.append(k == 0 ? "" : ", ").append(a[k]);
        } else {
            return o.toString();
        }
        return o.getClass().getName() + " [" + b + "]";
    }

    static final int[] A = {1, 2, 3, 4, 5};
    static final long[] L = {10, 20, 30};
    static final byte[] B = {1, 2, 3, 4, 5, 6, 7};
    static final char[] C = {'h', 'e', 'l', 'l', 'o'};
    static final double[] D = {0.5, 1.5};
    static final String[] S = new String[] {"a", "b", "c"};
    static final Object[] O = new Object[] {"x", "y"};

    static String i_once(int which) {
        try {
            switch (which) {
            case 0: return i_show(ints(A, 8, 1, 3));
            case 1: return i_show(ints(A, 2, 3, 2));
            case 2: { int[] r = ints(A, 5, 0, 5); return i_show(r) + (r != A ? " new" : " same"); }
            case 3: return i_show(ints(A, 0, 5, 0));
            case 4: return i_show(ints(null, 3, 0, 0));
            case 5: return i_show(ints(A, -1, 0, 0));
            case 6: return i_show(ints(null, -1, 0, 0));
            case 7: return i_show(ints(A, 2, 0, 3));
            case 8: return i_show(ints(A, 8, 3, 3));
            case 9: return i_show(ints(A, 8, -1, 2));
            case 10: return i_show(ints(A, 8, 0, -1));
            case 11: return i_show(ints(A, -2, 9, 9));
            case 12: return i_show(longs(L, 4, 1, 2));
            case 13: return i_show(bytes(B, 3, 4, 3));
            case 14: return i_show(chars(C, 7, 1, 4));
            case 15: return i_show(doubles(D, 3, 0, 2));
            case 16: return i_show(strings(S, 5, 0, 3));
            case 17: return i_show(strings(S, 1, 2, 1));
            case 18: return i_show(strings(null, 1, 0, 0));
            case 19: {
                Object[] r = objects(S, 4, 1, 2);
                String shown = i_show(r);
                try {
                    r[3] = Integer.valueOf(1);
                    return shown + ", stored an Integer";
                } catch (ArrayStoreException e) {
                    return shown + ", " + e.getClass().getName();
                }
            }
            case 20: return i_show(objects(O, 3, 0, 2));
            case 21: return i_show(head(A));
            case 22: return i_show(fresh(6, 4));
            case 23: return i_show(fresh(2, 3));
            case 24: return "length " + unused(A, 3, 0, 2);
            case 25: return "length " + unused(A, -1, 0, 0);
            case 26: return "length " + unused(null, 1, 0, 0);
            case 27: return "length " + unused(A, 3, 4, 2);
            case 28: return i_show(again(A, 3, 2));
            case 29: return i_show(again(null, 3, 0));
            case 30: return inTry(A, 3, 0, 3);
            case 31: return inTry(A, 2, 0, 3);
            default: return "no case";
            }
        } catch (RuntimeException e) {
            return e.getClass().getName();
        }
    }

    static final String[] NAMES = {
        "grow", "shrink", "same size", "nothing copied", "null array", "negative size",
        "null array, negative size", "count past the new length", "range past the end", "negative start",
        "negative count", "negative size, range past the end", "longs", "bytes", "chars", "doubles",
        "strings grown", "strings shrunk", "null strings", "Strings declared Object[]", "Objects",
        "literal start and count", "array made in the method", "array made in the method, count too big",
        "result unused", "result unused, negative size", "result unused, null array",
        "result unused, range past the end", "result into the array's variable",
        "result into the array's variable, null array", "in a try region", "in a try region, count too big",
    };

    public static void main(String[] args) {
        // two passes over the cases: every method compiled by the second
        for (int pass = 0; pass < 2; pass++) {
            for (int which = 0; which < NAMES.length; which++) {
                String[] got = new String[3];
                boolean agree = true;
                for (int run = 0; run < got.length; run++) {
                    got[run] = i_once(which);
                    agree &= got[run].equals(got[0]);
                }
                if (agree) {
                    System.out.println(NAMES[which] + ": " + got[0]);
                } else {
                    System.out.println(NAMES[which] + ": runs differ: " + got[0] + " | " + got[1] + " | " + got[2]);
                }
            }
        }
    }
}
