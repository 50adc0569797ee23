package exceptions;

// User exceptions: hierarchy, catch order, rethrow, causes, multi-catch, try-with-resources.
public class Main {
    static class AppException extends Exception {
        final int code;
        AppException(String msg, int code) { super(msg); this.code = code; }
        AppException(String msg, Throwable cause) { super(msg, cause); this.code = -1; }
    }

    static class NotFound extends AppException {
        NotFound(String what) { super("not found: " + what, 404); }
    }

    static class Fatal extends RuntimeException {
        Fatal(String m) { super(m); }
        @Override public String getMessage() { return "FATAL " + super.getMessage(); }
    }

    static class Resource implements AutoCloseable {
        final String name;
        final boolean failClose;
        Resource(String name, boolean failClose) { this.name = name; this.failClose = failClose; System.out.println("open " + name); }
        @Override public void close() throws AppException {
            System.out.println("close " + name);
            if (failClose) throw new AppException("close failed " + name, 500);
        }
    }

    static void lookup(String key) throws AppException {
        if (key.equals("missing")) throw new NotFound(key);
        if (key.equals("bad")) throw new AppException("bad key", 400);
        if (key.equals("fatal")) throw new Fatal("stop");
        if (key.equals("npe")) { Object o = null; o.hashCode(); }
        System.out.println("found " + key);
    }

    static void wrap(String key) throws AppException {
        try {
            lookup(key);
        } catch (NotFound e) {
            throw e;
        } catch (AppException e) {
            throw new AppException("wrapped", e);
        }
    }

    static int depth(int n) throws AppException {
        if (n == 0) throw new NotFound("depth");
        try {
            return depth(n - 1);
        } catch (NotFound e) {
            if (n < 3) throw e;
            return n;
        }
    }

    static int divide(int a, int b) { return a / b; }

    static int length(String s) { return s.length(); }

    // Handlers that read the locals a loop changes: the loop inside the try region, or the try
    // region inside the loop with a local changed ahead of it on every trip; the exceptions come
    // from the loop's own division and element loads and from small callees.
    static String scan(int[] a, int stopAt) {
        int i = 0, sum = 0, last = -1;
        try {
            for (i = 0; i < a.length + 2; i++) {
                last = 100 / a[i];
                sum += last;
                if (i == stopAt) throw new IllegalStateException("stop");
            }
        } catch (ArithmeticException e) {
            return "div i=" + i + " sum=" + sum + " last=" + last;
        } catch (ArrayIndexOutOfBoundsException e) {
            return "bounds i=" + i + " sum=" + sum + " last=" + last;
        } catch (IllegalStateException e) {
            return "stop i=" + i + " sum=" + sum + " last=" + last;
        }
        return "none";
    }

    static int innerTry(int[] a) {
        int caught = 0, acc = 0;
        for (int i = 0; i < a.length; i++) {
            int k = a[i];
            acc += k * 3;
            try {
                acc += divide(60, k);
            } catch (ArithmeticException e) {
                caught += i + acc;
            }
        }
        return caught * 1000 + acc;
    }

    static String lengths(String[] s) {
        int total = 0, i = 0;
        try {
            for (; i < s.length; i++) total += length(s[i]);
        } catch (NullPointerException e) {
            return "null at " + i + " after " + total;
        }
        return "total " + total;
    }

    static void handlerLoops() {
        int[] digits = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3};
        int[] zeros = {4, 2, 0, 7, 0, 1};
        String[] words = {"alpha", "be", "gamma", null, "delta"};
        for (int round = 0; round < 4; round++) {
            System.out.println(scan(zeros, 9) + " | " + scan(digits, round) + " | " + scan(digits, 99));
            System.out.println("inner " + innerTry(zeros) + " " + innerTry(digits) + " " + lengths(words) + " | "
                               + lengths(new String[]{"x", "yz"}));
        }
    }

    public static void main(String[] args) throws Exception {
        String[] keys = {"ok", "missing", "bad", "fatal", "npe"};
        for (String k : keys) {
            try {
                wrap(k);
            } catch (NotFound e) {
                System.out.println("NotFound " + e.getMessage() + " code " + e.code);
            } catch (AppException e) {
                System.out.println("App " + e.getMessage() + " cause " + e.getCause().getMessage() + " " + e.getCause().getClass().getName());
            } catch (Fatal | NullPointerException e) {
                System.out.println("multi " + e.getClass().getName() + " " + e.getMessage());
            }
        }
        System.out.println("depth " + depth(6));
        // Throwable.toString format.
        System.out.println(new RuntimeException("msg"));
        System.out.println(new RuntimeException());
        System.out.println(new Fatal("x"));
        System.out.println(new IllegalStateException(new ArithmeticException("inner")).getMessage());
        Throwable chain = new Exception("top", new RuntimeException("middle", new Error("root")));
        for (Throwable t = chain; t != null; t = t.getCause()) System.out.println("chain " + t);
        // try-with-resources with suppressed exceptions.
        try (Resource a = new Resource("A", false); Resource b = new Resource("B", true)) {
            System.out.println("body");
            throw new IllegalStateException("body failed");
        } catch (IllegalStateException e) {
            System.out.println("caught " + e.getMessage() + " suppressed " + e.getSuppressed().length + " " + e.getSuppressed()[0].getMessage());
        }
        try (Resource c = new Resource("C", true)) {
            System.out.println("body2");
        } catch (AppException e) {
            System.out.println("close exception " + e.getMessage() + " " + e.code);
        }
        // Catching by superclass, Error vs Exception.
        Throwable[] ts = {new StackOverflowError(), new AssertionError("assert"), new UnsupportedOperationException("unsupported"),
                          new NumberFormatException("nfe"), new IndexOutOfBoundsException("ioobe")};
        for (Throwable t : ts) {
            try {
                throw t;
            } catch (IllegalArgumentException e) {
                System.out.println("IAE " + e);
            } catch (RuntimeException e) {
                System.out.println("RTE " + e);
            } catch (Error e) {
                System.out.println("Error " + e);
            } catch (Throwable e) {
                System.out.println("Throwable " + e);
            }
        }
        // Exceptions thrown from a catch handler.
        try {
            try {
                throw new AppException("first", 1);
            } catch (AppException e) {
                throw new RuntimeException("second from handler", e);
            } finally {
                System.out.println("finally after handler throw");
            }
        } catch (RuntimeException e) {
            System.out.println(e.getMessage() + " <- " + e.getCause().getMessage());
        }
        // initCause and getLocalizedMessage.
        Exception ic = new Exception("outer");
        ic.initCause(new Exception("cause"));
        System.out.println(ic.getCause().getLocalizedMessage());
        try {
            ic.initCause(null);
        } catch (IllegalStateException e) {
            System.out.println("initCause twice: " + e.getClass().getName());
        }
        int parsed = 0;
        for (String s : new String[]{"12", "x", "-7", "", "99999999999"}) {
            try {
                parsed += Integer.parseInt(s);
            } catch (NumberFormatException e) {
                System.out.println("NFE " + e.getMessage());
            }
        }
        System.out.println("parsed " + parsed);
        handlerLoops();
    }
}
