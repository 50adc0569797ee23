package java.math;

/** Decimal numbers: an arbitrary-precision unscaled integer and a scale (value = unscaled * 10^-scale). */
public class BigDecimal extends Number implements Comparable<BigDecimal> {
    private static final long serialVersionUID = 6108874887143696463L;

    public static final int ROUND_UP = 0;
    public static final int ROUND_DOWN = 1;
    public static final int ROUND_CEILING = 2;
    public static final int ROUND_FLOOR = 3;
    public static final int ROUND_HALF_UP = 4;
    public static final int ROUND_HALF_DOWN = 5;
    public static final int ROUND_HALF_EVEN = 6;
    public static final int ROUND_UNNECESSARY = 7;

    private final BigInteger intVal;
    private final int scale;

    public static final BigDecimal ZERO = new BigDecimal(BigInteger.ZERO, 0);
    public static final BigDecimal ONE = new BigDecimal(BigInteger.ONE, 0);
    public static final BigDecimal TEN = new BigDecimal(BigInteger.TEN, 0);

    public BigDecimal(BigInteger unscaledVal, int scale) {
        this.intVal = unscaledVal;
        this.scale = scale;
    }

    public BigDecimal(BigInteger val) {
        this(val, 0);
    }

    public BigDecimal(BigInteger unscaledVal, int scale, MathContext mc) {
        BigDecimal r = new BigDecimal(unscaledVal, scale).round(mc);
        this.intVal = r.intVal;
        this.scale = r.scale;
    }

    public BigDecimal(int val) {
        this(BigInteger.valueOf(val), 0);
    }

    public BigDecimal(long val) {
        this(BigInteger.valueOf(val), 0);
    }

    public BigDecimal(char[] in) {
        this(new String(in));
    }

    public BigDecimal(String val) {
        int len = val.length();
        if (len == 0) {
            throw new NumberFormatException("No digits found.");
        }
        int i = 0;
        boolean neg = false;
        char c = val.charAt(0);
        if (c == '-' || c == '+') {
            neg = c == '-';
            i++;
        }
        StringBuilder digits = new StringBuilder();
        int fracDigits = 0;
        boolean dot = false;
        boolean any = false;
        long exp = 0;
        for (; i < len; i++) {
            c = val.charAt(i);
            if (c >= '0' && c <= '9') {
                digits.append(c);
                any = true;
                if (dot) {
                    fracDigits++;
                }
            } else if (c == '.') {
                if (dot) {
                    throw new NumberFormatException("Character array contains more than one decimal point.");
                }
                dot = true;
            } else if (c == 'e' || c == 'E') {
                String e = val.substring(i + 1);
                if (e.isEmpty() || (e.length() == 1 && (e.charAt(0) == '+' || e.charAt(0) == '-'))) {
                    throw new NumberFormatException("No exponent digits.");
                }
                try {
                    exp = Long.parseLong(e.charAt(0) == '+' ? e.substring(1) : e);
                } catch (NumberFormatException ex) {
                    throw new NumberFormatException("Exponent overflow.");
                }
                break;
            } else {
                throw new NumberFormatException("Character " + c
                        + " is neither a decimal digit number, decimal point, nor \"e\" notation exponential mark.");
            }
        }
        if (!any) {
            throw new NumberFormatException("No digits found.");
        }
        long sc = fracDigits - exp;
        if (sc > Integer.MAX_VALUE || sc < Integer.MIN_VALUE) {
            throw new NumberFormatException("Scale out of range.");
        }
        BigInteger u = new BigInteger(digits.toString());
        this.intVal = neg ? u.negate() : u;
        this.scale = (int) sc;
    }

    public BigDecimal(String val, MathContext mc) {
        BigDecimal r = new BigDecimal(val).round(mc);
        this.intVal = r.intVal;
        this.scale = r.scale;
    }

