package vj;

// An interface here; a class in the version the program runs with.
public interface LdNowClass {
    int m(int x);
}
