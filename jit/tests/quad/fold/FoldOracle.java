// Prints, for operand pairs of every operation the quadruple folding computes, the operands and
// the result as the Java language computes them (values as hexadecimal bit patterns; "x" where
// the operation throws). Run once on a Java runtime; its output is kept beside the test as the
// oracle of the folding helpers.
public class FoldOracle {
    static long seed = 0x5DEECE66DL;

    static long next() {
        seed = seed * 6364136223846793005L + 1442695040888963407L;
        return seed;
    }

    static final int[] INTS = {0, 1, -1, 2, 31, 32, 33, 63, 64, 65535, 65536, -65535, -65536, 70000,
        Integer.MIN_VALUE, Integer.MAX_VALUE, Integer.MIN_VALUE + 1, 3, -3, 7, 1 << 30};
    static final long[] LONGS = {0, 1, -1, 2, 63, 64, 65, Long.MIN_VALUE, Long.MAX_VALUE, 1L << 40,
        -(1L << 32), 4294967296L, 4294967295L, Integer.MIN_VALUE, Integer.MAX_VALUE, 12345678901L};
    static final double[] DOUBLES = {0.0, -0.0, 1.0, -1.0, 2.0, 0.5, 0.1, 0.2, 3.9, -3.9, 1e10, -1e10,
        2147483520.0, 2147483647.5, -2147483648.5, 1e308, -1e308, 4.9e-324, 2.2250738585072014E-308,
        Double.NaN, Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY, Math.PI, 1e-300, 3.4e38, 1e39,
        9.223372036854775807E18, 0.75, 100.0};
    static final float[] FLOATS = {0.0f, -0.0f, 1.0f, -1.0f, 2.0f, 0.5f, 0.1f, 0.2f, 3.9f, -3.9f, 1e10f,
        -1e10f, 2147483520.0f, 3.4e38f, -3.4e38f, 1.4e-45f, 1.17549435E-38f, Float.NaN,
        Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY, 1e-30f, 16777217.0f, 0.75f, 100.0f};

    static int anyInt() {
        long r = next();
        return (r & 3) == 0 ? INTS[(int) ((r >>> 8) % INTS.length)] : (int) (r >>> 20);
    }

    static long anyLong() {
        long r = next();
        return (r & 3) == 0 ? LONGS[(int) ((r >>> 8) % LONGS.length)] : next();
    }

    static double anyDouble() {
        long r = next();
        if ((r & 3) != 0)
            return DOUBLES[(int) ((r >>> 8) % DOUBLES.length)];
        double d = Double.longBitsToDouble(next());
        return (r & 4) != 0 ? d : (double) (int) (r >>> 40) / ((r >>> 12) & 0xFFFF | 1);
    }

    static float anyFloat() {
        long r = next();
        if ((r & 3) != 0)
            return FLOATS[(int) ((r >>> 8) % FLOATS.length)];
        float f = Float.intBitsToFloat((int) next());
        return (r & 4) != 0 ? f : (float) (int) (r >>> 44) / ((r >>> 12) & 0xFFF | 1);
    }

    static String h(int v) { return Integer.toHexString(v); }
    static String h(long v) { return Long.toHexString(v); }
    static String h(float v) { return Integer.toHexString(Float.floatToRawIntBits(v)); }
    static String h(double v) { return Long.toHexString(Double.doubleToRawLongBits(v)); }

