package varargs;

import java.util.Arrays;

// Variable arity methods and their overload resolution.
public class Main {
    static int sum(int... xs) { int s = 0; for (int x : xs) s += x; return s; }
    static String describe(String head, Object... rest) { return head + ":" + rest.length + ":" + Arrays.toString(rest); }
    static String pick(int a) { return "fixed"; }
    static String pick(int... a) { return "varargs" + a.length; }
    static String pick2(long a, long b) { return "widening"; }
    static String pick2(Integer... a) { return "boxing varargs"; }
    static <T> T last(T... items) { return items[items.length - 1]; }
    static double avg(double first, double... more) {
        double s = first;
        for (double d : more) s += d;
        return s / (1 + more.length);
    }
    static String join(char sep, String... parts) {
        StringBuilder sb = new StringBuilder();
        for (int i = 0; i < parts.length; i++) { if (i > 0) sb.append(sep); sb.append(parts[i]); }
        return sb.toString();
    }

    public static void main(String[] args) {
        System.out.println(sum() + " " + sum(1) + " " + sum(1, 2, 3) + " " + sum(new int[]{4, 5}));
        System.out.println(describe("none") + " " + describe("two", 1, "b") + " " + describe("arr", (Object[]) new String[]{"x", "y"})
                           + " " + describe("wrapped", (Object) new String[]{"x", "y"}).startsWith("wrapped:1:"));
        System.out.println(describe("nulls", (Object) null) + " " + describe("mixed", 1, 2L, 3.0f, 'c', null, true));
        System.out.println(pick(1) + " " + pick() + " " + pick(1, 2) + " " + pick2(1, 2) + " " + pick2(1, 2, 3));
        System.out.println(last("a", "b", "c") + " " + last(1, 2) + " " + avg(1) + " " + avg(1, 2, 3, 4));
        System.out.println(join('/', "usr", "lib", "jvm") + " [" + join(',') + "]");
        System.out.println(String.format("%s-%s-%s", "x", 2, 3.0) + " " + Arrays.asList(1, 2, 3) + " " + Arrays.asList().size());
        int[][] grid = {{1}, {2, 3}};
        System.out.println(Arrays.deepToString(new Object[]{grid, "s", new int[]{9}}));
    }
}
