package vj;

// Default methods of interfaces called through Interface.super, static methods of interfaces,
// and default methods reached by interface and virtual calls.
public class DefaultCalls {
    interface Left {
        default int who(int x) { return x * 3 + 1; }
        static int twice(int x) { return 2 * x; }
    }

    interface Right {
        default int who(int x) { return x * 5 - 2; }
    }

    static final class Both implements Left, Right {
        public int who(int x) { return Left.super.who(x) + Right.super.who(x); }
    }

    interface Scaled extends Left {
        default int who(int x) { return Left.super.who(x) * 10 + Left.twice(x); }
    }

    static class Plain implements Scaled {
    }

    static class Over implements Scaled, Right {
        public int who(int x) { return Scaled.super.who(x) - Right.super.who(x); }
    }

    interface Named {
        String name();
        default String greet(String to) { return name() + " greets " + to; }
    }

    static final class Tag implements Named {
        public String name() { return "tag"; }
        public String greet(String to) { return "[" + Named.super.greet(to) + "]"; }
    }

    static int through(Left l, int x) { return l.who(x); }

    static int sum(int n) {
        Left[] all = {new Both(), new Plain(), new Over(), new Left() { }};
        int s = 0;
        for (int i = 0; i < n; i++)
            s += through(all[i & 3], i) + Left.twice(i);
        return s;
    }

    public static void main(String[] args) {
        for (int x : new int[] {0, 1, 7, -4, 1000})
            System.out.println(x + ": both " + new Both().who(x) + ", plain " + new Plain().who(x) + ", over "
                               + new Over().who(x) + ", twice " + Left.twice(x));
        for (int r = 0; r < 4; r++)
            System.out.println("sum " + sum(50 + r));
        Tag t = new Tag();
        for (int r = 0; r < 5; r++)
            System.out.println(t.greet("n" + r));
    }
}
