package java.math;

import java.util.Random;

/**
 * Arbitrary-precision integers: sign and magnitude, the magnitude kept as 32-bit words, least significant
 * first. Bitwise operations behave as on infinite two's complement values.
 */
public class BigInteger extends Number implements Comparable<BigInteger> {
    private static final long serialVersionUID = -8287574255936472291L;
    private static final long LONG_MASK = 0xffffffffL;

    /** -1, 0 or 1. */
    final int signum;
    /** Magnitude words, least significant first, no leading (high) zero words; empty for zero. */
    final int[] mag;

    public static final BigInteger ZERO = new BigInteger(0, new int[0]);
    public static final BigInteger ONE = valueOf(1);
    public static final BigInteger TWO = valueOf(2);
    public static final BigInteger TEN = valueOf(10);

    private BigInteger(int signum, int[] mag) {
        int n = mag.length;
        while (n > 0 && mag[n - 1] == 0) {
            n--;
        }
        if (n != mag.length) {
            int[] m = new int[n];
            System.arraycopy(mag, 0, m, 0, n);
            mag = m;
        }
        this.mag = mag;
        this.signum = n == 0 ? 0 : signum;
    }

    public BigInteger(String val) {
        this(val, 10);
    }

    public BigInteger(String val, int radix) {
        if (radix < Character.MIN_RADIX || radix > Character.MAX_RADIX) {
            throw new NumberFormatException("Radix out of range");
        }
        int len = val.length();
        if (len == 0) {
            throw new NumberFormatException("Zero length BigInteger");
        }
        int sign = 1;
        int cursor = 0;
        int index1 = val.lastIndexOf('-');
        int index2 = val.lastIndexOf('+');
        if (index1 >= 0) {
            if (index1 != 0 || index2 >= 0) {
                throw new NumberFormatException("Illegal embedded sign character");
            }
            sign = -1;
            cursor = 1;
        } else if (index2 >= 0) {
            if (index2 != 0) {
                throw new NumberFormatException("Illegal embedded sign character");
            }
            cursor = 1;
        }
        if (cursor == len) {
            throw new NumberFormatException("Zero length BigInteger");
        }
        int[] m = new int[0];
        for (int i = cursor; i < len; i++) {
            int d = Character.digit(val.charAt(i), radix);
            if (d < 0) {
                throw new NumberFormatException("For input string: \"" + val.substring(cursor) + "\""
                        + (radix == 10 ? "" : " under radix " + radix));
            }
            m = mulAdd(m, radix, d);
        }
        BigInteger r = new BigInteger(sign, m);
        this.mag = r.mag;
        this.signum = r.signum;
    }

    public BigInteger(int numBits, Random rnd) {
        if (numBits < 0) {
            throw new IllegalArgumentException("numBits must be non-negative");
        }
        int numBytes = (int) (((long) numBits + 7) / 8);
        byte[] randomBits = new byte[numBytes];
        if (numBytes > 0) {
            rnd.nextBytes(randomBits);
            int excessBits = 8 * numBytes - numBits;
            randomBits[0] &= (byte) ((1 << (8 - excessBits)) - 1);
        }
        int[] m = new int[(numBytes + 3) / 4];
        for (int b = 0; b < numBytes; b++) {
            int fromLow = numBytes - 1 - b;
            m[fromLow >>> 2] |= (randomBits[b] & 0xff) << (8 * (fromLow & 3));
        }
        BigInteger r = new BigInteger(1, m);
        this.mag = r.mag;
        this.signum = r.signum;
    }

    public static BigInteger valueOf(long val) {
        if (val == 0) {
            return ZERO;
        }
        int sign = val < 0 ? -1 : 1;
        long a = val < 0 ? -val : val;
        int hi = (int) (a >>> 32);
        int[] m = hi == 0 ? new int[] {(int) a} : new int[] {(int) a, hi};
        return new BigInteger(sign, m);
    }

    private static int[] mulAdd(int[] m, int mul, int add) {
        int[] r = new int[m.length + 1];
        long carry = add & LONG_MASK;
        long f = mul & LONG_MASK;
        for (int i = 0; i < m.length; i++) {
            long p = (m[i] & LONG_MASK) * f + carry;
            r[i] = (int) p;
            carry = p >>> 32;
        }
        r[m.length] = (int) carry;
        return trim(r);
    }

