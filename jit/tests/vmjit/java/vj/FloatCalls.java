package vj;

// Float and double arguments, results and constants between compiled methods, methods the
// test keeps interpreted (those named i_*) and natives, both ways; the callers print raw bits,
// so a changed bit, a swapped word or a lost argument shows. The methods only move, pass and
// return their values (no float arithmetic).
//
// A signalling NaN keeps its bits, or comes out quiet (the quiet bit set and nothing else
// changed), wherever it moves: through locals, arguments (both ways between compiled and
// interpreted code), fields, statics, array elements, the copy of the interpreter's locals when
// a loop goes on in compiled code, and results. Compiled code may move a float or double
// through an x87 register, whose load makes a signalling NaN quiet; the platform may do that
// (the documentation of Float.intBitsToFloat and Double.longBitsToDouble says a copy of a value
// may quieten it), so every line that carries one checks it against that contract alone
// (`kept`, signallingReturns): the line is the same on every runtime that keeps the contract,
// and a value that breaks it is printed. Every other bit pattern (quiet NaNs with their
// payloads, signed zeros, subnormals, infinities) is printed as it arrives.
public class FloatCalls {
    // Identities and the pick of one argument among int, long, float and double words.
    static float fid(float x) { return x; }
    static double did(double x) { return x; }
    static int pickA(int a, float b, long c, double d, float e, int f) { return a; }
    static float pickB(int a, float b, long c, double d, float e, int f) { return b; }
    static long pickC(int a, float b, long c, double d, float e, int f) { return c; }
    static double pickD(int a, float b, long c, double d, float e, int f) { return d; }
    static float pickE(int a, float b, long c, double d, float e, int f) { return e; }
    static int pickF(int a, float b, long c, double d, float e, int f) { return f; }
    // Many argument words: three doubles, a float, a long and an int (10 words).
    static double third(double a, double b, double c, float d, long e, int f) { return c; }
    static float fourth(double a, double b, double c, float d, long e, int f) { return d; }
    static double first(double a, double b, double c, float d, long e, int f) { return a; }

    // Arguments passed on in another order, constants among them.
    static double reorder(int i, float f, double d, long l) { return pickD(i, f, l, d, f, i); }
    static float reorderF(float a, float b, float c) { return fourth(1.0, 0.1, -0.0, c, 7L, 3); }
    static double reorderD(double a, double b, double c) { return third(c, b, a, 2.0f, -1L, 0); }
    static float constArgF() { return pickE(7, 0.1f, 5L, -0.0, Float.NEGATIVE_INFINITY, 3); }
    static double constArgD() { return pickD(7, Float.NaN, 5L, Double.MIN_VALUE, 1.0f, 3); }

    // Locals: values moved between locals across blocks.
    static double rotateLocals(double a, double b, double c, int n) {
        for (int i = 0; i < n; i++) {
            double t = a;
            a = b;
            b = c;
            c = t;
        }
        return a;
    }
    static float swapLocals(float a, float b, int n) {
        float x = a, y = b;
        while (n-- > 0) {
            float t = x;
            x = y;
            y = t;
        }
        return x;
    }

    // Recursion, also through an interpreted method.
    static double rotate(double a, double b, double c, int n) {
        if (n == 0)
            return a;
        return rotate(b, c, a, n - 1);
    }
    static float rotateF(float a, float b, int k, int n) {
        if (n == 0)
            return b;
        return rotateF(b, a, k + 1, n - 1);
    }
    static double evenD(double x, float y, int n) {
        if (n == 0)
            return x;
        return i_oddD(y, x, n - 1);
    }
    static double i_oddD(float y, double x, int n) {
        if (n == 0)
            return y;
        return evenD(x, y, n - 1);
    }

    // Compiled callers of interpreted callees, and an interpreted caller of compiled callees.
    static float i_fid(float x) { return x; }
    static double i_did(double x) { return x; }
    static double i_pickD(int a, float b, long c, double d, float e, int f) { return d; }
    static float i_pickE(int a, float b, long c, double d, float e, int f) { return e; }
    static double toInterpreted(float f, double d, long l, int which) {
        float g = i_fid(f);
        double e = i_did(d);
        if (which == 0)
            return i_pickD(which, g, l, e, f, 2);
        if (which == 1)
            return i_did(e);
        return e;
    }
    static float toInterpretedF(float f, double d, long l, int which) {
        float g = i_fid(f);
        if (which == 2)
            return g;
        return i_pickE(which, f, l, d, g, 2);
    }
    static double i_toCompiled(double d, float f, int which) {
        if (which == 0)
            return pickD(0, f, 0L, did(d), fid(f), 1);
        return pickE(0, fid(f), 0L, d, f, 1);
    }
    static double viaInterpreted(double d, float f, int which) { return i_toCompiled(d, f, which); }

