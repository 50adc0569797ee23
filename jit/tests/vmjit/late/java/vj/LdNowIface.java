package vj;

// A class here; an interface in the version the program runs with.
public class LdNowIface {
    public int m(int x) {
        return x;
    }
}
