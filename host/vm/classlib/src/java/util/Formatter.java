package java.util;

import java.io.Closeable;
import java.io.Flushable;
import java.io.IOException;

/**
 * printf-style formatting: %b %h %s %c %d %o %x %e %f %g %% %n with argument indexes, flags, width and
 * precision. Floating-point output rounds the shortest decimal representation half-up, as the platform does.
 */
public final class Formatter implements Closeable, Flushable {
    private Appendable a;
    private final Locale l;
    private IOException lastException;

    public Formatter() {
        this.a = new StringBuilder();
        this.l = Locale.getDefault();
    }

    public Formatter(Appendable a) {
        this.a = (a == null) ? new StringBuilder() : a;
        this.l = Locale.getDefault();
    }

    public Formatter(Locale l) {
        this.a = new StringBuilder();
        this.l = l;
    }

    public Formatter(Appendable a, Locale l) {
        this.a = (a == null) ? new StringBuilder() : a;
        this.l = l;
    }

    public Locale locale() {
        ensureOpen();
        return l;
    }

    public Appendable out() {
        ensureOpen();
        return a;
    }

    public String toString() {
        ensureOpen();
        return a.toString();
    }

    public void flush() {
        ensureOpen();
        if (a instanceof Flushable) {
            try {
                ((Flushable) a).flush();
            } catch (IOException ioe) {
                lastException = ioe;
            }
        }
    }

    public void close() {
        if (a == null) {
            return;
        }
        try {
            if (a instanceof Closeable) {
                ((Closeable) a).close();
            }
        } catch (IOException ioe) {
            lastException = ioe;
        } finally {
            a = null;
        }
    }

    private void ensureOpen() {
        if (a == null) {
            throw new FormatterClosedException();
        }
    }

    public IOException ioException() {
        return lastException;
    }

    public Formatter format(String format, Object... args) {
        return format(l, format, args);
    }

    public Formatter format(Locale l, String format, Object... args) {
        ensureOpen();
        int last = -1;
        int lasto = -1;
        List<Object> fsa = parse(format);
        for (Object o : fsa) {
            try {
                if (o instanceof String) {
                    a.append((String) o);
                    continue;
                }
                Spec fs = (Spec) o;
                int index = fs.index;
                if (fs.conv == '%' || fs.conv == 'n') {
                    fs.print(null);
                } else if (fs.relative) {
                    if (last < 0 || (args != null && last > args.length - 1)) {
                        throw new MissingFormatArgumentException(fs.toString());
                    }
                    fs.print(args == null ? null : args[last]);
                } else if (index == 0) {
                    lasto++;
                    last = lasto;
                    if (args != null && lasto > args.length - 1) {
                        throw new MissingFormatArgumentException(fs.toString());
                    }
                    fs.print(args == null ? null : args[lasto]);
                } else {
                    last = index - 1;
                    if (args != null && last > args.length - 1) {
                        throw new MissingFormatArgumentException(fs.toString());
                    }
                    fs.print(args == null ? null : args[last]);
                }
            } catch (IOException x) {
                lastException = x;
            }
        }
        return this;
    }

    private static boolean isConversion(char c) {
        switch (c) {
            case 'b': case 'B': case 'h': case 'H': case 's': case 'S': case 'c': case 'C':
            case 'd': case 'o': case 'x': case 'X': case 'e': case 'E': case 'f': case 'g': case 'G':
            case 'a': case 'A': case '%': case 'n':
                return true;
            default:
                return false;
        }
    }

    private static final String FLAG_CHARS = "-#+ 0,(<";

