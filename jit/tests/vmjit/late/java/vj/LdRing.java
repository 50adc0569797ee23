package vj;

// A subclass of a subclass; its initialization initializes LdCircle first.
public class LdRing extends LdCircle {
    static {
        System.out.println("init LdRing");
    }

    LdRing(int k) {
        super(k);
    }

    public int area(int x) {
        return super.area(x) - x;
    }

    public double ratio(double a, double b) {
        return a * b;
    }
}
