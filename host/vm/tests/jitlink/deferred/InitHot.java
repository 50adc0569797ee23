// The compiler's start falls inside a class's initialisation, and the class's own statics are
// read after it (a read that finds the class still initialising asks whether this thread is the
// one initialising it). The argument picks where the start falls:
//   clinit  a count runs out in a method called by the static initialiser
//   nested  in the initialiser of a class that another class's initialiser reached
//   sync    in a synchronized static method the initialiser calls (the class's monitor held)
//   thread  no count runs out; the initialiser starts a thread and joins it
//   error   the initialiser runs out a count, then fails; the class is then unusable
public class InitHot {
    static int mix(int x) { return x * 31 + (x >>> 3) + 7; }

    // Reads Table's statics from outside Table, during and after its initialisation.
    static class Reader {
        static int at(int i) { return Table.data[i] + Table.extra; }
    }

    static class Table {
        static final int[] data = new int[64];
        static int extra;
        static {
            int s = 0;
            for (int i = 0; i < 3000; i++) s += mix(i);
            for (int i = 0; i < data.length; i++) data[i] = mix(i) ^ s;
            extra = Reader.at(3) & 0xff;
        }
    }

    static class Outer {
        static int value;
        static {
            value = Inner.value + 1;
            value += Reader2.outer();
        }
    }

    static class Inner {
        static int value;
        static {
            for (int i = 0; i < 3000; i++) value += mix(i) & 0xf;
            value += Reader2.inner();
        }
    }

    static class Reader2 {
        static int inner() { return Inner.value; }
        static int outer() { return Outer.value; }
    }

    static class Synced {
        static int total;
        static synchronized int sum(int n) {
            int s = 0;
            for (int i = 0; i < n; i++) s += mix(i) % 1000;
            return s;
        }
        static {
            total = sum(3000);
            synchronized (Synced.class) {
                try {
                    Synced.class.wait(1);
                } catch (InterruptedException e) {
                    throw new RuntimeException(e);
                }
                Synced.class.notifyAll();
            }
            total += ReadSynced.get();
        }
    }

    static class ReadSynced {
        static int get() { return Synced.total % 7; }
    }

    static class Starter {
        static int got;
        static int mine = 5;
        static {
            final int[] box = new int[1];
            Thread t = new Thread() {
                public void run() {
                    int s = 0;
                    for (int i = 0; i < 50; i++) s += i;
                    box[0] = s;
                    System.out.println("thread " + s);
                }
            };
            t.start();
            try {
                t.join();
            } catch (InterruptedException e) {
                throw new RuntimeException(e);
            }
            got = box[0] + ReadStarter.get();
        }
    }

    static class ReadStarter {
        static int get() { return Starter.mine; }
    }

    static class Broken {
        static int value;
        static {
            for (int i = 0; i < 3000; i++) value += mix(i) & 3;
            value += ReadBroken.get();
            if (value > 0) throw new IllegalStateException("broken " + value);
        }
    }

    static class ReadBroken {
        static int get() { return Broken.value & 1; }
    }

    public static void main(String[] a) {
        System.out.println("start " + a[0]);
        switch (a[0]) {
        case "clinit":
            System.out.println("table " + Table.extra + " " + Table.data[10] + " " + Reader.at(63));
            break;
        case "nested":
            System.out.println("outer " + Outer.value + " inner " + Inner.value);
            break;
        case "sync":
            System.out.println("synced " + Synced.total + " " + Synced.sum(10));
            break;
        case "thread":
            System.out.println("starter " + Starter.got);
            break;
        case "error":
            for (int k = 0; k < 2; k++) {
                try {
                    System.out.println("broken " + Broken.value);
                } catch (Throwable e) {
                    Throwable c = e instanceof ExceptionInInitializerError ? e.getCause() : null;
                    System.out.println(e.getClass().getName() + ": " + e.getMessage() +
                                       (c != null ? " / " + c.getClass().getName() + ": " + c.getMessage() : ""));
                }
            }
            break;
        default:
            System.out.println("unknown case");
        }
        int s = 0;
        for (int i = 0; i < 3000; i++) s += mix(i);
        System.out.println("end " + s);
    }
}
