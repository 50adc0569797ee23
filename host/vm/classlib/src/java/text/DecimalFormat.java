package java.text;

import java.math.BigDecimal;
import java.math.BigInteger;
import java.math.RoundingMode;

/**
 * Formats numbers by a pattern such as "#,##0.00", "0.###E0" or "#%" (US symbols). Values are rounded
 * with the rounding mode (half-even by default) on their exact value; a double that needs no rounding
 * shows its shortest decimal form.
 */
public class DecimalFormat extends NumberFormat {
    private static final long serialVersionUID = 864413376551465018L;

    private String positivePrefix = "";
    private String positiveSuffix = "";
    private String negativePrefix = "-";
    private String negativeSuffix = "";
    private int multiplier = 1;
    private byte groupingSize = 3;
    private boolean decimalSeparatorAlwaysShown = false;
    private boolean useExponentialNotation;
    private byte minExponentDigits;
    private RoundingMode roundingMode = RoundingMode.HALF_EVEN;
    private String pattern = "";

    public DecimalFormat() {
        this("#,##0.###");
    }

    public DecimalFormat(String pattern) {
        applyPattern(pattern);
    }

    public void applyPattern(String pattern) {
        this.pattern = pattern;
        String pos = pattern;
        String neg = null;
        int semi = findUnquoted(pattern, ';');
        if (semi >= 0) {
            pos = pattern.substring(0, semi);
            neg = pattern.substring(semi + 1);
        }
        multiplier = 1;
        String[] parts = split(pos);
        positivePrefix = parts[0];
        positiveSuffix = parts[2];
        parseNumberPart(parts[1]);
        if (neg != null) {
            String[] np = split(neg);
            negativePrefix = np[0];
            negativeSuffix = np[2];
        } else {
            negativePrefix = "-" + positivePrefix;
            negativeSuffix = positiveSuffix;
        }
    }

    private static int findUnquoted(String s, char c) {
        boolean inQuote = false;
        for (int i = 0; i < s.length(); i++) {
            char ch = s.charAt(i);
            if (ch == '\'') {
                inQuote = !inQuote;
            } else if (ch == c && !inQuote) {
                return i;
            }
        }
        return -1;
    }

    /** Splits a sub-pattern into prefix, number part and suffix, resolving quotes and special affix chars. */
    private String[] split(String p) {
        StringBuilder prefix = new StringBuilder();
        StringBuilder number = new StringBuilder();
        StringBuilder suffix = new StringBuilder();
        int phase = 0;
        boolean inQuote = false;
        for (int i = 0; i < p.length(); i++) {
            char c = p.charAt(i);
            if (c == '\'') {
                if (i + 1 < p.length() && p.charAt(i + 1) == '\'') {
                    (phase == 0 ? prefix : suffix).append('\'');
                    i++;
                } else {
                    inQuote = !inQuote;
                    if (phase == 1) {
                        phase = 2;
                    }
                }
                continue;
            }
            boolean numberChar = !inQuote && (c == '#' || c == '0' || c == ',' || c == '.'
                    || (phase == 1 && (c == 'E' || (c >= '0' && c <= '9'))));
            if (phase == 0 && numberChar) {
                phase = 1;
            } else if (phase == 1 && !numberChar) {
                phase = 2;
            }
            if (phase == 1) {
                number.append(c);
                continue;
            }
            StringBuilder target = phase == 0 ? prefix : suffix;
            if (!inQuote && c == '%') {
                multiplier = 100;
                target.append('%');
            } else if (!inQuote && c == '\u2030') {
                multiplier = 1000;
                target.append('\u2030');
            } else if (!inQuote && c == '\u00a4') {
                target.append('\u00a4');
            } else {
                target.append(c);
            }
        }
        return new String[] {prefix.toString(), number.toString(), suffix.toString()};
    }

    private void parseNumberPart(String n) {
        int e = n.indexOf('E');
        String mant = e >= 0 ? n.substring(0, e) : n;
        useExponentialNotation = e >= 0;
        minExponentDigits = (byte) (e >= 0 ? n.length() - e - 1 : 0);
        int dot = mant.indexOf('.');
        String intPart = dot >= 0 ? mant.substring(0, dot) : mant;
        String fracPart = dot >= 0 ? mant.substring(dot + 1) : "";
        int lastComma = intPart.lastIndexOf(',');
        groupingSize = (byte) (lastComma >= 0 ? intPart.length() - lastComma - 1 : 0);
        setGroupingUsed(lastComma >= 0 && groupingSize > 0);
        int zeros = 0;
        int hashes = 0;
        for (int i = 0; i < intPart.length(); i++) {
            char c = intPart.charAt(i);
            if (c == '0') {
                zeros++;
            } else if (c == '#') {
                hashes++;
            }
        }
        int minFrac = 0;
        int maxFrac = 0;
        for (int i = 0; i < fracPart.length(); i++) {
            char c = fracPart.charAt(i);
            if (c == '0') {
                minFrac++;
                maxFrac++;
            } else if (c == '#') {
                maxFrac++;
            }
        }
        if (zeros == 0 && hashes > 0 && dot >= 0) {
            zeros = 1;
        }
        decimalSeparatorAlwaysShown = dot >= 0 && fracPart.isEmpty() && dot == mant.length() - 1 && dot != 0;
        if (dot == mant.length() - 1 && dot >= 0) {
            decimalSeparatorAlwaysShown = true;
        }
        if (useExponentialNotation) {
            super.setMaximumIntegerDigits(Math.max(zeros + hashes, 1));
        } else {
            super.setMaximumIntegerDigits(Integer.MAX_VALUE);
        }
        super.setMinimumIntegerDigits(useExponentialNotation ? Math.max(zeros, 1) : zeros);
        super.setMaximumFractionDigits(maxFrac);
        super.setMinimumFractionDigits(minFrac);
    }

