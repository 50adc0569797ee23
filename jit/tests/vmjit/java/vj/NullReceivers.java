package vj;

// Callees inlined on a receiver that is the null constant: unboxing a null Integer or Long, a
// string switch on a null string, an own getter called on a null local. The inlined body reads a
// field of its receiver through another copy of the same null, taken as safe because of the
// check of the receiver in front of it; the late pass that moves explicit checks down once moved
// that check past the read, and the read faulted where no exception was expected (the VM
// stopped). Each case runs through an interface whose several implementations keep it a method
// of its own, and prints the exception it raised and then a line showing the run went on.
public class NullReceivers {
    interface Step { int run(); }

    int value = 5;
    int value() { return value; }

    static int attempt(String name, Step s) {
        try {
            int v = s.run();
            System.out.println(name + " " + v);
            return v;
        } catch (NullPointerException e) {
            System.out.println(name + " NullPointerException");
            return -1;
        }
    }

    static int fine() { return attempt("fine", new Step() { public int run() { return 7; } }); }

    static int unboxInt() {
        return attempt("unbox int", new Step() { public int run() { Integer i = null; int x = i; return x + 1; } });
    }

    static int unboxLong() {
        return attempt("unbox long", new Step() { public int run() { Long l = null; long x = l; return (int) (x >> 1); } });
    }

    static int stringSwitch() {
        return attempt("string switch", new Step() {
            public int run() {
                String s = null;
                switch (s) { case "a": return 1; case "b": return 2; default: return 3; }
            }
        });
    }

    static int getter() {
        return attempt("getter", new Step() { public int run() { NullReceivers n = null; return n.value() * 3; } });
    }

    static int printed() {
        return attempt("printed", new Step() { public int run() { Integer i = null; int x = i; System.out.println(x); return x; } });
    }

    public static void main(String[] args) {
        int s = 0;
        for (int r = 0; r < 3; r++)
            s += fine() + unboxInt() + unboxLong() + stringSwitch() + getter() + printed();
        System.out.println("s = " + s);
    }
}
