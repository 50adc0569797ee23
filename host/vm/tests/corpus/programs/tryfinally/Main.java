package tryfinally;

// try/finally in every shape: finally runs on normal exit, on return, on break/continue, on exceptions.
public class Main {
    static StringBuilder log = new StringBuilder();

    @SuppressWarnings("finally")
    static int overrideReturn() {
        try {
            return 1;
        } finally {
            return 2;
        }
    }

    static int valueKept() {
        int x = 10;
        try {
            return x;
        } finally {
            x = 20;
            log.append("[valueKept finally x=").append(x).append(']');
        }
    }

    @SuppressWarnings("finally")
    static String swallow() {
        try {
            throw new IllegalStateException("lost");
        } finally {
            return "swallowed";
        }
    }

    static void nested(int mode) {
        try {
            log.append("a");
            try {
                log.append("b");
                if (mode == 1) throw new RuntimeException("inner");
                if (mode == 2) return;
                log.append("c");
            } finally {
                log.append("d");
                if (mode == 3) throw new IllegalArgumentException("from finally");
            }
            log.append("e");
        } catch (IllegalArgumentException e) {
            log.append("{IAE ").append(e.getMessage()).append('}');
        } finally {
            log.append("f");
        }
        log.append("g");
    }

    static int loops() {
        int count = 0;
        for (int i = 0; i < 10; i++) {
            try {
                if (i % 2 == 0) continue;
                if (i == 7) break;
                count += 10;
            } finally {
                count++;
            }
        }
        return count;
    }

    static long finallyWithLongs(long a) {
        long r = a;
        try {
            r *= 3;
            if (r > 100) throw new ArithmeticException("big");
            return r;
        } catch (ArithmeticException e) {
            r = -r;
            return r;
        } finally {
            r += 1000;
            log.append("[r=").append(r).append(']');
        }
    }

    static int deep(int n) {
        try {
            if (n == 0) throw new RuntimeException("bottom");
            return deep(n - 1) + 1;
        } finally {
            log.append(n);
        }
    }

    public static void main(String[] args) {
        System.out.println(overrideReturn());
        System.out.println(valueKept() + " " + log);
        log.setLength(0);
        System.out.println(swallow());
        for (int m = 0; m <= 3; m++) {
            log.setLength(0);
            try {
                nested(m);
            } catch (RuntimeException e) {
                log.append("<escaped ").append(e.getMessage()).append('>');
            }
            System.out.println("mode " + m + ": " + log);
        }
        System.out.println("loops " + loops());
        log.setLength(0);
        System.out.println(finallyWithLongs(5) + " " + finallyWithLongs(50) + " " + log);
        log.setLength(0);
        try {
            deep(5);
        } catch (RuntimeException e) {
            System.out.println("deep: " + e.getMessage() + " " + log);
        }
        // Finally inside a synchronized block and a while loop with labelled continue.
        Object lock = new Object();
        int sum = 0;
        outer:
        while (sum < 50) {
            synchronized (lock) {
                try {
                    sum += 7;
                    if (sum % 2 == 0) continue outer;
                } finally {
                    sum += 1;
                }
            }
        }
        System.out.println("sum " + sum);
        // try/catch/finally with the exception handled in the middle.
        String s = null;
        try {
            try {
                s.length();
            } finally {
                System.out.println("inner finally");
            }
        } catch (NullPointerException e) {
            System.out.println("outer caught NPE");
        } finally {
            System.out.println("outer finally");
        }
    }
}
