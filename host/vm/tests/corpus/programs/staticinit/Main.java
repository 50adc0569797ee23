package staticinit;

// Static initialisation across classes: cycles, failures and the error on a second use.
public class Main {
    static class First {
        static int a = Second.b + 1;
        static { System.out.println("First done a=" + a); }
    }

    static class Second {
        static int b = First.a + 10;  // First is being initialised: sees a == 0
        static { System.out.println("Second done b=" + b); }
    }

    static class Broken {
        static int value;
        static {
            System.out.println("Broken initialising");
            if (Main.fail()) throw new IllegalStateException("cannot initialise");
            value = 1;
        }
        static void use() { System.out.println("unreachable"); }
    }

    static class Chain1 { static final String S; static { S = Chain2.S + "1"; System.out.println("Chain1"); } }
    static class Chain2 { static final String S; static { S = Chain3.S + "2"; System.out.println("Chain2"); } }
    static class Chain3 { static final String S; static { S = "3"; System.out.println("Chain3"); } }

    static class Counter {
        static int instances;
        static final Counter FIRST = new Counter();   // constructed while Counter initialises
        static int after = 100;
        final int id;
        Counter() { id = ++instances; System.out.println("Counter() id=" + id + " after=" + after); }
    }

    static class Big {
        static final long L = System.currentTimeMillis() > 0 ? Long.MAX_VALUE : 0;
        static final double D = Math.sqrt(2);
        static final long[] TABLE = new long[10];
        static {
            for (int i = 0; i < TABLE.length; i++) TABLE[i] = i == 0 ? 1 : TABLE[i - 1] * 7;
        }
    }

    static boolean fail() { return true; }

    public static void main(String[] args) {
        System.out.println("First.a=" + First.a + " Second.b=" + Second.b);
        try {
            Broken.use();
        } catch (ExceptionInInitializerError e) {
            System.out.println("EIIE cause " + e.getCause());
            System.out.println("EIIE message " + e.getMessage());
        }
        try {
            System.out.println(Broken.value);
        } catch (NoClassDefFoundError e) {
            System.out.println("second use: " + e.getClass().getName() + ": " + e.getMessage());
        }
        try {
            new Broken();
        } catch (NoClassDefFoundError e) {
            System.out.println("third use: " + e.getClass().getName() + ": " + e.getMessage());
        }
        System.out.println(Chain1.S);
        System.out.println("FIRST.id=" + Counter.FIRST.id + " instances=" + Counter.instances + " after=" + Counter.after);
        new Counter();
        System.out.println(Big.L + " " + Big.D + " " + Big.TABLE[9]);
    }
}
