package missingclass;

// A class that was present at compile time is missing when the program runs: each use fails with
// NoClassDefFoundError, which the program catches; classes that do not need it keep working.
public class Main {
    static class Child extends Gone { }

    static class Innocent {
        static String use(boolean really) { return really ? Gone.hello() : "Innocent did not touch Gone"; }
    }

    public static void main(String[] args) {
        System.out.println("start");
        try {
            System.out.println(Gone.hello());
        } catch (NoClassDefFoundError e) {
            System.out.println("static call: " + e.getClass().getName() + ": " + e.getMessage());
        }
        try {
            Object o = new Gone();
            System.out.println(o);
        } catch (NoClassDefFoundError e) {
            System.out.println("new: " + e.getClass().getName() + ": " + e.getMessage());
        }
        try {
            System.out.println(Gone.VALUE);
        } catch (NoClassDefFoundError e) {
            System.out.println("static field: " + e.getClass().getName() + ": " + e.getMessage());
        }
        try {
            System.out.println(new Child());
        } catch (NoClassDefFoundError e) {
            System.out.println("subclass: " + e.getClass().getName() + ": " + e.getMessage());
        }
        try {
            Object[] arr = new Gone[2];
            System.out.println(arr.length);
        } catch (NoClassDefFoundError e) {
            System.out.println("array: " + e.getClass().getName() + ": " + e.getMessage());
        }
        System.out.println(Innocent.use(false));
        try {
            System.out.println(Innocent.use(true));
        } catch (LinkageError e) {
            System.out.println("through Innocent: " + e.getClass().getName() + ": " + e.getMessage());
        }
        System.out.println("end");
    }
}