    private List<Object> parse(String s) {
        ArrayList<Object> al = new ArrayList<Object>();
        int i = 0;
        int max = s.length();
        while (i < max) {
            int n = s.indexOf('%', i);
            if (n < 0) {
                al.add(s.substring(i, max));
                break;
            }
            if (i != n) {
                al.add(s.substring(i, n));
            }
            i = n + 1;
            if (i >= max) {
                throw new UnknownFormatConversionException("%");
            }
            char c = s.charAt(i);
            if (isConversion(c)) {
                al.add(new Spec(c));
                i++;
                continue;
            }
            // %[index$][flags][width][.precision][tT]conversion
            int p = i;
            int index = 0;
            int q = p;
            while (q < max && s.charAt(q) >= '0' && s.charAt(q) <= '9') {
                q++;
            }
            if (q > p && q < max && s.charAt(q) == '$') {
                index = parseNum(s, p, q);
                p = q + 1;
            }
            int fstart = p;
            while (p < max && FLAG_CHARS.indexOf(s.charAt(p)) >= 0) {
                p++;
            }
            String flags = s.substring(fstart, p);
            int width = -1;
            q = p;
            while (q < max && s.charAt(q) >= '0' && s.charAt(q) <= '9') {
                q++;
            }
            if (q > p) {
                width = parseNum(s, p, q);
                p = q;
            }
            int precision = -1;
            if (p < max && s.charAt(p) == '.') {
                q = p + 1;
                while (q < max && s.charAt(q) >= '0' && s.charAt(q) <= '9') {
                    q++;
                }
                if (q == p + 1) {
                    throw new UnknownFormatConversionException(String.valueOf(c));
                }
                precision = parseNum(s, p + 1, q);
                p = q;
            }
            boolean dt = false;
            if (p < max && (s.charAt(p) == 't' || s.charAt(p) == 'T')) {
                dt = true;
                p++;
            }
            if (p >= max) {
                throw new UnknownFormatConversionException(String.valueOf(c));
            }
            char conv = s.charAt(p);
            if (!((conv >= 'a' && conv <= 'z') || (conv >= 'A' && conv <= 'Z') || conv == '%')) {
                throw new UnknownFormatConversionException(String.valueOf(c));
            }
            if (dt) {
                throw new UnknownFormatConversionException(s.substring(p - 1, p + 1));
            }
            al.add(new Spec(index, flags, width, precision, conv));
            i = p + 1;
        }
        return al;
    }

    private static int parseNum(String s, int from, int to) {
        try {
            return Integer.parseInt(s.substring(from, to));
        } catch (NumberFormatException e) {
            return -1;
        }
    }

    private static final int LEFT_JUSTIFY = 1;
    private static final int UPPERCASE = 2;
    private static final int ALTERNATE = 4;
    private static final int PLUS = 8;
    private static final int LEADING_SPACE = 16;
    private static final int ZERO_PAD = 32;
    private static final int GROUP = 64;
    private static final int PARENTHESES = 128;
    private static final int PREVIOUS = 256;

    private static String flagString(int f) {
        StringBuilder sb = new StringBuilder();
        if ((f & LEFT_JUSTIFY) != 0) {
            sb.append('-');
        }
        if ((f & UPPERCASE) != 0) {
            sb.append('^');
        }
        if ((f & ALTERNATE) != 0) {
            sb.append('#');
        }
        if ((f & PLUS) != 0) {
            sb.append('+');
        }
        if ((f & LEADING_SPACE) != 0) {
            sb.append(' ');
        }
        if ((f & ZERO_PAD) != 0) {
            sb.append('0');
        }
        if ((f & GROUP) != 0) {
            sb.append(',');
        }
        if ((f & PARENTHESES) != 0) {
            sb.append('(');
        }
        if ((f & PREVIOUS) != 0) {
            sb.append('<');
        }
        return sb.toString();
    }

    private final class Spec {
        int index;
        boolean relative;
        int f;
        int width = -1;
        int precision = -1;
        char conv;

        Spec(char c) {
            conv = c;
            if (Character.isUpperCase(c)) {
                f = UPPERCASE;
                conv = Character.toLowerCase(c);
            }
            check();
        }

        Spec(int index, String flags, int width, int precision, char c) {
            this.index = index;
            for (int i = 0; i < flags.length(); i++) {
                char fc = flags.charAt(i);
                int bit;
                switch (fc) {
                    case '-':
                        bit = LEFT_JUSTIFY;
                        break;
                    case '#':
                        bit = ALTERNATE;
                        break;
                    case '+':
                        bit = PLUS;
                        break;
                    case ' ':
                        bit = LEADING_SPACE;
                        break;
                    case '0':
                        bit = ZERO_PAD;
                        break;
                    case ',':
                        bit = GROUP;
                        break;
                    case '(':
                        bit = PARENTHESES;
                        break;
                    default:
                        bit = PREVIOUS;
                        break;
                }
                if ((f & bit) != 0) {
                    throw new DuplicateFormatFlagsException(flagString(bit));
                }
                f |= bit;
            }
            if ((f & PREVIOUS) != 0) {
                relative = true;
            }
            this.width = width;
            if (width < -1) {
                throw new IllegalFormatWidthException(width);
            }
            this.precision = precision;
            if (!isConversion(c)) {
                throw new UnknownFormatConversionException(String.valueOf(c));
            }
            conv = c;
            if (Character.isUpperCase(c)) {
                f |= UPPERCASE;
                conv = Character.toLowerCase(c);
            }
            check();
        }

