package bp;

// Call sites whose arguments come from locals, constants, the receiver, shuffles and stores, and
// stretches of bytecode that leave one value of each type.
public class Params {
    int f;

    static int sink(int a, long b, Object c) { return a; }
    static int sink2(int a, int b) { return a + b; }
    static void all(String s, int i, char c, long l, int n, byte b, boolean z) { }
    int inst(int a, int b) { return a + b + f; }

    static int direct(int a, long b, Object c) { return sink(a, b, c); }
    int viaThis(int a) { return inst(a, f); }
    static int consts() { return sink(5, 7L, null); }
    static int shuffled(int a, long b, Object c) { return sink(a, b, c = null); }
    static int clobbered(int a) { return sink2(a, a = 2); }
    static int moved(int a, int b) { int x = b; return sink2(x, a); }
    static int joined(int a, boolean c) { return sink2(a, c ? 1 : 2); }
    static int driver() {
        Params p = new Params();
        stretches("s", 1, 2L, "o");
        return p.viaThis(1) + direct(1, 2L, null) + consts() + shuffled(1, 2L, null) + clobbered(1) + moved(1, 2) +
               joined(1, true);
    }
    static void stretches(String s, int i, long l, Object o) { all(s, i + 2, (char) i, l, s.length(), (byte) i, o instanceof String); }
}
