package vj;

// Loops inside subroutines (vj.SubroutineLoopShapes, in jasmin) and inside exception handlers, each
// method called a few times: its first call's loop jumps back often enough to go on in compiled
// code where transfers are on, the later calls run it compiled or interpreted. A transfer out of a
// loop inside a subroutine once took the interpreter's return address (a bytecode offset) for a
// code address: the subroutine's return jumped there and the machine died.
public class SubroutineLoops {
    // A loop in a handler: 100 / d, or the loop's sum when d is 0.
    static int catchLoop(int n, int d) {
        int s = 0;
        try {
            s = 100 / d;
        } catch (ArithmeticException e) {
            for (int i = 0; i < n; i++)
                s += i * 3;
        }
        return s;
    }

    // A loop in a handler that throws into the handler of a try region around the loop, whose
    // own loop goes on.
    static int nestedCatchLoop(int n, int d, int at) {
        int s = 0;
        try {
            s = 100 / d;
        } catch (ArithmeticException e) {
            try {
                for (int i = 0; i < n; i++)
                    s += 60 / (i - at);
            } catch (ArithmeticException f) {
                for (int i = 0; i < n; i++)
                    s -= i;
            }
        }
        return s;
    }

    // A loop in a finally clause: its copy in the handler runs before the exception goes on.
    static int finallyLoop(int n, int d) {
        int s = 1;
        try {
            s = 100 / d;
        } finally {
            for (int i = 0; i < n; i++)
                s += i;
        }
        return s;
    }

    static String finallyText(int n, int d) {
        try {
            return Integer.toString(finallyLoop(n, d));
        } catch (ArithmeticException e) {
            return "ArithmeticException";
        }
    }

    public static void main(String[] args) {
        int[] ns = {10, 1, 0, 7, 12};
        int[] ds = {0, 3, 0, -5, 0};
        for (int r = 0; r < 3; r++) {
            for (int k = 0; k < ns.length; k++) {
                int n = ns[k] + r, d = ds[k];
                System.out.println("n=" + n + " d=" + d
                        + " loopInSub " + SubroutineLoopShapes.loopInSub(n)
                        + " loopInInnerSub " + SubroutineLoopShapes.loopInInnerSub(n)
                        + " loopAfterInnerSub " + SubroutineLoopShapes.loopAfterInnerSub(n)
                        + " loopInHandlerInSub " + SubroutineLoopShapes.loopInHandlerInSub(n, d)
                        + " loopInSubCaught " + SubroutineLoopShapes.loopInSubCaught(n, 4 - d)
                        + " subNeverReturns " + SubroutineLoopShapes.subNeverReturns(n)
                        + " loopCallsSub " + SubroutineLoopShapes.loopCallsSub(n)
                        + " loopCallsLoopingSub " + SubroutineLoopShapes.loopCallsLoopingSub(n, k + r == 0 ? 1 : k + 2)
                        + " catchLoop " + catchLoop(n, d)
                        + " nestedCatchLoop " + nestedCatchLoop(n, d, k + 2)
                        + " finallyLoop " + finallyText(n, d));
            }
        }
    }
}