        private void check() {
            switch (conv) {
                case 'b':
                case 'h':
                case 's':
                    if ((conv == 'b' || conv == 'h') && (f & ALTERNATE) != 0) {
                        failMismatch(ALTERNATE);
                    }
                    if (width == -1 && (f & LEFT_JUSTIFY) != 0) {
                        throw new MissingFormatWidthException(toString());
                    }
                    checkBadFlags(PLUS | LEADING_SPACE | ZERO_PAD | GROUP | PARENTHESES);
                    break;
                case 'c':
                    if (precision != -1) {
                        throw new IllegalFormatPrecisionException(precision);
                    }
                    checkBadFlags(ALTERNATE | PLUS | LEADING_SPACE | ZERO_PAD | GROUP | PARENTHESES);
                    if (width == -1 && (f & LEFT_JUSTIFY) != 0) {
                        throw new MissingFormatWidthException(toString());
                    }
                    break;
                case 'd':
                case 'o':
                case 'x':
                    checkNumeric();
                    if (precision != -1) {
                        throw new IllegalFormatPrecisionException(precision);
                    }
                    if (conv == 'd') {
                        checkBadFlags(ALTERNATE);
                    } else {
                        checkBadFlags(GROUP);
                    }
                    break;
                case 'e':
                case 'f':
                case 'g':
                case 'a':
                    checkNumeric();
                    if (conv == 'a') {
                        checkBadFlags(PARENTHESES | GROUP);
                    } else if (conv == 'e') {
                        checkBadFlags(GROUP);
                    } else if (conv == 'g') {
                        checkBadFlags(ALTERNATE);
                    }
                    break;
                case '%':
                    if (precision != -1) {
                        throw new IllegalFormatPrecisionException(precision);
                    }
                    if ((f & ~(UPPERCASE)) != LEFT_JUSTIFY && (f & ~(UPPERCASE)) != 0) {
                        throw new IllegalFormatFlagsException(flagString(f));
                    }
                    if (width == -1 && (f & LEFT_JUSTIFY) != 0) {
                        throw new MissingFormatWidthException(toString());
                    }
                    break;
                default:
                    if (precision != -1) {
                        throw new IllegalFormatPrecisionException(precision);
                    }
                    if (width != -1) {
                        throw new IllegalFormatWidthException(width);
                    }
                    if (f != 0) {
                        throw new IllegalFormatFlagsException(flagString(f));
                    }
                    break;
            }
        }

        private void checkNumeric() {
            if (width != -1 && width < 0) {
                throw new IllegalFormatWidthException(width);
            }
            if (precision != -1 && precision < 0) {
                throw new IllegalFormatPrecisionException(precision);
            }
            if (width == -1 && ((f & LEFT_JUSTIFY) != 0 || (f & ZERO_PAD) != 0)) {
                throw new MissingFormatWidthException(toString());
            }
            if (((f & PLUS) != 0 && (f & LEADING_SPACE) != 0) || ((f & LEFT_JUSTIFY) != 0 && (f & ZERO_PAD) != 0)) {
                throw new IllegalFormatFlagsException(flagString(f & ~UPPERCASE));
            }
        }

        private void checkBadFlags(int bad) {
            int[] order = {LEFT_JUSTIFY, ALTERNATE, PLUS, LEADING_SPACE, ZERO_PAD, GROUP, PARENTHESES, PREVIOUS};
            for (int b : order) {
                if ((bad & b) != 0 && (f & b) != 0) {
                    failMismatch(b);
                }
            }
        }

        private void failMismatch(int flag) {
            throw new FormatFlagsConversionMismatchException(flagString(flag), conv);
        }

        private char convChar() {
            return (f & UPPERCASE) != 0 ? Character.toUpperCase(conv) : conv;
        }

        private void failConversion(Object arg) {
            throw new IllegalFormatConversionException(convChar(), arg.getClass());
        }

