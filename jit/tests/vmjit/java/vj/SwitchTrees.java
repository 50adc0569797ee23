package vj;

// Switches whose compiled form depends on the interpreter's profile of them: each method runs a
// loop over an array of keys, so the two interpreted calls that come before its compilation
// train the profile with the keys of `train`; the compiled calls then dispatch every key of a
// range around the cases, the cases and their neighbours, and both ends of the int range.
// Also the switches that are rewritten without a profile: one case, and cases of one target.
public class SwitchTrees {
    // a table switch whose case 3 takes nine tenths, the default the rest
    static void hotCase(int[] keys, int[] out) {
        for (int i = 0; i < keys.length; i++) {
            int r;
            switch (keys[i]) {
            case 1: r = 10; break;
            case 2: r = 20; break;
            case 3: r = 30; break;
            case 4: r = 40; break;
            case 5: r = 50; break;
            case 6: r = 60; break;
            default: r = -1;
            }
            out[i] = r;
        }
    }
    // a lookup switch whose default takes nearly everything, mostly below its lowest key
    static void lowDefaults(int[] keys, int[] out) {
        for (int i = 0; i < keys.length; i++) {
            int r;
            switch (keys[i]) {
            case 10: r = 1; break;
            case 20: r = 2; break;
            case 30: r = 3; break;
            case 40: r = 4; break;
            case 50: r = 5; break;
            case 60: r = 6; break;
            case 70: r = 7; break;
            case 80: r = 8; break;
            case 90: r = 9; break;
            case 100: r = 10; break;
            default: r = -keys[i];
            }
            out[i] = r;
        }
    }
    // the same, mostly above its highest key
    static void highDefaults(int[] keys, int[] out) {
        for (int i = 0; i < keys.length; i++) {
            int r;
            switch (keys[i]) {
            case -100: r = 1; break;
            case -90: r = 2; break;
            case -80: r = 3; break;
            case -70: r = 4; break;
            case -60: r = 5; break;
            case -50: r = 6; break;
            case -40: r = 7; break;
            case -30: r = 8; break;
            case -20: r = 9; break;
            case -10: r = 10; break;
            default: r = keys[i] + 1;
            }
            out[i] = r;
        }
    }
    // neighbouring keys of one target, both frequent; a frequent gap of one value
    static void neighbours(int[] keys, int[] out) {
        for (int i = 0; i < keys.length; i++) {
            int r;
            switch (keys[i]) {
            case 100: r = 1; break;
            case 102: r = 2; break;
            case 200: case 201: r = 3; break;
            case 300: r = 4; break;
            case 400: r = 5; break;
            case 500: r = 6; break;
            default: r = 0;
            }
            out[i] = r;
        }
    }
    // keys at both ends of the int range, each case frequent
    static void ends(int[] keys, int[] out) {
        for (int i = 0; i < keys.length; i++) {
            int r;
            switch (keys[i]) {
            case Integer.MIN_VALUE: r = 1; break;
            case Integer.MIN_VALUE + 1: r = 2; break;
            case -1: r = 3; break;
            case 0: r = 4; break;
            case Integer.MAX_VALUE - 1: r = 5; break;
            case Integer.MAX_VALUE: r = 6; break;
            default: r = 7;
            }
            out[i] = r;
        }
    }
    // a table switch where no case ran five times: no tree
    static void rare(int[] keys, int[] out) {
        for (int i = 0; i < keys.length; i++) {
            int r;
            switch (keys[i]) {
            case 5: r = 1; break;
            case 6: r = 2; break;
            case 7: r = 3; break;
            case 8: r = 4; break;
            default: r = 9;
            }
            out[i] = r;
        }
    }
    // one case (javac makes a lookup switch of one pair)
    static int oneCase(int k) {
        switch (k) {
        case 7: return 70;
        default: return -7;
        }
    }
    static int oneZero(int k) {
        switch (k) {
        case 0: return 100;
        default: return k;
        }
    }
    static int oneMinus(int k) {
        switch (k) {
        case -1: return 11;
        default: return 12;
        }
    }
    // cases of one target
    static int sameTarget(int k) {
        switch (k) {
        case 3: case 4: case 5: case 6: case 7: case 8: case 9: return 1;
        default: return 2;
        }
    }
    static int sameFromZero(int k) {
        switch (k) {
        case 0: case 1: case 2: case 3: case 4: return k + 1;
        default: return 0;
        }
    }
    static int sameAtMax(int k) {
        switch (k) {
        case Integer.MAX_VALUE - 2: case Integer.MAX_VALUE - 1: case Integer.MAX_VALUE: return 5;
        default: return 6;
        }
    }
    static int sameAtMin(int k) {
        switch (k) {
        case Integer.MIN_VALUE: case Integer.MIN_VALUE + 1: case Integer.MIN_VALUE + 2: return 5;
        default: return 6;
        }
    }

