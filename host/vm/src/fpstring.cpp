// Double.toString and Float.toString: the digit generation of the Java class library
// (the classic binary-to-decimal conversion with its "easy" integer path, int/long/bignum
// iterations and its stopping rule), so the text equals what Java programs have always printed.
#include "vm.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace vm {

namespace {

const int N_5_BITS[] = {0, 3, 5, 7, 10, 12, 14, 17, 19, 21, 24, 26, 28, 31, 33, 35, 38, 40, 42, 45, 47,
                        49, 52, 54, 56, 59, 61};
const int N_5_BITS_LEN = 27;
const int INSIGNIFICANT[] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6,
                             6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12, 12,
                             12, 13, 13, 13, 14, 14, 14, 15, 15, 15, 15, 16, 16, 16, 17, 17, 17, 18, 18, 18, 19};
const int INSIGNIFICANT_LEN = 64;

int64_t long5pow(int n) {
    int64_t v = 1;
    while (n-- > 0) v *= 5;
    return v;
}
int32_t small5pow(int n) {
    int32_t v = 1;
    while (n-- > 0) v *= 5;
    return v;
}

// Unsigned big integer, little-endian 32-bit words.
struct Big {
    std::vector<uint32_t> w;
    void trim() {
        while (!w.empty() && w.back() == 0) w.pop_back();
    }
    static Big of(uint64_t v) {
        Big b;
        b.w = {uint32_t(v), uint32_t(v >> 32)};
        b.trim();
        return b;
    }
    void mul(uint32_t m) {
        uint64_t carry = 0;
        for (uint32_t &x : w) {
            uint64_t t = uint64_t(x) * m + carry;
            x = uint32_t(t);
            carry = t >> 32;
        }
        if (carry) w.push_back(uint32_t(carry));
    }
    void shl(int n) {
        if (w.empty() || n <= 0) return;
        int words = n / 32, bits = n % 32;
        std::vector<uint32_t> r(w.size() + words + 1, 0);
        for (size_t i = 0; i < w.size(); i++) {
            uint64_t t = uint64_t(w[i]) << bits;
            r[i + words] |= uint32_t(t);
            r[i + words + 1] |= uint32_t(t >> 32);
        }
        w = r;
        trim();
    }
    static Big pow52(int p5, int p2, uint64_t v = 1) {
        Big b = of(v);
        for (int i = 0; i < p5; i++) b.mul(5);
        b.shl(p2);
        return b;
    }
    static int cmp(const Big &a, const Big &b) {
        if (a.w.size() != b.w.size()) return a.w.size() < b.w.size() ? -1 : 1;
        for (size_t i = a.w.size(); i-- > 0;) {
            if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
        }
        return 0;
    }
    void sub(const Big &o) { // requires *this >= o
        int64_t borrow = 0;
        for (size_t i = 0; i < w.size(); i++) {
            int64_t t = int64_t(w[i]) - (i < o.w.size() ? o.w[i] : 0) - borrow;
            borrow = t < 0;
            w[i] = uint32_t(t + (borrow << 32));
        }
        trim();
    }
    static Big add(const Big &a, const Big &b) {
        Big r;
        size_t n = std::max(a.w.size(), b.w.size());
        uint64_t carry = 0;
        for (size_t i = 0; i < n; i++) {
            uint64_t t = uint64_t(i < a.w.size() ? a.w[i] : 0) + (i < b.w.size() ? b.w[i] : 0) + carry;
            r.w.push_back(uint32_t(t));
            carry = t >> 32;
        }
        if (carry) r.w.push_back(uint32_t(carry));
        r.trim();
        return r;
    }
    bool zero() const { return w.empty(); }
    int quoRem(const Big &s) { // q = this / s; this = (this % s) * 10
        int q = 0;
        while (cmp(*this, s) >= 0) {
            sub(s);
            q++;
        }
        mul(10);
        return q;
    }
};

struct Digits {
    char digits[32];
    int first = 0, n = 0, decExponent = 0;

    void roundup() {
        int i = first + n - 1;
        char q = digits[i];
        if (q == '9') {
            while (q == '9' && i > first) {
                digits[i] = '0';
                q = digits[--i];
            }
            if (q == '9') {
                decExponent += 1;
                digits[first] = '1';
                return;
            }
        }
        digits[i] = char(q + 1);
    }

    void developLongDigits(int decExp, int64_t lvalue, int insignificant) {
        if (insignificant != 0) {
            int64_t pow10 = long5pow(insignificant) << insignificant;
            int64_t residue = lvalue % pow10;
            lvalue /= pow10;
            decExp += insignificant;
            if (residue >= (pow10 >> 1)) lvalue++;
        }
        int digitno = 31;
        int c = int(lvalue % 10);
        lvalue /= 10;
        while (c == 0) {
            decExp++;
            c = int(lvalue % 10);
            lvalue /= 10;
        }
        while (lvalue != 0) {
            digits[digitno--] = char(c + '0');
            decExp++;
            c = int(lvalue % 10);
            lvalue /= 10;
        }
        digits[digitno] = char(c + '0');
        decExponent = decExp + 1;
        first = digitno;
        n = 32 - digitno;
    }

