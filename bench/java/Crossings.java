import java.util.HashMap;

// Calls that cross between interpreted and compiled methods, in three shapes:
//   into N  an interpreted loop calling a small static int method N times (the callee is
//           compiled when a compiler runs);
//   back N  the same loop calling a small method that itself calls one that stays
//           interpreted (a dynamic call site keeps it from the compiler), so every
//           iteration crosses twice;
//   lib N   a library-heavy program: N string keys built with a StringBuilder, put into a
//           HashMap and looked up again.
// The result goes to standard output (compared between runtimes); for the first two shapes
// the cost of one call, measured against the same loop with the body written inline, goes to
// standard error as "ns per call: X".
public class Crossings {
    static int add(int a, int b) {
        return (a ^ b) + 1;
    }

    // Never set: the branch below is never taken, but the compiler cannot know it.
    static boolean neverSet;

    static int twice(int a) {
        if (neverSet) {
            // never run: the dynamic call site keeps this method interpreted
            Runnable r = () -> { };
            r.run();
        }
        return a + a;
    }

    static int viaTwice(int a, int b) {
        return twice(a ^ b) + 1;
    }

    static void report(long inline, long called, int n, int calls) {
        double ns = (double) (called - inline) / n / calls;
        System.err.printf("ns per call: %.1f%n", ns);
    }

    static void into(int n) {
        int s = 0;
        long t0 = System.nanoTime();
        for (int i = 0; i < n; i++)
            s = (s ^ i) + 1;
        long t1 = System.nanoTime();
        int c = 0;
        for (int i = 0; i < n; i++)
            c = add(c, i);
        long t2 = System.nanoTime();
        System.out.println("into " + n + ": " + s + " " + c);
        report(t1 - t0, t2 - t1, n, 1);
    }

    static void back(int n) {
        int s = 0;
        long t0 = System.nanoTime();
        for (int i = 0; i < n; i++) {
            int a = s ^ i;
            s = a + a + 1;
        }
        long t1 = System.nanoTime();
        int c = 0;
        for (int i = 0; i < n; i++)
            c = viaTwice(c, i);
        long t2 = System.nanoTime();
        System.out.println("back " + n + ": " + s + " " + c);
        report(t1 - t0, t2 - t1, n, 2);
    }

    static void lib(int n) {
        HashMap<String, Integer> map = new HashMap<>();
        StringBuilder sb = new StringBuilder();
        for (int i = 0; i < n; i++) {
            sb.setLength(0);
            sb.append("key").append(i);
            map.put(sb.toString(), i);
        }
        long sum = 0;
        int missing = 0;
        for (int i = 0; i < n; i++) {
            sb.setLength(0);
            sb.append("key").append((i * 7L) % (n + n / 10));
            Integer v = map.get(sb.toString());
            if (v == null)
                missing++;
            else
                sum += v;
        }
        System.out.println("lib " + n + ": size " + map.size() + " sum " + sum + " missing " + missing);
    }

    public static void main(String[] args) {
        String shape = args.length > 0 ? args[0] : "into";
        int n = args.length > 1 ? Integer.parseInt(args[1]) : 1000000;
        switch (shape) {
        case "into": into(n); break;
        case "back": back(n); break;
        case "lib": lib(n); break;
        default: throw new IllegalArgumentException("shape is into, back or lib: " + shape);
        }
    }
}
