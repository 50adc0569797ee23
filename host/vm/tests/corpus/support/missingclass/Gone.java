package missingclass;

// Present when the program is compiled, absent when it runs.
public class Gone {
    public static int VALUE = 5;
    public int field = 1;
    public static String hello() { return "hello from Gone"; }
}
