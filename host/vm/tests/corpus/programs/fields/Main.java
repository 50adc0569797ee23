package fields;

// Static and instance fields of every type: default values, get/put, final constants, long and double in objects.
public class Main {
    static boolean sz; static byte sb; static char sc; static short ss; static int si; static long sl; static float sf; static double sd; static Object so;
    boolean z; byte b; char c; short s; int i; long l; float f; double d; Object o; Main next;
    static final int CONST_INT = 0x7fff_ffff;
    static final long CONST_LONG = 0x1234_5678_9abc_def0L;
    static final double CONST_D = 1.0 / 3;
    static final String CONST_S = "constant";
    volatile long vl = -1;
    volatile double vd = 0.5;
    transient int tr = 9;

    static class Parent { int shadow = 1; static int sshadow = 10; int parentOnly = 5; }
    static class Child extends Parent { int shadow = 2; static int sshadow = 20; int sum() { return shadow + super.shadow + parentOnly; } }

    public static void main(String[] args) {
        System.out.println(sz + " " + sb + " " + (int) sc + " " + ss + " " + si + " " + sl + " " + sf + " " + sd + " " + so);
        Main m = new Main();
        System.out.println(m.z + " " + m.b + " " + (int) m.c + " " + m.s + " " + m.i + " " + m.l + " " + m.f + " " + m.d + " " + m.o + " " + m.next);
        sz = true; sb = -128; sc = '\u1234'; ss = -32768; si = Integer.MIN_VALUE; sl = Long.MIN_VALUE; sf = Float.MIN_VALUE; sd = -Double.MAX_VALUE; so = "static";
        m.z = true; m.b = 127; m.c = 'Z'; m.s = 32767; m.i = -1; m.l = 0x0123456789abcdefL; m.f = -0.0f; m.d = Double.MIN_VALUE; m.o = m; m.next = new Main();
        System.out.println(sz + " " + sb + " " + (int) sc + " " + ss + " " + si + " " + sl + " " + sf + " " + sd + " " + so);
        System.out.println(m.z + " " + m.b + " " + m.c + " " + m.s + " " + m.i + " " + m.l + " " + m.f + " " + m.d + " " + (m.o == m) + " " + m.next.i);
        // Read-modify-write on fields of every width.
        for (int k = 0; k < 1000; k++) { m.b++; m.s += 7; m.c++; m.i -= 3; m.l += 0x100000001L; m.f += 0.25f; m.d -= 0.125; sl--; sd /= 2; si++; }
        System.out.println(m.b + " " + m.s + " " + (int) m.c + " " + m.i + " " + m.l + " " + m.f + " " + m.d + " " + sl + " " + sd + " " + si);
        System.out.println(CONST_INT + " " + CONST_LONG + " " + CONST_D + " " + CONST_S + " " + m.vl + " " + m.vd + " " + m.tr);
        m.vl += 0x100000000L; m.vd *= 3;
        System.out.println(m.vl + " " + m.vd);
        // Linked objects through fields.
        Main head = null;
        for (int k = 0; k < 10; k++) { Main n = new Main(); n.i = k; n.l = (long) k << 40; n.next = head; head = n; }
        long total = 0; int count = 0;
        for (Main n = head; n != null; n = n.next) { total += n.l + n.i; count++; }
        System.out.println(count + " " + total);
        Child ch = new Child();
        Parent asParent = ch;
        System.out.println(ch.shadow + " " + asParent.shadow + " " + ch.sum() + " " + Child.sshadow + " " + Parent.sshadow);
        int[] counts = new int[1];
        m.i = 0;
        m.i = m.i++ + ++m.i;
        counts[0] += counts[0]++ + 5;
        System.out.println(m.i + " " + counts[0]);
    }
}
