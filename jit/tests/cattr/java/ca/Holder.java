package ca;

// A class with a final instance field, written from outside by assembled code.
public class Holder {
    public final int v;

    public Holder() { v = 1; }
}
