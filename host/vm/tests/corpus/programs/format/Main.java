package format;

// String.format and printf: the common conversions, widths, flags and precision.
public class Main {
    public static void main(String[] args) {
        System.out.println(String.format("[%d] [%5d] [%-5d] [%05d] [%+d] [%,d] [%x] [%X] [%o] [%08X]", 42, 42, 42, 42, 42, 1234567, 255, 255, 8, -1));
        System.out.println(String.format("[%d] [%d] [%d] [%x] [%d]", Long.MAX_VALUE, Integer.MIN_VALUE, (byte) -5, -1L, (short) 7));
        System.out.println(String.format("[%s] [%10s] [%-10s] [%.3s] [%S] [%s] [%s]", "str", "right", "left", "truncate", "upper", null, 17));
        System.out.println(String.format("[%c] [%c] [%b] [%b] [%b] [%%] [%n]", 'x', 65, true, null, "anything").replace("\n", "NL").replace("\r", "CR"));
        System.out.println(String.format("[%f] [%.2f] [%10.3f] [%-10.1f] [%.0f] [%.0f] [%,.2f] [%+.1f] [%08.2f]", Math.PI, Math.E, -1.5, 2.25, 2.5, 3.5, 1234567.891, 0.05, -3.14159));
        System.out.println(String.format("[%e] [%.3e] [%E] [%.1e]", 12345.678, 0.000123, 1e-10, 9.96));
        System.out.println(String.format("[%.3f] [%.3f] [%.1f] [%f] [%f]", 0.0005, 0.0015, 0.05, Double.NaN, Double.NEGATIVE_INFINITY));
        System.out.println(String.format("%2$s %1$s %2$s", "a", "b"));
        System.out.println(String.format("%s %s", new int[0].length, 'c'));
        System.out.printf("%-8s|%6.2f|%4d%n", "row", 3.14159, 7);
        System.out.printf("%-8s|%6.2f|%4d%n", "another", 100.0, 12345);
        for (int i = 0; i < 4; i++) System.out.printf("%3d %5.1f %s%n", i * i, i / 3.0, i % 2 == 0 ? "even" : "odd");
        System.out.println(String.format("%h %h", "hi", 255));
        System.out.println(String.format("%.2f %.2f %.2f %.2f", 1.005, 1.115, 2.675, -0.125));
        System.out.println(String.format("%10.4e|%-12s|%x", 123.456, "x", 3000000000L));
        System.out.println(String.format("%d%%", 50));
        try {
            String.format("%d", "not a number");
        } catch (java.util.IllegalFormatException e) {
            System.out.println("bad conversion: " + e.getClass().getName());
        }
        try {
            String.format("%s %s", "only one");
        } catch (java.util.IllegalFormatException e) {
            System.out.println("missing argument: " + e.getClass().getName());
        }
    }
}
