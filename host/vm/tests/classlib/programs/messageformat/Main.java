package messageformat;

import java.text.MessageFormat;

// java.text.MessageFormat: argument references with and without number formats (the default,
// integer, percent and patterns; the currency format's symbol depends on the locale), quoting,
// arguments of several kinds, missing and null arguments, repeated and out-of-order references,
// and the errors of bad patterns.
public class Main {
    static void show(String pattern, Object... args) {
        try {
            System.out.println(pattern + " => [" + MessageFormat.format(pattern, args) + "]");
        } catch (IllegalArgumentException e) {
            System.out.println(pattern + " => " + e.getClass().getName() + ": " + e.getMessage());
        }
    }

    public static void main(String[] args) {
        show("Hello, {0}!", "world");
        show("{1} before {0}, {0} again, {2} missing", "a", "b");
        show("{0} {1} {2} {3} {4} {5}", 1234567, -0.5, 3.14159265, 12345.6789, 1L << 40, (byte) 7);
        show("{0,number} {1,number} {2,number}", 1234567, -1234.5678, 0.0001);
        show("{0,number,integer} {1,number,integer} {2,number,integer}", 1234.5, 2.5, -3.5);
        show("{0,number,percent} {1,number,percent}", 0.256, 2);
        show("{0,number,#.##} {0,number,000.000} {0,number,#,##0.0} {1,number,0.###E0}", 12.3456, 12345.678);
        show("{0, number , integer}", 42.7);
        show("It''s {0}''s turn", "Ann");
        show("'{0}' is literal, '{'{0}'}' is braced, '''' is a quote", "x");
        show("quoted 'text with {braces}' and {0}", 5);
        show("{0} {1} {2} {3}", null, true, 'c', new StringBuilder("sb"));
        show("no arguments at all");
        show("{0}");
        show("{0,number,#'#'}", 3);
        show("{0,number,'#'#}", 4);
        show("{0} items", new Object[] { null });
        show("{0", 1);
        show("{x}", 1);
        show("{-1}", 1);
        show("{0,fancy}", 1);
        show("{0,number}", "not a number");
        MessageFormat mf = new MessageFormat("{0} has {1,number,integer} files");
        System.out.println(mf.format(new Object[] { "disk", 1273 }) + " | " + mf.format(new Object[] { "dir" }) + " | "
                + mf.format(null) + " | " + mf.toPattern());
        System.out.println(mf.format(new Object[] { "disk", 12.75 }, new StringBuffer(">"), null));
        mf.applyPattern("now {1} then {0}");
        System.out.println(mf.format(new Object[] { 1, 2 }));
    }
}
