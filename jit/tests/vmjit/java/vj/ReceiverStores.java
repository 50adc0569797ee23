package vj;

// The methods of vj.ReceiverStore (written in jasmin), which store null, another object or an int
// into local 0 and read a field through it in a later block, run hot with arguments that make the
// read fault and that do not, called from main (interpreted) and from a compiled caller that may
// inline them: each call prints its value or the exception it raised, and after the synchronized
// one, whether the receiver's monitor is still held.
public class ReceiverStores {
    static final ReceiverStore OTHER = new ReceiverStore(23);
    static final int CALLS = 9;

    // Call c on s with k. main calls it through direct() as well, which the compiler may inline
    // into its caller (the callee's local 0 then lives in one of the caller's locals).
    static int call(int c, ReceiverStore s, int k) {
        switch (c) {
        case 0: return s.armNull(k);
        case 1: return s.jumpNull(k);
        case 2: return s.loopNull(k);
        case 3: return s.otherSelf(OTHER, k);
        case 4: return s.otherSelf(null, k);
        case 5: return s.intThenNull(k - 2);
        case 6: return s.loopReads(k);
        case 7: return s.handlerNull(k - 1);
        default: return s.syncNull(k) + (Thread.holdsLock(s) ? 1000 : 0);
        }
    }

    static String direct(int c, ReceiverStore s, int k) {
        try {
            return Integer.toString(call(c, s, k));
        } catch (NullPointerException e) {
            return "NPE";
        }
    }

    public static void main(String[] args) {
        ReceiverStore self = new ReceiverStore(11);
        // before any loop of main: with transfers, the loop of loopReads goes on in compiled code
        // after its second round, with the null the interpreter stored into local 0
        System.out.println(direct(6, self, 11));
        long h = 0;
        StringBuilder last = new StringBuilder();
        for (int r = 0; r < 30; r++) {
            for (int c = 0; c < CALLS; c++) {
                for (int k = 11; k >= 0; k--) {
                    // called from main, which stays interpreted: each method's own compiled code
                    String v;
                    try {
                        switch (c) {
                        case 0: v = Integer.toString(self.armNull(k)); break;
                        case 1: v = Integer.toString(self.jumpNull(k)); break;
                        case 2: v = Integer.toString(self.loopNull(k)); break;
                        case 3: v = Integer.toString(self.otherSelf(OTHER, k)); break;
                        case 4: v = Integer.toString(self.otherSelf(null, k)); break;
                        case 5: v = Integer.toString(self.intThenNull(k - 2)); break;
                        case 6: v = Integer.toString(self.loopReads(k)); break;
                        case 7: v = Integer.toString(self.handlerNull(k - 1)); break;
                        default: v = Integer.toString(self.syncNull(k) + (Thread.holdsLock(self) ? 1000 : 0)); break;
                        }
                    } catch (NullPointerException e) {
                        v = "NPE";
                    }
                    String w = direct(c, self, k);
                    h = h * 31 + v.hashCode() * 7 + w.hashCode();
                    if (r == 29)
                        last.append(v).append(v.equals(w) ? "" : "/" + w).append(k == 0 ? "\n" : " ");
                }
            }
        }
        System.out.print(last);
        System.out.println(h);
    }
}
