package strictmath;

// Math and StrictMath. Operations the floating-point standard defines exactly (sqrt, floor, ceil, rint,
// remainders, sign and exponent manipulation) must agree to the bit. Transcendental functions are only
// required to be close to the exact result (1 ulp for most, 2 ulps for atan2, 2.5 ulps for sinh, cosh and
// tanh), so for them the program prints whether each result is that close to a reference value, not its
// last digit.
public class Main {
    static final String[] NAMES1 = {"sin", "cos", "tan", "asin", "acos", "atan", "exp", "log", "log10", "cbrt", "sinh", "cosh", "tanh", "expm1", "log1p"};
    static final String[] NAMES2 = {"pow", "atan2", "hypot"};
    // Allowed distance from the reference, in ulps, per function (same order as the names).
    static final int[] TOL1 = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1};
    static final int[] TOL2 = {1, 2, 1};
    static final double[] X = {0.0, -0.0, 1.0E-300, 1.0E-10, 0.1, 0.5, 0.7853981633974483, 1.0, 1.5707963267948966, 2.0, 2.718281828459045, 3.141592653589793, 10.0, 100.5, 100000.0, 1.0E22, -0.5, -1.0, -3.0, -710.0, 710.0, Double.MIN_VALUE, Double.MAX_VALUE, Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY, Double.NaN, 0.3, 7.25, -20.5, 1.0E-5, 44.0, 0.999, };
    static final double[][] XY = {{2.0, 10.0}, {2.0, 0.5}, {-8.0, 0.3333333333333333}, {10.0, -3.0}, {0.0, 0.0}, {0.0, -1.0}, {-0.0, -1.0}, {1.0, Double.NaN}, {Double.NaN, 0.0}, {-2.0, 3.0}, {-2.0, 2.0}, {1.0000001, 1.0E9}, {0.5, Double.POSITIVE_INFINITY}, {3.0, 4.0}, {-1.0, -1.0}, {1.5, 2.5}, {0.1, -7.3}, {0.001, 0.001}, {-3.0, 1.0E-7}, };
    // Reference results for X, one row per function of one argument, in the order of NAMES1.
    static final double[][] R1 = {
        {0.0, -0.0, 1.0E-300, 1.0E-10, 0.09983341664682815, 0.479425538604203, 0.7071067811865475, 0.8414709848078965, 1.0, 0.9092974268256817, 0.41078129050290885, 1.2246467991473532E-16, -0.5440211108893698, -0.030959966783271346, 0.03574879797201651, -0.8522008497671888, -0.479425538604203, -0.8414709848078965, -0.1411200080598672, -6.0288706691585265E-5, 6.0288706691585265E-5, Double.MIN_VALUE, 0.004961954789184062, Double.NaN, Double.NaN, Double.NaN, 0.29552020666133955, 0.8230808790115055, -0.9968297942787993, 9.999999999833334E-6, 0.017701925105413577, 0.8409302618566215, },
        {1.0, 1.0, 1.0, 1.0, 0.9950041652780257, 0.8775825618903728, 0.7071067811865476, 0.5403023058681398, 6.123233995736766E-17, -0.4161468365471424, -0.9117339147869651, -1.0, -0.8390715290764524, 0.9995206253283515, -0.9993608074382124, 0.523214785395139, 0.8775825618903728, 0.5403023058681398, -0.9899924966004454, 0.999999998182636, 0.999999998182636, 1.0, -0.9999876894265599, Double.NaN, Double.NaN, Double.NaN, 0.955336489125606, 0.5679241732886948, -0.07956356727854007, 0.99999999995, 0.9998433086476912, 0.5411435065615721, },
        {0.0, -0.0, 1.0E-300, 1.0E-10, 0.10033467208545055, 0.5463024898437905, 0.9999999999999999, 1.5574077246549023, 1.633123935319537E16, -2.185039863261519, -0.4505495340698077, -1.2246467991473532E-16, 0.6483608274590866, -0.030974815325197236, -0.035771662952898776, -1.628778225606899, -0.5463024898437905, -1.5574077246549023, 0.1425465430742778, -6.0288706801151796E-5, 6.0288706801151796E-5, Double.MIN_VALUE, -0.004962015874444895, Double.NaN, Double.NaN, Double.NaN, 0.30933624960962325, 1.4492795301268255, 12.528721729997956, 1.0000000000333334E-5, 0.017704699278685777, 1.5539875313295277, },
        {0.0, -0.0, 1.0E-300, 1.0E-10, 0.1001674211615598, 0.5235987755982989, 0.9033391107665127, 1.5707963267948966, Double.NaN, Double.NaN, Double.NaN, Double.NaN, Double.NaN, Double.NaN, Double.NaN, Double.NaN, -0.5235987755982989, -1.5707963267948966, Double.NaN, Double.NaN, Double.NaN, Double.MIN_VALUE, Double.NaN, Double.NaN, Double.NaN, Double.NaN, 0.3046926540153975, Double.NaN, Double.NaN, 1.0000000000166668E-5, Double.NaN, 1.526071239626163, },
        {1.5707963267948966, 1.5707963267948966, 1.5707963267948966, 1.5707963266948965, 1.4706289056333368, 1.0471975511965979, 0.6674572160283838, 0.0, Double.NaN, Double.NaN, Double.NaN, Double.NaN, Double.NaN, Double.NaN, Double.NaN, Double.NaN, 2.0943951023931957, 3.141592653589793, Double.NaN, Double.NaN, Double.NaN, 1.5707963267948966, Double.NaN, Double.NaN, Double.NaN, Double.NaN, 1.2661036727794992, Double.NaN, Double.NaN, 1.5707863267948965, Double.NaN, 0.044725087168733454, },
        {0.0, -0.0, 1.0E-300, 1.0E-10, 0.09966865249116204, 0.4636476090008061, 0.6657737500283538, 0.7853981633974483, 1.0038848218538872, 1.1071487177940904, 1.2182829050172777, 1.2626272556789115, 1.4711276743037347, 1.5608464064020915, 1.570786326794897, 1.5707963267948966, -0.4636476090008061, -0.7853981633974483, -1.2490457723982544, -1.5693878770220004, 1.5693878770220004, Double.MIN_VALUE, 1.5707963267948966, 1.5707963267948966, -1.5707963267948966, Double.NaN, 0.2914567944778671, 1.433730152484709, -1.522054475484965, 9.999999999666668E-6, 1.5480729659532555, 0.784897913314115, },
        {1.0, 1.0, 1.0, 1.0000000001, 1.1051709180756477, 1.6487212707001282, 2.1932800507380152, 2.7182818284590455, 4.810477380965351, 7.38905609893065, 15.154262241479262, 23.140692632779267, 22026.465794806718, 4.4319559098458955E43, Double.POSITIVE_INFINITY, Double.POSITIVE_INFINITY, 0.6065306597126334, 0.36787944117144233, 0.049787068367863944, 4.47628622567513E-309, Double.POSITIVE_INFINITY, 1.0, Double.POSITIVE_INFINITY, Double.POSITIVE_INFINITY, 0.0, Double.NaN, 1.3498588075760032, 1408.1048482046956, 1.2501528663867426E-9, 1.00001000005, 1.2851600114359308E19, 2.715564905318567, },
        {Double.NEGATIVE_INFINITY, Double.NEGATIVE_INFINITY, -690.7755278982137, -23.025850929940457, -2.3025850929940455, -0.6931471805599453, -0.2415644752704905, 0.0, 0.4515827052894548, 0.6931471805599453, 1.0, 1.1447298858494002, 2.302585092994046, 4.61015772749913, 11.512925464970229, 50.65687204586901, Double.NaN, Double.NaN, Double.NaN, Double.NaN, 6.565264970035361, -744.4400719213812, 709.782712893384, Double.POSITIVE_INFINITY, Double.NaN, Double.NaN, -1.2039728043259361, 1.9810014688665833, Double.NaN, -11.512925464970229, 3.784189633918261, -0.0010005003335835344, },
        {Double.NEGATIVE_INFINITY, Double.NEGATIVE_INFINITY, -300.0, -10.0, -1.0, -0.3010299956639812, -0.10491011863382856, 0.0, 0.19611987703015263, 0.3010299956639812, 0.4342944819032518, 0.4971498726941338, 1.0, 2.002166061756508, 5.0, 22.0, Double.NaN, Double.NaN, Double.NaN, Double.NaN, 2.8512583487190755, -323.3062153431158, 308.25471555991675, Double.POSITIVE_INFINITY, Double.NaN, Double.NaN, -0.5228787452803376, 0.8603380065709937, Double.NaN, -5.0, 1.6434526764861874, -4.345117740176917E-4, },
        {0.0, -0.0, 1.0E-100, 4.641588833612779E-4, 0.4641588833612779, 0.7937005259840998, 0.9226350743220142, 1.0, 1.1624473515096265, 1.2599210498948732, 1.3956124250860895, 1.4645918875615231, 2.154434690031884, 4.6493119573956, 46.415888336127786, 2.154434690031884E7, -0.7937005259840998, -1.0, -1.4422495703074083, -8.921121404456347, 8.921121404456347, 1.7031839360032603E-108, 5.643803094122362E102, Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY, Double.NaN, 0.6694329500821695, 1.9354383203138983, -2.736851837399214, 0.02154434690031884, 3.530348335326063, 0.999666555493786, },
        {0.0, -0.0, 1.0E-300, 1.0E-10, 0.10016675001984403, 0.5210953054937474, 0.8686709614860095, 1.1752011936438014, 2.3012989023072947, 3.626860407847019, 7.544137102816975, 11.548739357257748, 11013.232874703393, 2.2159779549229477E43, Double.POSITIVE_INFINITY, Double.POSITIVE_INFINITY, -0.5210953054937474, -1.1752011936438014, -10.017874927409903, -1.1169973830808557E308, 1.1169973830808557E308, Double.MIN_VALUE, Double.POSITIVE_INFINITY, Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY, Double.NaN, 0.3045202934471426, 704.0520690151534, -3.999510887377527E8, 1.0000000000166668E-5, 6.4258000571796541E18, 1.1736587003524517, },
        {1.0, 1.0, 1.0, 1.0, 1.0050041680558035, 1.1276259652063807, 1.3246090892520057, 1.543080634815244, 2.5091784786580567, 3.7621956910836314, 7.610125138662288, 11.591953275521519, 11013.232920103324, 2.2159779549229477E43, Double.POSITIVE_INFINITY, Double.POSITIVE_INFINITY, 1.1276259652063807, 1.543080634815244, 10.067661995777765, 1.1169973830808557E308, 1.1169973830808557E308, 1.0, Double.POSITIVE_INFINITY, Double.POSITIVE_INFINITY, Double.POSITIVE_INFINITY, Double.NaN, 1.0453385141288605, 704.0527791895422, 3.999510887377527E8, 1.00000000005, 6.4258000571796541E18, 1.541906204966115, },
        {0.0, -0.0, 1.0E-300, 1.0E-10, 0.09966799462495582, 0.46211715726000974, 0.6557942026326724, 0.7615941559557649, 0.9171523356672744, 0.9640275800758169, 0.9913289158005998, 0.99627207622075, 0.9999999958776927, 1.0, 1.0, 1.0, -0.46211715726000974, -0.7615941559557649, -0.9950547536867305, -1.0, 1.0, Double.MIN_VALUE, 1.0, 1.0, -1.0, Double.NaN, 0.2913126124515909, 0.9999989913051835, -1.0, 9.999999999666668E-6, 1.0, 0.76117386166057, },
        {0.0, -0.0, 1.0E-300, 1.00000000005E-10, 0.10517091807564763, 0.6487212707001282, 1.1932800507380155, 1.718281828459045, 3.8104773809653514, 6.38905609893065, 14.154262241479262, 22.140692632779267, 22025.465794806718, 4.4319559098458955E43, Double.POSITIVE_INFINITY, Double.POSITIVE_INFINITY, -0.3934693402873666, -0.6321205588285577, -0.950212931632136, -1.0, Double.POSITIVE_INFINITY, Double.MIN_VALUE, Double.POSITIVE_INFINITY, Double.POSITIVE_INFINITY, -1.0, Double.NaN, 0.3498588075760031, 1407.1048482046956, -0.9999999987498471, 1.0000050000166668E-5, 1.2851600114359308E19, 1.7155649053185666, },
        {0.0, -0.0, 1.0E-300, 9.999999999500001E-11, 0.09531017980432487, 0.4054651081081644, 0.5796414510841191, 0.6931471805599453, 0.9442157056960554, 1.0986122886681096, 1.3132616875182228, 1.4210804127942926, 2.3978952727983707, 4.620058798481842, 11.51293546492023, 50.65687204586901, -0.6931471805599453, Double.NEGATIVE_INFINITY, Double.NaN, Double.NaN, 6.566672429803241, Double.MIN_VALUE, 709.782712893384, Double.POSITIVE_INFINITY, Double.NaN, Double.NaN, 0.26236426446749106, 2.1102132003465894, Double.NaN, 9.999950000333332E-6, 3.8066624897703196, 0.692647055518263, },
    };
    static final double[][] R2 = {
        {1024.0, 1.4142135623730951, Double.NaN, 0.001, 1.0, Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY, Double.NaN, 1.0, -8.0, 4.0, 2.6881038582144647E43, 0.0, 81.0, -1.0, 2.7556759606310752, 1.995262314968878E7, 0.9931160484209338, Double.NaN, },
        {0.19739555984988078, 1.3258176636680326, -1.5291537476963082, 1.8622531212727638, 0.0, 3.141592653589793, -3.141592653589793, Double.NaN, Double.NaN, -0.5880026035475675, -0.7853981633974483, 1.0000001E-9, 0.0, 0.6435011087932844, -2.356194490192345, 0.5404195002705842, 3.1278948802169273, 0.7853981633974483, -1.5707962934615634, },
        {10.198039027185569, 2.0615528128088303, 8.006941432976209, 10.44030650891055, 0.0, 1.0, 1.0, Double.NaN, Double.NaN, 3.605551275463989, 2.8284271247461903, 1.0E9, Double.POSITIVE_INFINITY, 5.0, 1.4142135623730951, 2.9154759474226504, 7.3006848993775915, 0.001414213562373095, 3.0000000000000018, },
    };

    static long ordered(double d) {
        long b = Double.doubleToLongBits(d);
        return b < 0 ? Long.MIN_VALUE - b : b;
    }

    // "ok" when the result is within tol ulps of the reference (exactly equal for NaN, infinities and zeros).
    static String check(double got, double want, int tol) {
        if (Double.isNaN(want) || Double.isInfinite(want) || want == 0) {
            return Double.doubleToLongBits(got) == Double.doubleToLongBits(want) ? "ok" : "got " + got + " want " + want;
        }
        if (Double.isNaN(got) || Double.isInfinite(got)) return "got " + got + " want " + want;
        long d = Math.abs(ordered(got) - ordered(want));
        return d <= tol ? "ok" : "got " + got + " want " + want + " (" + d + " ulps)";
    }

    static double math1(int f, double x) {
        switch (f) {
            case 0: return Math.sin(x);
            case 1: return Math.cos(x);
            case 2: return Math.tan(x);
            case 3: return Math.asin(x);
            case 4: return Math.acos(x);
            case 5: return Math.atan(x);
            case 6: return Math.exp(x);
            case 7: return Math.log(x);
            case 8: return Math.log10(x);
            case 9: return Math.cbrt(x);
            case 10: return Math.sinh(x);
            case 11: return Math.cosh(x);
            case 12: return Math.tanh(x);
            case 13: return Math.expm1(x);
            default: return Math.log1p(x);
        }
    }

    static double strict1(int f, double x) {
        switch (f) {
            case 0: return StrictMath.sin(x);
            case 1: return StrictMath.cos(x);
            case 2: return StrictMath.tan(x);
            case 3: return StrictMath.asin(x);
            case 4: return StrictMath.acos(x);
            case 5: return StrictMath.atan(x);
            case 6: return StrictMath.exp(x);
            case 7: return StrictMath.log(x);
            case 8: return StrictMath.log10(x);
            case 9: return StrictMath.cbrt(x);
            case 10: return StrictMath.sinh(x);
            case 11: return StrictMath.cosh(x);
            case 12: return StrictMath.tanh(x);
            case 13: return StrictMath.expm1(x);
            default: return StrictMath.log1p(x);
        }
    }

    static double math2(int f, double x, double y) {
        switch (f) {
            case 0: return Math.pow(x, y);
            case 1: return Math.atan2(x, y);
            default: return Math.hypot(x, y);
        }
    }

    static double strict2(int f, double x, double y) {
        switch (f) {
            case 0: return StrictMath.pow(x, y);
            case 1: return StrictMath.atan2(x, y);
            default: return StrictMath.hypot(x, y);
        }
    }

    static String bits(double d) { return Long.toHexString(Double.doubleToLongBits(d)); }

    public static void main(String[] args) {
        for (int f = 0; f < NAMES1.length; f++) {
            StringBuilder bad = new StringBuilder();
            for (int i = 0; i < X.length; i++) {
                String m = check(math1(f, X[i]), R1[f][i], TOL1[f]), s = check(strict1(f, X[i]), R1[f][i], TOL1[f]);
                if (!m.equals("ok")) bad.append(" Math(").append(X[i]).append("): ").append(m);
                if (!s.equals("ok")) bad.append(" StrictMath(").append(X[i]).append("): ").append(s);
            }
            System.out.println(NAMES1[f] + ": " + (bad.length() == 0 ? X.length + " arguments within " + TOL1[f] + " ulp" : bad.toString()));
        }
        for (int f = 0; f < NAMES2.length; f++) {
            StringBuilder bad = new StringBuilder();
            for (int i = 0; i < XY.length; i++) {
                String m = check(math2(f, XY[i][0], XY[i][1]), R2[f][i], TOL2[f]), s = check(strict2(f, XY[i][0], XY[i][1]), R2[f][i], TOL2[f]);
                if (!m.equals("ok")) bad.append(" Math(").append(XY[i][0]).append(", ").append(XY[i][1]).append("): ").append(m);
                if (!s.equals("ok")) bad.append(" StrictMath(").append(XY[i][0]).append(", ").append(XY[i][1]).append("): ").append(s);
            }
            System.out.println(NAMES2[f] + ": " + (bad.length() == 0 ? XY.length + " argument pairs within " + TOL2[f] + " ulp" : bad.toString()));
        }
        // Exactly defined operations: every bit must agree.
        for (double x : X) {
            System.out.println(x + ": sqrt " + bits(Math.sqrt(x)) + " " + bits(StrictMath.sqrt(x)) + " floor " + Math.floor(x) + " ceil " + Math.ceil(x)
                               + " rint " + Math.rint(x) + " " + StrictMath.rint(x) + " abs " + Math.abs(x) + " signum " + Math.signum(x)
                               + " exponent " + Math.getExponent(x) + " ulp " + Math.ulp(x) + " nextUp " + Math.nextUp(x)
                               + " nextDown " + Math.nextAfter(x, Double.NEGATIVE_INFINITY) + " scalb " + Math.scalb(x, 3) + " " + Math.scalb(x, -1075)
                               + " copySign " + Math.copySign(2.0, x) + " round " + Math.round(x));
        }
        for (double[] p : XY) {
            System.out.println(p[0] + "," + p[1] + ": IEEEremainder " + Math.IEEEremainder(p[0], p[1]) + " " + StrictMath.IEEEremainder(p[0], p[1])
                               + " % " + (p[0] % p[1]) + " min " + Math.min(p[0], p[1]) + " max " + Math.max(p[0], p[1]));
        }
        float[] fs = {0f, -0f, 1.5f, -2.5f, 3.4e38f, 1.4e-45f, Float.NaN, Float.NEGATIVE_INFINITY, 16777217f};
        for (float v : fs) {
            System.out.println(v + ": sqrt " + (float) Math.sqrt(v) + " ulp " + Math.ulp(v) + " nextUp " + Math.nextUp(v) + " exponent " + Math.getExponent(v)
                               + " signum " + Math.signum(v) + " round " + Math.round(v) + " scalb " + Math.scalb(v, 10) + " abs " + Math.abs(v));
        }
        // Powers with exact results.
        System.out.println(Math.pow(2, 10) + " " + Math.pow(2, -3) + " " + Math.pow(-3, 3) + " " + Math.pow(10, 15) + " " + Math.pow(0, 0)
                           + " " + Math.pow(Double.NaN, 0) + " " + Math.pow(-0.0, -1) + " " + Math.pow(-8, 1.0 / 3) + " " + Math.pow(1, Double.POSITIVE_INFINITY));
    }
}