    private static int[] trim(int[] m) {
        int n = m.length;
        while (n > 0 && m[n - 1] == 0) {
            n--;
        }
        if (n == m.length) {
            return m;
        }
        int[] r = new int[n];
        System.arraycopy(m, 0, r, 0, n);
        return r;
    }

    private static int compareMag(int[] a, int[] b) {
        if (a.length != b.length) {
            return a.length < b.length ? -1 : 1;
        }
        for (int i = a.length - 1; i >= 0; i--) {
            if (a[i] != b[i]) {
                return (a[i] & LONG_MASK) < (b[i] & LONG_MASK) ? -1 : 1;
            }
        }
        return 0;
    }

    private static int[] addMag(int[] a, int[] b) {
        if (a.length < b.length) {
            int[] t = a;
            a = b;
            b = t;
        }
        int[] r = new int[a.length + 1];
        long carry = 0;
        for (int i = 0; i < a.length; i++) {
            long s = (a[i] & LONG_MASK) + (i < b.length ? (b[i] & LONG_MASK) : 0) + carry;
            r[i] = (int) s;
            carry = s >>> 32;
        }
        r[a.length] = (int) carry;
        return trim(r);
    }

    /** a - b for |a| >= |b|. */
    private static int[] subMag(int[] a, int[] b) {
        int[] r = new int[a.length];
        long borrow = 0;
        for (int i = 0; i < a.length; i++) {
            long d = (a[i] & LONG_MASK) - (i < b.length ? (b[i] & LONG_MASK) : 0) - borrow;
            r[i] = (int) d;
            borrow = (d < 0) ? 1 : 0;
        }
        return trim(r);
    }

    private static int[] mulMag(int[] a, int[] b) {
        if (a.length == 0 || b.length == 0) {
            return new int[0];
        }
        int[] r = new int[a.length + b.length];
        for (int i = 0; i < a.length; i++) {
            long carry = 0;
            long ai = a[i] & LONG_MASK;
            for (int j = 0; j < b.length; j++) {
                long p = ai * (b[j] & LONG_MASK) + (r[i + j] & LONG_MASK) + carry;
                r[i + j] = (int) p;
                carry = p >>> 32;
            }
            r[i + b.length] = (int) carry;
        }
        return trim(r);
    }

    /** Quotient and remainder magnitudes (Knuth, algorithm D). */
    private static int[][] divMag(int[] a, int[] b) {
        if (compareMag(a, b) < 0) {
            return new int[][] {new int[0], a};
        }
        if (b.length == 1) {
            long d = b[0] & LONG_MASK;
            int[] q = new int[a.length];
            long rem = 0;
            for (int i = a.length - 1; i >= 0; i--) {
                long cur = (rem << 32) | (a[i] & LONG_MASK);
                q[i] = (int) divideUnsigned(cur, d);
                rem = remainderUnsigned(cur, d);
            }
            return new int[][] {trim(q), trim(new int[] {(int) rem})};
        }
        int s = Integer.numberOfLeadingZeros(b[b.length - 1]);
        int[] bn = shiftLeftMag(b, s, b.length);
        int[] an = shiftLeftMag(a, s, a.length + 1);
        int n = bn.length;
        int m = an.length - n;
        int[] q = new int[m];
        long btop = bn[n - 1] & LONG_MASK;
        long bsec = bn[n - 2] & LONG_MASK;
        for (int j = m - 1; j >= 0; j--) {
            long num = ((an[j + n] & LONG_MASK) << 32) | (an[j + n - 1] & LONG_MASK);
            long qhat = divideUnsigned(num, btop);
            long rhat = remainderUnsigned(num, btop);
            while (qhat > LONG_MASK || (rhat <= LONG_MASK
                    && compareUnsigned(qhat * bsec, (rhat << 32) | (an[j + n - 2] & LONG_MASK)) > 0)) {
                qhat--;
                rhat += btop;
                if (rhat > LONG_MASK) {
                    break;
                }
            }
            long borrow = 0;
            long carry = 0;
            for (int i = 0; i < n; i++) {
                long p = qhat * (bn[i] & LONG_MASK) + carry;
                carry = p >>> 32;
                long t = (an[i + j] & LONG_MASK) - (p & LONG_MASK) - borrow;
                an[i + j] = (int) t;
                borrow = t < 0 ? 1 : 0;
            }
            long t = (an[j + n] & LONG_MASK) - carry - borrow;
            an[j + n] = (int) t;
            if (t < 0) {
                qhat--;
                long c = 0;
                for (int i = 0; i < n; i++) {
                    long sum = (an[i + j] & LONG_MASK) + (bn[i] & LONG_MASK) + c;
                    an[i + j] = (int) sum;
                    c = sum >>> 32;
                }
                an[j + n] = (int) ((an[j + n] & LONG_MASK) + c);
            }
            q[j] = (int) qhat;
        }
        int[] r = new int[n];
        for (int i = 0; i < n; i++) {
            long lo = (an[i] & LONG_MASK) >>> s;
            long hi = s == 0 ? 0 : ((an[i + 1] & LONG_MASK) << (32 - s)) & LONG_MASK;
            r[i] = (int) (lo | hi);
        }
        return new int[][] {trim(q), trim(r)};
    }

