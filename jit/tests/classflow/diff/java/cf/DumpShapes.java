package cf;

import com.varden.jvm.ExtendedSystem;

// Methods whose IR after the bytecode optimizer shows what class flow did: a checkcast of a
// fresh object gone, an instanceof of one folded, an array store of a String into a String[]
// marked as needing no store check, ExtendedSystem.newArray of an int array made a newarray.
public class DumpShapes {
    static class A {
        int v() {
            return 1;
        }
    }

    static int sink;

    static void use(Object o) {
        sink += o == null ? 1 : 2;
    }

    static int castFresh(int n) {
        Object o = new A();
        use(o);
        int s = 0;
        for (int i = 0; i < n; i++)
            s += ((A) o).v();
        return s;
    }

    static int instFresh(int n) {
        Object o = new A();
        use(o);
        if (o instanceof A)
            return n;
        return -n;
    }

    static void storeString(String[] a, int n) {
        for (int i = 0; i < n; i++) {
            String s = String.valueOf(i);
            a[i % a.length] = s;
        }
    }

    static int newInts(int n) {
        int[] a = (int[]) ExtendedSystem.newArray(Integer.TYPE, n, null);
        for (int i = 0; i < a.length; i++)
            a[i] = i;
        return a.length + a[n - 1];
    }

    public static void main(String[] args) {
        int t = 0;
        String[] strings = new String[3];
        for (int k = 1; k <= 10; k++) {
            t += castFresh(k) + instFresh(k) + newInts(k);
            storeString(strings, k);
        }
        System.out.println(t + " " + strings[0] + strings[1] + strings[2] + " " + sink);
    }
}