    interface Shape {
        void run(int[] keys, int[] out);
    }

    static int[] repeat(int[][] spec) {
        int n = 0;
        for (int[] s : spec)
            n += s[1];
        int[] keys = new int[n];
        int at = 0;
        // interleaved, as a program would meet them
        for (int round = 0; at < n; round++)
            for (int[] s : spec)
                if (round < s[1])
                    keys[at++] = s[0];
        return keys;
    }

    // every key of lo..hi, the given keys with their neighbours, and both ends of the int range
    static int[] probe(int lo, int hi, int... extra) {
        int[] keys = new int[hi - lo + 1 + 3 * extra.length + 4];
        int at = 0;
        for (int k = lo; k <= hi; k++)
            keys[at++] = k;
        for (int e : extra) {
            keys[at++] = e - 1;
            keys[at++] = e;
            keys[at++] = e + 1;
        }
        keys[at++] = Integer.MIN_VALUE;
        keys[at++] = Integer.MIN_VALUE + 1;
        keys[at++] = Integer.MAX_VALUE - 1;
        keys[at++] = Integer.MAX_VALUE;
        return keys;
    }

    static void check(String name, Shape s, int[] train, int[] probe) {
        int[] out = new int[Math.max(train.length, probe.length)];
        s.run(train, out);
        s.run(train, out);
        for (int pass = 0; pass < 2; pass++) {
            s.run(probe, out);
            long h = 0;
            StringBuilder b = new StringBuilder();
            for (int i = 0; i < probe.length; i++) {
                h = h * 31 + out[i];
                if (i < 24)
                    b.append(' ').append(out[i]);
            }
            System.out.println(name + " " + probe.length + " " + h + b);
        }
    }

    interface Single {
        int at(int k);
    }

    static void single(String name, Single s, int lo, int hi, int... extra) {
        int[] keys = probe(lo, hi, extra);
        long h = 0;
        StringBuilder b = new StringBuilder();
        for (int round = 0; round < 4; round++) {
            for (int i = 0; i < keys.length; i++) {
                int r = s.at(keys[i]);
                if (round == 3) {
                    h = h * 31 + r;
                    if (i < 24)
                        b.append(' ').append(r);
                }
            }
        }
        System.out.println(name + " " + keys.length + " " + h + b);
    }

    public static void main(String[] args) {
        check("hotCase", SwitchTrees::hotCase, repeat(new int[][] {{3, 90}, {100, 5}, {-4, 5}}), probe(-3, 10));
        check("lowDefaults", SwitchTrees::lowDefaults,
              repeat(new int[][] {{3, 60}, {-8, 20}, {15, 6}, {10, 2}, {55, 1}}),
              probe(-5, 115, 10, 100, 55));
        check("highDefaults", SwitchTrees::highDefaults,
              repeat(new int[][] {{5, 60}, {40, 20}, {-15, 6}, {-10, 2}, {-55, 1}}),
              probe(-115, 5, -10, -100, -55));
        check("neighbours", SwitchTrees::neighbours,
              repeat(new int[][] {{200, 30}, {201, 30}, {101, 25}, {100, 10}, {102, 6}, {7, 3}}),
              probe(95, 110, 199, 200, 201, 202, 300, 400, 500));
        check("ends", SwitchTrees::ends,
              repeat(new int[][] {{Integer.MIN_VALUE, 20}, {Integer.MIN_VALUE + 1, 20}, {-1, 20}, {0, 20},
                                  {Integer.MAX_VALUE - 1, 20}, {Integer.MAX_VALUE, 20}, {5, 20}}),
              probe(-4, 4, Integer.MIN_VALUE + 1, Integer.MAX_VALUE - 1));
        check("rare", SwitchTrees::rare, repeat(new int[][] {{5, 2}, {6, 1}, {9, 4}}), probe(0, 12));
        single("oneCase", SwitchTrees::oneCase, -3, 12);
        single("oneZero", SwitchTrees::oneZero, -3, 12);
        single("oneMinus", SwitchTrees::oneMinus, -3, 12);
        single("sameTarget", SwitchTrees::sameTarget, -3, 12);
        single("sameFromZero", SwitchTrees::sameFromZero, -3, 12);
        single("sameAtMax", SwitchTrees::sameAtMax, -3, 3, Integer.MAX_VALUE - 2);
        single("sameAtMin", SwitchTrees::sameAtMin, -3, 3, Integer.MIN_VALUE + 2);
        single("tableOne", SwitchOne::tableOne, -3, 12);
        single("tableZero", SwitchOne::tableZero, -3, 12);
        single("tableSame", SwitchOne::tableSame, -3, 12);
    }
}
