package vj;

// Each method writes x = <a> op <b> inside a try region, one operand raising an exception for
// some arguments, and the local x is read after the handler: it must keep its old value when
// the operand throws (the reference prints 42, or the parameter). main calls each method with
// a null link and an index out of bounds, with zero divisors (int and long), and with values
// that do not throw.
public class ThrowingOperands {
    static class Operands {
        int f = 5; long y = 6; float ff = 1.25f; double dd = 2.5;
        int[] ia = {1, 2, 3}; long[] la = {3, 4, 5}; float[] fa = {1.5f, 2.5f, 3.5f}; double[] da = {0.5, 0.25, 0.125};
        Operands n;
        int valueInt() { return f; }
        long valueLong() { return y; }
        float valueFloat() { return ff; }
        double valueDouble() { return dd; }
    }

    static int raiseInt(Operands a) { if (a.n == null) throw new IllegalStateException(); return a.n.f; }
    static int getInt(Operands a) { return a.n.f; }
    static long raiseLong(Operands a) { if (a.n == null) throw new IllegalStateException(); return a.n.y; }
    static long getLong(Operands a) { return a.n.y; }
    static float raiseFloat(Operands a) { if (a.n == null) throw new IllegalStateException(); return a.n.ff; }
    static float getFloat(Operands a) { return a.n.ff; }
    static double raiseDouble(Operands a) { if (a.n == null) throw new IllegalStateException(); return a.n.dd; }
    static double getDouble(Operands a) { return a.n.dd; }

    // A field of a null read in the middle of an expression whose value goes to a local that the
    // code after the catch reads: every operator (a shift and a remainder for int and long) and
    // operand order (the name's suffix: c the constant, w the local, t the operand that throws,
    // in their order).
    static int subI_ct(Operands a, int i, int w) { int x = 42; try { x = 7 - a.n.f; } catch (RuntimeException e) { } return x; }
    static int subI_wt(Operands a, int i, int w) { int x = 42; try { x = w - a.n.f; } catch (RuntimeException e) { } return x; }
    static int subI_tw(Operands a, int i, int w) { int x = 42; try { x = a.n.f - w; } catch (RuntimeException e) { } return x; }
    static int subI_tc(Operands a, int i, int w) { int x = 42; try { x = a.n.f - 7; } catch (RuntimeException e) { } return x; }
    static int divI_ct(Operands a, int i, int w) { int x = 42; try { x = 7 / a.n.f; } catch (RuntimeException e) { } return x; }
    static int divI_wt(Operands a, int i, int w) { int x = 42; try { x = w / a.n.f; } catch (RuntimeException e) { } return x; }
    static int divI_tw(Operands a, int i, int w) { int x = 42; try { x = a.n.f / w; } catch (RuntimeException e) { } return x; }
    static int divI_tc(Operands a, int i, int w) { int x = 42; try { x = a.n.f / 7; } catch (RuntimeException e) { } return x; }
    static int addI_ct(Operands a, int i, int w) { int x = 42; try { x = 7 + a.n.f; } catch (RuntimeException e) { } return x; }
    static int addI_wt(Operands a, int i, int w) { int x = 42; try { x = w + a.n.f; } catch (RuntimeException e) { } return x; }
    static int addI_tw(Operands a, int i, int w) { int x = 42; try { x = a.n.f + w; } catch (RuntimeException e) { } return x; }
    static int mulI_ct(Operands a, int i, int w) { int x = 42; try { x = 7 * a.n.f; } catch (RuntimeException e) { } return x; }
    static int mulI_wt(Operands a, int i, int w) { int x = 42; try { x = w * a.n.f; } catch (RuntimeException e) { } return x; }
    static int mulI_tw(Operands a, int i, int w) { int x = 42; try { x = a.n.f * w; } catch (RuntimeException e) { } return x; }
    static int shlI_ct(Operands a, int i, int w) { int x = 42; try { x = 7 << a.n.f; } catch (RuntimeException e) { } return x; }
    static int shlI_wt(Operands a, int i, int w) { int x = 42; try { x = w << a.n.f; } catch (RuntimeException e) { } return x; }
    static int shlI_tw(Operands a, int i, int w) { int x = 42; try { x = a.n.f << w; } catch (RuntimeException e) { } return x; }
    static int shlI_tc(Operands a, int i, int w) { int x = 42; try { x = a.n.f << 7; } catch (RuntimeException e) { } return x; }
    static int remI_ct(Operands a, int i, int w) { int x = 42; try { x = 7 % a.n.f; } catch (RuntimeException e) { } return x; }
    static int remI_wt(Operands a, int i, int w) { int x = 42; try { x = w % a.n.f; } catch (RuntimeException e) { } return x; }
    static int remI_tw(Operands a, int i, int w) { int x = 42; try { x = a.n.f % w; } catch (RuntimeException e) { } return x; }
    static int remI_tc(Operands a, int i, int w) { int x = 42; try { x = a.n.f % 7; } catch (RuntimeException e) { } return x; }
    static long subL_ct(Operands a, int i, long w) { long x = 42L; try { x = 7L - a.n.y; } catch (RuntimeException e) { } return x; }
    static long subL_wt(Operands a, int i, long w) { long x = 42L; try { x = w - a.n.y; } catch (RuntimeException e) { } return x; }
    static long subL_tw(Operands a, int i, long w) { long x = 42L; try { x = a.n.y - w; } catch (RuntimeException e) { } return x; }
    static long subL_tc(Operands a, int i, long w) { long x = 42L; try { x = a.n.y - 7L; } catch (RuntimeException e) { } return x; }
    static long divL_ct(Operands a, int i, long w) { long x = 42L; try { x = 7L / a.n.y; } catch (RuntimeException e) { } return x; }
    static long divL_wt(Operands a, int i, long w) { long x = 42L; try { x = w / a.n.y; } catch (RuntimeException e) { } return x; }
    static long divL_tw(Operands a, int i, long w) { long x = 42L; try { x = a.n.y / w; } catch (RuntimeException e) { } return x; }
    static long divL_tc(Operands a, int i, long w) { long x = 42L; try { x = a.n.y / 7L; } catch (RuntimeException e) { } return x; }
    static long addL_ct(Operands a, int i, long w) { long x = 42L; try { x = 7L + a.n.y; } catch (RuntimeException e) { } return x; }
    static long addL_wt(Operands a, int i, long w) { long x = 42L; try { x = w + a.n.y; } catch (RuntimeException e) { } return x; }
    static long addL_tw(Operands a, int i, long w) { long x = 42L; try { x = a.n.y + w; } catch (RuntimeException e) { } return x; }
    static long mulL_ct(Operands a, int i, long w) { long x = 42L; try { x = 7L * a.n.y; } catch (RuntimeException e) { } return x; }
    static long mulL_wt(Operands a, int i, long w) { long x = 42L; try { x = w * a.n.y; } catch (RuntimeException e) { } return x; }
    static long mulL_tw(Operands a, int i, long w) { long x = 42L; try { x = a.n.y * w; } catch (RuntimeException e) { } return x; }
    static long shlL_ct(Operands a, int i, long w) { long x = 42L; try { x = 7L << a.n.y; } catch (RuntimeException e) { } return x; }
    static long shlL_wt(Operands a, int i, long w) { long x = 42L; try { x = w << a.n.y; } catch (RuntimeException e) { } return x; }
    static long shlL_tw(Operands a, int i, long w) { long x = 42L; try { x = a.n.y << w; } catch (RuntimeException e) { } return x; }
    static long shlL_tc(Operands a, int i, long w) { long x = 42L; try { x = a.n.y << 7L; } catch (RuntimeException e) { } return x; }
    static long remL_ct(Operands a, int i, long w) { long x = 42L; try { x = 7L % a.n.y; } catch (RuntimeException e) { } return x; }
    static long remL_wt(Operands a, int i, long w) { long x = 42L; try { x = w % a.n.y; } catch (RuntimeException e) { } return x; }
    static long remL_tw(Operands a, int i, long w) { long x = 42L; try { x = a.n.y % w; } catch (RuntimeException e) { } return x; }
    static long remL_tc(Operands a, int i, long w) { long x = 42L; try { x = a.n.y % 7L; } catch (RuntimeException e) { } return x; }
    static float subF_ct(Operands a, int i, float w) { float x = 42f; try { x = 7.5f - a.n.ff; } catch (RuntimeException e) { } return x; }
    static float subF_wt(Operands a, int i, float w) { float x = 42f; try { x = w - a.n.ff; } catch (RuntimeException e) { } return x; }
    static float subF_tw(Operands a, int i, float w) { float x = 42f; try { x = a.n.ff - w; } catch (RuntimeException e) { } return x; }
    static float subF_tc(Operands a, int i, float w) { float x = 42f; try { x = a.n.ff - 7.5f; } catch (RuntimeException e) { } return x; }
    static float divF_ct(Operands a, int i, float w) { float x = 42f; try { x = 7.5f / a.n.ff; } catch (RuntimeException e) { } return x; }
    static float divF_wt(Operands a, int i, float w) { float x = 42f; try { x = w / a.n.ff; } catch (RuntimeException e) { } return x; }
    static float divF_tw(Operands a, int i, float w) { float x = 42f; try { x = a.n.ff / w; } catch (RuntimeException e) { } return x; }
    static float divF_tc(Operands a, int i, float w) { float x = 42f; try { x = a.n.ff / 7.5f; } catch (RuntimeException e) { } return x; }
    static float addF_ct(Operands a, int i, float w) { float x = 42f; try { x = 7.5f + a.n.ff; } catch (RuntimeException e) { } return x; }
    static float addF_wt(Operands a, int i, float w) { float x = 42f; try { x = w + a.n.ff; } catch (RuntimeException e) { } return x; }
    static float addF_tw(Operands a, int i, float w) { float x = 42f; try { x = a.n.ff + w; } catch (RuntimeException e) { } return x; }
    static float mulF_ct(Operands a, int i, float w) { float x = 42f; try { x = 7.5f * a.n.ff; } catch (RuntimeException e) { } return x; }
    static float mulF_wt(Operands a, int i, float w) { float x = 42f; try { x = w * a.n.ff; } catch (RuntimeException e) { } return x; }
    static float mulF_tw(Operands a, int i, float w) { float x = 42f; try { x = a.n.ff * w; } catch (RuntimeException e) { } return x; }
    static double subD_ct(Operands a, int i, double w) { double x = 42.0; try { x = 7.5 - a.n.dd; } catch (RuntimeException e) { } return x; }
    static double subD_wt(Operands a, int i, double w) { double x = 42.0; try { x = w - a.n.dd; } catch (RuntimeException e) { } return x; }
    static double subD_tw(Operands a, int i, double w) { double x = 42.0; try { x = a.n.dd - w; } catch (RuntimeException e) { } return x; }
    static double subD_tc(Operands a, int i, double w) { double x = 42.0; try { x = a.n.dd - 7.5; } catch (RuntimeException e) { } return x; }
    static double divD_ct(Operands a, int i, double w) { double x = 42.0; try { x = 7.5 / a.n.dd; } catch (RuntimeException e) { } return x; }
    static double divD_wt(Operands a, int i, double w) { double x = 42.0; try { x = w / a.n.dd; } catch (RuntimeException e) { } return x; }
    static double divD_tw(Operands a, int i, double w) { double x = 42.0; try { x = a.n.dd / w; } catch (RuntimeException e) { } return x; }
    static double divD_tc(Operands a, int i, double w) { double x = 42.0; try { x = a.n.dd / 7.5; } catch (RuntimeException e) { } return x; }
    static double addD_ct(Operands a, int i, double w) { double x = 42.0; try { x = 7.5 + a.n.dd; } catch (RuntimeException e) { } return x; }
    static double addD_wt(Operands a, int i, double w) { double x = 42.0; try { x = w + a.n.dd; } catch (RuntimeException e) { } return x; }
    static double addD_tw(Operands a, int i, double w) { double x = 42.0; try { x = a.n.dd + w; } catch (RuntimeException e) { } return x; }
    static double mulD_ct(Operands a, int i, double w) { double x = 42.0; try { x = 7.5 * a.n.dd; } catch (RuntimeException e) { } return x; }
    static double mulD_wt(Operands a, int i, double w) { double x = 42.0; try { x = w * a.n.dd; } catch (RuntimeException e) { } return x; }
    static double mulD_tw(Operands a, int i, double w) { double x = 42.0; try { x = a.n.dd * w; } catch (RuntimeException e) { } return x; }