    public BigDecimal(double val) {
        if (Double.isInfinite(val) || Double.isNaN(val)) {
            throw new NumberFormatException("Infinite or NaN");
        }
        long valBits = Double.doubleToLongBits(val);
        int sign = ((valBits >> 63) == 0 ? 1 : -1);
        int exponent = (int) ((valBits >> 52) & 0x7ffL);
        long significand = (exponent == 0 ? (valBits & ((1L << 52) - 1)) << 1 : (valBits & ((1L << 52) - 1)) | (1L << 52));
        exponent -= 1075;
        if (significand == 0) {
            this.intVal = BigInteger.ZERO;
            this.scale = 0;
            return;
        }
        while ((significand & 1) == 0) {
            significand >>= 1;
            exponent++;
        }
        BigInteger s = BigInteger.valueOf(sign * significand);
        if (exponent >= 0) {
            this.intVal = s.shiftLeft(exponent);
            this.scale = 0;
        } else {
            this.intVal = s.multiply(BigInteger.valueOf(5).pow(-exponent));
            this.scale = -exponent;
        }
    }

    public BigDecimal(double val, MathContext mc) {
        BigDecimal r = new BigDecimal(val).round(mc);
        this.intVal = r.intVal;
        this.scale = r.scale;
    }

    public static BigDecimal valueOf(long unscaledVal, int scale) {
        return new BigDecimal(BigInteger.valueOf(unscaledVal), scale);
    }

    public static BigDecimal valueOf(long val) {
        return new BigDecimal(BigInteger.valueOf(val), 0);
    }

    public static BigDecimal valueOf(double val) {
        return new BigDecimal(Double.toString(val));
    }

    private static BigInteger tenPow(int n) {
        return BigInteger.TEN.pow(n);
    }

    private static BigInteger rescale(BigInteger u, int fromScale, int toScale) {
        return u.multiply(tenPow(toScale - fromScale));
    }

    public BigDecimal add(BigDecimal augend) {
        if (scale == augend.scale) {
            return new BigDecimal(intVal.add(augend.intVal), scale);
        }
        if (scale > augend.scale) {
            return new BigDecimal(intVal.add(rescale(augend.intVal, augend.scale, scale)), scale);
        }
        return new BigDecimal(rescale(intVal, scale, augend.scale).add(augend.intVal), augend.scale);
    }

    public BigDecimal add(BigDecimal augend, MathContext mc) {
        return add(augend).round(mc);
    }

    public BigDecimal subtract(BigDecimal subtrahend) {
        return add(subtrahend.negate());
    }

    public BigDecimal subtract(BigDecimal subtrahend, MathContext mc) {
        return subtract(subtrahend).round(mc);
    }

    public BigDecimal multiply(BigDecimal multiplicand) {
        return new BigDecimal(intVal.multiply(multiplicand.intVal), checkScale((long) scale + multiplicand.scale));
    }

    public BigDecimal multiply(BigDecimal multiplicand, MathContext mc) {
        return multiply(multiplicand).round(mc);
    }

    private static int checkScale(long s) {
        if (s > Integer.MAX_VALUE) {
            throw new ArithmeticException("Underflow");
        }
        if (s < Integer.MIN_VALUE) {
            throw new ArithmeticException("Overflow");
        }
        return (int) s;
    }

    /** Rounds num/den to an integer with the given mode. */
    private static BigInteger divideAndRound(BigInteger num, BigInteger den, RoundingMode mode) {
        BigInteger[] qr = num.divideAndRemainder(den);
        BigInteger q = qr[0];
        BigInteger r = qr[1];
        if (r.signum() == 0) {
            return q;
        }
        int sign = num.signum() * den.signum();
        boolean increment;
        switch (mode) {
            case UNNECESSARY:
                throw new ArithmeticException("Rounding necessary");
            case UP:
                increment = true;
                break;
            case DOWN:
                increment = false;
                break;
            case CEILING:
                increment = sign > 0;
                break;
            case FLOOR:
                increment = sign < 0;
                break;
            default: {
                int cmpHalf = r.abs().shiftLeft(1).compareTo(den.abs());
                if (cmpHalf < 0) {
                    increment = false;
                } else if (cmpHalf > 0) {
                    increment = true;
                } else if (mode == RoundingMode.HALF_UP) {
                    increment = true;
                } else if (mode == RoundingMode.HALF_DOWN) {
                    increment = false;
                } else {
                    increment = q.testBit(0);
                }
            }
        }
        return increment ? q.add(BigInteger.valueOf(sign)) : q;
    }

