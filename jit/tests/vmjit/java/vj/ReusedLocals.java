package vj;

import java.lang.reflect.InvocationTargetException;

// A reference local whose field or call already took a null check, then overwritten with a value
// that may be null: the access after the store needs a check of its own, in the block of the store
// and in the blocks behind it. Inlined callees reuse the locals of callees before them the same way
// (their receivers and arguments live in the caller's frame), and the shape of a program whose
// main was called through reflection: a String used by inlined calls, then a null one in a
// try/finally inside a handler.
public class ReusedLocals {
    int v;

    ReusedLocals(int v) { this.v = v; }

    int get() { return v; }

    // The store and the second access in the block of the first access.
    static int sameBlock(ReusedLocals a, ReusedLocals b) {
        int x = a.v;
        a = b;
        return x + a.v;
    }

    // The store and the second access in a block whose only predecessor made the first one.
    static int nextBlock(ReusedLocals a, ReusedLocals b, int k) {
        int x = a.v;
        if (k > 0) {
            a = b;
            x += a.v;
        }
        return x;
    }

    // The store in the block of the first access, the second one in the block behind it.
    static int storedBefore(ReusedLocals a, ReusedLocals b, int k) {
        int x = a.v;
        a = b;
        if (k > 0)
            x += a.v;
        return x;
    }

    // A call on the stored value instead of a field.
    static int callAfterStore(ReusedLocals a, ReusedLocals b) {
        int x = a.get();
        a = b;
        return x + a.get();
    }

    // Two inlined calls in a row: the second callee's receiver may take the first one's local.
    static int twoCallees(ReusedLocals a, ReusedLocals b) {
        return a.get() + b.get();
    }

    // Strings appended (their calls inlined), then a null String's length inside try/finally.
    static int stringsThenNull(String s) {
        StringBuilder log = new StringBuilder();
        for (int m = 0; m < 3; m++)
            log.setLength(0);
        log.append("mode ").append(s == null ? 0 : 1).append(':');
        System.out.println(log);
        try {
            try {
                return s.length();
            } finally {
                System.out.println("  inner finally");
            }
        } catch (NullPointerException e) {
            System.out.println("  caught NPE");
            return -1;
        }
    }

    interface Case {
        int run(ReusedLocals a, ReusedLocals b, int k);
    }

    static final String[] NAMES = {"sameBlock", "nextBlock", "storedBefore", "callAfterStore", "twoCallees"};
    static final Case[] CASES = {
        (a, b, k) -> sameBlock(a, b),
        (a, b, k) -> nextBlock(a, b, k),
        (a, b, k) -> storedBefore(a, b, k),
        (a, b, k) -> callAfterStore(a, b),
        (a, b, k) -> twoCallees(a, b),
    };

    public static void runCases() {
        ReusedLocals one = new ReusedLocals(1);
        ReusedLocals two = new ReusedLocals(2);
        for (int c = 0; c < CASES.length; c++) {
            for (int i = 0; i < 4; i++) {
                ReusedLocals b = (i & 1) == 0 ? two : null;
                int k = i >> 1;
                try {
                    System.out.println(NAMES[c] + " " + i + " = " + CASES[c].run(one, b, k));
                } catch (NullPointerException e) {
                    System.out.println(NAMES[c] + " " + i + " NPE");
                }
            }
        }
        System.out.println("stringsThenNull = " + stringsThenNull("abc"));
        System.out.println("stringsThenNull = " + stringsThenNull(null));
    }

    public static void main(String[] args) throws Exception {
        runCases();
        // Again, called through reflection.
        try {
            ReusedLocals.class.getMethod("runCases", new Class<?>[0]).invoke(null, new Object[0]);
        } catch (InvocationTargetException e) {
            System.out.println("reflective call threw " + e.getCause());
        }
    }
}