    // The other operands that throw: an element out of bounds, a call that throws, getters
    // inlined (a static one, and a virtual one behind a class-hierarchy guard), a division by zero.
    static int subI_elem_ct(Operands a, int i, int w) { int x = 42; try { x = 7 - a.ia[i]; } catch (RuntimeException e) { } return x; }
    static int divI_elem_ct(Operands a, int i, int w) { int x = 42; try { x = 7 / a.ia[i]; } catch (RuntimeException e) { } return x; }
    static int subI_elem_tw(Operands a, int i, int w) { int x = 42; try { x = a.ia[i] - w; } catch (RuntimeException e) { } return x; }
    static int divI_elem_tw(Operands a, int i, int w) { int x = 42; try { x = a.ia[i] / w; } catch (RuntimeException e) { } return x; }
    static int subI_call_ct(Operands a, int i, int w) { int x = 42; try { x = 7 - raiseInt(a); } catch (RuntimeException e) { } return x; }
    static int divI_call_ct(Operands a, int i, int w) { int x = 42; try { x = 7 / raiseInt(a); } catch (RuntimeException e) { } return x; }
    static int subI_call_tw(Operands a, int i, int w) { int x = 42; try { x = raiseInt(a) - w; } catch (RuntimeException e) { } return x; }
    static int divI_call_tw(Operands a, int i, int w) { int x = 42; try { x = raiseInt(a) / w; } catch (RuntimeException e) { } return x; }
    static int subI_getter_ct(Operands a, int i, int w) { int x = 42; try { x = 7 - getInt(a); } catch (RuntimeException e) { } return x; }
    static int divI_getter_ct(Operands a, int i, int w) { int x = 42; try { x = 7 / getInt(a); } catch (RuntimeException e) { } return x; }
    static int subI_getter_tw(Operands a, int i, int w) { int x = 42; try { x = getInt(a) - w; } catch (RuntimeException e) { } return x; }
    static int divI_getter_tw(Operands a, int i, int w) { int x = 42; try { x = getInt(a) / w; } catch (RuntimeException e) { } return x; }
    static int subI_vgetter_ct(Operands a, int i, int w) { int x = 42; try { x = 7 - a.n.valueInt(); } catch (RuntimeException e) { } return x; }
    static int divI_vgetter_ct(Operands a, int i, int w) { int x = 42; try { x = 7 / a.n.valueInt(); } catch (RuntimeException e) { } return x; }
    static int subI_vgetter_tw(Operands a, int i, int w) { int x = 42; try { x = a.n.valueInt() - w; } catch (RuntimeException e) { } return x; }
    static int divI_vgetter_tw(Operands a, int i, int w) { int x = 42; try { x = a.n.valueInt() / w; } catch (RuntimeException e) { } return x; }
    static int subI_div0_ct(Operands a, int i, int w) { int x = 42; try { x = 7 - (a.f / i); } catch (RuntimeException e) { } return x; }
    static int divI_div0_ct(Operands a, int i, int w) { int x = 42; try { x = 7 / (a.f / i); } catch (RuntimeException e) { } return x; }
    static int subI_div0_tw(Operands a, int i, int w) { int x = 42; try { x = (a.f / i) - w; } catch (RuntimeException e) { } return x; }
    static int divI_div0_tw(Operands a, int i, int w) { int x = 42; try { x = (a.f / i) / w; } catch (RuntimeException e) { } return x; }
    static long subL_elem_ct(Operands a, int i, long w) { long x = 42L; try { x = 7L - a.la[i]; } catch (RuntimeException e) { } return x; }
    static long divL_elem_ct(Operands a, int i, long w) { long x = 42L; try { x = 7L / a.la[i]; } catch (RuntimeException e) { } return x; }
    static long subL_elem_tw(Operands a, int i, long w) { long x = 42L; try { x = a.la[i] - w; } catch (RuntimeException e) { } return x; }
    static long divL_elem_tw(Operands a, int i, long w) { long x = 42L; try { x = a.la[i] / w; } catch (RuntimeException e) { } return x; }
    static long subL_call_ct(Operands a, int i, long w) { long x = 42L; try { x = 7L - raiseLong(a); } catch (RuntimeException e) { } return x; }
    static long divL_call_ct(Operands a, int i, long w) { long x = 42L; try { x = 7L / raiseLong(a); } catch (RuntimeException e) { } return x; }
    static long subL_call_tw(Operands a, int i, long w) { long x = 42L; try { x = raiseLong(a) - w; } catch (RuntimeException e) { } return x; }
    static long divL_call_tw(Operands a, int i, long w) { long x = 42L; try { x = raiseLong(a) / w; } catch (RuntimeException e) { } return x; }
    static long subL_getter_ct(Operands a, int i, long w) { long x = 42L; try { x = 7L - getLong(a); } catch (RuntimeException e) { } return x; }
    static long divL_getter_ct(Operands a, int i, long w) { long x = 42L; try { x = 7L / getLong(a); } catch (RuntimeException e) { } return x; }
    static long subL_getter_tw(Operands a, int i, long w) { long x = 42L; try { x = getLong(a) - w; } catch (RuntimeException e) { } return x; }
    static long divL_getter_tw(Operands a, int i, long w) { long x = 42L; try { x = getLong(a) / w; } catch (RuntimeException e) { } return x; }
    static long subL_vgetter_ct(Operands a, int i, long w) { long x = 42L; try { x = 7L - a.n.valueLong(); } catch (RuntimeException e) { } return x; }
    static long divL_vgetter_ct(Operands a, int i, long w) { long x = 42L; try { x = 7L / a.n.valueLong(); } catch (RuntimeException e) { } return x; }
    static long subL_vgetter_tw(Operands a, int i, long w) { long x = 42L; try { x = a.n.valueLong() - w; } catch (RuntimeException e) { } return x; }
    static long divL_vgetter_tw(Operands a, int i, long w) { long x = 42L; try { x = a.n.valueLong() / w; } catch (RuntimeException e) { } return x; }
    static long subL_div0_ct(Operands a, int i, long w) { long x = 42L; try { x = 7L - (a.y / i); } catch (RuntimeException e) { } return x; }
    static long divL_div0_ct(Operands a, int i, long w) { long x = 42L; try { x = 7L / (a.y / i); } catch (RuntimeException e) { } return x; }
    static long subL_div0_tw(Operands a, int i, long w) { long x = 42L; try { x = (a.y / i) - w; } catch (RuntimeException e) { } return x; }
    static long divL_div0_tw(Operands a, int i, long w) { long x = 42L; try { x = (a.y / i) / w; } catch (RuntimeException e) { } return x; }
    static float subF_elem_ct(Operands a, int i, float w) { float x = 42f; try { x = 7.5f - a.fa[i]; } catch (RuntimeException e) { } return x; }
    static float divF_elem_ct(Operands a, int i, float w) { float x = 42f; try { x = 7.5f / a.fa[i]; } catch (RuntimeException e) { } return x; }
    static float subF_elem_tw(Operands a, int i, float w) { float x = 42f; try { x = a.fa[i] - w; } catch (RuntimeException e) { } return x; }
    static float divF_elem_tw(Operands a, int i, float w) { float x = 42f; try { x = a.fa[i] / w; } catch (RuntimeException e) { } return x; }
    static float subF_call_ct(Operands a, int i, float w) { float x = 42f; try { x = 7.5f - raiseFloat(a); } catch (RuntimeException e) { } return x; }
    static float divF_call_ct(Operands a, int i, float w) { float x = 42f; try { x = 7.5f / raiseFloat(a); } catch (RuntimeException e) { } return x; }
    static float subF_call_tw(Operands a, int i, float w) { float x = 42f; try { x = raiseFloat(a) - w; } catch (RuntimeException e) { } return x; }
    static float divF_call_tw(Operands a, int i, float w) { float x = 42f; try { x = raiseFloat(a) / w; } catch (RuntimeException e) { } return x; }
    static float subF_getter_ct(Operands a, int i, float w) { float x = 42f; try { x = 7.5f - getFloat(a); } catch (RuntimeException e) { } return x; }
    static float divF_getter_ct(Operands a, int i, float w) { float x = 42f; try { x = 7.5f / getFloat(a); } catch (RuntimeException e) { } return x; }
    static float subF_getter_tw(Operands a, int i, float w) { float x = 42f; try { x = getFloat(a) - w; } catch (RuntimeException e) { } return x; }
    static float divF_getter_tw(Operands a, int i, float w) { float x = 42f; try { x = getFloat(a) / w; } catch (RuntimeException e) { } return x; }
    static float subF_vgetter_ct(Operands a, int i, float w) { float x = 42f; try { x = 7.5f - a.n.valueFloat(); } catch (RuntimeException e) { } return x; }
    static float divF_vgetter_ct(Operands a, int i, float w) { float x = 42f; try { x = 7.5f / a.n.valueFloat(); } catch (RuntimeException e) { } return x; }
    static float subF_vgetter_tw(Operands a, int i, float w) { float x = 42f; try { x = a.n.valueFloat() - w; } catch (RuntimeException e) { } return x; }
    static float divF_vgetter_tw(Operands a, int i, float w) { float x = 42f; try { x = a.n.valueFloat() / w; } catch (RuntimeException e) { } return x; }
    static double subD_elem_ct(Operands a, int i, double w) { double x = 42.0; try { x = 7.5 - a.da[i]; } catch (RuntimeException e) { } return x; }
    static double divD_elem_ct(Operands a, int i, double w) { double x = 42.0; try { x = 7.5 / a.da[i]; } catch (RuntimeException e) { } return x; }
    static double subD_elem_tw(Operands a, int i, double w) { double x = 42.0; try { x = a.da[i] - w; } catch (RuntimeException e) { } return x; }
    static double divD_elem_tw(Operands a, int i, double w) { double x = 42.0; try { x = a.da[i] / w; } catch (RuntimeException e) { } return x; }
    static double subD_call_ct(Operands a, int i, double w) { double x = 42.0; try { x = 7.5 - raiseDouble(a); } catch (RuntimeException e) { } return x; }
    static double divD_call_ct(Operands a, int i, double w) { double x = 42.0; try { x = 7.5 / raiseDouble(a); } catch (RuntimeException e) { } return x; }
    static double subD_call_tw(Operands a, int i, double w) { double x = 42.0; try { x = raiseDouble(a) - w; } catch (RuntimeException e) { } return x; }
    static double divD_call_tw(Operands a, int i, double w) { double x = 42.0; try { x = raiseDouble(a) / w; } catch (RuntimeException e) { } return x; }
    static double subD_getter_ct(Operands a, int i, double w) { double x = 42.0; try { x = 7.5 - getDouble(a); } catch (RuntimeException e) { } return x; }
    static double divD_getter_ct(Operands a, int i, double w) { double x = 42.0; try { x = 7.5 / getDouble(a); } catch (RuntimeException e) { } return x; }
    static double subD_getter_tw(Operands a, int i, double w) { double x = 42.0; try { x = getDouble(a) - w; } catch (RuntimeException e) { } return x; }
    static double divD_getter_tw(Operands a, int i, double w) { double x = 42.0; try { x = getDouble(a) / w; } catch (RuntimeException e) { } return x; }
    static double subD_vgetter_ct(Operands a, int i, double w) { double x = 42.0; try { x = 7.5 - a.n.valueDouble(); } catch (RuntimeException e) { } return x; }
    static double divD_vgetter_ct(Operands a, int i, double w) { double x = 42.0; try { x = 7.5 / a.n.valueDouble(); } catch (RuntimeException e) { } return x; }
    static double subD_vgetter_tw(Operands a, int i, double w) { double x = 42.0; try { x = a.n.valueDouble() - w; } catch (RuntimeException e) { } return x; }
    static double divD_vgetter_tw(Operands a, int i, double w) { double x = 42.0; try { x = a.n.valueDouble() / w; } catch (RuntimeException e) { } return x; }

