// Leaves main with an exception.
public class Thrower {
    public static void main(String[] args) {
        throw new IllegalStateException("thrown from main with " + args.length + " arguments");
    }
}
