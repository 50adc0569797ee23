package vj;

// Methods whose loop is entered from the interpreter after its backward jumps, where the way from
// the method's entry to the loop passes an exception handler once a compare of constants is
// decided: the try body always throws, and the other arm of the compare goes. The blocks the
// transfer entry reaches are then reached by the handler too; they belong to the transfer's
// ordinary flow. (The block order once took them for the handler's, refused the order and left a
// list half rewritten, some blocks twice and others missing: the dead-store pass renumbered the
// locals of a block twice, to a local numbered 65535, or the compile gave up.)
public class TransferHandlerPath {
    static double scale = -2147483649.0;
    int step = 0;

    // The compare is decided by the quadruple copy propagation: the locals it reads are written
    // again later, so the bytecode optimizer keeps it.
    int foldedToHandler(double unused) {
        int i = 11;
        long outer = 0;
        short limit = (short) 32767;
        long count = -1L;
        char tag = (char) 166;
        long taken = 0L;
        double tiny = 1.5e-5;
        short top = (short) 32767;
        double[] ds = new double[29];
        short[] ss = new short[4];
        if (limit > i) {
            try {
                if (true)
                    throw new IllegalStateException();
            } catch (Throwable t) {
                count = -0x40000000;
                taken -= 27;
            }
        } else {
            count -= taken ^ outer;
        }
        i = 29;
        do {
            ds[57 - i] = 0.1f / tiny;
            if (i == -119)
                for (outer = 29L; 1 < outer; outer--)
                    scale *= -1e20f;
        } while (++i < 53);
        if (-ss[1] != (i >>> i)) {
            for (outer = 2L; outer != 3L; outer += 1) {
                for (i = 3; 4 != i; ++i)
                    count--;
                limit += step == 65535 ? -32 : 17;
            }
        }
        System.out.println("foldedToHandler " + i + " " + outer + " " + limit + " " + count + " " + (int) tag + " "
                + taken + " " + tiny + " " + top + " " + scale + " " + text(ds) + " " + text(ss));
        return (int) (i + outer + limit + count);
    }

    // The compare is decided by the bytecode optimizer already.
    static long constantToHandler(double p) {
        int a = 11;
        short b = (short) 32767;
        long acc = -1L;
        long sub = 0L;
        double[] ds = new double[29];
        if (b > a) {
            try {
                if (true)
                    throw new IllegalStateException();
            } catch (Throwable t) {
                acc = -0x40000000;
                sub -= 27;
            }
        } else {
            acc -= sub;
        }
        a = 29;
        do {
            ds[57 - a] = 0.1f / 1.5e-5 + p;
            acc += a;
        } while (++a < 53);
        b += a == 65535 ? -32 : 17;
        return acc + sub + b + (long) ds[3];
    }

    static String text(double[] a) {
        StringBuilder b = new StringBuilder("[");
        for (int i = 0; i < a.length; i++)
            b.append(i == 0 ? "" : ",").append(a[i]);
        return b.append(']').toString();
    }

    static String text(short[] a) {
        StringBuilder b = new StringBuilder("[");
        for (int i = 0; i < a.length; i++)
            b.append(i == 0 ? "" : ",").append(a[i]);
        return b.append(']').toString();
    }

    public static void main(String[] args) {
        TransferHandlerPath o = new TransferHandlerPath();
        for (int k = 0; k < 3; k++) {
            System.out.println("foldedToHandler returns " + o.foldedToHandler(k));
            System.out.println("constantToHandler returns " + constantToHandler(k * 0.5));
        }
    }
}
