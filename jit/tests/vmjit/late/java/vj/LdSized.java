package vj;

public interface LdSized {
    int size(int x);

    double ratio(double a, double b);
}