    private static int compareUnsigned(long x, long y) {
        return Long.compare(x + Long.MIN_VALUE, y + Long.MIN_VALUE);
    }

    private static long divideUnsigned(long dividend, long divisor) {
        if (dividend >= 0) {
            return dividend / divisor;
        }
        long q = ((dividend >>> 1) / divisor) << 1;
        long r = dividend - q * divisor;
        return q + (compareUnsigned(r, divisor) >= 0 ? 1 : 0);
    }

    private static long remainderUnsigned(long dividend, long divisor) {
        return dividend - divideUnsigned(dividend, divisor) * divisor;
    }

    private static int[] shiftLeftMag(int[] a, int bits, int minLen) {
        int words = bits >>> 5;
        int s = bits & 31;
        int[] r = new int[Math.max(a.length + words + 1, minLen)];
        for (int i = 0; i < a.length; i++) {
            long v = (a[i] & LONG_MASK) << s;
            r[i + words] |= (int) v;
            r[i + words + 1] |= (int) (v >>> 32);
        }
        if (minLen > 0) {
            int[] t = new int[minLen];
            System.arraycopy(r, 0, t, 0, Math.min(minLen, r.length));
            return t;
        }
        return trim(r);
    }

    public BigInteger add(BigInteger val) {
        if (val.signum == 0) {
            return this;
        }
        if (signum == 0) {
            return val;
        }
        if (val.signum == signum) {
            return new BigInteger(signum, addMag(mag, val.mag));
        }
        int c = compareMag(mag, val.mag);
        if (c == 0) {
            return ZERO;
        }
        return c > 0 ? new BigInteger(signum, subMag(mag, val.mag)) : new BigInteger(val.signum, subMag(val.mag, mag));
    }

    public BigInteger subtract(BigInteger val) {
        return add(val.negate());
    }

    public BigInteger multiply(BigInteger val) {
        if (signum == 0 || val.signum == 0) {
            return ZERO;
        }
        return new BigInteger(signum * val.signum, mulMag(mag, val.mag));
    }

    public BigInteger divide(BigInteger val) {
        return divideAndRemainder(val)[0];
    }

    public BigInteger remainder(BigInteger val) {
        return divideAndRemainder(val)[1];
    }

    public BigInteger[] divideAndRemainder(BigInteger val) {
        if (val.signum == 0) {
            throw new ArithmeticException("BigInteger divide by zero");
        }
        int[][] qr = divMag(mag, val.mag);
        return new BigInteger[] {new BigInteger(signum * val.signum, qr[0]), new BigInteger(signum, qr[1])};
    }

    public BigInteger mod(BigInteger m) {
        if (m.signum <= 0) {
            throw new ArithmeticException("BigInteger: modulus not positive");
        }
        BigInteger result = remainder(m);
        return (result.signum >= 0 ? result : result.add(m));
    }

