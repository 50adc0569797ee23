import java.lang.reflect.InvocationTargetException;

// Loads, links and initialises each class named (one shape of the verifier's each) and runs its
// static run() three times; one line per class: what run returned or threw, or the error that refused the
// class (its first line and, for a message that has them, its location and reason lines).
public class VerifyShapes {
    static String describe(Throwable e) {
        String m = e.getMessage();
        if (m == null) {
            return e.getClass().getName();
        }
        String[] lines = m.split("\n");
        StringBuilder s = new StringBuilder(e.getClass().getName()).append(": ").append(lines[0]);
        for (int i = 1; i + 1 < lines.length; i++) {
            String l = lines[i].trim();
            if (l.equals("Location:") || l.equals("Reason:")) {
                s.append(" | ").append(lines[i + 1].trim());
            }
        }
        return s.toString();
    }

    static String run(Class<?> c) throws ReflectiveOperationException {
        try {
            return "ran: " + c.getMethod("run").invoke(null);
        } catch (InvocationTargetException e) {
            return "threw: " + describe(e.getCause());
        }
    }

    public static void main(String[] args) {
        for (String name : args) {
            String line;
            try {
                Class<?> c = Class.forName(name);
                // three runs, so that a run() is compiled after its second call where the
                // compiler waits for two; a later run that ends otherwise is shown too
                line = run(c);
                for (int i = 0; i < 2; i++) {
                    String again = run(c);
                    if (!again.equals(line)) {
                        line += " (then " + again + ")";
                    }
                }
            } catch (Throwable e) {
                line = describe(e);
            }
            System.out.println(name + ": " + line);
        }
    }
}
