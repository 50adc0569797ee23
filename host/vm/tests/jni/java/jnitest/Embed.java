package jnitest;

// Called from a C program that starts the virtual machine through the invocation interface.
public class Embed {
    static int calls;

    public static int compute(int x, long y, String s) {
        calls++;
        return (int) (x * y) + s.length() * 1000 + calls * 100000;
    }

    public static String property(String name) {
        return name + "=" + System.getProperty(name);
    }

    public static void fail(String why) {
        throw new IllegalStateException(why);
    }

    public static void quit(int status) {
        System.out.println("exiting with " + status);
        System.exit(status);
    }

    public static void main(String[] args) {
        System.out.println("Embed.main with " + args.length + " arguments");
    }
}