    static int estimateDecExp(int64_t fractBits, int binExp) {
        uint64_t bits = 0x3ff0000000000000ULL | (uint64_t(fractBits) & 0x000FFFFFFFFFFFFFULL);
        double d2;
        memcpy(&d2, &bits, 8);
        volatile double d = (d2 - 1.5) * 0.289529654 + 0.176091259 + double(binExp) * 0.301029995663981;
        return int(std::floor(d));
    }

    void dtoa(int binExp, int64_t fractBits, int nSignificantBits) {
        const int EXP_SHIFT = 52;
        int tailZeros = __builtin_ctzll(uint64_t(fractBits));
        int nFractBits = EXP_SHIFT + 1 - tailZeros;
        int nTinyBits = std::max(0, nFractBits - binExp - 1);
        if (binExp <= 62 && binExp >= -21) {
            if (nTinyBits < 27 && (nFractBits + N_5_BITS[nTinyBits]) < 64 && nTinyBits == 0) {
                int insignificant = 0;
                if (binExp > nSignificantBits) {
                    int p2 = binExp - nSignificantBits - 1;
                    insignificant = (p2 > 1 && p2 < INSIGNIFICANT_LEN) ? INSIGNIFICANT[p2] : 0;
                }
                if (binExp >= EXP_SHIFT) {
                    fractBits <<= (binExp - EXP_SHIFT);
                } else {
                    fractBits = int64_t(uint64_t(fractBits) >> (EXP_SHIFT - binExp));
                }
                developLongDigits(0, fractBits, insignificant);
                return;
            }
        }
        int decExp = estimateDecExp(fractBits, binExp);
        int B5 = std::max(0, -decExp);
        int B2 = B5 + nTinyBits + binExp;
        int S5 = std::max(0, decExp);
        int S2 = S5 + nTinyBits;
        int M5 = B5;
        int M2 = B2 - nSignificantBits;
        fractBits = int64_t(uint64_t(fractBits) >> tailZeros);
        B2 -= nFractBits - 1;
        int common2 = std::min(B2, S2);
        B2 -= common2;
        S2 -= common2;
        M2 -= common2;
        if (nFractBits == 1) M2 -= 1;
        if (M2 < 0) {
            B2 -= M2;
            S2 -= M2;
            M2 = 0;
        }
        int ndigit = 0;
        bool low, high;
        int64_t lowDigitDifference = 0;
        int q;
        int Bbits = nFractBits + B2 + ((B5 < N_5_BITS_LEN) ? N_5_BITS[B5] : (B5 * 3));
        int tenSbits = S2 + 1 + (((S5 + 1) < N_5_BITS_LEN) ? N_5_BITS[S5 + 1] : ((S5 + 1) * 3));
        bool compatible_stop = decExp < -3 || decExp >= 8;
        if (Bbits < 64 && tenSbits < 64) {
            if (Bbits < 32 && tenSbits < 32) {
                int32_t b = int32_t(uint32_t(int32_t(fractBits) * small5pow(B5)) << B2);
                int32_t s = int32_t(uint32_t(small5pow(S5)) << S2);
                int32_t m = int32_t(uint32_t(small5pow(M5)) << M2);
                int32_t tens = s * 10;
                q = b / s;
                b = 10 * (b % s);
                m *= 10;
                low = b < m;
                high = int32_t(uint32_t(b) + uint32_t(m)) > tens;
                if (q == 0 && !high) {
                    decExp--;
                } else {
                    digits[ndigit++] = char('0' + q);
                }
                if (compatible_stop || decExp < -3 || decExp >= 8) high = low = false;
                while (!low && !high) {
                    q = b / s;
                    b = 10 * (b % s);
                    m = int32_t(uint32_t(m) * 10u);
                    if (m > 0) {
                        low = b < m;
                        high = int32_t(uint32_t(b) + uint32_t(m)) > tens;
                    } else {
                        low = high = true;
                    }
                    digits[ndigit++] = char('0' + q);
                }
                lowDigitDifference = int64_t(int32_t(uint32_t(b) << 1) - tens);
            } else {
                int64_t b = int64_t(uint64_t(fractBits * long5pow(B5)) << B2);
                int64_t s = int64_t(uint64_t(long5pow(S5)) << S2);
                int64_t m = int64_t(uint64_t(long5pow(M5)) << M2);
                int64_t tens = s * 10;
                q = int(b / s);
                b = 10 * (b % s);
                m *= 10;
                low = b < m;
                high = int64_t(uint64_t(b) + uint64_t(m)) > tens;
                if (q == 0 && !high) {
                    decExp--;
                } else {
                    digits[ndigit++] = char('0' + q);
                }
                if (compatible_stop || decExp < -3 || decExp >= 8) high = low = false;
                while (!low && !high) {
                    q = int(b / s);
                    b = 10 * (b % s);
                    m = int64_t(uint64_t(m) * 10u);
                    if (m > 0) {
                        low = b < m;
                        high = int64_t(uint64_t(b) + uint64_t(m)) > tens;
                    } else {
                        low = high = true;
                    }
                    digits[ndigit++] = char('0' + q);
                }
                lowDigitDifference = int64_t(uint64_t(b) << 1) - tens;
            }
        } else {
            Big Sval = Big::pow52(S5, S2);
            Big Bval = Big::pow52(B5, B2, uint64_t(fractBits));
            Big Mval = Big::pow52(M5 + 1, M2 + 1);
            Big tenSval = Big::pow52(S5 + 1, S2 + 1);
            q = Bval.quoRem(Sval);
            low = Big::cmp(Bval, Mval) < 0;
            high = Big::cmp(tenSval, Big::add(Bval, Mval)) <= 0;
            if (q == 0 && !high) {
                decExp--;
            } else {
                digits[ndigit++] = char('0' + q);
            }
            if (compatible_stop || decExp < -3 || decExp >= 8) high = low = false;
            while (!low && !high) {
                q = Bval.quoRem(Sval);
                Mval.mul(10);
                low = Big::cmp(Bval, Mval) < 0;
                high = Big::cmp(tenSval, Big::add(Bval, Mval)) <= 0;
                digits[ndigit++] = char('0' + q);
            }
            if (high && low) {
                Bval.shl(1);
                lowDigitDifference = Big::cmp(Bval, tenSval);
            }
        }
        decExponent = decExp + 1;
        first = 0;
        n = ndigit;
        if (high) {
            if (low) {
                if (lowDigitDifference == 0) {
                    if ((digits[first + n - 1] & 1) != 0) roundup();
                } else if (lowDigitDifference > 0) {
                    roundup();
                }
            } else {
                roundup();
            }
        }
    }