    public BigDecimal divide(BigDecimal divisor, int scale, RoundingMode roundingMode) {
        if (divisor.signum() == 0) {
            if (signum() == 0) {
                throw new ArithmeticException("Division undefined");
            }
            throw new ArithmeticException("Division by zero");
        }
        long shift = (long) scale + divisor.scale - this.scale;
        BigInteger num = intVal;
        BigInteger den = divisor.intVal;
        if (shift >= 0) {
            num = num.multiply(tenPow(checkScale(shift)));
        } else {
            den = den.multiply(tenPow(checkScale(-shift)));
        }
        return new BigDecimal(divideAndRound(num, den, roundingMode), scale);
    }

    @Deprecated
    public BigDecimal divide(BigDecimal divisor, int scale, int roundingMode) {
        return divide(divisor, scale, RoundingMode.valueOf(roundingMode));
    }

    public BigDecimal divide(BigDecimal divisor, RoundingMode roundingMode) {
        return divide(divisor, scale, roundingMode);
    }

    @Deprecated
    public BigDecimal divide(BigDecimal divisor, int roundingMode) {
        return divide(divisor, scale, RoundingMode.valueOf(roundingMode));
    }

    public BigDecimal divide(BigDecimal divisor) {
        if (divisor.signum() == 0) {
            if (signum() == 0) {
                throw new ArithmeticException("Division undefined");
            }
            throw new ArithmeticException("Division by zero");
        }
        int preferredScale = checkScale((long) scale - divisor.scale);
        if (signum() == 0) {
            return new BigDecimal(BigInteger.ZERO, Math.max(preferredScale, 0) == preferredScale ? preferredScale
                    : preferredScale);
        }
        BigInteger g = intVal.gcd(divisor.intVal);
        BigInteger d = divisor.intVal.divide(g).abs();
        int twos = 0;
        int fives = 0;
        BigInteger five = BigInteger.valueOf(5);
        while (!d.testBit(0)) {
            d = d.shiftRight(1);
            twos++;
        }
        while (true) {
            BigInteger[] qr = d.divideAndRemainder(five);
            if (qr[1].signum() != 0) {
                break;
            }
            d = qr[0];
            fives++;
        }
        if (!d.equals(BigInteger.ONE)) {
            throw new ArithmeticException("Non-terminating decimal expansion; no exact representable decimal result.");
        }
        int extra = Math.max(twos, fives);
        BigInteger q = intVal.multiply(tenPow(extra)).divide(divisor.intVal);
        return new BigDecimal(q, checkScale((long) preferredScale + extra));
    }

    public BigDecimal divide(BigDecimal divisor, MathContext mc) {
        if (mc.precision == 0) {
            return divide(divisor);
        }
        if (divisor.signum() == 0) {
            if (signum() == 0) {
                throw new ArithmeticException("Division undefined");
            }
            throw new ArithmeticException("Division by zero");
        }
        int preferredScale = checkScale((long) scale - divisor.scale);
        // quotient's leading digit position estimated from both operands; keep a few guard digits beyond
        long adjustedEstimate = ((long) precision() - scale) - ((long) divisor.precision() - divisor.scale);
        int workScale = checkScale(mc.precision - adjustedEstimate + 3);
        BigDecimal q = divide(divisor, workScale, RoundingMode.DOWN);
        BigDecimal exactCheck = q.multiply(divisor);
        boolean inexact = exactCheck.compareTo(this) != 0;
        BigDecimal r = inexact ? roundInexact(q, mc, this.subtract(exactCheck).signum() * divisor.signum()) : q.round(mc);
        return r.stripZerosToMatchScale(preferredScale);
    }

    private static BigDecimal roundInexact(BigDecimal truncated, MathContext mc, int remSign) {
        // nudge by a sticky digit so half-way cases round correctly
        BigDecimal sticky = new BigDecimal(truncated.intVal.multiply(BigInteger.TEN)
                .add(BigInteger.valueOf(remSign)), truncated.scale + 1);
        return sticky.round(mc);
    }

    private BigDecimal stripZerosToMatchScale(int preferredScale) {
        BigInteger u = intVal;
        int sc = scale;
        while (sc > preferredScale && u.signum() != 0) {
            BigInteger[] qr = u.divideAndRemainder(BigInteger.TEN);
            if (qr[1].signum() != 0) {
                break;
            }
            u = qr[0];
            sc--;
        }
        return new BigDecimal(u, sc);
    }