        public String toString() {
            StringBuilder sb = new StringBuilder("%");
            sb.append(flagString(f & ~UPPERCASE));
            if (index > 0) {
                sb.append(index).append('$');
            }
            if (width != -1) {
                sb.append(width);
            }
            if (precision != -1) {
                sb.append('.').append(precision);
            }
            sb.append(convChar());
            return sb.toString();
        }

        void print(Object arg) throws IOException {
            switch (conv) {
                case '%':
                    appendJustified("%");
                    return;
                case 'n':
                    a.append(System.lineSeparator());
                    return;
                case 'b': {
                    String s = arg == null ? "false" : (arg instanceof Boolean ? arg.toString() : "true");
                    printString(s);
                    return;
                }
                case 'h':
                    printString(arg == null ? "null" : Integer.toHexString(arg.hashCode()));
                    return;
                case 's':
                    if ((f & ALTERNATE) != 0) {
                        failMismatch(ALTERNATE);
                    }
                    printString(arg == null ? "null" : arg.toString());
                    return;
                case 'c':
                    printCharacter(arg);
                    return;
                case 'd':
                case 'o':
                case 'x':
                    printInteger(arg);
                    return;
                default:
                    printFloat(arg);
                    return;
            }
        }

        private void printString(String s) throws IOException {
            if (precision != -1 && precision < s.length()) {
                s = s.substring(0, precision);
            }
            if ((f & UPPERCASE) != 0) {
                s = s.toUpperCase();
            }
            appendJustified(s);
        }

        private void appendJustified(CharSequence cs) throws IOException {
            if (width == -1) {
                a.append(cs);
                return;
            }
            boolean padRight = (f & LEFT_JUSTIFY) != 0;
            int sp = width - cs.length();
            if (padRight) {
                a.append(cs);
            }
            for (int i = 0; i < sp; i++) {
                a.append(' ');
            }
            if (!padRight) {
                a.append(cs);
            }
        }

        private void printCharacter(Object arg) throws IOException {
            if (arg == null) {
                printString("null");
                return;
            }
            String s;
            if (arg instanceof Character) {
                s = ((Character) arg).toString();
            } else if (arg instanceof Byte || arg instanceof Short || arg instanceof Integer) {
                int i = ((Number) arg).intValue();
                if (arg instanceof Byte) {
                    i = ((Byte) arg).byteValue();
                }
                if (Character.isValidCodePoint(i)) {
                    s = new String(Character.toChars(i));
                } else {
                    throw new IllegalFormatCodePointException(i);
                }
            } else {
                failConversion(arg);
                return;
            }
            printString(s);
        }

        private void printInteger(Object arg) throws IOException {
            if (arg == null) {
                printString("null");
                return;
            }
            if (arg instanceof java.math.BigInteger) {
                printBigInteger((java.math.BigInteger) arg);
                return;
            }
            long v;
            int bits;
            if (arg instanceof Byte) {
                v = ((Byte) arg).byteValue();
                bits = 8;
            } else if (arg instanceof Short) {
                v = ((Short) arg).shortValue();
                bits = 16;
            } else if (arg instanceof Integer) {
                v = ((Integer) arg).intValue();
                bits = 32;
            } else if (arg instanceof Long) {
                v = ((Long) arg).longValue();
                bits = 64;
            } else {
                failConversion(arg);
                return;
            }
            StringBuilder sb = new StringBuilder();
            if (conv == 'd') {
                boolean neg = v < 0;
                String valueStr = Long.toString(v, 10);
                leadingSign(sb, neg);
                localizedMagnitude(sb, valueStr, neg ? 1 : 0, adjustWidth(width, neg));
                trailingSign(sb, neg);
            } else {
                checkBadFlagsPrint(PARENTHESES | LEADING_SPACE | PLUS);
                if (v < 0 && bits < 64) {
                    v += (1L << bits);
                }
                String s = conv == 'o' ? Long.toOctalString(v) : Long.toHexString(v);
                int extra = (f & ALTERNATE) != 0 ? (conv == 'o' ? 1 : 2) : 0;
                int len = s.length() + extra;
                if ((f & ALTERNATE) != 0) {
                    sb.append(conv == 'o' ? "0" : ((f & UPPERCASE) != 0 ? "0X" : "0x"));
                }
                if ((f & ZERO_PAD) != 0) {
                    for (int i = 0; i < width - len; i++) {
                        sb.append('0');
                    }
                }
                if ((f & UPPERCASE) != 0) {
                    s = s.toUpperCase();
                }
                sb.append(s);
            }
            appendJustified(sb);
        }

