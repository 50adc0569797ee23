package bc;

// Calls that name interface methods outside invokeinterface: a default method called through
// Interface.super (invokespecial) and a static method of an interface (invokestatic).
public class Defaults implements DefaultsLeft {
    public int who() { return DefaultsLeft.super.who() + DefaultsLeft.two(); }
}

interface DefaultsLeft {
    default int who() { return 1; }
    static int two() { return 2; }
}
