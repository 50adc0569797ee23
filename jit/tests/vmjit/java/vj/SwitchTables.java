package vj;

// Switches whose cases only store an int constant into one place: the compiler may load the
// value from a table of constants after a range test instead of dispatching. (SwitchStrides
// holds lookup switches over evenly spaced keys, assembled.) Each method is
// called with every key of a range around its cases and with both ends of the int range; the
// lines printed are the values each key gives.
public class SwitchTables {
    static int sfield;
    int ifield;

    // table switch 1 … 12 with a default body
    static int table12(int k) {
        int x;
        switch (k) {
        case 1: x = 7; break;
        case 2: x = -3; break;
        case 3: x = 100; break;
        case 4: x = 0; break;
        case 5: x = 2147483647; break;
        case 6: x = -2147483648; break;
        case 7: x = 42; break;
        case 8: x = 7; break;
        case 9: x = 9; break;
        case 10: x = 1000; break;
        case 11: x = -1; break;
        case 12: x = 12; break;
        default: x = 0;
        }
        return x;
    }

    // only eight cases: too few for a table
    static int eight(int k) {
        int x;
        switch (k) {
        case 1: x = 11; break;
        case 2: x = 22; break;
        case 3: x = 33; break;
        case 4: x = 44; break;
        case 5: x = 55; break;
        case 6: x = 66; break;
        case 7: x = 77; break;
        case 8: x = 88; break;
        default: x = -8;
        }
        return x;
    }

    // keys from 0 loaded from a local right before the switch: the table index is that local
    static int fromZero(int k, int a) {
        int y = a + 1;
        int x;
        switch (k) {
        case 0: x = 5; break;
        case 1: x = 4; break;
        case 2: x = 3; break;
        case 3: x = 2; break;
        case 4: x = 1; break;
        case 5: x = 0; break;
        case 6: x = -1; break;
        case 7: x = -2; break;
        case 8: x = -3; break;
        case 9: x = -4; break;
        case 10: x = -5; break;
        default: x = 99;
        }
        return x * 1000 + y;
    }

    // a lookup switch over -20, -15, …, 25 (ten keys, range 46) with a default body
    static int lookup5(int k) {
        int x;
        switch (k) {
        case -20: x = 1; break;
        case -15: x = 2; break;
        case -10: x = 3; break;
        case -5: x = 4; break;
        case 0: x = 5; break;
        case 5: x = 6; break;
        case 10: x = 7; break;
        case 15: x = 8; break;
        case 20: x = 9; break;
        case 25: x = 10; break;
        default: x = -7;
        }
        return x;
    }

    // no default body, a hole at 5, only non-negative constants: the holes get 2147483647
    static int holes(int k) {
        int x = -100;
        switch (k) {
        case 1: x = 10; break;
        case 2: x = 20; break;
        case 3: x = 30; break;
        case 4: x = 40; break;
        case 6: x = 60; break;
        case 7: x = 70; break;
        case 8: x = 80; break;
        case 9: x = 90; break;
        case 10: x = 100; break;
        case 11: x = 110; break;
        case 12: x = 0; break;
        }
        return x;
    }

    // no default body, holes, a negative constant: the holes get -2147483648
    static int holesNegative(int k) {
        int x = 5;
        switch (k) {
        case 21: x = -1; break;
        case 22: x = 2; break;
        case 24: x = -3; break;
        case 25: x = 4; break;
        case 26: x = -5; break;
        case 27: x = 6; break;
        case 28: x = -7; break;
        case 29: x = 8; break;
        case 30: x = 2147483647; break;
        case 31: x = -10; break;
        }
        return x;
    }

    // no default body and no holes: every key of the range stores
    static int full(int k) {
        int x = 77;
        switch (k) {
        case 0: x = 1; break;
        case 1: x = 1; break;
        case 2: x = 2; break;
        case 3: x = 3; break;
        case 4: x = 5; break;
        case 5: x = 8; break;
        case 6: x = 13; break;
        case 7: x = 21; break;
        case 8: x = 34; break;
        case 9: x = 55; break;
        }
        return x;
    }

