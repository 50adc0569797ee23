package vj;

// Deleted after compiling.
public interface LdGoneI {
    int f(int x);
}