    public BigInteger pow(int exponent) {
        if (exponent < 0) {
            throw new ArithmeticException("Negative exponent");
        }
        BigInteger result = ONE;
        BigInteger base = this;
        while (exponent != 0) {
            if ((exponent & 1) != 0) {
                result = result.multiply(base);
            }
            exponent >>>= 1;
            if (exponent != 0) {
                base = base.multiply(base);
            }
        }
        return result;
    }

    public BigInteger modPow(BigInteger exponent, BigInteger m) {
        if (m.signum <= 0) {
            throw new ArithmeticException("BigInteger: modulus not positive");
        }
        if (exponent.signum < 0) {
            return modInverse(m).modPow(exponent.negate(), m);
        }
        BigInteger result = ONE.mod(m);
        BigInteger base = this.mod(m);
        for (int i = 0, n = exponent.bitLength(); i < n; i++) {
            if (exponent.testBit(i)) {
                result = result.multiply(base).mod(m);
            }
            base = base.multiply(base).mod(m);
        }
        return result;
    }

    public BigInteger modInverse(BigInteger m) {
        if (m.signum != 1) {
            throw new ArithmeticException("BigInteger: modulus not positive");
        }
        BigInteger a = this.mod(m);
        BigInteger b = m;
        BigInteger x0 = ONE;
        BigInteger x1 = ZERO;
        while (b.signum != 0) {
            BigInteger[] qr = a.divideAndRemainder(b);
            BigInteger t = x0.subtract(qr[0].multiply(x1));
            x0 = x1;
            x1 = t;
            a = b;
            b = qr[1];
        }
        if (!a.equals(ONE)) {
            throw new ArithmeticException("BigInteger not invertible.");
        }
        return x0.mod(m);
    }

    public BigInteger gcd(BigInteger val) {
        BigInteger a = this.abs();
        BigInteger b = val.abs();
        while (b.signum != 0) {
            BigInteger t = a.remainder(b);
            a = b;
            b = t;
        }
        return a;
    }

    public BigInteger sqrt() {
        if (signum < 0) {
            throw new ArithmeticException("Negative BigInteger");
        }
        if (signum == 0) {
            return ZERO;
        }
        BigInteger x = ONE.shiftLeft((bitLength() + 1) / 2);
        for (;;) {
            BigInteger y = x.add(this.divide(x)).shiftRight(1);
            if (y.compareTo(x) >= 0) {
                return x;
            }
            x = y;
        }
    }

    public BigInteger abs() {
        return signum >= 0 ? this : negate();
    }

    public BigInteger negate() {
        return new BigInteger(-signum, mag);
    }

    public int signum() {
        return signum;
    }

    public BigInteger min(BigInteger val) {
        return compareTo(val) < 0 ? this : val;
    }

    public BigInteger max(BigInteger val) {
        return compareTo(val) > 0 ? this : val;
    }

    public int compareTo(BigInteger val) {
        if (signum == val.signum) {
            return signum == 0 ? 0 : signum * compareMag(mag, val.mag);
        }
        return signum > val.signum ? 1 : -1;
    }

    public boolean equals(Object x) {
        if (x == this) {
            return true;
        }
        if (!(x instanceof BigInteger)) {
            return false;
        }
        BigInteger b = (BigInteger) x;
        return b.signum == signum && compareMag(mag, b.mag) == 0;
    }

    public int hashCode() {
        int hashCode = 0;
        for (int i = mag.length - 1; i >= 0; i--) {
            hashCode = (int) (31 * hashCode + (mag[i] & LONG_MASK));
        }
        return hashCode * signum;
    }

    // ---- two's complement views ----

    /** Word i (least significant first) of the infinite two's complement representation. */
    private int word(int i) {
        if (i >= mag.length) {
            return signum < 0 ? -1 : 0;
        }
        if (signum >= 0) {
            return mag[i];
        }
        // negative: ~(|x| - 1)
        boolean borrowAll = true;
        for (int k = 0; k < i; k++) {
            if (mag[k] != 0) {
                borrowAll = false;
                break;
            }
        }
        int w = mag[i];
        return ~(borrowAll ? w - 1 : w);
    }