    // The handler returning the local itself, the handler not reading it, and the local a
    // parameter.
    static int handlerReadsInt(Operands a, int i, int w) { int x = 42; try { x = 7 - a.n.f; } catch (RuntimeException e) { return x; } return x; }
    static int handlerIgnoresInt(Operands a, int i, int w) { int x = 42; try { x = 7 - a.n.f; } catch (RuntimeException e) { return w; } return x; }
    static int parameterInt(Operands a, int i, int x) { try { x = 7 - a.n.f; } catch (RuntimeException e) { } return x; }
    static long handlerReadsLong(Operands a, int i, long w) { long x = 42L; try { x = 7L - a.n.y; } catch (RuntimeException e) { return x; } return x; }
    static long handlerIgnoresLong(Operands a, int i, long w) { long x = 42L; try { x = 7L - a.n.y; } catch (RuntimeException e) { return w; } return x; }
    static long parameterLong(Operands a, int i, long x) { try { x = 7L - a.n.y; } catch (RuntimeException e) { } return x; }
    static float handlerReadsFloat(Operands a, int i, float w) { float x = 42f; try { x = 7.5f - a.n.ff; } catch (RuntimeException e) { return x; } return x; }
    static float handlerIgnoresFloat(Operands a, int i, float w) { float x = 42f; try { x = 7.5f - a.n.ff; } catch (RuntimeException e) { return w; } return x; }
    static float parameterFloat(Operands a, int i, float x) { try { x = 7.5f - a.n.ff; } catch (RuntimeException e) { } return x; }
    static double handlerReadsDouble(Operands a, int i, double w) { double x = 42.0; try { x = 7.5 - a.n.dd; } catch (RuntimeException e) { return x; } return x; }
    static double handlerIgnoresDouble(Operands a, int i, double w) { double x = 42.0; try { x = 7.5 - a.n.dd; } catch (RuntimeException e) { return w; } return x; }
    static double parameterDouble(Operands a, int i, double x) { try { x = 7.5 - a.n.dd; } catch (RuntimeException e) { } return x; }

    // In a loop whose handler adds the local up (the loop moves into compiled code from the
    // interpreter when transfers are on); a virtual getter inlined in front of a division.
    static int loopInt(Operands a, int i, int w) { int x = 42, s = 0; for (int k = 0; k < 3; k++) { try { x = w - a.n.f; } catch (RuntimeException e) { s += x * 3; } s += x; } return s; }
    static int loopGetterInt(Operands a, int i, int w) { int x = 42, s = 0; for (int k = 0; k < 3; k++) { try { x = a.n.valueInt() / 7; } catch (RuntimeException e) { s += x * 3; } s += x; } return s; }
    static long loopLong(Operands a, int i, long w) { long x = 42L, s = 0; for (int k = 0; k < 3; k++) { try { x = w - a.n.y; } catch (RuntimeException e) { s += x * 3; } s += x; } return s; }
    static long loopGetterLong(Operands a, int i, long w) { long x = 42L, s = 0; for (int k = 0; k < 3; k++) { try { x = a.n.valueLong() / 7L; } catch (RuntimeException e) { s += x * 3; } s += x; } return s; }
    static float loopFloat(Operands a, int i, float w) { float x = 42f, s = 0; for (int k = 0; k < 3; k++) { try { x = w - a.n.ff; } catch (RuntimeException e) { s += x * 3; } s += x; } return s; }
    static float loopGetterFloat(Operands a, int i, float w) { float x = 42f, s = 0; for (int k = 0; k < 3; k++) { try { x = a.n.valueFloat() / 7.5f; } catch (RuntimeException e) { s += x * 3; } s += x; } return s; }
    static double loopDouble(Operands a, int i, double w) { double x = 42.0, s = 0; for (int k = 0; k < 3; k++) { try { x = w - a.n.dd; } catch (RuntimeException e) { s += x * 3; } s += x; } return s; }
    static double loopGetterDouble(Operands a, int i, double w) { double x = 42.0, s = 0; for (int k = 0; k < 3; k++) { try { x = a.n.valueDouble() / 7.5; } catch (RuntimeException e) { s += x * 3; } s += x; } return s; }

    // A field the subtraction reads in place (sub r, [m]) outside a try region and where the
    // handler does not read x; where it does, the field is loaded before x is written.
    static int foldOutsideInt(Operands a, int i, int w) { int x = w; if (w > i) x = 7 - a.n.f; return x; }
    static int foldIgnoredInt(Operands a, int i, int w) { int x = w; try { if (w != i) x = 7 - a.n.f; } catch (RuntimeException e) { return -1; } return x; }
    static int foldReadInt(Operands a, int i, int w) { int x = w; try { if (w != i) x = 7 - a.n.f; } catch (RuntimeException e) { return x; } return x; }
    static long foldOutsideLong(Operands a, int i, long w) { long x = w; if (w > i) x = 7L - a.n.y; return x; }
    static long foldIgnoredLong(Operands a, int i, long w) { long x = w; try { if (w != i) x = 7L - a.n.y; } catch (RuntimeException e) { return -1; } return x; }
    static long foldReadLong(Operands a, int i, long w) { long x = w; try { if (w != i) x = 7L - a.n.y; } catch (RuntimeException e) { return x; } return x; }