    // no default body, a case storing 2147483647 and none negative: no sentinel is free
    static int noSentinel(int k) {
        int x = 3;
        switch (k) {
        case 1: x = 2147483647; break;
        case 2: x = 0; break;
        case 3: x = 1; break;
        case 4: x = 2; break;
        case 6: x = 4; break;
        case 7: x = 5; break;
        case 8: x = 6; break;
        case 9: x = 7; break;
        case 10: x = 8; break;
        }
        return x;
    }

    // a lookup switch without a default body: the gaps between its keys take the sentinel
    static int lookupHoles(int k) {
        int x = -1;
        switch (k) {
        case 100: x = 1; break;
        case 103: x = 2; break;
        case 106: x = 3; break;
        case 109: x = 4; break;
        case 112: x = 5; break;
        case 115: x = 6; break;
        case 118: x = 7; break;
        case 121: x = 8; break;
        case 124: x = 9; break;
        case 127: x = 10; break;
        }
        return x;
    }

    // stores into a static field
    static int toStatic(int k) {
        sfield = -9;
        switch (k) {
        case 1: sfield = 3; break;
        case 2: sfield = 1; break;
        case 3: sfield = 4; break;
        case 4: sfield = 1; break;
        case 5: sfield = 5; break;
        case 6: sfield = 9; break;
        case 7: sfield = 2; break;
        case 8: sfield = 6; break;
        case 9: sfield = 5; break;
        default: sfield = 0;
        }
        return sfield;
    }

    // stores into a field of an object
    int toField(int k) {
        switch (k) {
        case 10: ifield = 2; break;
        case 11: ifield = 7; break;
        case 12: ifield = 1; break;
        case 13: ifield = 8; break;
        case 14: ifield = 2; break;
        case 15: ifield = 8; break;
        case 16: ifield = 1; break;
        case 17: ifield = 8; break;
        case 18: ifield = 2; break;
        default: ifield = -1;
        }
        return ifield;
    }

    // stores into an array element at a constant index, and at an index local
    static int toElement(int k, int[] a, int i) {
        switch (k) {
        case 0: a[2] = 10; break;
        case 1: a[2] = 11; break;
        case 2: a[2] = 12; break;
        case 3: a[2] = 13; break;
        case 4: a[2] = 14; break;
        case 5: a[2] = 15; break;
        case 6: a[2] = 16; break;
        case 7: a[2] = 17; break;
        case 8: a[2] = 18; break;
        default: a[2] = 19;
        }
        switch (k) {
        case 0: a[i] = 20; break;
        case 1: a[i] = 21; break;
        case 2: a[i] = 22; break;
        case 3: a[i] = 23; break;
        case 4: a[i] = 24; break;
        case 5: a[i] = 25; break;
        case 6: a[i] = 26; break;
        case 7: a[i] = 27; break;
        case 8: a[i] = 28; break;
        }
        return a[2] * 100 + a[i];
    }

    // bytes: the stored constant is narrowed by the element store
    static int toBytes(int k, byte[] b) {
        switch (k) {
        case 1: b[0] = 1; break;
        case 2: b[0] = -2; break;
        case 3: b[0] = 127; break;
        case 4: b[0] = -128; break;
        case 5: b[0] = 5; break;
        case 6: b[0] = 6; break;
        case 7: b[0] = 7; break;
        case 8: b[0] = 8; break;
        case 9: b[0] = 9; break;
        default: b[0] = 0;
        }
        return b[0];
    }