    // Instance methods, called virtually by a compiled caller and from the interpreter.
    float vpickF(int a, double b, float c) { return c; }
    double vpickD(int a, double b, float c) { return b; }
    static double callVirtual(FloatCalls o, int a, double b, float c) {
        float f = o.vpickF(a, b, c);
        if (a > 3)
            return o.vpickD(a, b, f);
        return o.vpickD(a, o.vpickD(a, b, c), f);
    }

    // Results dropped.
    static int dropped(float f, double d) {
        fid(f);
        did(d);
        i_fid(f);
        i_did(d);
        return 5;
    }

    // Natives with float and double arguments and results.
    static int bitsF(float x) { return Float.floatToRawIntBits(x); }
    static long bitsD(double x) { return Double.doubleToRawLongBits(x); }
    static float fromBitsF(int b) { return Float.intBitsToFloat(b); }
    static double fromBitsD(long b) { return Double.longBitsToDouble(b); }
    static double root(double x) { return Math.sqrt(x); }
    // Through locals and arguments only (no result on the x87 stack).
    static int bitsViaLocals(float a, int n) {
        float x = a, y = 0.0f;
        for (int i = 0; i < n; i++) {
            y = x;
            x = a;
        }
        return Float.floatToRawIntBits(y);
    }
    static long bitsViaLocalsD(int n, double a) {
        double x = 1.0, y = a;
        if (n > 1)
            x = y;
        else
            x = a;
        return Double.doubleToRawLongBits(x);
    }

    // Constants of every kind.
    static float f0() { return 0.0f; }
    static float f1() { return 1.0f; }
    static float f2() { return 2.0f; }
    static float fNeg0() { return -0.0f; }
    static float fNaN() { return Float.NaN; }
    static float fInf() { return Float.POSITIVE_INFINITY; }
    static float fNegInf() { return Float.NEGATIVE_INFINITY; }
    static float fMin() { return Float.MIN_VALUE; }
    static float fMax() { return Float.MAX_VALUE; }
    static float fNormal() { return Float.MIN_NORMAL; }
    static float fDenormal() { return 1.0e-40f; }
    static float fTenth() { return 0.1f; }
    static double d0() { return 0.0; }
    static double d1() { return 1.0; }
    static double dNeg0() { return -0.0; }
    static double dNaN() { return Double.NaN; }
    static double dInf() { return Double.POSITIVE_INFINITY; }
    static double dNegInf() { return Double.NEGATIVE_INFINITY; }
    static double dMin() { return Double.MIN_VALUE; }
    static double dMax() { return Double.MAX_VALUE; }
    static double dNormal() { return Double.MIN_NORMAL; }
    static double dDenormal() { return 4.9e-322; }
    static double dTenth() { return 0.1; }
    static double dThird() { return 1.0 / 3.0; }
    static double dLocalConst(int n) {
        double x = -0.0;
        if (n > 0)
            x = 0.1;
        return x;
    }

    // Signalling NaNs through memory: a static, an instance field and array elements, each
    // stored from a value just loaded.
    static float sField;
    static double sdField;
    float fField;
    double dField;
    static void moveThroughMemory(FloatCalls o, float f, double d, float[] fa, double[] da) {
        sField = f;
        o.fField = sField;
        fa[1] = o.fField;
        fa[2] = fa[1];
        sdField = d;
        o.dField = sdField;
        da[1] = o.dField;
        da[2] = da[1];
    }
    // A moved signalling NaN: "ok" when it has its bits or the same bits quiet, else its bits.
    static String kept(int bits, int signalling) {
        return bits == signalling || bits == (signalling | 0x00400000) ? "ok" : Integer.toHexString(bits);
    }
    static String kept(long bits, long signalling) {
        return bits == signalling || bits == (signalling | 0x0008000000000000L) ? "ok" : Long.toHexString(bits);
    }
    static String movedF(float f, int signalling) { return kept(Float.floatToRawIntBits(f), signalling); }
    static String movedD(double d, long signalling) { return kept(Double.doubleToRawLongBits(d), signalling); }
    // Between compiled and interpreted code, both ways.
    static int i_bitsF(float x) { return Float.floatToRawIntBits(x); }
    static long i_bitsD(double x) { return Double.doubleToRawLongBits(x); }
    static String toInterpretedBits(float f, double d, int fs, long ds) {
        return kept(i_bitsF(f), fs) + " " + kept(i_bitsD(d), ds);
    }
    static String i_toCompiledBits(float f, double d, int n, int fs, long ds) {
        return kept(bitsF(f), fs) + " " + kept(bitsD(d), ds) + " | " + acrossLoop(f, d, n, fs, ds);
    }
    // Arguments and locals kept across a loop that goes on in compiled code after a few turns
    // (called from an interpreted method, whose callee's loop may do so).
    static String acrossLoop(float f, double d, int n, int fs, long ds) {
        float x = f;
        double y = d;
        int s = 0;
        for (int i = 0; i < n; i++)
            s += i;
        return s + " " + movedF(x, fs) + " " + movedD(y, ds) + " " + movedF(f, fs) + " " + movedD(d, ds);
    }

