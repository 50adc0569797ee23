package vj;

public class LdSquare extends LdShape {
    static {
        System.out.println("init LdSquare");
    }

    LdSquare(int k) {
        super(k);
    }

    public int area(int x) {
        return x * x + k;
    }

    public int size(int x) {
        return 4 * x;
    }

    public double ratio(double a, double b) {
        return a / b;
    }

    public int hashCode() {
        return 7000 + k;
    }
}