        private void printBigInteger(java.math.BigInteger value) throws IOException {
            StringBuilder sb = new StringBuilder();
            boolean neg = value.signum() == -1;
            java.math.BigInteger v = value.abs();
            leadingSign(sb, neg);
            if (conv == 'd') {
                localizedMagnitude(sb, v.toString(), 0, adjustWidth(width, neg));
            } else {
                String s = v.toString(conv == 'o' ? 8 : 16);
                int len = s.length() + sb.length();
                if (neg && (f & PARENTHESES) != 0) {
                    len++;
                }
                if ((f & ALTERNATE) != 0) {
                    len += conv == 'o' ? 1 : 2;
                    sb.append(conv == 'o' ? "0" : ((f & UPPERCASE) != 0 ? "0X" : "0x"));
                }
                if ((f & ZERO_PAD) != 0) {
                    for (int i = len; i < width; i++) {
                        sb.append('0');
                    }
                }
                if ((f & UPPERCASE) != 0) {
                    s = s.toUpperCase();
                }
                sb.append(s);
            }
            trailingSign(sb, neg);
            appendJustified(sb);
        }

        private void checkBadFlagsPrint(int bad) {
            checkBadFlags(bad);
        }

        private void leadingSign(StringBuilder sb, boolean neg) {
            if (!neg) {
                if ((f & PLUS) != 0) {
                    sb.append('+');
                } else if ((f & LEADING_SPACE) != 0) {
                    sb.append(' ');
                }
            } else {
                if ((f & PARENTHESES) != 0) {
                    sb.append('(');
                } else {
                    sb.append('-');
                }
            }
        }

        private void trailingSign(StringBuilder sb, boolean neg) {
            if (neg && (f & PARENTHESES) != 0) {
                sb.append(')');
            }
        }

        private int adjustWidth(int w, boolean neg) {
            int newW = w;
            if (newW != -1 && neg && (f & PARENTHESES) != 0) {
                newW--;
            }
            return newW;
        }

        private void localizedMagnitude(StringBuilder sb, CharSequence value, int offset, int w) {
            int begin = sb.length();
            int len = value.length();
            int dot = len;
            for (int j = offset; j < len; j++) {
                if (value.charAt(j) == '.') {
                    dot = j;
                    break;
                }
            }
            boolean group = (f & GROUP) != 0;
            for (int j = offset; j < len; j++) {
                if (j == dot) {
                    sb.append('.');
                    group = false;
                    continue;
                }
                sb.append(value.charAt(j));
                if (group && j != dot - 1 && ((dot - j) % 3 == 1)) {
                    sb.append(',');
                }
            }
            if (w != -1 && (f & ZERO_PAD) != 0) {
                for (int k = sb.length(); k < w; k++) {
                    sb.insert(begin, '0');
                }
            }
        }

        private void printFloat(Object arg) throws IOException {
            if (arg == null) {
                printString("null");
                return;
            }
            if (arg instanceof java.math.BigDecimal && conv != 'a') {
                java.math.BigDecimal bd = (java.math.BigDecimal) arg;
                StringBuilder sb = new StringBuilder();
                boolean neg = bd.signum() == -1;
                leadingSign(sb, neg);
                printFinite(sb, new Decimal(bd.abs()), bd.signum() == 0, neg);
                trailingSign(sb, neg);
                appendJustified(sb);
                return;
            }
            double value;
            if (arg instanceof Double) {
                value = ((Double) arg).doubleValue();
            } else if (arg instanceof Float) {
                value = ((Float) arg).floatValue();
            } else {
                failConversion(arg);
                return;
            }
            if (conv == 'a') {
                throw new UnknownFormatConversionException(String.valueOf(convChar()));
            }
            StringBuilder sb = new StringBuilder();
            boolean neg = Double.compare(value, 0.0) == -1;
            if (!Double.isNaN(value)) {
                double v = Math.abs(value);
                leadingSign(sb, neg);
                if (!Double.isInfinite(v)) {
                    printFinite(sb, new Decimal(v), v == 0.0, neg);
                } else {
                    sb.append((f & UPPERCASE) != 0 ? "INFINITY" : "Infinity");
                }
                trailingSign(sb, neg);
            } else {
                sb.append((f & UPPERCASE) != 0 ? "NAN" : "NaN");
            }
            appendJustified(sb);
        }

