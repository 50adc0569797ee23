package vj;

// Loops entered from the interpreter whose locals share slots with earlier ones: javac gives the
// slots of a block's locals back, so a double or a long can live in the words that held a
// reference or an int before the loop. The loops read those values; every result is printed, so
// a word lost at the transfer shows. (A double that shares no slot is the control.)
public class TransferWideSlots {
    static final int N = 3000;

    static void i_report(String what, double value) { System.out.println(what + ": " + value); }
    static void i_report(String what, long value) { System.out.println(what + ": " + value); }

    // A double in the slot a reference held.
    static double doubleAfterReference(String[] args) {
        {
            Object o = args;
            if (o == null)
                return -1;
        }
        double dt = 0.01;
        double acc = 0;
        for (int s = 0; s < N; s++)
            acc += dt;
        i_report("dt", dt);
        return acc;
    }

    // A long in the slots an int and a reference held.
    static long longAfterIntAndReference(int k) {
        {
            int i = k * 3;
            String t = "x" + i;
            if (t.isEmpty())
                return -1;
        }
        long step = 0x100000003L;
        long acc = 0;
        for (int s = 0; s < N; s++)
            acc += step;
        i_report("step", step);
        return acc;
    }

    // A double after a reference, both words read in a nested loop with a reference beside it.
    static double nested(Object[] items) {
        {
            Object first = items[0];
            if (first == null)
                return -1;
        }
        double scale = 1.5;
        double acc = 0;
        for (int s = 0; s < N / 10; s++)
            for (int j = 0; j < items.length; j++)
                acc += scale * j;
        i_report("scale", scale);
        return acc;
    }

    // A double no other local shares.
    static double doubleAlone() {
        double dt = 0.25;
        double acc = 0;
        for (int s = 0; s < N; s++)
            acc += dt;
        return acc;
    }

    public static void main(String[] args) {
        i_report("double after a reference", doubleAfterReference(new String[] {"a"}));
        i_report("long after an int and a reference", longAfterIntAndReference(7));
        i_report("nested", nested(new Object[] {"p", "q", "r"}));
        i_report("double alone", doubleAlone());
    }
}
