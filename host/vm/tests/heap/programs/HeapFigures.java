// totalMemory and freeMemory as the heap grows to hold 48 MB and shrinks when they are dropped
// (the shrink leaves a small object above what it gives back): used memory follows the live data.
public class HeapFigures {
    static final long MB = 1 << 20;
    static Object[] held;

    static long used() {
        Runtime rt = Runtime.getRuntime();
        return rt.totalMemory() - rt.freeMemory();
    }

    static String consistent() {
        Runtime rt = Runtime.getRuntime();
        long free = rt.freeMemory(), total = rt.totalMemory(), max = rt.maxMemory();
        return "0 <= free <= total <= max: " + (0 <= free && free <= total && total <= max);
    }

    static void hold(int megabytes) {
        held = new Object[megabytes];
        for (int i = 0; i < megabytes; i++) {
            held[i] = new byte[(int) MB];
        }
    }

    // what holding `megabytes` of arrays shows once collected
    static String grown(int megabytes) {
        hold(megabytes);
        System.gc();
        long used = used();
        return "used holds the " + held.length + "M live: " + (used >= megabytes * MB) + ", within 8M of it: "
                + (used < (megabytes + 8) * MB) + ", " + consistent();
    }

    public static void main(String[] args) {
        System.out.println("at the start, " + consistent());
        System.out.println("grown: " + grown(48));
        Object tail = new int[16];
        held = null;
        System.gc();
        System.gc();
        long shrunk = used();
        System.out.println("shrunk: used under 10M: " + (shrunk < 10 * MB) + ", " + consistent() + ", tail kept: "
                + (tail != null));
        System.out.println("grown again: " + grown(24));
    }
}
