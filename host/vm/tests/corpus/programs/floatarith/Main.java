package floatarith;

// Single precision arithmetic and comparisons, with NaN, infinities and signed zeros.
public class Main {
    static float[] VALUES = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 3.25f, -7.75f, 1e10f, -1e-10f, 16777216f, 16777217f,
                             Float.MAX_VALUE, Float.MIN_VALUE, Float.MIN_NORMAL, Float.POSITIVE_INFINITY,
                             Float.NEGATIVE_INFINITY, Float.NaN};

    static String cmps(float a, float b) {
        return "" + (a < b ? 1 : 0) + (a <= b ? 1 : 0) + (a == b ? 1 : 0) + (a != b ? 1 : 0) + (a > b ? 1 : 0) + (a >= b ? 1 : 0);
    }

    public static void main(String[] args) {
        for (float a : VALUES) {
            for (float b : VALUES) {
                System.out.println(a + " " + b + ": " + (a + b) + " " + (a - b) + " " + (a * b) + " " + (a / b) + " "
                                   + (a % b) + " " + cmps(a, b) + " " + Float.compare(a, b));
            }
        }
        for (float a : VALUES) {
            System.out.println("neg " + (-a) + " bits " + Integer.toHexString(Float.floatToIntBits(a)) + " raw "
                               + Integer.toHexString(Float.floatToRawIntBits(a)) + " isNaN " + Float.isNaN(a)
                               + " isInf " + Float.isInfinite(a) + " abs " + Math.abs(a) + " int " + (int) a
                               + " long " + (long) a + " double " + (double) a);
        }
        // float -> int saturates, NaN -> 0.
        float[] big = {2.5e9f, -2.5e9f, 1e20f, -1e20f, 2147483647f, -2147483648f, 9.3e18f, -9.3e18f, Float.NaN, 0.99f, -0.99f, 2.5f, -2.5f};
        for (float f : big) {
            System.out.println("sat " + f + " -> " + (int) f + " " + (long) f + " " + (short) f + " " + (byte) f + " " + (int) (char) f);
        }
        // Signed zero is only visible through division and toString.
        float pz = 0.0f, nz = -0.0f;
        System.out.println((pz == nz) + " " + (1 / pz) + " " + (1 / nz) + " " + Float.compare(pz, nz) + " " + Math.min(pz, nz) + " " + Math.max(nz, pz));
        System.out.println(Math.min(1f, Float.NaN) + " " + Math.max(Float.NaN, 1f));
        // Accumulation in single precision loses bits the same way everywhere.
        float acc = 0;
        for (int i = 1; i <= 1000; i++) acc += 1.0f / i;
        System.out.println("harmonic " + acc);
        float p = 1;
        for (int i = 0; i < 40; i++) { p *= 3.3f; System.out.print(p + " "); }
        System.out.println();
        System.out.println(Float.parseFloat("3.1415927") + " " + Float.valueOf("-1e-3") + " " + Float.parseFloat("1.17549435E-38") + " " + 0.1f + " " + (0.1f + 0.2f) + " " + 100f + " " + 1e7f + " " + 1.0e-4f + " " + 123456.78f);
        System.out.println(Float.intBitsToFloat(0x7f800001) + " " + Float.floatToIntBits(Float.intBitsToFloat(0x7fc12345)));
        System.out.println(Math.round(2.5f) + " " + Math.round(-2.5f) + " " + Math.round(Float.NaN) + " " + Math.round(1e20f) + " " + Math.floor(-1.5f) + " " + Math.ceil(-1.5f));
    }
}