    private static BigInteger fromWords(int[] w) {
        if (w.length > 0 && w[w.length - 1] < 0) {
            int[] m = new int[w.length];
            long carry = 1;
            for (int i = 0; i < w.length; i++) {
                long v = ((~w[i]) & LONG_MASK) + carry;
                m[i] = (int) v;
                carry = v >>> 32;
            }
            return new BigInteger(-1, m);
        }
        return new BigInteger(1, w);
    }

    private int wordLength() {
        return mag.length + 1;
    }

    public BigInteger and(BigInteger val) {
        int n = Math.max(wordLength(), val.wordLength());
        int[] r = new int[n];
        for (int i = 0; i < n; i++) {
            r[i] = word(i) & val.word(i);
        }
        return fromWords(r);
    }

    public BigInteger or(BigInteger val) {
        int n = Math.max(wordLength(), val.wordLength());
        int[] r = new int[n];
        for (int i = 0; i < n; i++) {
            r[i] = word(i) | val.word(i);
        }
        return fromWords(r);
    }

    public BigInteger xor(BigInteger val) {
        int n = Math.max(wordLength(), val.wordLength());
        int[] r = new int[n];
        for (int i = 0; i < n; i++) {
            r[i] = word(i) ^ val.word(i);
        }
        return fromWords(r);
    }

    public BigInteger not() {
        return this.negate().subtract(ONE);
    }

    public BigInteger andNot(BigInteger val) {
        return and(val.not());
    }

    public boolean testBit(int n) {
        if (n < 0) {
            throw new ArithmeticException("Negative bit address");
        }
        return (word(n >>> 5) & (1 << (n & 31))) != 0;
    }

    public BigInteger setBit(int n) {
        return or(ONE.shiftLeft(n));
    }

    public BigInteger clearBit(int n) {
        return andNot(ONE.shiftLeft(n));
    }

    public BigInteger flipBit(int n) {
        return xor(ONE.shiftLeft(n));
    }

    public int getLowestSetBit() {
        if (signum == 0) {
            return -1;
        }
        int i = 0;
        while (mag[i] == 0) {
            i++;
        }
        return (i << 5) + Integer.numberOfTrailingZeros(mag[i]);
    }

    public int bitLength() {
        if (signum == 0) {
            return 0;
        }
        int len = ((mag.length - 1) << 5) + (32 - Integer.numberOfLeadingZeros(mag[mag.length - 1]));
        if (signum < 0) {
            boolean pow2 = Integer.bitCount(mag[mag.length - 1]) == 1;
            for (int i = 0; i < mag.length - 1 && pow2; i++) {
                pow2 = mag[i] == 0;
            }
            return pow2 ? len - 1 : len;
        }
        return len;
    }

    public int bitCount() {
        int bc = 0;
        for (int m : mag) {
            bc += Integer.bitCount(m);
        }
        if (signum < 0) {
            int magTrailingZeroCount = getLowestSetBit();
            bc += magTrailingZeroCount - 1;
        }
        return bc;
    }

    public BigInteger shiftLeft(int n) {
        if (signum == 0) {
            return ZERO;
        }
        if (n < 0) {
            return shiftRight(-n);
        }
        return new BigInteger(signum, shiftLeftMag(mag, n, 0));
    }

    public BigInteger shiftRight(int n) {
        if (signum == 0) {
            return ZERO;
        }
        if (n < 0) {
            return shiftLeft(-n);
        }
        if (signum > 0) {
            return new BigInteger(1, shiftRightMag(mag, n));
        }
        // floor division by 2^n for negative values
        BigInteger q = new BigInteger(1, shiftRightMag(mag, n));
        boolean lost = false;
        int words = n >>> 5;
        for (int i = 0; i < Math.min(words, mag.length) && !lost; i++) {
            lost = mag[i] != 0;
        }
        if (!lost && words < mag.length && (n & 31) != 0) {
            lost = (mag[words] << (32 - (n & 31))) != 0;
        }
        q = q.negate();
        return lost ? q.subtract(ONE) : q;
    }

