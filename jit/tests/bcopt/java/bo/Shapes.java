package bo;

// Method shapes for the bytecode optimizer: one body block, branches, loops (the first block a
// loop header, once and twice nested), a handler, a switch, a method without locals, an
// instance method with a loop, a method with a call and a class initialiser.
public class Shapes {
    static int counter;
    int field;

    static {
        counter = 3;
        if (counter > 5)
            counter = 0;
    }

    static int straight(int a, int b) {
        return a * b + 1;
    }

    static int cond(int a) {
        if (a > 0)
            return a;
        return -a;
    }

    static int noLocals() {
        return counter > 0 ? counter : -counter;
    }

    static int spin(int n) {
        do {
            n--;
        } while (n > 0);
        return n;
    }

    static int nested(int n) {
        do {
            do {
                n--;
            } while (n > 5);
            n -= 2;
        } while (n > 0);
        return n;
    }

    static int guarded(int[] a, int i) {
        try {
            return a[i];
        } catch (ArrayIndexOutOfBoundsException e) {
            return -1;
        }
    }

    static int choose(int k) {
        switch (k) {
        case 1: return 10;
        case 2: return 20;
        case 3: return 30;
        case 7: return 70;
        default: return 0;
        }
    }

    int sumField(int n) {
        int s = 0;
        for (int i = 0; i < n; i++)
            s += field;
        return s;
    }

    static int caller(int x) {
        return straight(x, 2) + 1;
    }

    public static void main(String[] args) {
        int[] a = {4, 5};
        System.out.println(straight(6, 7) + " " + cond(-4) + " " + noLocals() + " " + spin(3) + " " + nested(20) + " "
                + guarded(a, 1) + " " + guarded(a, 2) + " " + choose(3) + " " + choose(9) + " " + caller(5));
    }
}