    public BigDecimal divideToIntegralValue(BigDecimal divisor) {
        int preferredScale = checkScale((long) scale - divisor.scale);
        BigDecimal q = divide(divisor, 0, RoundingMode.DOWN);
        if (preferredScale > 0) {
            return q.setScale(preferredScale, RoundingMode.UNNECESSARY);
        }
        return q.stripZerosToMatchScale(preferredScale);
    }

    public BigDecimal remainder(BigDecimal divisor) {
        BigDecimal q = divide(divisor, 0, RoundingMode.DOWN);
        return this.subtract(q.multiply(divisor));
    }

    public BigDecimal[] divideAndRemainder(BigDecimal divisor) {
        BigDecimal q = divideToIntegralValue(divisor);
        return new BigDecimal[] {q, this.subtract(q.multiply(divisor))};
    }

    public BigDecimal pow(int n) {
        if (n < 0 || n > 999999999) {
            throw new ArithmeticException("Invalid operation");
        }
        return new BigDecimal(intVal.pow(n), checkScale((long) scale * n));
    }

    public BigDecimal abs() {
        return signum() < 0 ? negate() : this;
    }

    public BigDecimal negate() {
        return new BigDecimal(intVal.negate(), scale);
    }

    public BigDecimal plus() {
        return this;
    }

    public BigDecimal round(MathContext mc) {
        if (mc.precision == 0) {
            return this;
        }
        BigDecimal r = this;
        int p = r.precision();
        while (p > mc.precision) {
            int drop = p - mc.precision;
            r = r.setScale(checkScale((long) r.scale - drop), mc.roundingMode);
            p = r.precision();
        }
        return r;
    }

    public int signum() {
        return intVal.signum();
    }

    public int scale() {
        return scale;
    }

    public int precision() {
        if (intVal.signum() == 0) {
            return 1;
        }
        return intVal.abs().toString().length();
    }

    public BigInteger unscaledValue() {
        return intVal;
    }

    public BigDecimal setScale(int newScale, RoundingMode roundingMode) {
        if (newScale == scale) {
            return this;
        }
        if (newScale > scale) {
            return new BigDecimal(rescale(intVal, scale, newScale), newScale);
        }
        return new BigDecimal(divideAndRound(intVal, tenPow(scale - newScale), roundingMode), newScale);
    }

    @Deprecated
    public BigDecimal setScale(int newScale, int roundingMode) {
        return setScale(newScale, RoundingMode.valueOf(roundingMode));
    }

    public BigDecimal setScale(int newScale) {
        return setScale(newScale, RoundingMode.UNNECESSARY);
    }

    public BigDecimal movePointLeft(int n) {
        if (n == 0) {
            return this;
        }
        BigDecimal num = new BigDecimal(intVal, checkScale((long) scale + n));
        return num.scale < 0 ? num.setScale(0, RoundingMode.UNNECESSARY) : num;
    }

    public BigDecimal movePointRight(int n) {
        if (n == 0) {
            return this;
        }
        BigDecimal num = new BigDecimal(intVal, checkScale((long) scale - n));
        return num.scale < 0 ? num.setScale(0, RoundingMode.UNNECESSARY) : num;
    }

    public BigDecimal scaleByPowerOfTen(int n) {
        return new BigDecimal(intVal, checkScale((long) scale - n));
    }

    public BigDecimal stripTrailingZeros() {
        if (intVal.signum() == 0) {
            return BigDecimal.ZERO;
        }
        return stripZerosToMatchScale(Integer.MIN_VALUE);
    }

    public int compareTo(BigDecimal val) {
        if (scale == val.scale) {
            return intVal.compareTo(val.intVal);
        }
        int s1 = signum();
        int s2 = val.signum();
        if (s1 != s2) {
            return s1 > s2 ? 1 : -1;
        }
        if (s1 == 0) {
            return 0;
        }
        if (scale > val.scale) {
            return intVal.compareTo(rescale(val.intVal, val.scale, scale));
        }
        return rescale(intVal, scale, val.scale).compareTo(val.intVal);
    }

    public boolean equals(Object x) {
        if (!(x instanceof BigDecimal)) {
            return false;
        }
        BigDecimal xDec = (BigDecimal) x;
        if (x == this) {
            return true;
        }
        return scale == xDec.scale && intVal.equals(xDec.intVal);
    }