    // Signalling NaNs as results: each comes back with its bits, or quiet (the quiet bit, bit 22
    // of a float and bit 51 of a double, set and nothing else changed). The line is the same on
    // every runtime that keeps that contract; a value that breaks it is printed.
    static String contract(String what, int bits, int signalling) {
        return bits == signalling || bits == (signalling | 0x00400000) ? "" : " " + what + "=" + Integer.toHexString(bits);
    }
    static String contract(String what, long bits, long signalling) {
        return bits == signalling || bits == (signalling | 0x0008000000000000L) ? "" : " " + what + "=" + Long.toHexString(bits);
    }
    static String signallingReturns(float f, double d, int fbits, long dbits) {
        return "results" + contract("fid", Float.floatToRawIntBits(fid(f)), fbits)
            + contract("did", Double.doubleToRawLongBits(did(d)), dbits)
            + contract("i_fid", Float.floatToRawIntBits(i_fid(f)), fbits)
            + contract("i_did", Double.doubleToRawLongBits(i_did(d)), dbits)
            + contract("fromBitsF", Float.floatToRawIntBits(fromBitsF(fbits)), fbits)
            + contract("fromBitsD", Double.doubleToRawLongBits(fromBitsD(dbits)), dbits)
            + contract("intBitsToFloat", Float.floatToRawIntBits(Float.intBitsToFloat(fbits)), fbits)
            + contract("longBitsToDouble", Double.doubleToRawLongBits(Double.longBitsToDouble(dbits)), dbits)
            + contract("pickE", Float.floatToRawIntBits(pickE(0, 0.0f, 0L, 0.0, f, 1)), fbits)
            + contract("pickD", Double.doubleToRawLongBits(pickD(0, f, 0L, d, 0.0f, 1)), dbits)
            + " as allowed";
    }

    static String hf(float f) { return Integer.toHexString(Float.floatToRawIntBits(f)); }
    static String hd(double d) { return Long.toHexString(Double.doubleToRawLongBits(d)); }

