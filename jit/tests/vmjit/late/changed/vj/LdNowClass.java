package vj;

public class LdNowClass {
    public int m(int x) {
        return x;
    }
}