    // Each method on a link to null (index 5: out of bounds), on a good link (index 1), with
    // zero divisors (index 0 and the fields f and y 0) and on a good link again; the callers stay
    // interpreted, so that each method is compiled on its own.
    static void i_run1Int(Operands bad, Operands good, Operands zero) {
        StringBuilder b = new StringBuilder();
        b.append("subI_ct ").append(subI_ct(bad, 5, 3)).append(' ').append(subI_ct(good, 1, 3))
            .append(' ').append(subI_ct(zero, 0, 3)).append(' ').append(subI_ct(good, 2, 3)).append('\n');
        b.append("subI_wt ").append(subI_wt(bad, 5, 3)).append(' ').append(subI_wt(good, 1, 3))
            .append(' ').append(subI_wt(zero, 0, 3)).append(' ').append(subI_wt(good, 2, 3)).append('\n');
        b.append("subI_tw ").append(subI_tw(bad, 5, 3)).append(' ').append(subI_tw(good, 1, 3))
            .append(' ').append(subI_tw(zero, 0, 3)).append(' ').append(subI_tw(good, 2, 3)).append('\n');
        b.append("subI_tc ").append(subI_tc(bad, 5, 3)).append(' ').append(subI_tc(good, 1, 3))
            .append(' ').append(subI_tc(zero, 0, 3)).append(' ').append(subI_tc(good, 2, 3)).append('\n');
        b.append("divI_ct ").append(divI_ct(bad, 5, 3)).append(' ').append(divI_ct(good, 1, 3))
            .append(' ').append(divI_ct(zero, 0, 3)).append(' ').append(divI_ct(good, 2, 3)).append('\n');
        b.append("divI_wt ").append(divI_wt(bad, 5, 3)).append(' ').append(divI_wt(good, 1, 3))
            .append(' ').append(divI_wt(zero, 0, 3)).append(' ').append(divI_wt(good, 2, 3)).append('\n');
        b.append("divI_tw ").append(divI_tw(bad, 5, 3)).append(' ').append(divI_tw(good, 1, 3))
            .append(' ').append(divI_tw(zero, 0, 3)).append(' ').append(divI_tw(good, 2, 3)).append('\n');
        b.append("divI_tc ").append(divI_tc(bad, 5, 3)).append(' ').append(divI_tc(good, 1, 3))
            .append(' ').append(divI_tc(zero, 0, 3)).append(' ').append(divI_tc(good, 2, 3)).append('\n');
        b.append("addI_ct ").append(addI_ct(bad, 5, 3)).append(' ').append(addI_ct(good, 1, 3))
            .append(' ').append(addI_ct(zero, 0, 3)).append(' ').append(addI_ct(good, 2, 3)).append('\n');
        b.append("addI_wt ").append(addI_wt(bad, 5, 3)).append(' ').append(addI_wt(good, 1, 3))
            .append(' ').append(addI_wt(zero, 0, 3)).append(' ').append(addI_wt(good, 2, 3)).append('\n');
        b.append("addI_tw ").append(addI_tw(bad, 5, 3)).append(' ').append(addI_tw(good, 1, 3))
            .append(' ').append(addI_tw(zero, 0, 3)).append(' ').append(addI_tw(good, 2, 3)).append('\n');
        b.append("mulI_ct ").append(mulI_ct(bad, 5, 3)).append(' ').append(mulI_ct(good, 1, 3))
            .append(' ').append(mulI_ct(zero, 0, 3)).append(' ').append(mulI_ct(good, 2, 3)).append('\n');
        b.append("mulI_wt ").append(mulI_wt(bad, 5, 3)).append(' ').append(mulI_wt(good, 1, 3))
            .append(' ').append(mulI_wt(zero, 0, 3)).append(' ').append(mulI_wt(good, 2, 3)).append('\n');
        b.append("mulI_tw ").append(mulI_tw(bad, 5, 3)).append(' ').append(mulI_tw(good, 1, 3))
            .append(' ').append(mulI_tw(zero, 0, 3)).append(' ').append(mulI_tw(good, 2, 3)).append('\n');
        b.append("shlI_ct ").append(shlI_ct(bad, 5, 3)).append(' ').append(shlI_ct(good, 1, 3))
            .append(' ').append(shlI_ct(zero, 0, 3)).append(' ').append(shlI_ct(good, 2, 3)).append('\n');
        b.append("shlI_wt ").append(shlI_wt(bad, 5, 3)).append(' ').append(shlI_wt(good, 1, 3))
            .append(' ').append(shlI_wt(zero, 0, 3)).append(' ').append(shlI_wt(good, 2, 3)).append('\n');
        b.append("shlI_tw ").append(shlI_tw(bad, 5, 3)).append(' ').append(shlI_tw(good, 1, 3))
            .append(' ').append(shlI_tw(zero, 0, 3)).append(' ').append(shlI_tw(good, 2, 3)).append('\n');
        b.append("shlI_tc ").append(shlI_tc(bad, 5, 3)).append(' ').append(shlI_tc(good, 1, 3))
            .append(' ').append(shlI_tc(zero, 0, 3)).append(' ').append(shlI_tc(good, 2, 3)).append('\n');
        b.append("remI_ct ").append(remI_ct(bad, 5, 3)).append(' ').append(remI_ct(good, 1, 3))
            .append(' ').append(remI_ct(zero, 0, 3)).append(' ').append(remI_ct(good, 2, 3)).append('\n');
        b.append("remI_wt ").append(remI_wt(bad, 5, 3)).append(' ').append(remI_wt(good, 1, 3))
            .append(' ').append(remI_wt(zero, 0, 3)).append(' ').append(remI_wt(good, 2, 3)).append('\n');
        b.append("remI_tw ").append(remI_tw(bad, 5, 3)).append(' ').append(remI_tw(good, 1, 3))
            .append(' ').append(remI_tw(zero, 0, 3)).append(' ').append(remI_tw(good, 2, 3)).append('\n');
        b.append("remI_tc ").append(remI_tc(bad, 5, 3)).append(' ').append(remI_tc(good, 1, 3))
            .append(' ').append(remI_tc(zero, 0, 3)).append(' ').append(remI_tc(good, 2, 3)).append('\n');
        System.out.print(b);
    }
    static void i_run1Long(Operands bad, Operands good, Operands zero) {
        StringBuilder b = new StringBuilder();
        b.append("subL_ct ").append(subL_ct(bad, 5, 4L)).append(' ').append(subL_ct(good, 1, 4L))
            .append(' ').append(subL_ct(zero, 0, 4L)).append(' ').append(subL_ct(good, 2, 4L)).append('\n');
        b.append("subL_wt ").append(subL_wt(bad, 5, 4L)).append(' ').append(subL_wt(good, 1, 4L))
            .append(' ').append(subL_wt(zero, 0, 4L)).append(' ').append(subL_wt(good, 2, 4L)).append('\n');
        b.append("subL_tw ").append(subL_tw(bad, 5, 4L)).append(' ').append(subL_tw(good, 1, 4L))
            .append(' ').append(subL_tw(zero, 0, 4L)).append(' ').append(subL_tw(good, 2, 4L)).append('\n');
        b.append("subL_tc ").append(subL_tc(bad, 5, 4L)).append(' ').append(subL_tc(good, 1, 4L))
            .append(' ').append(subL_tc(zero, 0, 4L)).append(' ').append(subL_tc(good, 2, 4L)).append('\n');
        b.append("divL_ct ").append(divL_ct(bad, 5, 4L)).append(' ').append(divL_ct(good, 1, 4L))
            .append(' ').append(divL_ct(zero, 0, 4L)).append(' ').append(divL_ct(good, 2, 4L)).append('\n');
        b.append("divL_wt ").append(divL_wt(bad, 5, 4L)).append(' ').append(divL_wt(good, 1, 4L))
            .append(' ').append(divL_wt(zero, 0, 4L)).append(' ').append(divL_wt(good, 2, 4L)).append('\n');
        b.append("divL_tw ").append(divL_tw(bad, 5, 4L)).append(' ').append(divL_tw(good, 1, 4L))
            .append(' ').append(divL_tw(zero, 0, 4L)).append(' ').append(divL_tw(good, 2, 4L)).append('\n');
        b.append("divL_tc ").append(divL_tc(bad, 5, 4L)).append(' ').append(divL_tc(good, 1, 4L))
            .append(' ').append(divL_tc(zero, 0, 4L)).append(' ').append(divL_tc(good, 2, 4L)).append('\n');
        b.append("addL_ct ").append(addL_ct(bad, 5, 4L)).append(' ').append(addL_ct(good, 1, 4L))
            .append(' ').append(addL_ct(zero, 0, 4L)).append(' ').append(addL_ct(good, 2, 4L)).append('\n');
        b.append("addL_wt ").append(addL_wt(bad, 5, 4L)).append(' ').append(addL_wt(good, 1, 4L))
            .append(' ').append(addL_wt(zero, 0, 4L)).append(' ').append(addL_wt(good, 2, 4L)).append('\n');
        b.append("addL_tw ").append(addL_tw(bad, 5, 4L)).append(' ').append(addL_tw(good, 1, 4L))
            .append(' ').append(addL_tw(zero, 0, 4L)).append(' ').append(addL_tw(good, 2, 4L)).append('\n');
        b.append("mulL_ct ").append(mulL_ct(bad, 5, 4L)).append(' ').append(mulL_ct(good, 1, 4L))
            .append(' ').append(mulL_ct(zero, 0, 4L)).append(' ').append(mulL_ct(good, 2, 4L)).append('\n');
        b.append("mulL_wt ").append(mulL_wt(bad, 5, 4L)).append(' ').append(mulL_wt(good, 1, 4L))
            .append(' ').append(mulL_wt(zero, 0, 4L)).append(' ').append(mulL_wt(good, 2, 4L)).append('\n');
        b.append("mulL_tw ").append(mulL_tw(bad, 5, 4L)).append(' ').append(mulL_tw(good, 1, 4L))
            .append(' ').append(mulL_tw(zero, 0, 4L)).append(' ').append(mulL_tw(good, 2, 4L)).append('\n');
        b.append("shlL_ct ").append(shlL_ct(bad, 5, 4L)).append(' ').append(shlL_ct(good, 1, 4L))
            .append(' ').append(shlL_ct(zero, 0, 4L)).append(' ').append(shlL_ct(good, 2, 4L)).append('\n');
        b.append("shlL_wt ").append(shlL_wt(bad, 5, 4L)).append(' ').append(shlL_wt(good, 1, 4L))
            .append(' ').append(shlL_wt(zero, 0, 4L)).append(' ').append(shlL_wt(good, 2, 4L)).append('\n');
        b.append("shlL_tw ").append(shlL_tw(bad, 5, 4L)).append(' ').append(shlL_tw(good, 1, 4L))
            .append(' ').append(shlL_tw(zero, 0, 4L)).append(' ').append(shlL_tw(good, 2, 4L)).append('\n');
        b.append("shlL_tc ").append(shlL_tc(bad, 5, 4L)).append(' ').append(shlL_tc(good, 1, 4L))
            .append(' ').append(shlL_tc(zero, 0, 4L)).append(' ').append(shlL_tc(good, 2, 4L)).append('\n');
        b.append("remL_ct ").append(remL_ct(bad, 5, 4L)).append(' ').append(remL_ct(good, 1, 4L))
            .append(' ').append(remL_ct(zero, 0, 4L)).append(' ').append(remL_ct(good, 2, 4L)).append('\n');
        b.append("remL_wt ").append(remL_wt(bad, 5, 4L)).append(' ').append(remL_wt(good, 1, 4L))
            .append(' ').append(remL_wt(zero, 0, 4L)).append(' ').append(remL_wt(good, 2, 4L)).append('\n');
        b.append("remL_tw ").append(remL_tw(bad, 5, 4L)).append(' ').append(remL_tw(good, 1, 4L))
            .append(' ').append(remL_tw(zero, 0, 4L)).append(' ').append(remL_tw(good, 2, 4L)).append('\n');
        b.append("remL_tc ").append(remL_tc(bad, 5, 4L)).append(' ').append(remL_tc(good, 1, 4L))
            .append(' ').append(remL_tc(zero, 0, 4L)).append(' ').append(remL_tc(good, 2, 4L)).append('\n');
        System.out.print(b);
    }
    static void i_run1Float(Operands bad, Operands good, Operands zero) {
        StringBuilder b = new StringBuilder();
        b.append("subF_ct ").append(subF_ct(bad, 5, 2.5f)).append(' ').append(subF_ct(good, 1, 2.5f))
            .append(' ').append(subF_ct(zero, 0, 2.5f)).append(' ').append(subF_ct(good, 2, 2.5f)).append('\n');
        b.append("subF_wt ").append(subF_wt(bad, 5, 2.5f)).append(' ').append(subF_wt(good, 1, 2.5f))
            .append(' ').append(subF_wt(zero, 0, 2.5f)).append(' ').append(subF_wt(good, 2, 2.5f)).append('\n');
        b.append("subF_tw ").append(subF_tw(bad, 5, 2.5f)).append(' ').append(subF_tw(good, 1, 2.5f))
            .append(' ').append(subF_tw(zero, 0, 2.5f)).append(' ').append(subF_tw(good, 2, 2.5f)).append('\n');
        b.append("subF_tc ").append(subF_tc(bad, 5, 2.5f)).append(' ').append(subF_tc(good, 1, 2.5f))
            .append(' ').append(subF_tc(zero, 0, 2.5f)).append(' ').append(subF_tc(good, 2, 2.5f)).append('\n');
        b.append("divF_ct ").append(divF_ct(bad, 5, 2.5f)).append(' ').append(divF_ct(good, 1, 2.5f))
            .append(' ').append(divF_ct(zero, 0, 2.5f)).append(' ').append(divF_ct(good, 2, 2.5f)).append('\n');
        b.append("divF_wt ").append(divF_wt(bad, 5, 2.5f)).append(' ').append(divF_wt(good, 1, 2.5f))
            .append(' ').append(divF_wt(zero, 0, 2.5f)).append(' ').append(divF_wt(good, 2, 2.5f)).append('\n');
        b.append("divF_tw ").append(divF_tw(bad, 5, 2.5f)).append(' ').append(divF_tw(good, 1, 2.5f))
            .append(' ').append(divF_tw(zero, 0, 2.5f)).append(' ').append(divF_tw(good, 2, 2.5f)).append('\n');
        b.append("divF_tc ").append(divF_tc(bad, 5, 2.5f)).append(' ').append(divF_tc(good, 1, 2.5f))
            .append(' ').append(divF_tc(zero, 0, 2.5f)).append(' ').append(divF_tc(good, 2, 2.5f)).append('\n');
        b.append("addF_ct ").append(addF_ct(bad, 5, 2.5f)).append(' ').append(addF_ct(good, 1, 2.5f))
            .append(' ').append(addF_ct(zero, 0, 2.5f)).append(' ').append(addF_ct(good, 2, 2.5f)).append('\n');
        b.append("addF_wt ").append(addF_wt(bad, 5, 2.5f)).append(' ').append(addF_wt(good, 1, 2.5f))
            .append(' ').append(addF_wt(zero, 0, 2.5f)).append(' ').append(addF_wt(good, 2, 2.5f)).append('\n');
        b.append("addF_tw ").append(addF_tw(bad, 5, 2.5f)).append(' ').append(addF_tw(good, 1, 2.5f))
            .append(' ').append(addF_tw(zero, 0, 2.5f)).append(' ').append(addF_tw(good, 2, 2.5f)).append('\n');
        b.append("mulF_ct ").append(mulF_ct(bad, 5, 2.5f)).append(' ').append(mulF_ct(good, 1, 2.5f))
            .append(' ').append(mulF_ct(zero, 0, 2.5f)).append(' ').append(mulF_ct(good, 2, 2.5f)).append('\n');
        b.append("mulF_wt ").append(mulF_wt(bad, 5, 2.5f)).append(' ').append(mulF_wt(good, 1, 2.5f))
            .append(' ').append(mulF_wt(zero, 0, 2.5f)).append(' ').append(mulF_wt(good, 2, 2.5f)).append('\n');
        b.append("mulF_tw ").append(mulF_tw(bad, 5, 2.5f)).append(' ').append(mulF_tw(good, 1, 2.5f))
            .append(' ').append(mulF_tw(zero, 0, 2.5f)).append(' ').append(mulF_tw(good, 2, 2.5f)).append('\n');
        System.out.print(b);
    }
    static void i_run1Double(Operands bad, Operands good, Operands zero) {
        StringBuilder b = new StringBuilder();
        b.append("subD_ct ").append(subD_ct(bad, 5, 1.5)).append(' ').append(subD_ct(good, 1, 1.5))
            .append(' ').append(subD_ct(zero, 0, 1.5)).append(' ').append(subD_ct(good, 2, 1.5)).append('\n');
        b.append("subD_wt ").append(subD_wt(bad, 5, 1.5)).append(' ').append(subD_wt(good, 1, 1.5))
            .append(' ').append(subD_wt(zero, 0, 1.5)).append(' ').append(subD_wt(good, 2, 1.5)).append('\n');
        b.append("subD_tw ").append(subD_tw(bad, 5, 1.5)).append(' ').append(subD_tw(good, 1, 1.5))
            .append(' ').append(subD_tw(zero, 0, 1.5)).append(' ').append(subD_tw(good, 2, 1.5)).append('\n');
        b.append("subD_tc ").append(subD_tc(bad, 5, 1.5)).append(' ').append(subD_tc(good, 1, 1.5))
            .append(' ').append(subD_tc(zero, 0, 1.5)).append(' ').append(subD_tc(good, 2, 1.5)).append('\n');
        b.append("divD_ct ").append(divD_ct(bad, 5, 1.5)).append(' ').append(divD_ct(good, 1, 1.5))
            .append(' ').append(divD_ct(zero, 0, 1.5)).append(' ').append(divD_ct(good, 2, 1.5)).append('\n');
        b.append("divD_wt ").append(divD_wt(bad, 5, 1.5)).append(' ').append(divD_wt(good, 1, 1.5))
            .append(' ').append(divD_wt(zero, 0, 1.5)).append(' ').append(divD_wt(good, 2, 1.5)).append('\n');
        b.append("divD_tw ").append(divD_tw(bad, 5, 1.5)).append(' ').append(divD_tw(good, 1, 1.5))
            .append(' ').append(divD_tw(zero, 0, 1.5)).append(' ').append(divD_tw(good, 2, 1.5)).append('\n');
        b.append("divD_tc ").append(divD_tc(bad, 5, 1.5)).append(' ').append(divD_tc(good, 1, 1.5))
            .append(' ').append(divD_tc(zero, 0, 1.5)).append(' ').append(divD_tc(good, 2, 1.5)).append('\n');
        b.append("addD_ct ").append(addD_ct(bad, 5, 1.5)).append(' ').append(addD_ct(good, 1, 1.5))
            .append(' ').append(addD_ct(zero, 0, 1.5)).append(' ').append(addD_ct(good, 2, 1.5)).append('\n');
        b.append("addD_wt ").append(addD_wt(bad, 5, 1.5)).append(' ').append(addD_wt(good, 1, 1.5))
            .append(' ').append(addD_wt(zero, 0, 1.5)).append(' ').append(addD_wt(good, 2, 1.5)).append('\n');
        b.append("addD_tw ").append(addD_tw(bad, 5, 1.5)).append(' ').append(addD_tw(good, 1, 1.5))
            .append(' ').append(addD_tw(zero, 0, 1.5)).append(' ').append(addD_tw(good, 2, 1.5)).append('\n');
        b.append("mulD_ct ").append(mulD_ct(bad, 5, 1.5)).append(' ').append(mulD_ct(good, 1, 1.5))
            .append(' ').append(mulD_ct(zero, 0, 1.5)).append(' ').append(mulD_ct(good, 2, 1.5)).append('\n');
        b.append("mulD_wt ").append(mulD_wt(bad, 5, 1.5)).append(' ').append(mulD_wt(good, 1, 1.5))
            .append(' ').append(mulD_wt(zero, 0, 1.5)).append(' ').append(mulD_wt(good, 2, 1.5)).append('\n');
        b.append("mulD_tw ").append(mulD_tw(bad, 5, 1.5)).append(' ').append(mulD_tw(good, 1, 1.5))
            .append(' ').append(mulD_tw(zero, 0, 1.5)).append(' ').append(mulD_tw(good, 2, 1.5)).append('\n');
        System.out.print(b);
    }
    static void i_run2Int(Operands bad, Operands good, Operands zero) {
        StringBuilder b = new StringBuilder();
        b.append("subI_elem_ct ").append(subI_elem_ct(bad, 5, 3)).append(' ').append(subI_elem_ct(good, 1, 3))
            .append(' ').append(subI_elem_ct(zero, 0, 3)).append(' ').append(subI_elem_ct(good, 2, 3)).append('\n');
        b.append("divI_elem_ct ").append(divI_elem_ct(bad, 5, 3)).append(' ').append(divI_elem_ct(good, 1, 3))
            .append(' ').append(divI_elem_ct(zero, 0, 3)).append(' ').append(divI_elem_ct(good, 2, 3)).append('\n');
        b.append("subI_elem_tw ").append(subI_elem_tw(bad, 5, 3)).append(' ').append(subI_elem_tw(good, 1, 3))
            .append(' ').append(subI_elem_tw(zero, 0, 3)).append(' ').append(subI_elem_tw(good, 2, 3)).append('\n');
        b.append("divI_elem_tw ").append(divI_elem_tw(bad, 5, 3)).append(' ').append(divI_elem_tw(good, 1, 3))
            .append(' ').append(divI_elem_tw(zero, 0, 3)).append(' ').append(divI_elem_tw(good, 2, 3)).append('\n');
        b.append("subI_call_ct ").append(subI_call_ct(bad, 5, 3)).append(' ').append(subI_call_ct(good, 1, 3))
            .append(' ').append(subI_call_ct(zero, 0, 3)).append(' ').append(subI_call_ct(good, 2, 3)).append('\n');
        b.append("divI_call_ct ").append(divI_call_ct(bad, 5, 3)).append(' ').append(divI_call_ct(good, 1, 3))
            .append(' ').append(divI_call_ct(zero, 0, 3)).append(' ').append(divI_call_ct(good, 2, 3)).append('\n');
        b.append("subI_call_tw ").append(subI_call_tw(bad, 5, 3)).append(' ').append(subI_call_tw(good, 1, 3))
            .append(' ').append(subI_call_tw(zero, 0, 3)).append(' ').append(subI_call_tw(good, 2, 3)).append('\n');
        b.append("divI_call_tw ").append(divI_call_tw(bad, 5, 3)).append(' ').append(divI_call_tw(good, 1, 3))
            .append(' ').append(divI_call_tw(zero, 0, 3)).append(' ').append(divI_call_tw(good, 2, 3)).append('\n');
        b.append("subI_getter_ct ").append(subI_getter_ct(bad, 5, 3)).append(' ').append(subI_getter_ct(good, 1, 3))
            .append(' ').append(subI_getter_ct(zero, 0, 3)).append(' ').append(subI_getter_ct(good, 2, 3)).append('\n');
        b.append("divI_getter_ct ").append(divI_getter_ct(bad, 5, 3)).append(' ').append(divI_getter_ct(good, 1, 3))
            .append(' ').append(divI_getter_ct(zero, 0, 3)).append(' ').append(divI_getter_ct(good, 2, 3)).append('\n');
        b.append("subI_getter_tw ").append(subI_getter_tw(bad, 5, 3)).append(' ').append(subI_getter_tw(good, 1, 3))
            .append(' ').append(subI_getter_tw(zero, 0, 3)).append(' ').append(subI_getter_tw(good, 2, 3)).append('\n');
        b.append("divI_getter_tw ").append(divI_getter_tw(bad, 5, 3)).append(' ').append(divI_getter_tw(good, 1, 3))
            .append(' ').append(divI_getter_tw(zero, 0, 3)).append(' ').append(divI_getter_tw(good, 2, 3)).append('\n');
        b.append("subI_vgetter_ct ").append(subI_vgetter_ct(bad, 5, 3)).append(' ').append(subI_vgetter_ct(good, 1, 3))
            .append(' ').append(subI_vgetter_ct(zero, 0, 3)).append(' ').append(subI_vgetter_ct(good, 2, 3)).append('\n');
        b.append("divI_vgetter_ct ").append(divI_vgetter_ct(bad, 5, 3)).append(' ').append(divI_vgetter_ct(good, 1, 3))
            .append(' ').append(divI_vgetter_ct(zero, 0, 3)).append(' ').append(divI_vgetter_ct(good, 2, 3)).append('\n');
        b.append("subI_vgetter_tw ").append(subI_vgetter_tw(bad, 5, 3)).append(' ').append(subI_vgetter_tw(good, 1, 3))
            .append(' ').append(subI_vgetter_tw(zero, 0, 3)).append(' ').append(subI_vgetter_tw(good, 2, 3)).append('\n');
        b.append("divI_vgetter_tw ").append(divI_vgetter_tw(bad, 5, 3)).append(' ').append(divI_vgetter_tw(good, 1, 3))
            .append(' ').append(divI_vgetter_tw(zero, 0, 3)).append(' ').append(divI_vgetter_tw(good, 2, 3)).append('\n');
        b.append("subI_div0_ct ").append(subI_div0_ct(bad, 5, 3)).append(' ').append(subI_div0_ct(good, 1, 3))
            .append(' ').append(subI_div0_ct(zero, 0, 3)).append(' ').append(subI_div0_ct(good, 2, 3)).append('\n');
        b.append("divI_div0_ct ").append(divI_div0_ct(bad, 5, 3)).append(' ').append(divI_div0_ct(good, 1, 3))
            .append(' ').append(divI_div0_ct(zero, 0, 3)).append(' ').append(divI_div0_ct(good, 2, 3)).append('\n');
        b.append("subI_div0_tw ").append(subI_div0_tw(bad, 5, 3)).append(' ').append(subI_div0_tw(good, 1, 3))
            .append(' ').append(subI_div0_tw(zero, 0, 3)).append(' ').append(subI_div0_tw(good, 2, 3)).append('\n');
        b.append("divI_div0_tw ").append(divI_div0_tw(bad, 5, 3)).append(' ').append(divI_div0_tw(good, 1, 3))
            .append(' ').append(divI_div0_tw(zero, 0, 3)).append(' ').append(divI_div0_tw(good, 2, 3)).append('\n');
        System.out.print(b);
    }
    static void i_run2Long(Operands bad, Operands good, Operands zero) {
        StringBuilder b = new StringBuilder();
        b.append("subL_elem_ct ").append(subL_elem_ct(bad, 5, 4L)).append(' ').append(subL_elem_ct(good, 1, 4L))
            .append(' ').append(subL_elem_ct(zero, 0, 4L)).append(' ').append(subL_elem_ct(good, 2, 4L)).append('\n');
        b.append("divL_elem_ct ").append(divL_elem_ct(bad, 5, 4L)).append(' ').append(divL_elem_ct(good, 1, 4L))
            .append(' ').append(divL_elem_ct(zero, 0, 4L)).append(' ').append(divL_elem_ct(good, 2, 4L)).append('\n');
        b.append("subL_elem_tw ").append(subL_elem_tw(bad, 5, 4L)).append(' ').append(subL_elem_tw(good, 1, 4L))
            .append(' ').append(subL_elem_tw(zero, 0, 4L)).append(' ').append(subL_elem_tw(good, 2, 4L)).append('\n');
        b.append("divL_elem_tw ").append(divL_elem_tw(bad, 5, 4L)).append(' ').append(divL_elem_tw(good, 1, 4L))
            .append(' ').append(divL_elem_tw(zero, 0, 4L)).append(' ').append(divL_elem_tw(good, 2, 4L)).append('\n');
        b.append("subL_call_ct ").append(subL_call_ct(bad, 5, 4L)).append(' ').append(subL_call_ct(good, 1, 4L))
            .append(' ').append(subL_call_ct(zero, 0, 4L)).append(' ').append(subL_call_ct(good, 2, 4L)).append('\n');
        b.append("divL_call_ct ").append(divL_call_ct(bad, 5, 4L)).append(' ').append(divL_call_ct(good, 1, 4L))
            .append(' ').append(divL_call_ct(zero, 0, 4L)).append(' ').append(divL_call_ct(good, 2, 4L)).append('\n');
        b.append("subL_call_tw ").append(subL_call_tw(bad, 5, 4L)).append(' ').append(subL_call_tw(good, 1, 4L))
            .append(' ').append(subL_call_tw(zero, 0, 4L)).append(' ').append(subL_call_tw(good, 2, 4L)).append('\n');
        b.append("divL_call_tw ").append(divL_call_tw(bad, 5, 4L)).append(' ').append(divL_call_tw(good, 1, 4L))
            .append(' ').append(divL_call_tw(zero, 0, 4L)).append(' ').append(divL_call_tw(good, 2, 4L)).append('\n');
        b.append("subL_getter_ct ").append(subL_getter_ct(bad, 5, 4L)).append(' ').append(subL_getter_ct(good, 1, 4L))
            .append(' ').append(subL_getter_ct(zero, 0, 4L)).append(' ').append(subL_getter_ct(good, 2, 4L)).append('\n');
        b.append("divL_getter_ct ").append(divL_getter_ct(bad, 5, 4L)).append(' ').append(divL_getter_ct(good, 1, 4L))
            .append(' ').append(divL_getter_ct(zero, 0, 4L)).append(' ').append(divL_getter_ct(good, 2, 4L)).append('\n');
        b.append("subL_getter_tw ").append(subL_getter_tw(bad, 5, 4L)).append(' ').append(subL_getter_tw(good, 1, 4L))
            .append(' ').append(subL_getter_tw(zero, 0, 4L)).append(' ').append(subL_getter_tw(good, 2, 4L)).append('\n');
        b.append("divL_getter_tw ").append(divL_getter_tw(bad, 5, 4L)).append(' ').append(divL_getter_tw(good, 1, 4L))
            .append(' ').append(divL_getter_tw(zero, 0, 4L)).append(' ').append(divL_getter_tw(good, 2, 4L)).append('\n');
        b.append("subL_vgetter_ct ").append(subL_vgetter_ct(bad, 5, 4L)).append(' ').append(subL_vgetter_ct(good, 1, 4L))
            .append(' ').append(subL_vgetter_ct(zero, 0, 4L)).append(' ').append(subL_vgetter_ct(good, 2, 4L)).append('\n');
        b.append("divL_vgetter_ct ").append(divL_vgetter_ct(bad, 5, 4L)).append(' ').append(divL_vgetter_ct(good, 1, 4L))
            .append(' ').append(divL_vgetter_ct(zero, 0, 4L)).append(' ').append(divL_vgetter_ct(good, 2, 4L)).append('\n');
        b.append("subL_vgetter_tw ").append(subL_vgetter_tw(bad, 5, 4L)).append(' ').append(subL_vgetter_tw(good, 1, 4L))
            .append(' ').append(subL_vgetter_tw(zero, 0, 4L)).append(' ').append(subL_vgetter_tw(good, 2, 4L)).append('\n');
        b.append("divL_vgetter_tw ").append(divL_vgetter_tw(bad, 5, 4L)).append(' ').append(divL_vgetter_tw(good, 1, 4L))
            .append(' ').append(divL_vgetter_tw(zero, 0, 4L)).append(' ').append(divL_vgetter_tw(good, 2, 4L)).append('\n');
        b.append("subL_div0_ct ").append(subL_div0_ct(bad, 5, 4L)).append(' ').append(subL_div0_ct(good, 1, 4L))
            .append(' ').append(subL_div0_ct(zero, 0, 4L)).append(' ').append(subL_div0_ct(good, 2, 4L)).append('\n');
        b.append("divL_div0_ct ").append(divL_div0_ct(bad, 5, 4L)).append(' ').append(divL_div0_ct(good, 1, 4L))
            .append(' ').append(divL_div0_ct(zero, 0, 4L)).append(' ').append(divL_div0_ct(good, 2, 4L)).append('\n');
        b.append("subL_div0_tw ").append(subL_div0_tw(bad, 5, 4L)).append(' ').append(subL_div0_tw(good, 1, 4L))
            .append(' ').append(subL_div0_tw(zero, 0, 4L)).append(' ').append(subL_div0_tw(good, 2, 4L)).append('\n');
        b.append("divL_div0_tw ").append(divL_div0_tw(bad, 5, 4L)).append(' ').append(divL_div0_tw(good, 1, 4L))
            .append(' ').append(divL_div0_tw(zero, 0, 4L)).append(' ').append(divL_div0_tw(good, 2, 4L)).append('\n');
        System.out.print(b);
    }
    static void i_run2Float(Operands bad, Operands good, Operands zero) {
        StringBuilder b = new StringBuilder();
        b.append("subF_elem_ct ").append(subF_elem_ct(bad, 5, 2.5f)).append(' ').append(subF_elem_ct(good, 1, 2.5f))
            .append(' ').append(subF_elem_ct(zero, 0, 2.5f)).append(' ').append(subF_elem_ct(good, 2, 2.5f)).append('\n');
        b.append("divF_elem_ct ").append(divF_elem_ct(bad, 5, 2.5f)).append(' ').append(divF_elem_ct(good, 1, 2.5f))
            .append(' ').append(divF_elem_ct(zero, 0, 2.5f)).append(' ').append(divF_elem_ct(good, 2, 2.5f)).append('\n');
        b.append("subF_elem_tw ").append(subF_elem_tw(bad, 5, 2.5f)).append(' ').append(subF_elem_tw(good, 1, 2.5f))
            .append(' ').append(subF_elem_tw(zero, 0, 2.5f)).append(' ').append(subF_elem_tw(good, 2, 2.5f)).append('\n');
        b.append("divF_elem_tw ").append(divF_elem_tw(bad, 5, 2.5f)).append(' ').append(divF_elem_tw(good, 1, 2.5f))
            .append(' ').append(divF_elem_tw(zero, 0, 2.5f)).append(' ').append(divF_elem_tw(good, 2, 2.5f)).append('\n');
        b.append("subF_call_ct ").append(subF_call_ct(bad, 5, 2.5f)).append(' ').append(subF_call_ct(good, 1, 2.5f))
            .append(' ').append(subF_call_ct(zero, 0, 2.5f)).append(' ').append(subF_call_ct(good, 2, 2.5f)).append('\n');
        b.append("divF_call_ct ").append(divF_call_ct(bad, 5, 2.5f)).append(' ').append(divF_call_ct(good, 1, 2.5f))
            .append(' ').append(divF_call_ct(zero, 0, 2.5f)).append(' ').append(divF_call_ct(good, 2, 2.5f)).append('\n');
        b.append("subF_call_tw ").append(subF_call_tw(bad, 5, 2.5f)).append(' ').append(subF_call_tw(good, 1, 2.5f))
            .append(' ').append(subF_call_tw(zero, 0, 2.5f)).append(' ').append(subF_call_tw(good, 2, 2.5f)).append('\n');
        b.append("divF_call_tw ").append(divF_call_tw(bad, 5, 2.5f)).append(' ').append(divF_call_tw(good, 1, 2.5f))
            .append(' ').append(divF_call_tw(zero, 0, 2.5f)).append(' ').append(divF_call_tw(good, 2, 2.5f)).append('\n');
        b.append("subF_getter_ct ").append(subF_getter_ct(bad, 5, 2.5f)).append(' ').append(subF_getter_ct(good, 1, 2.5f))
            .append(' ').append(subF_getter_ct(zero, 0, 2.5f)).append(' ').append(subF_getter_ct(good, 2, 2.5f)).append('\n');
        b.append("divF_getter_ct ").append(divF_getter_ct(bad, 5, 2.5f)).append(' ').append(divF_getter_ct(good, 1, 2.5f))
            .append(' ').append(divF_getter_ct(zero, 0, 2.5f)).append(' ').append(divF_getter_ct(good, 2, 2.5f)).append('\n');
        b.append("subF_getter_tw ").append(subF_getter_tw(bad, 5, 2.5f)).append(' ').append(subF_getter_tw(good, 1, 2.5f))
            .append(' ').append(subF_getter_tw(zero, 0, 2.5f)).append(' ').append(subF_getter_tw(good, 2, 2.5f)).append('\n');
        b.append("divF_getter_tw ").append(divF_getter_tw(bad, 5, 2.5f)).append(' ').append(divF_getter_tw(good, 1, 2.5f))
            .append(' ').append(divF_getter_tw(zero, 0, 2.5f)).append(' ').append(divF_getter_tw(good, 2, 2.5f)).append('\n');
        b.append("subF_vgetter_ct ").append(subF_vgetter_ct(bad, 5, 2.5f)).append(' ').append(subF_vgetter_ct(good, 1, 2.5f))
            .append(' ').append(subF_vgetter_ct(zero, 0, 2.5f)).append(' ').append(subF_vgetter_ct(good, 2, 2.5f)).append('\n');
        b.append("divF_vgetter_ct ").append(divF_vgetter_ct(bad, 5, 2.5f)).append(' ').append(divF_vgetter_ct(good, 1, 2.5f))
            .append(' ').append(divF_vgetter_ct(zero, 0, 2.5f)).append(' ').append(divF_vgetter_ct(good, 2, 2.5f)).append('\n');
        b.append("subF_vgetter_tw ").append(subF_vgetter_tw(bad, 5, 2.5f)).append(' ').append(subF_vgetter_tw(good, 1, 2.5f))
            .append(' ').append(subF_vgetter_tw(zero, 0, 2.5f)).append(' ').append(subF_vgetter_tw(good, 2, 2.5f)).append('\n');
        b.append("divF_vgetter_tw ").append(divF_vgetter_tw(bad, 5, 2.5f)).append(' ').append(divF_vgetter_tw(good, 1, 2.5f))
            .append(' ').append(divF_vgetter_tw(zero, 0, 2.5f)).append(' ').append(divF_vgetter_tw(good, 2, 2.5f)).append('\n');
        System.out.print(b);
    }
    static void i_run2Double(Operands bad, Operands good, Operands zero) {
        StringBuilder b = new StringBuilder();
        b.append("subD_elem_ct ").append(subD_elem_ct(bad, 5, 1.5)).append(' ').append(subD_elem_ct(good, 1, 1.5))
            .append(' ').append(subD_elem_ct(zero, 0, 1.5)).append(' ').append(subD_elem_ct(good, 2, 1.5)).append('\n');
        b.append("divD_elem_ct ").append(divD_elem_ct(bad, 5, 1.5)).append(' ').append(divD_elem_ct(good, 1, 1.5))
            .append(' ').append(divD_elem_ct(zero, 0, 1.5)).append(' ').append(divD_elem_ct(good, 2, 1.5)).append('\n');
        b.append("subD_elem_tw ").append(subD_elem_tw(bad, 5, 1.5)).append(' ').append(subD_elem_tw(good, 1, 1.5))
            .append(' ').append(subD_elem_tw(zero, 0, 1.5)).append(' ').append(subD_elem_tw(good, 2, 1.5)).append('\n');
        b.append("divD_elem_tw ").append(divD_elem_tw(bad, 5, 1.5)).append(' ').append(divD_elem_tw(good, 1, 1.5))
            .append(' ').append(divD_elem_tw(zero, 0, 1.5)).append(' ').append(divD_elem_tw(good, 2, 1.5)).append('\n');
        b.append("subD_call_ct ").append(subD_call_ct(bad, 5, 1.5)).append(' ').append(subD_call_ct(good, 1, 1.5))
            .append(' ').append(subD_call_ct(zero, 0, 1.5)).append(' ').append(subD_call_ct(good, 2, 1.5)).append('\n');
        b.append("divD_call_ct ").append(divD_call_ct(bad, 5, 1.5)).append(' ').append(divD_call_ct(good, 1, 1.5))
            .append(' ').append(divD_call_ct(zero, 0, 1.5)).append(' ').append(divD_call_ct(good, 2, 1.5)).append('\n');
        b.append("subD_call_tw ").append(subD_call_tw(bad, 5, 1.5)).append(' ').append(subD_call_tw(good, 1, 1.5))
            .append(' ').append(subD_call_tw(zero, 0, 1.5)).append(' ').append(subD_call_tw(good, 2, 1.5)).append('\n');
        b.append("divD_call_tw ").append(divD_call_tw(bad, 5, 1.5)).append(' ').append(divD_call_tw(good, 1, 1.5))
            .append(' ').append(divD_call_tw(zero, 0, 1.5)).append(' ').append(divD_call_tw(good, 2, 1.5)).append('\n');
        b.append("subD_getter_ct ").append(subD_getter_ct(bad, 5, 1.5)).append(' ').append(subD_getter_ct(good, 1, 1.5))
            .append(' ').append(subD_getter_ct(zero, 0, 1.5)).append(' ').append(subD_getter_ct(good, 2, 1.5)).append('\n');
        b.append("divD_getter_ct ").append(divD_getter_ct(bad, 5, 1.5)).append(' ').append(divD_getter_ct(good, 1, 1.5))
            .append(' ').append(divD_getter_ct(zero, 0, 1.5)).append(' ').append(divD_getter_ct(good, 2, 1.5)).append('\n');
        b.append("subD_getter_tw ").append(subD_getter_tw(bad, 5, 1.5)).append(' ').append(subD_getter_tw(good, 1, 1.5))
            .append(' ').append(subD_getter_tw(zero, 0, 1.5)).append(' ').append(subD_getter_tw(good, 2, 1.5)).append('\n');
        b.append("divD_getter_tw ").append(divD_getter_tw(bad, 5, 1.5)).append(' ').append(divD_getter_tw(good, 1, 1.5))
            .append(' ').append(divD_getter_tw(zero, 0, 1.5)).append(' ').append(divD_getter_tw(good, 2, 1.5)).append('\n');
        b.append("subD_vgetter_ct ").append(subD_vgetter_ct(bad, 5, 1.5)).append(' ').append(subD_vgetter_ct(good, 1, 1.5))
            .append(' ').append(subD_vgetter_ct(zero, 0, 1.5)).append(' ').append(subD_vgetter_ct(good, 2, 1.5)).append('\n');
        b.append("divD_vgetter_ct ").append(divD_vgetter_ct(bad, 5, 1.5)).append(' ').append(divD_vgetter_ct(good, 1, 1.5))
            .append(' ').append(divD_vgetter_ct(zero, 0, 1.5)).append(' ').append(divD_vgetter_ct(good, 2, 1.5)).append('\n');
        b.append("subD_vgetter_tw ").append(subD_vgetter_tw(bad, 5, 1.5)).append(' ').append(subD_vgetter_tw(good, 1, 1.5))
            .append(' ').append(subD_vgetter_tw(zero, 0, 1.5)).append(' ').append(subD_vgetter_tw(good, 2, 1.5)).append('\n');
        b.append("divD_vgetter_tw ").append(divD_vgetter_tw(bad, 5, 1.5)).append(' ').append(divD_vgetter_tw(good, 1, 1.5))
            .append(' ').append(divD_vgetter_tw(zero, 0, 1.5)).append(' ').append(divD_vgetter_tw(good, 2, 1.5)).append('\n');
        System.out.print(b);
    }
    static void i_run3Int(Operands bad, Operands good, Operands zero) {
        StringBuilder b = new StringBuilder();
        b.append("handlerReadsInt ").append(handlerReadsInt(bad, 5, 3)).append(' ').append(handlerReadsInt(good, 1, 3))
            .append(' ').append(handlerReadsInt(zero, 0, 3)).append(' ').append(handlerReadsInt(good, 2, 3)).append('\n');
        b.append("handlerIgnoresInt ").append(handlerIgnoresInt(bad, 5, 3)).append(' ').append(handlerIgnoresInt(good, 1, 3))
            .append(' ').append(handlerIgnoresInt(zero, 0, 3)).append(' ').append(handlerIgnoresInt(good, 2, 3)).append('\n');
        b.append("parameterInt ").append(parameterInt(bad, 5, 3)).append(' ').append(parameterInt(good, 1, 3))
            .append(' ').append(parameterInt(zero, 0, 3)).append(' ').append(parameterInt(good, 2, 3)).append('\n');
        System.out.print(b);
    }
    static void i_run3Long(Operands bad, Operands good, Operands zero) {
        StringBuilder b = new StringBuilder();
        b.append("handlerReadsLong ").append(handlerReadsLong(bad, 5, 4L)).append(' ').append(handlerReadsLong(good, 1, 4L))
            .append(' ').append(handlerReadsLong(zero, 0, 4L)).append(' ').append(handlerReadsLong(good, 2, 4L)).append('\n');
        b.append("handlerIgnoresLong ").append(handlerIgnoresLong(bad, 5, 4L)).append(' ').append(handlerIgnoresLong(good, 1, 4L))
            .append(' ').append(handlerIgnoresLong(zero, 0, 4L)).append(' ').append(handlerIgnoresLong(good, 2, 4L)).append('\n');
        b.append("parameterLong ").append(parameterLong(bad, 5, 4L)).append(' ').append(parameterLong(good, 1, 4L))
            .append(' ').append(parameterLong(zero, 0, 4L)).append(' ').append(parameterLong(good, 2, 4L)).append('\n');
        System.out.print(b);
    }
    static void i_run3Float(Operands bad, Operands good, Operands zero) {
        StringBuilder b = new StringBuilder();
        b.append("handlerReadsFloat ").append(handlerReadsFloat(bad, 5, 2.5f)).append(' ').append(handlerReadsFloat(good, 1, 2.5f))
            .append(' ').append(handlerReadsFloat(zero, 0, 2.5f)).append(' ').append(handlerReadsFloat(good, 2, 2.5f)).append('\n');
        b.append("handlerIgnoresFloat ").append(handlerIgnoresFloat(bad, 5, 2.5f)).append(' ').append(handlerIgnoresFloat(good, 1, 2.5f))
            .append(' ').append(handlerIgnoresFloat(zero, 0, 2.5f)).append(' ').append(handlerIgnoresFloat(good, 2, 2.5f)).append('\n');
        b.append("parameterFloat ").append(parameterFloat(bad, 5, 2.5f)).append(' ').append(parameterFloat(good, 1, 2.5f))
            .append(' ').append(parameterFloat(zero, 0, 2.5f)).append(' ').append(parameterFloat(good, 2, 2.5f)).append('\n');
        System.out.print(b);
    }
    static void i_run3Double(Operands bad, Operands good, Operands zero) {
        StringBuilder b = new StringBuilder();
        b.append("handlerReadsDouble ").append(handlerReadsDouble(bad, 5, 1.5)).append(' ').append(handlerReadsDouble(good, 1, 1.5))
            .append(' ').append(handlerReadsDouble(zero, 0, 1.5)).append(' ').append(handlerReadsDouble(good, 2, 1.5)).append('\n');
        b.append("handlerIgnoresDouble ").append(handlerIgnoresDouble(bad, 5, 1.5)).append(' ').append(handlerIgnoresDouble(good, 1, 1.5))
            .append(' ').append(handlerIgnoresDouble(zero, 0, 1.5)).append(' ').append(handlerIgnoresDouble(good, 2, 1.5)).append('\n');
        b.append("parameterDouble ").append(parameterDouble(bad, 5, 1.5)).append(' ').append(parameterDouble(good, 1, 1.5))
            .append(' ').append(parameterDouble(zero, 0, 1.5)).append(' ').append(parameterDouble(good, 2, 1.5)).append('\n');
        System.out.print(b);
    }
    static void i_run4Int(Operands bad, Operands good, Operands zero) {
        StringBuilder b = new StringBuilder();
        b.append("loopInt ").append(loopInt(bad, 5, 3)).append(' ').append(loopInt(good, 1, 3))
            .append(' ').append(loopInt(zero, 0, 3)).append(' ').append(loopInt(good, 2, 3)).append('\n');
        b.append("loopGetterInt ").append(loopGetterInt(bad, 5, 3)).append(' ').append(loopGetterInt(good, 1, 3))
            .append(' ').append(loopGetterInt(zero, 0, 3)).append(' ').append(loopGetterInt(good, 2, 3)).append('\n');
        System.out.print(b);
    }
    static void i_run4Long(Operands bad, Operands good, Operands zero) {
        StringBuilder b = new StringBuilder();
        b.append("loopLong ").append(loopLong(bad, 5, 4L)).append(' ').append(loopLong(good, 1, 4L))
            .append(' ').append(loopLong(zero, 0, 4L)).append(' ').append(loopLong(good, 2, 4L)).append('\n');
        b.append("loopGetterLong ").append(loopGetterLong(bad, 5, 4L)).append(' ').append(loopGetterLong(good, 1, 4L))
            .append(' ').append(loopGetterLong(zero, 0, 4L)).append(' ').append(loopGetterLong(good, 2, 4L)).append('\n');
        System.out.print(b);
    }
    static void i_run4Float(Operands bad, Operands good, Operands zero) {
        StringBuilder b = new StringBuilder();
        b.append("loopFloat ").append(loopFloat(bad, 5, 2.5f)).append(' ').append(loopFloat(good, 1, 2.5f))
            .append(' ').append(loopFloat(zero, 0, 2.5f)).append(' ').append(loopFloat(good, 2, 2.5f)).append('\n');
        b.append("loopGetterFloat ").append(loopGetterFloat(bad, 5, 2.5f)).append(' ').append(loopGetterFloat(good, 1, 2.5f))
            .append(' ').append(loopGetterFloat(zero, 0, 2.5f)).append(' ').append(loopGetterFloat(good, 2, 2.5f)).append('\n');
        System.out.print(b);
    }
    static void i_run4Double(Operands bad, Operands good, Operands zero) {
        StringBuilder b = new StringBuilder();
        b.append("loopDouble ").append(loopDouble(bad, 5, 1.5)).append(' ').append(loopDouble(good, 1, 1.5))
            .append(' ').append(loopDouble(zero, 0, 1.5)).append(' ').append(loopDouble(good, 2, 1.5)).append('\n');
        b.append("loopGetterDouble ").append(loopGetterDouble(bad, 5, 1.5)).append(' ').append(loopGetterDouble(good, 1, 1.5))
            .append(' ').append(loopGetterDouble(zero, 0, 1.5)).append(' ').append(loopGetterDouble(good, 2, 1.5)).append('\n');
        System.out.print(b);
    }
    static void i_run5Int(Operands bad, Operands good, Operands zero) {
        StringBuilder b = new StringBuilder();
        b.append("foldOutsideInt ").append(foldOutsideInt(bad, 5, 3)).append(' ').append(foldOutsideInt(good, 1, 3))
            .append(' ').append(foldOutsideInt(zero, 0, 3)).append(' ').append(foldOutsideInt(good, 2, 3)).append('\n');
        b.append("foldIgnoredInt ").append(foldIgnoredInt(bad, 5, 3)).append(' ').append(foldIgnoredInt(good, 1, 3))
            .append(' ').append(foldIgnoredInt(zero, 0, 3)).append(' ').append(foldIgnoredInt(good, 2, 3)).append('\n');
        b.append("foldReadInt ").append(foldReadInt(bad, 5, 3)).append(' ').append(foldReadInt(good, 1, 3))
            .append(' ').append(foldReadInt(zero, 0, 3)).append(' ').append(foldReadInt(good, 2, 3)).append('\n');
        System.out.print(b);
    }
    static void i_run5Long(Operands bad, Operands good, Operands zero) {
        StringBuilder b = new StringBuilder();
        b.append("foldOutsideLong ").append(foldOutsideLong(bad, 5, 4L)).append(' ').append(foldOutsideLong(good, 1, 4L))
            .append(' ').append(foldOutsideLong(zero, 0, 4L)).append(' ').append(foldOutsideLong(good, 2, 4L)).append('\n');
        b.append("foldIgnoredLong ").append(foldIgnoredLong(bad, 5, 4L)).append(' ').append(foldIgnoredLong(good, 1, 4L))
            .append(' ').append(foldIgnoredLong(zero, 0, 4L)).append(' ').append(foldIgnoredLong(good, 2, 4L)).append('\n');
        b.append("foldReadLong ").append(foldReadLong(bad, 5, 4L)).append(' ').append(foldReadLong(good, 1, 4L))
            .append(' ').append(foldReadLong(zero, 0, 4L)).append(' ').append(foldReadLong(good, 2, 4L)).append('\n');
        System.out.print(b);
    }

    public static void main(String[] args) {
        Operands bad = new Operands(), good = new Operands(), zero = new Operands();
        good.n = new Operands();
        zero.n = new Operands();
        zero.f = zero.n.f = 0;
        zero.y = zero.n.y = 0L;
        for (int round = 0; round < 3; round++) {
            i_run1Int(bad, good, zero);
            i_run1Long(bad, good, zero);
            i_run1Float(bad, good, zero);
            i_run1Double(bad, good, zero);
            i_run2Int(bad, good, zero);
            i_run2Long(bad, good, zero);
            i_run2Float(bad, good, zero);
            i_run2Double(bad, good, zero);
            i_run3Int(bad, good, zero);
            i_run3Long(bad, good, zero);
            i_run3Float(bad, good, zero);
            i_run3Double(bad, good, zero);
            i_run4Int(bad, good, zero);
            i_run4Long(bad, good, zero);
            i_run4Float(bad, good, zero);
            i_run4Double(bad, good, zero);
            i_run5Int(bad, good, zero);
            i_run5Long(bad, good, zero);
        }
    }
}