    public String toPattern() {
        return pattern;
    }

    public void setRoundingMode(RoundingMode roundingMode) {
        if (roundingMode == null) {
            throw new NullPointerException();
        }
        this.roundingMode = roundingMode;
    }

    public RoundingMode getRoundingMode() {
        return roundingMode;
    }

    public int getMultiplier() {
        return multiplier;
    }

    public void setMultiplier(int newValue) {
        multiplier = newValue;
    }

    public int getGroupingSize() {
        return groupingSize;
    }

    public void setGroupingSize(int newValue) {
        groupingSize = (byte) newValue;
    }

    public boolean isDecimalSeparatorAlwaysShown() {
        return decimalSeparatorAlwaysShown;
    }

    public void setDecimalSeparatorAlwaysShown(boolean newValue) {
        decimalSeparatorAlwaysShown = newValue;
    }

    public String getPositivePrefix() {
        return positivePrefix;
    }

    public void setPositivePrefix(String newValue) {
        positivePrefix = newValue;
    }

    public String getNegativePrefix() {
        return negativePrefix;
    }

    public void setNegativePrefix(String newValue) {
        negativePrefix = newValue;
    }

    public String getPositiveSuffix() {
        return positiveSuffix;
    }

    public void setPositiveSuffix(String newValue) {
        positiveSuffix = newValue;
    }

    public String getNegativeSuffix() {
        return negativeSuffix;
    }

    public void setNegativeSuffix(String newValue) {
        negativeSuffix = newValue;
    }

    public StringBuffer format(Object number, StringBuffer toAppendTo, FieldPosition pos) {
        if (number instanceof BigDecimal) {
            BigDecimal bd = (BigDecimal) number;
            if (multiplier != 1) {
                bd = bd.multiply(BigDecimal.valueOf(multiplier));
            }
            return append(toAppendTo, bd.signum() < 0, bd.abs(), bd.abs());
        }
        if (number instanceof BigInteger && ((BigInteger) number).bitLength() >= 64) {
            BigDecimal bd = new BigDecimal((BigInteger) number);
            if (multiplier != 1) {
                bd = bd.multiply(BigDecimal.valueOf(multiplier));
            }
            return append(toAppendTo, bd.signum() < 0, bd.abs(), bd.abs());
        }
        return super.format(number, toAppendTo, pos);
    }

    public StringBuffer format(double number, StringBuffer result, FieldPosition fieldPosition) {
        if (Double.isNaN(number)) {
            return result.append("NaN");
        }
        boolean isNegative = ((number < 0.0) || (number == 0.0 && 1 / number < 0.0)) ^ (multiplier < 0);
        if (multiplier != 1) {
            number *= multiplier;
        }
        if (Double.isInfinite(number)) {
            return result.append(isNegative ? negativePrefix : positivePrefix).append('\u221e')
                    .append(isNegative ? negativeSuffix : positiveSuffix);
        }
        double abs = Math.abs(number);
        return append(result, isNegative, new BigDecimal(Double.toString(abs)), new BigDecimal(abs));
    }

    public StringBuffer format(long number, StringBuffer result, FieldPosition fieldPosition) {
        boolean isNegative = (number < 0);
        BigDecimal v = BigDecimal.valueOf(number);
        if (multiplier != 1) {
            v = v.multiply(BigDecimal.valueOf(multiplier));
            isNegative = v.signum() < 0;
        }
        v = v.abs();
        return append(result, isNegative, v, v);
    }

    /** Formats |value|: shortest is the value as written, exact its exact value (used when rounding is needed). */
    private StringBuffer append(StringBuffer result, boolean isNegative, BigDecimal shortest, BigDecimal exact) {
        result.append(isNegative ? negativePrefix : positivePrefix);
        if (useExponentialNotation) {
            appendExponential(result, shortest, exact);
        } else {
            int maxFrac = getMaximumFractionDigits();
            BigDecimal v = shortest.stripTrailingZeros();
            if (v.scale() > maxFrac) {
                v = exact.setScale(maxFrac, roundingMode);
            }
            appendFixed(result, v);
        }
        result.append(isNegative ? negativeSuffix : positiveSuffix);
        return result;
    }