        private void printFinite(StringBuilder sb, Decimal fdValue, boolean isZero, boolean neg) {
            if (conv == 'e') {
                int prec = (precision == -1 ? 6 : precision);
                Decimal fd = fdValue;
                String[] me = fd.scientific(prec);
                char[] exp = isZero ? new char[] {'+', '0', '0'} : me[1].toCharArray();
                StringBuilder mant = new StringBuilder().append(me[0]);
                addZeros(mant, prec);
                if ((f & ALTERNATE) != 0 && (prec == 0)) {
                    mant.append('.');
                }
                int newW = width;
                if (width != -1) {
                    newW = adjustWidth(width - exp.length - 1, neg);
                }
                localizedMagnitude(sb, mant, 0, newW);
                sb.append((f & UPPERCASE) != 0 ? 'E' : 'e');
                sb.append(exp);
            } else if (conv == 'f') {
                int prec = (precision == -1 ? 6 : precision);
                Decimal fd = fdValue;
                StringBuilder mant = new StringBuilder().append(fd.decimal(prec));
                addZeros(mant, prec);
                if ((f & ALTERNATE) != 0 && (prec == 0)) {
                    mant.append('.');
                }
                int newW = width;
                if (width != -1) {
                    newW = adjustWidth(width, neg);
                }
                localizedMagnitude(sb, mant, 0, newW);
            } else {
                int prec = precision;
                if (precision == -1) {
                    prec = 6;
                } else if (precision == 0) {
                    prec = 1;
                }
                char[] exp;
                StringBuilder mant = new StringBuilder();
                int expRounded;
                if (isZero) {
                    exp = null;
                    mant.append('0');
                    expRounded = 0;
                } else {
                    Decimal fd = fdValue;
                    String[] me = fd.general(prec - 1);
                    exp = me[1] == null ? null : me[1].toCharArray();
                    mant.append(me[0]);
                    expRounded = fd.roundedExp - 1;
                }
                if (exp != null) {
                    prec -= 1;
                } else {
                    prec -= expRounded + 1;
                }
                addZeros(mant, prec);
                if ((f & ALTERNATE) != 0 && (prec == 0)) {
                    mant.append('.');
                }
                int newW = width;
                if (width != -1) {
                    if (exp != null) {
                        newW = adjustWidth(width - exp.length - 1, neg);
                    } else {
                        newW = adjustWidth(width, neg);
                    }
                }
                localizedMagnitude(sb, mant, 0, newW);
                if (exp != null) {
                    sb.append((f & UPPERCASE) != 0 ? 'E' : 'e');
                    sb.append(exp);
                }
            }
        }

        private void addZeros(StringBuilder sb, int prec) {
            int len = sb.length();
            int i;
            for (i = 0; i < len; i++) {
                if (sb.charAt(i) == '.') {
                    break;
                }
            }
            boolean needDot = false;
            if (i == len) {
                needDot = true;
            }
            int outPrec = len - i - (needDot ? 0 : 1);
            if (outPrec == prec) {
                return;
            }
            if (needDot) {
                sb.append('.');
            }
            for (int k = 0; k < prec - outPrec; k++) {
                sb.append('0');
            }
        }
    }

    /**
     * Decimal digits of a non-negative finite double (the shortest form Double.toString prints), with
     * half-up rounding to a requested precision. The value is 0.d1d2d3... * 10^exp.
     */
    static final class Decimal {
        char[] digits;
        int nDigits;
        int exp;
        int roundedExp;

        Decimal(java.math.BigDecimal v) {
            String d = v.unscaledValue().toString();
            int end = d.length();
            while (end > 1 && d.charAt(end - 1) == '0') {
                end--;
            }
            digits = d.substring(0, end).toCharArray();
            nDigits = digits.length;
            exp = d.equals("0") ? 1 : d.length() - v.scale();
        }

