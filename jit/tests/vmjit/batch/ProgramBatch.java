import java.lang.reflect.InvocationTargetException;

/**
 * Runs several programs' main methods in one process, one after the other, each with no
 * arguments: before each program it writes the line "==== program MAIN" on standard output and
 * on standard error, and after the last "==== end" on both, so that a script cuts each program's
 * share of the two streams out and compares it with that program's own run. A program that throws
 * out of its main method is reported on standard error (the batch then goes on with the next one)
 * and makes the exit status 1.
 *
 *   ProgramBatch MAIN...
 */
public final class ProgramBatch {
    static final String MARK = "==== ";

    private ProgramBatch() {
    }

    static void mark(String what) {
        System.out.println(MARK + what);
        System.out.flush();
        System.err.println(MARK + what);
        System.err.flush();
    }

    public static void main(String[] mains) throws Exception {
        int status = 0;
        for (String main : mains) {
            mark("program " + main);
            try {
                Class.forName(main).getMethod("main", String[].class).invoke(null, (Object) new String[0]);
            } catch (InvocationTargetException e) {
                System.out.flush();
                System.err.println("ProgramBatch: " + main + " threw " + e.getCause());
                status = 1;
            }
        }
        mark("end");
        System.exit(status);
    }
}