    public static void main(String[] args) {
        // Signalling NaNs, one per round, and one kept in a local across every loop of main
        // (copied from the interpreter's frame where main goes on compiled). Made here, before
        // the first loop: this part of main runs interpreted in every mode.
        int[] sfbits = {0x7f800001, 0x7f800002, 0xffbfffff};
        long[] sdbits = {0xfff0000000000001L, 0x7ff0000000000002L, 0x7ff7ffffffffffffL};
        float[] sfs = {Float.intBitsToFloat(sfbits[0]), Float.intBitsToFloat(sfbits[1]), Float.intBitsToFloat(sfbits[2])};
        double[] sds = {Double.longBitsToDouble(sdbits[0]), Double.longBitsToDouble(sdbits[1]),
                        Double.longBitsToDouble(sdbits[2])};
        float keptF = Float.intBitsToFloat(0x7fa00005);
        double keptD = Double.longBitsToDouble(0xfff4000000000005L);
        // Bit patterns of floats and doubles; no signalling NaN among them (these go through
        // results, which may make a signalling NaN quiet).
        int[] fbits = {0, 0x80000000, 0x3f800000, 0x7fc00000, 0x7fc00001, 0xffc12345, 0x7f800000, 0xff800000,
                       1, 0x807fffff, 0x00800000, 0x7f7fffff, 0x3dcccccd, 0xc0490fdb};
        long[] dbits = {0L, 0x8000000000000000L, 0x3ff0000000000000L, 0x7ff8000000000000L, 0x7ff8000000000001L,
                        0xfff8123456789abcL, 0x7ff0000000000000L, 0xfff0000000000000L, 1L, 0x800fffffffffffffL,
                        0x0010000000000000L, 0x7fefffffffffffffL, 0x3fb999999999999aL, 0xc00921fb54442d18L};
        FloatCalls o = new FloatCalls();
        for (int round = 0; round < 3; round++) {
            for (int i = 0; i < fbits.length; i++) {
                float f = Float.intBitsToFloat(fbits[i]);
                double d = Double.longBitsToDouble(dbits[i]);
                float g = Float.intBitsToFloat(fbits[fbits.length - 1 - i]);
                double e = Double.longBitsToDouble(dbits[dbits.length - 1 - i]);
                long l = dbits[i] ^ 0x0123456789abcdefL;
                System.out.println(hf(fid(f)) + " " + hd(did(d)) + " | " + pickA(i, f, l, d, g, -i) + " " + hf(pickB(i, f, l, d, g, -i))
                    + " " + Long.toHexString(pickC(i, f, l, d, g, -i)) + " " + hd(pickD(i, f, l, d, g, -i)) + " "
                    + hf(pickE(i, f, l, d, g, -i)) + " " + pickF(i, f, l, d, g, -i));
                System.out.println(hd(third(d, e, d, g, l, i)) + " " + hf(fourth(e, d, e, f, l, i)) + " " + hd(first(e, d, d, f, l, i))
                    + " | " + hd(reorder(i, f, d, l)) + " " + hf(reorderF(f, g, f)) + " " + hd(reorderD(d, e, d)));
                System.out.println(hd(rotateLocals(d, e, 0.5, i)) + " " + hf(swapLocals(f, g, i)) + " " + hd(rotate(d, e, -2.5, i + round))
                    + " " + hf(rotateF(f, g, i * 3, i)) + " " + hd(evenD(d, g, i)));
                System.out.println(hd(toInterpreted(f, d, l, round)) + " " + hf(toInterpretedF(g, e, l, round)) + " " + hd(viaInterpreted(d, g, round)) + " " + dropped(f, d)
                    + " | " + Integer.toHexString(bitsF(f)) + " " + Long.toHexString(bitsD(d)) + " " + hf(fromBitsF(fbits[i]))
                    + " " + hd(fromBitsD(dbits[i])) + " " + hd(root(d)));
                System.out.println(hf(o.vpickF(i, d, f)) + " " + hd(o.vpickD(i, d, f)) + " " + hd(callVirtual(o, i, e, g)));
            }
            System.out.println(hf(f0()) + " " + hf(f1()) + " " + hf(f2()) + " " + hf(fNeg0()) + " " + hf(fNaN()) + " "
                + hf(fInf()) + " " + hf(fNegInf()) + " " + hf(fMin()) + " " + hf(fMax()) + " " + hf(fNormal()) + " "
                + hf(fDenormal()) + " " + hf(fTenth()) + " " + hf(constArgF()));
            System.out.println(hd(d0()) + " " + hd(d1()) + " " + hd(dNeg0()) + " " + hd(dNaN()) + " " + hd(dInf()) + " "
                + hd(dNegInf()) + " " + hd(dMin()) + " " + hd(dMax()) + " " + hd(dNormal()) + " " + hd(dDenormal()) + " "
                + hd(dTenth()) + " " + hd(dThird()) + " " + hd(constArgD()) + " " + hd(dLocalConst(round - 1)));
            // A signalling NaN passed as an argument or moved between locals, fields and
            // elements keeps its bits or is made quiet.
            float sf = sfs[round];
            double sd = sds[round];
            int fs = sfbits[round];
            long ds = sdbits[round];
            System.out.println(kept(bitsF(sf), fs) + " " + kept(bitsD(sd), ds) + " "
                + kept(bitsViaLocals(sf, round + 1), fs) + " " + kept(bitsViaLocalsD(round, sd), ds));
            float[] fa = new float[3];
            double[] da = new double[3];
            moveThroughMemory(o, sf, sd, fa, da);
            System.out.println(movedF(sField, fs) + " " + movedF(o.fField, fs) + " " + movedF(fa[1], fs) + " " + movedF(fa[2], fs)
                + " | " + movedD(sdField, ds) + " " + movedD(o.dField, ds) + " " + movedD(da[1], ds) + " " + movedD(da[2], ds));
            System.out.println(toInterpretedBits(sf, sd, fs, ds) + " | " + i_toCompiledBits(sf, sd, 5 + round, fs, ds)
                + " | " + movedF(keptF, 0x7fa00005) + " " + movedD(keptD, 0xfff4000000000005L));
            System.out.println(signallingReturns(sf, sd, sfbits[round], sdbits[round]));
            System.out.println(root(4.0) + " " + root(0.25) + " " + root(-0.0) + " " + root(-1.0) + " " + root(Double.POSITIVE_INFINITY));
        }
    }
}