        Decimal(double v) {
            String s = Double.toString(v);
            int e = s.indexOf('E');
            int exp10 = 0;
            String mant = s;
            if (e >= 0) {
                exp10 = Integer.parseInt(s.substring(e + 1));
                mant = s.substring(0, e);
            }
            int dot = mant.indexOf('.');
            String intPart = dot < 0 ? mant : mant.substring(0, dot);
            String frac = dot < 0 ? "" : mant.substring(dot + 1);
            String all = intPart + frac;
            int pointPos = intPart.length() + exp10;
            int start = 0;
            while (start < all.length() - 1 && all.charAt(start) == '0') {
                start++;
                pointPos--;
            }
            int end = all.length();
            while (end > start + 1 && all.charAt(end - 1) == '0') {
                end--;
            }
            String d = all.substring(start, end);
            if (d.equals("0")) {
                pointPos = 1;
            }
            digits = d.toCharArray();
            nDigits = digits.length;
            exp = pointPos;
        }

        private char[] work() {
            char[] w = new char[nDigits];
            System.arraycopy(digits, 0, w, 0, nDigits);
            return w;
        }

        private static int applyPrecision(int decExp, char[] digits, int nDigits, int prec) {
            if (prec >= nDigits || prec < 0) {
                return decExp;
            }
            if (prec == 0) {
                if (digits[0] >= '5') {
                    digits[0] = '1';
                    Arrays.fill(digits, 1, nDigits, '0');
                    return decExp + 1;
                } else {
                    Arrays.fill(digits, 0, nDigits, '0');
                    return decExp;
                }
            }
            int q = digits[prec];
            if (q >= '5') {
                int i = prec;
                q = digits[--i];
                if (q == '9') {
                    while (q == '9' && i > 0) {
                        q = digits[--i];
                    }
                    if (q == '9') {
                        digits[0] = '1';
                        Arrays.fill(digits, 1, nDigits, '0');
                        return decExp + 1;
                    }
                }
                digits[i] = (char) (q + 1);
                Arrays.fill(digits, i + 1, nDigits, '0');
            } else {
                Arrays.fill(digits, prec, nDigits, '0');
            }
            return decExp;
        }

        String decimal(int precision) {
            char[] d = work();
            int e = applyPrecision(exp, d, nDigits, exp + precision);
            roundedExp = e;
            return fillDecimal(precision, d, nDigits, e);
        }

        String[] scientific(int precision) {
            char[] d = work();
            int e = applyPrecision(exp, d, nDigits, precision + 1);
            roundedExp = e;
            return fillScientific(precision, d, nDigits, e);
        }

        String[] general(int precision) {
            char[] d = work();
            int e = applyPrecision(exp, d, nDigits, precision + 1);
            roundedExp = e;
            if (e - 1 < -4 || e - 1 >= precision + 1) {
                return fillScientific(precision, d, nDigits, e);
            }
            return new String[] {fillDecimal(precision - e + 1, d, nDigits, e), null};
        }

        private static String fillDecimal(int precision, char[] digits, int nDigits, int exp) {
            StringBuilder m = new StringBuilder();
            if (exp > 0) {
                if (nDigits < exp) {
                    m.append(digits, 0, nDigits);
                    for (int i = nDigits; i < exp; i++) {
                        m.append('0');
                    }
                } else {
                    int t = Math.min(nDigits - exp, precision);
                    m.append(digits, 0, exp);
                    if (t > 0) {
                        m.append('.');
                        m.append(digits, exp, t);
                    }
                }
            } else {
                int zeros = Math.max(0, Math.min(-exp, precision));
                int t = Math.max(0, Math.min(nDigits, precision + exp));
                if (zeros > 0) {
                    m.append("0.");
                    for (int i = 0; i < zeros; i++) {
                        m.append('0');
                    }
                    if (t > 0) {
                        m.append(digits, 0, t);
                    }
                } else if (t > 0) {
                    m.append("0.");
                    m.append(digits, 0, t);
                } else {
                    m.append('0');
                }
            }
            return m.toString();
        }

        private static String[] fillScientific(int precision, char[] digits, int nDigits, int exp) {
            StringBuilder m = new StringBuilder();
            m.append(digits[0]);
            int t = Math.max(0, Math.min(nDigits - 1, precision));
            if (t > 0) {
                m.append('.');
                m.append(digits, 1, t);
            }
            char expSign;
            int e;
            if (exp <= 0) {
                expSign = '-';
                e = -exp + 1;
            } else {
                expSign = '+';
                e = exp - 1;
            }
            StringBuilder x = new StringBuilder();
            x.append(expSign);
            if (e <= 9) {
                x.append('0').append((char) (e + '0'));
            } else {
                x.append(e);
            }
            return new String[] {m.toString(), x.toString()};
        }
    }
}
