package malformed;

// The class whose file is damaged in different ways before the program runs.
public class Victim {
    public static String hello() { return "hello from an intact Victim"; }
}