    private void appendFixed(StringBuffer result, BigDecimal v) {
        String plain = v.signum() == 0 ? "0" : v.toPlainString();
        int dot = plain.indexOf('.');
        String intDigits = dot >= 0 ? plain.substring(0, dot) : plain;
        String frac = dot >= 0 ? plain.substring(dot + 1) : "";
        int end = frac.length();
        while (end > getMinimumFractionDigits() && end > 0 && frac.charAt(end - 1) == '0') {
            end--;
        }
        StringBuilder f = new StringBuilder(frac.substring(0, end));
        while (f.length() < getMinimumFractionDigits()) {
            f.append('0');
        }
        if (intDigits.equals("0")) {
            intDigits = "";
        }
        int maxInt = getMaximumIntegerDigits();
        if (intDigits.length() > maxInt) {
            intDigits = intDigits.substring(intDigits.length() - maxInt);
        }
        StringBuilder ip = new StringBuilder();
        for (int i = intDigits.length(); i < getMinimumIntegerDigits(); i++) {
            ip.append('0');
        }
        ip.append(intDigits);
        boolean fractionPresent = f.length() > 0;
        if (!fractionPresent && ip.length() == 0) {
            ip.append('0');
        }
        if (isGroupingUsed() && groupingSize > 0) {
            StringBuilder g = new StringBuilder();
            int len = ip.length();
            for (int i = 0; i < len; i++) {
                g.append(ip.charAt(i));
                int remaining = len - 1 - i;
                if (remaining > 0 && remaining % groupingSize == 0) {
                    g.append(',');
                }
            }
            ip = g;
        }
        result.append(ip);
        if (decimalSeparatorAlwaysShown || fractionPresent) {
            result.append('.');
        }
        result.append(f);
    }

    private void appendExponential(StringBuffer result, BigDecimal shortest, BigDecimal exact) {
        int minInt = getMinimumIntegerDigits();
        int sig = minInt + getMaximumFractionDigits();
        int exponent = 0;
        BigDecimal mant = BigDecimal.ZERO;
        if (shortest.signum() != 0) {
            BigDecimal s = shortest.stripTrailingZeros();
            int adjusted = s.precision() - s.scale() - 1;
            exponent = adjusted - (minInt - 1);
            BigDecimal v = s;
            if (s.precision() > sig) {
                v = exact.round(new java.math.MathContext(sig, roundingMode));
                int adj2 = v.precision() - v.scale() - 1;
                if (adj2 != adjusted) {
                    exponent = adj2 - (minInt - 1);
                }
            }
            mant = v.scaleByPowerOfTen(-exponent);
        }
        String plain = mant.signum() == 0 ? "0" : mant.stripTrailingZeros().toPlainString();
        int dot = plain.indexOf('.');
        String intDigits = dot >= 0 ? plain.substring(0, dot) : plain;
        String frac = dot >= 0 ? plain.substring(dot + 1) : "";
        StringBuilder ip = new StringBuilder();
        for (int i = intDigits.length(); i < minInt; i++) {
            ip.append('0');
        }
        ip.append(intDigits);
        StringBuilder f = new StringBuilder(frac);
        while (f.length() < getMinimumFractionDigits()) {
            f.append('0');
        }
        result.append(ip);
        if (decimalSeparatorAlwaysShown || f.length() > 0) {
            result.append('.');
        }
        result.append(f);
        result.append('E');
        if (exponent < 0) {
            result.append('-');
        }
        String ed = Integer.toString(Math.abs(exponent));
        for (int i = ed.length(); i < minExponentDigits; i++) {
            result.append('0');
        }
        result.append(ed);
    }

    public Number parse(String text, ParsePosition pos) {
        int i = pos.index;
        boolean neg = false;
        if (text.startsWith(negativePrefix, i) && !negativePrefix.isEmpty()) {
            neg = true;
            i += negativePrefix.length();
        } else if (text.startsWith(positivePrefix, i)) {
            i += positivePrefix.length();
        }
        StringBuilder digits = new StringBuilder();
        boolean sawDot = false;
        int start = i;
        while (i < text.length()) {
            char c = text.charAt(i);
            if (c >= '0' && c <= '9') {
                digits.append(c);
            } else if (c == ',' && isGroupingUsed()) {
                // grouping separator: skipped
            } else if (c == '.' && !sawDot && !isParseIntegerOnly()) {
                sawDot = true;
                digits.append('.');
            } else {
                break;
            }
            i++;
        }
        if (digits.length() == 0 || digits.toString().equals(".")) {
            pos.errorIndex = start;
            return null;
        }
        String suffix = neg ? negativeSuffix : positiveSuffix;
        if (text.startsWith(suffix, i)) {
            i += suffix.length();
        }
        pos.index = i;
        BigDecimal v = new BigDecimal(digits.toString());
        if (multiplier != 1) {
            v = v.divide(BigDecimal.valueOf(multiplier), java.math.MathContext.DECIMAL128);
        }
        if (neg) {
            v = v.negate();
        }
        if (v.signum() == 0 && neg) {
            return Double.valueOf(-0.0);
        }
        try {
            BigDecimal stripped = v.stripTrailingZeros();
            if (stripped.scale() <= 0) {
                return Long.valueOf(v.longValueExact());
            }
        } catch (ArithmeticException e) {
            // too large for a long
        }
        return Double.valueOf(v.doubleValue());
    }
}
