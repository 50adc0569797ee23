import java.io.BufferedReader;
import java.io.FileReader;
import java.io.IOException;

/**
 * Loads, links and initializes each class named in a file (one name a line, the first word of the
 * line) and prints one verdict line for each, as soon as it is known:
 *
 *   V <name> OK                              initialized
 *   V <name> RAN <class of the throwable>    its code ran (its initializer threw, or an error came
 *                                            from a frame of the class's own package)
 *   V <name> <class of the error> <message>  refused before any of its code ran
 *
 * Before it, "L <name>" once the class has loaded and linked (verified) without being initialized
 * (looking a method up links a class on both machines): a process that hangs after it was running
 * the class's initializer. Only the message's first line is printed. A process that dies leaves the lines of the classes
 * before; the runner goes on after the class it died on.
 */
public final class VerifyDriver {
    private VerifyDriver() {
    }

    public static void main(String[] args) throws IOException {
        ClassLoader loader = VerifyDriver.class.getClassLoader();
        BufferedReader in = new BufferedReader(new FileReader(args[0]));
        for (String line; (line = in.readLine()) != null; ) {
            line = line.trim();
            if (line.isEmpty()) {
                continue;
            }
            int sp = line.indexOf(' ');
            String name = sp < 0 ? line : line.substring(0, sp);
            System.out.println("V " + name + " " + verdict(name, loader));
            System.out.flush();
        }
        in.close();
    }

    private static String verdict(String name, ClassLoader loader) {
        try {
            // loaded and linked (verified), not initialized: looking a method up links the class
            Class<?> c = Class.forName(name, false, loader);
            try {
                c.getMethod("verifydiff$link");
            } catch (NoSuchMethodException e) {
                // as expected
            }
            System.out.println("L " + name);
            System.out.flush();
            Class.forName(name, true, loader);
            return "OK";
        } catch (Throwable t) {
            String cls = t.getClass().getName();
            if (t instanceof ExceptionInInitializerError || ranIn(t, name)) {
                Throwable c = t.getCause() != null ? t.getCause() : t;
                return "RAN " + c.getClass().getName();
            }
            return cls + " " + firstLine(t.getMessage());
        }
    }

    /** Whether t was thrown from code of name's package (the mutant's own classes). */
    private static boolean ranIn(Throwable t, String name) {
        int dot = name.indexOf('.');
        String pkg = dot < 0 ? "" : name.substring(0, dot + 1);
        StackTraceElement[] st = t.getStackTrace();
        if (st == null) {
            return false;
        }
        for (StackTraceElement e : st) {
            if (e != null && e.getClassName() != null && e.getClassName().startsWith(pkg)) {
                return true;
            }
        }
        return false;
    }

    private static String firstLine(String s) {
        if (s == null) {
            return "";
        }
        int nl = s.indexOf('\n');
        return (nl < 0 ? s : s.substring(0, nl)).trim();
    }
}
