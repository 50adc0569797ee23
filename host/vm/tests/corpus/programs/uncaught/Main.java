package uncaught;

// An exception nobody catches ends the program with status 1 and a report on the error stream.
public class Main {
    static class ConfigError extends RuntimeException {
        ConfigError(String msg, Throwable cause) { super(msg, cause); }
    }

    static void load(String name) {
        try {
            Integer.parseInt(name);
        } catch (NumberFormatException e) {
            throw new ConfigError("cannot load " + name, e);
        }
    }

    public static void main(String[] args) {
        System.out.println("starting");
        try {
            load("12");
            System.out.println("12 loaded");
        } finally {
            System.out.println("finally runs before the failure");
        }
        try {
            load("twelve");
        } finally {
            System.out.println("finally runs while the exception propagates");
        }
        System.out.println("not reached");
    }
}
