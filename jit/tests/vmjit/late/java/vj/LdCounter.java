package vj;

// A receiver of interface calls only: it is no LdShape.
public class LdCounter implements LdSized {
    static {
        System.out.println("init LdCounter");
    }

    int n;

    public int size(int x) {
        n++;
        return n * 10 + x;
    }

    public double ratio(double a, double b) {
        return Double.NaN;
    }
}
