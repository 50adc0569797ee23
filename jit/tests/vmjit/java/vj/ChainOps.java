package vj;

// Code the use-definition chains change: array copies inlined (overlapping and disjoint ranges,
// a range leaving the array by its last element only, a source that is null on a rare path, an
// element type that does not fit), stores whose type checks may or may not go, a parameter
// redefined on one path before a handler that reads it, a static counter updated in place, and
// an empty loop whose step never ends it (a watchdog reports it still running).
public class ChainOps {
    static int count;
    static int[] pool = new int[8];

    static void bump() {
        count++;
    }

    static String copies(int n) {
        int[] a = new int[10];
        int[] b = new int[10];
        for (int i = 0; i < 10; i++)
            a[i] = i + n;
        System.arraycopy(a, 0, b, 0, 10);
        System.arraycopy(a, 0, a, 1, 9);
        System.arraycopy(b, 2, b, 0, 8);
        StringBuilder s = new StringBuilder();
        for (int i = 0; i < 10; i++)
            s.append(a[i]).append(i < 9 ? "," : "|");
        for (int i = 0; i < 10; i++)
            s.append(b[i]).append(i < 9 ? "," : "");
        return s.toString();
    }

    static String outOfBounds(int len) {
        int[] a = new int[10];
        int[] b = new int[10];
        try {
            System.arraycopy(a, 1, b, 0, len);
            return "copied " + len;
        } catch (ArrayIndexOutOfBoundsException e) {
            return "AIOOBE " + len + " " + b[0];
        }
    }

    static String nullSource(boolean rare) {
        int[] src = new int[4];
        if (rare)
            src = null;
        int[] dst = new int[4];
        try {
            System.arraycopy(src, 0, dst, 0, 4);
            return "copied";
        } catch (NullPointerException e) {
            return "NPE";
        }
    }

    static String wrongType() {
        int[] a = new int[3];
        String[] b = new String[3];
        try {
            System.arraycopy(a, 0, b, 0, 3);
            return "copied";
        } catch (ArrayStoreException e) {
            return "ASE copy";
        }
    }

    static String storeBuffer(Object o) {
        Object[] a = new String[2];
        try {
            a[0] = "text";
            a[1] = o;
            return "stored " + a[1];
        } catch (ArrayStoreException e) {
            return "ASE store " + a[0];
        }
    }

    static int handlerReadsParameter(int p, int d) {
        try {
            if (d > 5)
                p = 100;
            return 1000 / (d - 7);
        } catch (ArithmeticException e) {
            return p;
        }
    }

    static int spin(int i, int n) {
        while (i < n)
            i = i * 1;
        return i;
    }

    public static void main(String[] args) throws Exception {
        for (int round = 0; round < 3; round++) {
            bump();
            System.out.println(copies(round));
            System.out.println(outOfBounds(9) + " " + outOfBounds(10));
            System.out.println(nullSource(false) + " " + nullSource(round == 2));
            System.out.println(wrongType());
            System.out.println(storeBuffer("s") + " " + storeBuffer(new StringBuffer("b")));
            System.out.println(handlerReadsParameter(1, 3) + " " + handlerReadsParameter(2, 7) + " "
                               + handlerReadsParameter(3, 6));
            System.out.println(spin(5, 3) + " " + count);
        }
        Thread watchdog = new Thread(() -> {
            try {
                Thread.sleep(1500);
            } catch (InterruptedException e) {
            }
            System.out.println("still running");
            System.out.flush();
            Runtime.getRuntime().halt(0);
        });
        watchdog.setDaemon(true);
        watchdog.start();
        System.out.println(spin(0, 3));
    }
}
