package vj;

// Virtual calls whose slot has one implementation among the loaded classes when their caller is
// compiled, and classes loaded afterwards that override it: by Class.forName, by a plain `new`,
// and while another thread keeps calling through the site. Each caller must reach the
// overriding method as soon as an object of the new class arrives.
public class Cha {
    static class Meter {
        int read() { return 7; }
    }

    static class Gauge {
        int level() { return 3; }
        int twice() { return 2 * level(); }
    }

    static class Probe {
        int value() { return 0; }
    }

    // Loaded by name only, once readAll is compiled.
    static class Dial extends Meter {
        int read() { return 70; }
    }

    // Made by a plain `new`, once levels is compiled.
    static class Tank extends Gauge {
        int level() { return 30; }
    }

    // Inherits level: loading it breaks nothing.
    static class Barrel extends Gauge {
    }

    // Made while the spinning thread calls poll.
    static class LateProbe extends Probe {
        int value() { return 42; }
    }

    static int readAll(Meter m, int n) {
        int t = 0;
        for (int i = 0; i < n; i++)
            t += m.read();
        return t;
    }

    static int levels(Gauge g) {
        return g.level() * 100 + g.twice();
    }

    static int poll(Probe p) {
        return p.value();
    }

    static volatile Probe current = new Probe();
    static volatile boolean spinning;
    static volatile int seen;
    static volatile long rounds;

    static class Spinner implements Runnable {
        public void run() { i_spin(); }
    }

    // The loop stays interpreted; every round goes through the compiled poll.
    static void i_spin() {
        long n = 0;
        for (;;) {
            int v = poll(current);
            if (v != 0) {
                seen = v;
                rounds = n;
                return;
            }
            n++;
            if (n == 200)
                spinning = true;
        }
    }

    static Object i_make(String name) {
        try {
            return Class.forName(name).newInstance();
        } catch (Exception e) {
            return e;
        }
    }

    // Typed Object, so that verifying this class loads none of them.
    static Object i_tank() { return new Tank(); }

    static Object i_barrel() { return new Barrel(); }

    static Object i_lateProbe() { return new LateProbe(); }

    static void i_sleep() {
        try {
            Thread.sleep(5);
        } catch (InterruptedException e) {
            throw new RuntimeException(e);
        }
    }

    public static void main(String[] args) throws Exception {
        Meter m = new Meter();
        for (int i = 0; i < 5; i++)
            System.out.println("readAll " + readAll(m, i));
        Object dial = i_make("vj.Cha$Dial");
        System.out.println("forName " + dial.getClass().getName());
        System.out.println("readAll dial " + readAll((Meter) dial, 3));
        System.out.println("readAll meter " + readAll(m, 3));

        Gauge g = new Gauge();
        for (int i = 0; i < 4; i++)
            System.out.println("levels " + levels(g));
        System.out.println("levels barrel " + levels((Gauge) i_barrel()));
        System.out.println("levels tank " + levels((Gauge) i_tank()));
        System.out.println("levels gauge " + levels(g));

        for (int i = 0; i < 4; i++)
            System.out.println("poll " + poll(current));
        Thread t = new Thread(new Spinner());
        t.start();
        while (!spinning)
            i_sleep();
        current = (Probe) i_lateProbe();
        t.join(240000);
        if (t.isAlive()) {
            System.out.println("the spinning thread never reached the overriding method");
            System.exit(1);
        }
        System.out.println("spinner saw " + seen + (rounds >= 200 ? " after spinning" : " too early"));
    }
}