    private static int[] shiftRightMag(int[] a, int n) {
        int words = n >>> 5;
        int s = n & 31;
        if (words >= a.length) {
            return new int[0];
        }
        int[] r = new int[a.length - words];
        for (int i = 0; i < r.length; i++) {
            long lo = (a[i + words] & LONG_MASK) >>> s;
            long hi = (s != 0 && i + words + 1 < a.length) ? ((a[i + words + 1] & LONG_MASK) << (32 - s)) : 0;
            r[i] = (int) (lo | hi);
        }
        return trim(r);
    }

    // ---- conversions ----

    public String toString() {
        return toString(10);
    }

    public String toString(int radix) {
        if (signum == 0) {
            return "0";
        }
        if (radix < Character.MIN_RADIX || radix > Character.MAX_RADIX) {
            radix = 10;
        }
        int chunkDigits = 1;
        long chunk = radix;
        while (chunk * radix <= Integer.MAX_VALUE) {
            chunk *= radix;
            chunkDigits++;
        }
        StringBuilder sb = new StringBuilder();
        int[] m = mag;
        int[] divisor = {(int) chunk};
        while (m.length > 0) {
            int[][] qr = divMag(m, divisor);
            long rem = qr[1].length == 0 ? 0 : (qr[1][0] & LONG_MASK);
            m = qr[0];
            String part = Long.toString(rem, radix);
            sb.insert(0, part);
            if (m.length > 0) {
                for (int i = part.length(); i < chunkDigits; i++) {
                    sb.insert(0, '0');
                }
            }
        }
        if (signum < 0) {
            sb.insert(0, '-');
        }
        return sb.toString();
    }

    public byte[] toByteArray() {
        int byteLen = bitLength() / 8 + 1;
        byte[] byteArray = new byte[byteLen];
        for (int i = byteLen - 1, bytesCopied = 4, nextInt = 0, intIndex = 0; i >= 0; i--) {
            if (bytesCopied == 4) {
                nextInt = word(intIndex++);
                bytesCopied = 1;
            } else {
                nextInt >>>= 8;
                bytesCopied++;
            }
            byteArray[i] = (byte) nextInt;
        }
        return byteArray;
    }

    public int intValue() {
        return word(0);
    }

    public long longValue() {
        return ((long) word(1) << 32) | (word(0) & LONG_MASK);
    }

    public float floatValue() {
        return Float.parseFloat(toString());
    }

    public double doubleValue() {
        return Double.parseDouble(toString());
    }

    public long longValueExact() {
        if (bitLength() <= 63) {
            return longValue();
        }
        throw new ArithmeticException("BigInteger out of long range");
    }

    public int intValueExact() {
        if (bitLength() <= 31) {
            return intValue();
        }
        throw new ArithmeticException("BigInteger out of int range");
    }

    public boolean isProbablePrime(int certainty) {
        if (certainty <= 0) {
            return true;
        }
        BigInteger w = this.abs();
        if (w.equals(TWO)) {
            return true;
        }
        if (!w.testBit(0) || w.equals(ONE)) {
            return false;
        }
        // deterministic Miller-Rabin over the first prime bases
        int[] bases = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 67, 71};
        BigInteger wMinusOne = w.subtract(ONE);
        int a = wMinusOne.getLowestSetBit();
        BigInteger m = wMinusOne.shiftRight(a);
        for (int base : bases) {
            BigInteger b = valueOf(base);
            if (b.compareTo(w) >= 0) {
                break;
            }
            BigInteger z = b.modPow(m, w);
            if (z.equals(ONE) || z.equals(wMinusOne)) {
                continue;
            }
            boolean composite = true;
            for (int j = 1; j < a; j++) {
                z = z.multiply(z).mod(w);
                if (z.equals(wMinusOne)) {
                    composite = false;
                    break;
                }
                if (z.equals(ONE)) {
                    return false;
                }
            }
            if (composite) {
                return false;
            }
        }
        return true;
    }

    public BigInteger nextProbablePrime() {
        if (signum < 0) {
            throw new ArithmeticException("start < 0: " + this);
        }
        BigInteger c = this.add(ONE);
        if (c.compareTo(TWO) <= 0) {
            return TWO;
        }
        if (!c.testBit(0)) {
            c = c.add(ONE);
        }
        while (!c.isProbablePrime(100)) {
            c = c.add(TWO);
        }
        return c;
    }
}