    // two switches of one method, each with its own key
    static int twoSwitches(int k, int j) {
        int x, y;
        switch (k) {
        case 3: x = 1; break;
        case 4: x = 2; break;
        case 5: x = 3; break;
        case 6: x = 4; break;
        case 7: x = 5; break;
        case 8: x = 6; break;
        case 9: x = 7; break;
        case 10: x = 8; break;
        case 11: x = 9; break;
        default: x = 0;
        }
        switch (j) {
        case -4: y = 10; break;
        case -3: y = 20; break;
        case -2: y = 30; break;
        case -1: y = 40; break;
        case 0: y = 50; break;
        case 1: y = 60; break;
        case 2: y = 70; break;
        case 3: y = 80; break;
        case 4: y = 90; break;
        default: y = 0;
        }
        return x + y;
    }

    // the keys outside the cases skip the rest of the loop body: the default target is not the
    // block the cases join
    static int inLoop(int k) {
        int sum = 0;
        for (int n = 0; n < 3; n++) {
            int x = 1;
            switch (k) {
            case 1: x = 10; break;
            case 2: x = 20; break;
            case 3: x = 30; break;
            case 4: x = 40; break;
            case 5: x = 50; break;
            case 6: x = 60; break;
            case 7: x = 70; break;
            case 8: x = 80; break;
            case 9: x = 90; break;
            case 10: x = 100; break;
            default: continue;
            }
            sum += x + n;
        }
        return sum;
    }

    // long values: not a table of ints
    static long longs(int k) {
        long x;
        switch (k) {
        case 1: x = 1L << 40; break;
        case 2: x = 2; break;
        case 3: x = 3; break;
        case 4: x = 4; break;
        case 5: x = 5; break;
        case 6: x = 6; break;
        case 7: x = 7; break;
        case 8: x = 8; break;
        case 9: x = -9; break;
        default: x = 0;
        }
        return x;
    }

    static final int[] ENDS = {Integer.MIN_VALUE, Integer.MIN_VALUE + 1, Integer.MAX_VALUE - 1, Integer.MAX_VALUE};

    interface Fn {
        long at(int k);
    }

    // Every key from lo to hi and both ends of the int range, as one line.
    static void line(String name, int lo, int hi, Fn f) {
        StringBuilder sb = new StringBuilder(name);
        sb.append(':');
        for (int k = lo; k <= hi; k++)
            sb.append(' ').append(f.at(k));
        for (int k : ENDS)
            sb.append(' ').append(f.at(k));
        System.out.println(sb);
    }

    public static void main(String[] args) {
        final SwitchTables o = new SwitchTables();
        final int[] a = new int[5];
        final byte[] b = new byte[1];
        for (int round = 0; round < 2; round++) {
            line("table12", -2, 15, k -> table12(k));
            line("eight", -1, 10, k -> eight(k));
            line("fromZero", -2, 13, k -> fromZero(k, k * 3));
            line("lookup5", -24, 29, k -> lookup5(k));
            line("holes", -1, 14, k -> holes(k));
            line("holesNegative", 18, 34, k -> holesNegative(k));
            line("full", -2, 12, k -> full(k));
            line("noSentinel", -1, 12, k -> noSentinel(k));
            line("lookupHoles", 97, 130, k -> lookupHoles(k));
            line("toStatic", -1, 11, k -> toStatic(k));
            line("toField", 8, 20, k -> o.toField(k));
            line("toElement", -2, 10, k -> toElement(k, a, (k & 1) + 3));
            line("toBytes", -1, 11, k -> toBytes(k, b));
            line("twoSwitches", -6, 13, k -> twoSwitches(k, 7 - k));
            line("inLoop", -1, 12, k -> inLoop(k));
            line("longs", -1, 11, k -> longs(k));
            line("every4", -2, 400, k -> SwitchStrides.every4(k));
            line("every10", -2, 994, k -> SwitchStrides.every10(k));
            line("every2to998", -2, 1002, k -> SwitchStrides.every2to998(k));
            line("every2to1000", -2, 1002, k -> SwitchStrides.every2to1000(k));
        }
    }
}
