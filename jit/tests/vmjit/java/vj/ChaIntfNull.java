package vj;

// An interface call bound directly to the one implementation: a null receiver still raises
// NullPointerException at the call, and the site stays bound for the calls after it.
public class ChaIntfNull {
    interface Counter {
        int next(int x);
    }

    static class Step implements Counter {
        public int next(int x) { return x + 1; }
    }

    static int advance(Counter c, int x) {
        return c.next(x) * 2;
    }

    public static void main(String[] args) {
        Counter s = new Step();
        for (int i = 0; i < 3; i++)
            System.out.println("advance " + advance(s, i));
        for (int i = 0; i < 2; i++) {
            try {
                System.out.println("advance null: " + advance(null, i));
            } catch (NullPointerException e) {
                System.out.println("advance null: NullPointerException");
            }
        }
        System.out.println("advance " + advance(s, 20));
    }
}