    public BigDecimal min(BigDecimal val) {
        return (compareTo(val) <= 0 ? this : val);
    }

    public BigDecimal max(BigDecimal val) {
        return (compareTo(val) >= 0 ? this : val);
    }

    public int hashCode() {
        return 31 * intVal.hashCode() + scale;
    }

    public String toString() {
        return layout(true);
    }

    public String toEngineeringString() {
        return layout(false);
    }

    private String layout(boolean sci) {
        String coeff = intVal.abs().toString();
        StringBuilder buf = new StringBuilder();
        if (signum() < 0) {
            buf.append('-');
        }
        if (scale == 0) {
            return buf.append(coeff).toString();
        }
        int len = coeff.length();
        long adjusted = -(long) scale + (len - 1);
        if ((scale >= 0) && (adjusted >= -6)) {
            int pad = scale - len;
            if (pad >= 0) {
                buf.append('0');
                buf.append('.');
                for (; pad > 0; pad--) {
                    buf.append('0');
                }
                buf.append(coeff);
            } else {
                buf.append(coeff, 0, -pad);
                buf.append('.');
                buf.append(coeff, -pad, len);
            }
        } else {
            if (sci) {
                buf.append(coeff.charAt(0));
                if (len > 1) {
                    buf.append('.');
                    buf.append(coeff, 1, len);
                }
            } else {
                int sig = (int) (adjusted % 3);
                if (sig < 0) {
                    sig += 3;
                }
                adjusted -= sig;
                sig++;
                if (signum() == 0) {
                    switch (sig) {
                        case 1:
                            buf.append('0');
                            break;
                        case 2:
                            buf.append("0.00");
                            adjusted += 3;
                            break;
                        case 3:
                            buf.append("0.0");
                            adjusted += 3;
                            break;
                        default:
                            throw new AssertionError("Unexpected sig value " + sig);
                    }
                } else if (sig >= len) {
                    buf.append(coeff);
                    for (int i = sig - len; i > 0; i--) {
                        buf.append('0');
                    }
                } else {
                    buf.append(coeff, 0, sig);
                    buf.append('.');
                    buf.append(coeff, sig, len);
                }
            }
            if (adjusted != 0) {
                buf.append('E');
                if (adjusted > 0) {
                    buf.append('+');
                }
                buf.append(adjusted);
            }
        }
        return buf.toString();
    }

    public String toPlainString() {
        if (scale == 0) {
            return intVal.toString();
        }
        if (scale < 0) {
            if (signum() == 0) {
                return "0";
            }
            StringBuilder sb = new StringBuilder(intVal.toString());
            for (int i = 0; i < -scale; i++) {
                sb.append('0');
            }
            return sb.toString();
        }
        String coeff = intVal.abs().toString();
        StringBuilder buf = new StringBuilder();
        if (signum() < 0) {
            buf.append('-');
        }
        int len = coeff.length();
        int pad = scale - len;
        if (pad >= 0) {
            buf.append("0.");
            for (; pad > 0; pad--) {
                buf.append('0');
            }
            buf.append(coeff);
        } else {
            buf.append(coeff, 0, -pad).append('.').append(coeff, -pad, len);
        }
        return buf.toString();
    }

    public BigInteger toBigInteger() {
        return setScale(0, RoundingMode.DOWN).intVal;
    }

    public BigInteger toBigIntegerExact() {
        return setScale(0, RoundingMode.UNNECESSARY).intVal;
    }

    public long longValue() {
        return toBigInteger().longValue();
    }

    public long longValueExact() {
        BigInteger b = toBigIntegerExact();
        if (b.bitLength() > 63) {
            throw new ArithmeticException("Overflow");
        }
        return b.longValue();
    }

    public int intValue() {
        return toBigInteger().intValue();
    }

    public int intValueExact() {
        long num = longValueExact();
        if ((int) num != num) {
            throw new ArithmeticException("Overflow");
        }
        return (int) num;
    }

    public float floatValue() {
        return Float.parseFloat(toString());
    }

    public double doubleValue() {
        return Double.parseDouble(toString());
    }

    public BigDecimal ulp() {
        return new BigDecimal(BigInteger.ONE, scale);
    }
}