    std::string format(bool negative) const {
        std::string r = negative ? "-" : "";
        const char *d = digits + first;
        if (decExponent > 0 && decExponent < 8) {
            int charLength = std::min(n, decExponent);
            r.append(d, charLength);
            if (charLength < decExponent) {
                r.append(decExponent - charLength, '0');
                r += ".0";
            } else {
                r += '.';
                if (charLength < n) {
                    r.append(d + charLength, n - charLength);
                } else {
                    r += '0';
                }
            }
        } else if (decExponent <= 0 && decExponent > -3) {
            r += "0.";
            r.append(-decExponent, '0');
            r.append(d, n);
        } else {
            r += d[0];
            r += '.';
            if (n > 1) {
                r.append(d + 1, n - 1);
            } else {
                r += '0';
            }
            r += 'E';
            int e;
            if (decExponent <= 0) {
                r += '-';
                e = -decExponent + 1;
            } else {
                e = decExponent - 1;
            }
            r += std::to_string(e);
        }
        return r;
    }
};

} // namespace

std::string java_fp_to_string(double v, bool isFloat) {
    if (v != v) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (v == 0) return std::signbit(v) ? "-0.0" : "0.0";
    Digits dg;
    bool negative;
    if (isFloat) {
        float f = float(v);
        uint32_t bits;
        memcpy(&bits, &f, 4);
        negative = (bits >> 31) != 0;
        int32_t fractBits = int32_t(bits & 0x007FFFFF);
        int binExp = int((bits & 0x7F800000) >> 23);
        int nSignificantBits;
        if (binExp == 0) {
            int leadingZeros = __builtin_clz(uint32_t(fractBits));
            int shift = leadingZeros - (31 - 23);
            fractBits <<= shift;
            binExp = 1 - shift;
            nSignificantBits = 32 - leadingZeros;
        } else {
            fractBits |= 0x00800000;
            nSignificantBits = 24;
        }
        binExp -= 127;
        dg.dtoa(binExp, int64_t(fractBits) << (52 - 23), nSignificantBits);
    } else {
        uint64_t bits;
        memcpy(&bits, &v, 8);
        negative = (bits >> 63) != 0;
        int64_t fractBits = int64_t(bits & 0x000FFFFFFFFFFFFFULL);
        int binExp = int((bits & 0x7FF0000000000000ULL) >> 52);
        int nSignificantBits;
        if (binExp == 0) {
            int leadingZeros = __builtin_clzll(uint64_t(fractBits));
            int shift = leadingZeros - (63 - 52);
            fractBits <<= shift;
            binExp = 1 - shift;
            nSignificantBits = 64 - leadingZeros;
        } else {
            fractBits |= int64_t(1) << 52;
            nSignificantBits = 53;
        }
        binExp -= 1023;
        dg.dtoa(binExp, fractBits, nSignificantBits);
    }
    return dg.format(negative);
}

} // namespace vm
