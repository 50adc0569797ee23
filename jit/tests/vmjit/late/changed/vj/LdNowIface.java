package vj;

public interface LdNowIface {
    int m(int x);
}
