package vj;

// Parameters overwritten before a loop, in methods whose first call goes on in compiled code from
// the loop (a transfer from the interpreter) and whose later calls enter the compiled code at its
// start. Arguments that arrive in registers are taken into locals of their own at the method's
// entry; that first store is dead on the way from the entry (the parameter is overwritten), but
// the transfer takes the interpreter's value of the parameter into the same local, which the code
// after the loop reads. Each method returns what it read after its loop, and every call prints it.
public class TransferDeadStores {
    int base = 7;

    // An int parameter overwritten before a try region holding the loop.
    static int tryLoop(int a) {
        int i = 0;
        a = -19112;
        try {
            for (i = 1; i < 59; ++i)
                ;
        } catch (ArithmeticException e) {
        }
        return a + i;
    }

    // The same without a try region.
    static int plainLoop(int a) {
        int i;
        a = 31337;
        for (i = 0; i < 40; i++)
            ;
        return a - i;
    }

    // A long parameter (two argument words) overwritten; the int after it is read in the loop.
    static long longParam(long a, int k) {
        a = 0x123456789L;
        long s = 0;
        for (int i = 0; i < 30; i++)
            s += k;
        return a ^ s;
    }

    // The receiver never read, the first int overwritten, the second read in the loop.
    int receiverUnused(int a, int b) {
        a = -5;
        int s = 0;
        for (int i = 0; i < 25; i++)
            s += b;
        return a * 1000 + s;
    }

    // The receiver read after the loop, a reference parameter overwritten.
    String objectParam(String t) {
        t = "kept";
        int n = 0;
        for (int i = 0; i < 33; i++)
            n += i;
        return t + (n + base);
    }

    // Overwritten inside the try region, ahead of the loop.
    static int insideTry(int a, int b) {
        int i = 0;
        try {
            a = b * 3;
            for (i = 0; i < 21; i++)
                ;
        } catch (RuntimeException e) {
            a = -1;
        }
        return a + i;
    }

    // Overwritten on both arms of a branch.
    static int bothArms(int a) {
        if (a < 2)
            a = 100;
        else
            a = 200;
        int i;
        for (i = 0; i < 17; i++)
            ;
        return a + i;
    }

    // Two int parameters, both overwritten, one of them read in the loop.
    static int twoOverwritten(int a, int b) {
        a = 11;
        b = 13;
        int s = 0;
        for (int i = 0; i < 19; i++)
            s += b;
        return a * 100 + s;
    }

    public static void main(String[] args) {
        TransferDeadStores o = new TransferDeadStores();
        long sum = 0;
        for (int k = 0; k < 4; k++) {
            int r1 = tryLoop(k), r2 = plainLoop(k), r6 = insideTry(k, k + 5), r7 = bothArms(k);
            int r8 = twoOverwritten(k, k + 1), r4 = o.receiverUnused(k, k + 2);
            long r3 = longParam(k, k + 1);
            String r5 = o.objectParam("gone" + k);
            System.out.println(k + ": " + r1 + " " + r2 + " " + r3 + " " + r4 + " " + r5 + " " + r6 + " " + r7 + " " + r8);
            sum += r1 + r2 + r3 + r4 + r5.length() + r6 + r7 + r8;
        }
        System.out.println("sum = " + sum);
    }
}