    public static void main(String[] args) {
        StringBuilder out = new StringBuilder();
        String[] iops = {"iadd", "isub", "imul", "idiv", "irem", "ishl", "ishr", "iushr", "iand", "ior", "ixor"};
        for (String op : iops)
            for (int k = 0; k < 60; k++) {
                int a = anyInt(), b = anyInt();
                if (k % 5 == 0)
                    b = INTS[k / 5 % INTS.length];
                String r;
                try {
                    switch (op) {
                    case "iadd": r = h(a + b); break;
                    case "isub": r = h(a - b); break;
                    case "imul": r = h(a * b); break;
                    case "idiv": r = h(a / b); break;
                    case "irem": r = h(a % b); break;
                    case "ishl": r = h(a << b); break;
                    case "ishr": r = h(a >> b); break;
                    case "iushr": r = h(a >>> b); break;
                    case "iand": r = h(a & b); break;
                    case "ior": r = h(a | b); break;
                    default: r = h(a ^ b); break;
                    }
                } catch (ArithmeticException e) {
                    r = "x";
                }
                out.append(op).append(' ').append(h(a)).append(' ').append(h(b)).append(' ').append(r).append('\n');
            }
        String[] lops = {"ladd", "lsub", "lmul", "ldiv", "lrem", "land", "lor", "lxor", "lshl", "lshr", "lushr", "lcmp"};
        for (String op : lops)
            for (int k = 0; k < 60; k++) {
                long a = anyLong(), b = anyLong();
                if (k % 5 == 0)
                    b = LONGS[k / 5 % LONGS.length];
                if (op.endsWith("sh") || op.startsWith("lsh") || op.startsWith("lush"))
                    b = (int) b;
                String r;
                try {
                    switch (op) {
                    case "ladd": r = h(a + b); break;
                    case "lsub": r = h(a - b); break;
                    case "lmul": r = h(a * b); break;
                    case "ldiv": r = h(a / b); break;
                    case "lrem": r = h(a % b); break;
                    case "land": r = h(a & b); break;
                    case "lor": r = h(a | b); break;
                    case "lxor": r = h(a ^ b); break;
                    case "lshl": r = h(a << (int) b); break;
                    case "lshr": r = h(a >> (int) b); break;
                    case "lushr": r = h(a >>> (int) b); break;
                    default: r = h(Long.compare(a, b)); break;
                    }
                } catch (ArithmeticException e) {
                    r = "x";
                }
                out.append(op).append(' ').append(h(a)).append(' ').append(h(b)).append(' ').append(r).append('\n');
            }
        String[] fops = {"fadd", "fsub", "fmul", "fdiv", "fcmp", "fneg", "f2i", "f2d"};
        for (String op : fops)
            for (int k = 0; k < 80; k++) {
                float a = anyFloat(), b = anyFloat();
                String r;
                switch (op) {
                case "fadd": r = h(a + b); break;
                case "fsub": r = h(a - b); break;
                case "fmul": r = h(a * b); break;
                case "fdiv": r = h(a / b); break;
                case "fcmp": r = h(a < b ? -1 : a > b ? 1 : a == b ? 0 : 9); break;
                case "fneg": r = h(-a); break;
                case "f2i": r = h((int) a); break;
                default: r = h((double) a); break;
                }
                out.append(op).append(' ').append(h(a)).append(' ').append(h(b)).append(' ').append(r).append('\n');
            }
        String[] dops = {"dadd", "dsub", "dmul", "ddiv", "dcmp", "dneg", "dabs", "d2i", "d2f", "sqrt", "ceil", "floor",
            "sin", "cos", "tan", "asin", "acos", "atan", "exp", "log"};
        for (String op : dops)
            for (int k = 0; k < 80; k++) {
                double a = anyDouble(), b = anyDouble();
                if (op.equals("asin") || op.equals("acos"))
                    a = a - Math.floor(a) - (k & 1);
                String r;
                switch (op) {
                case "dadd": r = h(a + b); break;
                case "dsub": r = h(a - b); break;
                case "dmul": r = h(a * b); break;
                case "ddiv": r = h(a / b); break;
                case "dcmp": r = h(a < b ? -1 : a > b ? 1 : a == b ? 0 : 9); break;
                case "dneg": r = h(-a); break;
                case "dabs": r = h(Math.abs(a)); break;
                case "d2i": r = h((int) a); break;
                case "d2f": r = h((float) a); break;
                case "sqrt": r = h(StrictMath.sqrt(a)); break;
                case "ceil": r = h(StrictMath.ceil(a)); break;
                case "floor": r = h(StrictMath.floor(a)); break;
                case "sin": r = h(StrictMath.sin(a)); break;
                case "cos": r = h(StrictMath.cos(a)); break;
                case "tan": r = h(StrictMath.tan(a)); break;
                case "asin": r = h(StrictMath.asin(a)); break;
                case "acos": r = h(StrictMath.acos(a)); break;
                case "atan": r = h(StrictMath.atan(a)); break;
                case "exp": r = h(StrictMath.exp(a)); break;
                default: r = h(StrictMath.log(a)); break;
                }
                out.append(op).append(' ').append(h(a)).append(' ').append(h(b)).append(' ').append(r).append('\n');
            }
        for (int k = 0; k < 80; k++) {
            long a = anyLong();
            int i = anyInt();
            out.append("l2f ").append(h(a)).append(" 0 ").append(h((float) a)).append('\n');
            out.append("l2d ").append(h(a)).append(" 0 ").append(h((double) a)).append('\n');
            out.append("i2f ").append(h(i)).append(" 0 ").append(h((float) i)).append('\n');
        }
        System.out.print(out);
    }
}
